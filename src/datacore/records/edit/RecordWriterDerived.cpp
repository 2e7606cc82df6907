// What a record fills in by itself: entered values, lookups and stored calculations.

#include <algorithm>

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/edit/RecordWriter.h"
#include "datacore/records/find/RecordJoin.h"
#include "datacore/records/table/DBTableMgr.h"

namespace Zelto {
namespace {

using NoMatch = DBField::LookupDef::NoMatch;
using Variable = DBField::EntryVariable;

bool Contains(const std::shared_ptr<const std::vector<HBAbstractKey>>& keys, const FieldPlan& field) {
    return keys && std::ranges::find(*keys, field.GetKey()) != keys->end();
}

bool AnyChanged(const std::vector<size_t>& inputs, const std::vector<bool>& changes) {
    return std::ranges::any_of(inputs, [&](size_t input) { return changes[input]; });
}

bool IsOfModification(Variable variable) { return variable >= Variable::kModificationDate; }

void GetVariable(Variable variable, const DBFileUser& user, DBData& value) {
    value.SetLocale(user.GetLocale());
    switch (variable) {
        case Variable::kCreationDate:
        case Variable::kModificationDate: return value.SetDateTime(DateTime::Now(), DBDataType::kDate);
        case Variable::kCreationTime:
        case Variable::kModificationTime: return value.SetDateTime(DateTime::Now(), DBDataType::kTime);
        case Variable::kCreationTimeStamp:
        case Variable::kModificationTimeStamp: return value.SetDateTime(DateTime::Now(), DBDataType::kTimeStamp);
        case Variable::kCreationName:
        case Variable::kModificationName: value.SetAsText(user.GetUserName(), user); return;
        default: value.SetAsText(user.GetAccountName(), user);
    }
}

}  // namespace

const DBRecordCursor& RecordWriter::Internal() {
    if (!mInternal) mInternal = std::make_unique<DBRecordCursor>(RecordReader::MakeInternal(mCursor));
    return *mInternal;
}

const DBRecordCursor& RecordWriter::AccountsView() {
    // Even for an account with full access here: it may have less in another file that a formula reads, which the
    // internal cursor would read whole.
    if (!mAccounts) {
        mAccounts =
            std::make_unique<DBRecordCursor>(RecordReader::MakeOnRecord(mCursor, RecordReader::Sight::kAccount));
    }
    return *mAccounts;
}

bool RecordWriter::IsEmpty(const FieldPlan& field, int16_t repetition, CellWalk& walk) const {
    if (TableView::IsSurelyAbsent(mRow, field.id, static_cast<uint16_t>(repetition))) return true;
    if (walk.version != mRow.prefixVersion) walk = {{}, mRow.prefixVersion};
    return RowImage::Find(mRow.image, field.id, static_cast<uint16_t>(repetition), walk.hint).empty();
}

bool RecordWriter::AutoEnters(const FieldPlan& field) const {
    const DBAutoEntry& entry = mRow.autoEntry;
    return entry.enabled && !mTransaction.GetSkipAutoEnter() && (!entry.only || Contains(entry.only, field));
}

void RecordWriter::Enter(const FieldPlan& field, int16_t repetition, DBData& value, Changes& changes) {
    const DBFileUser& file = mCursor.GetTableProxy().GetFileUser();
    value.Translate(field.type, file.GetLocale());
    if (value.GetFileUser() && value.GetFileUser() != &file) value.TranslateFonts(file);
    if (SetCell(field, repetition, value)) changes[field.index] = true;
}

// Entered values

Error RecordWriter::EnterValues(Moment moment, Changes& changes) {
    const DBData::Temp value = DBData::GetTempDBData();
    for (const FieldPlan* field : mPlan.GetAutoEntered()) {
        if (!AutoEnters(*field)) continue;
        const Error error = MakeValue(*field, moment, *value);
        if (error == Error::kDataMissing) continue;
        if (error) return error;
        Enter(*field, 1, *value, changes);
    }
    return {};
}

/// kDataMissing when the field gets no value at this moment.
Error RecordWriter::MakeValue(const FieldPlan& field, Moment moment, DBData& value) {
    DBTableProxy& table = mCursor.GetTableProxy();
    if (field.Has(DBField::kEnterSerial)) {
        const bool onCommit = field.Has(DBField::kSerialOnCommit);
        value.Clear();
        // A copy must not keep the original's number, and a commit that is tried again must not take another.
        if (onCommit && moment != Moment::kCommit) return {};
        CellWalk walk;
        if (moment == Moment::kCommit && !(onCommit && mRow.isNew && IsEmpty(field, 1, walk)))
            return Error::kDataMissing;
        DBField member = field.member;
        unistring serial;
        const auto guard = mReader.View().Lock();
        const bool postpone = mTransaction.AreNoticesHeldBack() || IsDeferred();
        const Error error =
            mReader.View().GetStore().TakeSerial(member, field.definition.serialIncrement, postpone, serial);
        return error ? error : value.SetAsText(serial, table.GetFileUser());
    }
    if (field.Has(DBField::kEnterVariable)) {
        if (moment == Moment::kCommit && !IsOfModification(field.definition.entryVariable)) return Error::kDataMissing;
        GetVariable(field.definition.entryVariable, table.GetFileUser(), value);
        return {};
    }
    if (moment != Moment::kCreation) return Error::kDataMissing;
    if (field.Has(DBField::kEnterLastVisited)) {
        // The row that is being left is the last one visited by the time that the new one is entered.
        const DBRecordId visited = ToRecordId(mReader.View().GetVisited());
        const DBRecordCursor last = RecordReader::MakeCursor(table.GetFileUser(), table.GetTableKey(), table,
                                                             RecordReader::Sight::kAccount, visited);
        if (!RecordReader::Of(last).ReadField(value, field, 1)) return {};
    }
    if (!field.Has(DBField::kEnterConstant)) return Error::kDataMissing;
    return value.SetAsText(field.member.GetMemberText(KAutoValue), table.GetFileUser());
}

// Formulas and lookups

void RecordWriter::Propagate(Changes& changes, bool isCreation) {
    for (const FieldPlan* field : mPlan.GetDerived()) {
        const bool looksUp = field->lookup && AnyChanged(field->lookupInputs, changes);
        if (looksUp && AutoEnters(*field) && !Contains(mRow.keptFields, *field)) LookUp(*field, changes);
        const bool solves = field->IsStoredCalculation() || (field->formula && AutoEnters(*field));
        if (solves && (isCreation || AnyChanged(field->formulaInputs, changes))) Calculate(*field, changes);
    }
    if (!mPlan.HasCircles()) return;
    // Entered values go round a circle once; the calculations must agree with where they stopped.
    for (const FieldPlan* field : mPlan.GetCalculations()) Calculate(*field, changes);
}

void RecordWriter::Calculate(const FieldPlan& field, Changes& changes) {
    const bool overwrites = field.IsStoredCalculation() || field.Has(DBField::kOverwriteExisting);
    // An entered value is the account's, as an unstored calculation's is; a stored calculation is the table's own, the
    // same whoever changed its inputs. A formula that reads what the account may not fails, and enters nothing.
    RecordReader& reader = RecordReader::Of(field.IsStoredCalculation() ? Internal() : AccountsView());
    const DBData::Temp value = DBData::GetTempDBData();
    RecordReader::Repetitions repetitions;
    CellWalk walk;
    for (int16_t repetition = 1; field.HasRepetition(repetition); ++repetition) {
        if (!overwrites && !IsEmpty(field, repetition, walk)) continue;
        const Error error = reader.Solve(*value, field, repetition, DBCursor::kNoSummaryLevel, &repetitions);
        // What somebody has entered is worth more than a formula's failure.
        if (!error || field.IsStoredCalculation()) Enter(field, repetition, *value, changes);
    }
}

/// Only a record that the account may see is a source: the relationship is followed with the account's eyes.
DBRecordId RecordWriter::FindLookupSource(const DBField::LookupDef& lookup) {
    const DBRecordCursor& record = AccountsView();
    const auto graph = DBTableMgr::Of(record.GetFileUser()).GetGraph();
    const HBAbstractKey& table = record.GetTableProxy().GetTableKey();
    RelationPath path =
        graph->FindPath(graph->StandsFor(lookup.context, table) ? lookup.context : table, lookup.source.GetTableKey());
    RelatedRecords related;
    if (RecordJoin::Follow(record, path, RecordJoin::Order::kOfRelationship, related)) return 0;
    const bool lower = lookup.noMatch == NoMatch::kNextLower;
    if (!related.ids.IsClear() || (!lower && lookup.noMatch != NoMatch::kNextHigher)) return related.GetFirst();

    // The nearest in the last of the equalities, with the others still met.
    RelationHop nearest = *path.back();
    const auto end =
        std::ranges::find_if(nearest.predicates, [](auto& p) { return p.type != DBJoinPred::Type::kEqual; });
    if (end == nearest.predicates.begin()) return 0;
    DBJoinPred& loosened = *std::prev(end);
    loosened.type = lower ? DBJoinPred::Type::kGreater : DBJoinPred::Type::kLess;
    using SortOrder = DBSortSpec::Entry::SortOrder;
    nearest.sort = {
        DBSortSpec::Entry({nearest.to, loosened.rightField}, lower ? SortOrder::kDescending : SortOrder::kAscending)};
    path.back() = &nearest;
    RecordJoin::Follow(record, path, RecordJoin::Order::kOfRelationship, related);
    return related.GetFirst();
}

void RecordWriter::LookUp(const FieldPlan& field, Changes& changes) {
    const DBField::LookupDef& lookup = *field.lookup;
    const DBFileUser& file = AccountsView().GetFileUser();
    const HBAbstractKey& table = lookup.source.GetTableKey();
    // A field that the account may not read copies nothing.
    const DBRecordCursor source = RecordReader::MakeCursor(file, table, file.GetTableProxy(table),
                                                           RecordReader::Sight::kAccount, FindLookupSource(lookup));
    DBData value;
    if (!source.IsValidRowKey()) {
        if (lookup.noMatch != NoMatch::kConstant) return;
        value.SetAsText(field.member.GetMemberText(KLookupValue), file);
        return Enter(field, 1, value, changes);
    }
    for (int16_t repetition = 1; field.HasRepetition(repetition); ++repetition) {
        const int16_t from =
            field.definition.repetitions > 1 ? repetition : std::max<int16_t>(lookup.source.GetRepetition(), 1);
        // What the account may not read comes in empty, as it does for a source without a value: a lookup that copies
        // empty values keeps nothing of the record that it copied before.
        if (const Error error = source.GetData(value, lookup.source.WithRepetition(from))) {
            if (!IsReadDenied(error)) return;
            value.Clear();
        }
        if (lookup.copyEmpty || !value.IsEmpty()) Enter(field, repetition, value, changes);
    }
}

void RecordWriter::Settle() {
    if (!std::exchange(mRow.isUnsettled, false)) return;
    Changes changes(mPlan.GetFields().size());
    RowImage::ForEachDifference(mRow.image, mRow.original, [&](const RowImage::Cell& cell) {
        if (const FieldPlan* field = mPlan.Find(cell.field)) changes[field->index] = true;
    });
    Propagate(changes, mRow.isNew);
    // A value may have been written back to what is stored after the calculations had followed another.
    if (!mRow.isNew) {
        for (const FieldPlan* field : mPlan.GetCalculations()) Calculate(*field, changes);
    }
    mRow.keptFields = nullptr;
}

void RecordWriter::Redo(const HBAbstractKey& key, bool calculations, bool lookups) {
    NoteWriter();
    Changes triggers(mPlan.GetFields().size()), changes(triggers);
    if (const FieldPlan* trigger = mPlan.Find(key)) triggers[trigger->index] = true;
    for (const FieldPlan* field : mPlan.GetDerived()) {
        if (lookups && field->lookup && AnyChanged(field->lookupInputs, triggers)) LookUp(*field, changes);
        if (calculations && field->IsStoredCalculation() && AnyChanged(field->formulaInputs, triggers))
            Calculate(*field, changes);
    }
    Propagate(changes, false);
}

Error RecordWriter::PrepareToCommit() {
    Settle();
    if (mRow.planVersion != mPlan.GetVersion()) {
        std::string image = RowImage::Without(mRow.image, [&](const RowImage::Cell& cell) {
            return cell.field != RowImage::kModCountField && !mPlan.Find(cell.field);
        });
        RecordReader::Recalculate(mCursor.GetTableProxy(), mRow.id, mPlan.GetCalculations(), image);
        mReader.View().SetImage(mRow, std::move(image));
        mRow.planVersion = mPlan.GetVersion();
    }
    if (mPlan.GetAutoEntered().empty()) return {};
    Changes changes(mPlan.GetFields().size());
    if (Error error = EnterValues(Moment::kCommit, changes)) return error;
    if (std::ranges::find(changes, true) != changes.end()) Propagate(changes, false);
    return {};
}

}  // namespace Zelto
