#include "datacore/records/edit/RecordWriter.h"

#include <algorithm>

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/edit/DBFieldError.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/edit/HeldRows.h"
#include "datacore/records/edit/RecordValidator.h"
#include "datacore/records/find/RecordJoin.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/records/table/DBTableMgr.h"

namespace Zelto {
namespace {

using Sight = RecordReader::Sight;

Error CheckWritable(RecordReader& reader, const FieldPlan* field, int16_t repetition) {
    if (!field) return reader.Plan().GetStatus() ? reader.Plan().GetStatus() : Error::kFieldMissing;
    if (!field->HasRepetition(repetition)) return Error::kRepetitionInvalid;
    const bool modifiable =
        field->definition.IsNormal() && reader.Rights().GetLevel(*field) == DBAccessLevel::kReadWrite;
    return modifiable ? Error::kNone : Error::kFieldNotModifiable;
}

void Convert(DBData& value, const FieldPlan& field, const DBTableProxy& table) {
    value.SetFindRequest(false);
    value.Translate(field.type, table.GetView().GetLocale());
    if (value.GetFileUser() && value.GetFileUser() != &table.GetFileUser()) value.TranslateFonts(table.GetFileUser());
}

void PutGlobal(DBTransaction& transaction, const DBRecordCursor& cursor, const FieldPlan& field, int16_t repetition,
               const DBData& value) {
    HeldRows& held = transaction.GetHeldRows();
    DBTableProxy& table = cursor.GetTableProxy();
    RowImage::Encode(value, held.scratch);
    if (held.keepingGlobals && !held.globalsBefore.contains(table.shared_from_this())) {
        held.globalsBefore.emplace(table.shared_from_this(), table.GetView().CopyGlobals());
    }
    if (!table.GetView().PutGlobal({field.id, static_cast<uint16_t>(repetition), held.scratch})) return;
    if (transaction.AreNoticesHeldBack()) return table.GetView().Post({{}, {}, {}, true});
    held.Notify(table, kDBAttnModify, 0, RecordReader::Of(cursor).SharedPlan(), &field);
}

DBRecordCursor MakeCursorLike(const DBRecordCursor& model, const HBAbstractKey& table) {
    const DBFileUser& file = model.GetFileUser();
    DBRecordCursor cursor = RecordReader::MakeCursor(file, table, file.GetTableProxy(table), Sight::kAccount);
    cursor.SetAutoEntryEnabled(model.GetAutoEntry().enabled);
    return cursor;
}

}  // namespace

Error RecordWriter::Open(DBTransaction& transaction, const DBRecordCursor& cursor, DBAccess::Selector purpose,
                         PendingRow*& row) {
    if (!cursor.HasTable()) return Error::kRecordMissing;
    row = transaction.GetHeldRows().Find(cursor);
    const bool deletes = purpose == DBAccess::Selector::kDelete;
    if (row && (row->isDeleted || !deletes)) return row->isDeleted ? Error::kRecordMissing : Error::kNone;

    DBTableProxy& table = cursor.GetTableProxy();
    if (const Error& status = RecordReader::Of(cursor).Plan().GetStatus()) return status;
    if (!cursor.IsValidRowKey()) return Error::kRecordMissing;
    if (table.IsReadOnly()) return Error::kFileReadOnly;
    HeldRows& held = transaction.GetHeldRows();
    const bool opensNow = !row;
    if (opensNow) {
        if (Error error = table.GetView().Open(cursor.GetRecordId(), transaction.GetID(), row)) return error;
    }
    // The rights are asked under the lock, so that they are those to the record as it is changed.
    const bool allowed = deletes ? cursor.CanDelete() : cursor.CanModify();
    if (!allowed) {
        if (opensNow) table.GetView().Release({&row, 1});
        return Error::kRecordAccessDenied;
    }
    if (opensNow) held.Add(cursor, *row);
    // What a calculation allows to edit is judged again on the record as it is committed.
    if (!deletes && !row->isNew && !row->limit) row->limit = RecordReader::Of(cursor).GetLimit(purpose);
    return Error::kNone;
}

Error RecordWriter::PutData(DBTransaction& transaction, DBRecordCursor& cursor, DBData& value, const DBFieldSpec& spec,
                            InteractiveErrorHandler* handler, bool validate) {
    RecordReader& reader = RecordReader::Of(cursor);
    if (!reader.IsOwn(cursor.GetTableKey(), spec.GetTableKey())) {
        return PutRelated(transaction, cursor, value, spec, handler, validate);
    }
    const FieldPlan* field = reader.Plan().Find(spec.GetFieldKey());
    if (Error error = CheckWritable(reader, field, spec.GetRepetition())) return error;
    Convert(value, *field, cursor.GetTableProxy());
    bool overridden = false;
    if (validate) {
        // The handler may do anything to the cursor, which takes the plan along.
        const std::shared_ptr<const TablePlan> plan = reader.SharedPlan();
        const DBRecordCursor before = cursor;
        const RecordValidator validator(transaction, handler, true);
        if (Error error = validator.CheckValue(before, *field, spec, value, overridden)) return error;
        if (overridden && (!cursor.IsSameRow(before) || &RecordReader::Of(cursor).Plan() != plan.get())) {
            return Error::kRecordAlreadyModified;
        }
    }
    if (field->source == FieldPlan::Source::kGlobal) {
        PutGlobal(transaction, cursor, *field, spec.GetRepetition(), value);
        return {};
    }
    if (!cursor.IsValidRowKey() && cursor.CanCreateRelated()) {
        if (value.IsEmpty()) return {};
        if (Error error = cursor.CreateRecord(transaction, 0, nullptr, false)) return error;
    }
    PendingRow* row = nullptr;
    if (Error error = Open(transaction, cursor, DBAccess::Selector::kEdit, row)) return error;
    if (!row->overridden.empty()) std::erase(row->overridden, field->id);
    if (overridden) row->overridden.push_back(field->id);
    RecordWriter(transaction, cursor, *row).Write(*field, spec.GetRepetition(), value);
    return {};
}

Error RecordWriter::PutRelated(DBTransaction& transaction, const DBRecordCursor& cursor, DBData& value,
                               const DBFieldSpec& spec, InteractiveErrorHandler* handler, bool validate) {
    if (spec.IsEmpty()) return Error::kFieldMissing;
    DBRecordCursor target = MakeCursorLike(cursor, spec.GetTableKey());
    const FieldPlan* field = RecordReader::Of(target).Plan().Find(spec.GetFieldKey());
    if (Error error = CheckWritable(RecordReader::Of(target), field, spec.GetRepetition())) return error;
    if (field->source != FieldPlan::Source::kGlobal) {
        Error error;
        target.SetRelatedSet(DBRelatedSet::Create(cursor, spec, &error));
        if (error) return error;
        target.Get(1);
    }
    return PutData(transaction, target, value, spec, handler, validate);
}

bool RecordWriter::IsDeferred() const { return mCursor.mDeferredFields || mTransaction.GetDeferDependencies(); }

void RecordWriter::NoteWriter() {
    mRow.isWritten = true;
    mRow.autoEntry.enabled = mCursor.GetAutoEntry().enabled;
    if (mRow.autoEntry.only != mCursor.GetAutoEntry().only) mRow.autoEntry.only = mCursor.GetAutoEntry().only;
}

bool RecordWriter::SetCell(const FieldPlan& field, int16_t repetition, const DBData& value) {
    HeldRows& held = mTransaction.GetHeldRows();
    const bool changed = mReader.View().PutCell(mRow, field.id, static_cast<uint16_t>(repetition), value, held.scratch);
    // The room of a long value is not kept for the next.
    constexpr size_t kKeptScratch = size_t{1} << 20;
    if (held.scratch.capacity() > kKeptScratch) std::string().swap(held.scratch);
    if (!changed) return false;
    mRow.isWritten = true;
    // Notices held back are not made, nor is the field looked up for one: an import writes many cells.
    if (mTransaction.AreNoticesHeldBack()) return true;
    // A field of a plan that has been replaced meanwhile is not named.
    const bool isCurrent = mReader.SharedPlan()->Find(field.id) == &field;
    held.Notify(mCursor.GetTableProxy(), kDBAttnModify, mRow.id, mReader.SharedPlan(), isCurrent ? &field : nullptr);
    return true;
}

void RecordWriter::Write(const FieldPlan& field, int16_t repetition, const DBData& value) {
    NoteWriter();
    SetCell(field, repetition, value);
    // Entering the same value again is how a user repeats a lookup.
    const FieldPlan* current = field.hasDependents ? mPlan.Find(field.id) : nullptr;
    if (!current) return;
    if (IsDeferred()) {
        mRow.isUnsettled = true;
        if (mRow.keptFields != mCursor.mDeferredFields) mRow.keptFields = mCursor.mDeferredFields;
        return;
    }
    Changes changes(mPlan.GetFields().size());
    changes[current->index] = true;
    Propagate(changes, false);
}

// New records

Error RecordWriter::CopyCells(const DBRecordCursor& source, std::string& image) {
    if (Error error = source.GetReadAccess()) return error;
    RecordReader& reader = RecordReader::Of(source);
    DBData value;
    std::string cell;
    for (const FieldPlan& field : reader.Plan().GetFields()) {
        if (!field.IsEntered() || reader.Rights().GetLevel(field) < DBAccessLevel::kReadOnly) continue;
        for (uint16_t repetition = 1; field.HasRepetition(repetition); ++repetition) {
            if (Error error = reader.ReadField(value, field, repetition)) return error;
            RowImage::Encode(value, cell);
            if (!cell.empty()) RowImage::Append(image, {field.id, repetition, cell});
        }
    }
    return {};
}

Error RecordWriter::Create(DBTransaction& transaction, DBRecordCursor& cursor, const NewRecord& record) {
    std::string copied;
    if (Error error = record.source ? CopyCells(*record.source, copied) : Error()) return error;
    HeldRows& held = transaction.GetHeldRows();
    TableView& view = cursor.GetTableProxy().GetView();
    const TablePlan& plan = RecordReader::Of(cursor).Plan();
    PendingRow* row = nullptr;
    if (Error error = view.Create(record.id, transaction.GetID(), row)) return error;
    row->limit = RecordReader::Of(cursor).GetLimit(DBAccess::Selector::kCreate);
    if (!copied.empty()) view.SetImage(*row, row->image + copied);

    const HBAbstractKey previous = cursor.GetRowKey();
    cursor.MoveTo(row->id);
    RecordWriter writer(transaction, cursor, *row);
    writer.NoteWriter();
    row->autoEntry.enabled &= !record.plain;
    const size_t notices = held.notices.size();
    if (!plan.GetAutoEntered().empty() || !plan.GetDerived().empty()) {
        Changes changes(writer.mPlan.GetFields().size());
        if (Error error = writer.EnterValues(record.source ? Moment::kDuplication : Moment::kCreation, changes)) {
            view.Release({&row, 1});
            held.notices.resize(notices);
            cursor.Set(previous);
            return error;
        }
        row->isUnsettled = writer.IsDeferred();
        row->keptFields = cursor.mDeferredFields;
        if (!row->isUnsettled) writer.Propagate(changes, true);
        held.notices.resize(notices);
    }
    held.Add(cursor, *row);
    held.Notify(cursor.GetTableProxy(), kDBAttnAdd, row->id);
    return {};
}

Error RecordWriter::CreateRelated(DBTransaction& transaction, const DBRecordCursor& parent, DBRecordCursor& cursor,
                                  const NewRecord& record) {
    const auto graph = DBTableMgr::Of(parent.GetFileUser()).GetGraph();
    const RelationPath& path = graph->FindPath(parent.GetTableKey(), cursor.GetTableKey());
    if (path.empty()) return Error::kRelationshipMissing;
    HeldRows::Attempt attempt(transaction.GetHeldRows());
    DBRecordCursor from = parent;
    for (const RelationHop* hop : std::span(path).first(path.size() - 1)) {
        RelatedRecords present;
        if (Error error = RecordJoin::Follow(from, {hop}, RecordJoin::Order::kOfRelationship, present)) return error;
        DBRecordCursor next = MakeCursorLike(cursor, hop->to);
        next.MoveTo(present.GetFirst());
        if (Error error = next.IsValidRowKey() ? Error() : CreateAcross(transaction, from, *hop, next, {}))
            return error;
        from = next;
    }
    const HBAbstractKey previous = cursor.GetRowKey();
    const Error error = CreateAcross(transaction, from, *path.back(), cursor, record);
    error ? cursor.Set(previous) : attempt.Keep();
    return error;
}

/// The new record takes the parent's match values. Where the parent has none, it takes those that the record entered.
Error RecordWriter::CreateAcross(DBTransaction& transaction, const DBRecordCursor& parent, const RelationHop& hop,
                                 DBRecordCursor& cursor, const NewRecord& record) {
    if (!hop.createsRecords) return Error::kRecordMissing;
    if (Error error = cursor.GetCreateAccess()) return error;
    if (Error error = Create(transaction, cursor, record)) return error;
    RecordWriter child(transaction, cursor, *transaction.GetHeldRows().Find(cursor));
    const DBRecordCursor source = RecordReader::MakeInternal(parent);
    std::vector<std::pair<const FieldPlan*, DBData>> handedBack;
    for (const DBJoinPred& predicate : hop.predicates) {
        using Type = DBJoinPred::Type;
        if (predicate.type != Type::kEqual && predicate.type != Type::kLessOrEqual &&
            predicate.type != Type::kGreaterOrEqual) {
            continue;
        }
        const FieldPlan* left = RecordReader::Of(source).Plan().Find(predicate.leftField);
        const FieldPlan* right = child.mPlan.Find(predicate.rightField);
        if (!left || !right) return Error::kMatchFieldMissing;
        DBData value;
        if (Error error = RecordReader::Of(source).ReadField(value, *left, 1)) return error;
        if (!value.IsEmpty()) {
            Convert(value, *right, cursor.GetTableProxy());
            if (right->IsEntered()) child.Write(*right, 1, value);
            continue;
        }
        RecordReader::Of(child.Internal()).ReadField(value, *right, 1);
        if (value.IsEmpty() || !left->definition.IsNormal()) {
            return DBFieldError(Error::kRelatedValueEmpty, parent.GetFileUser(), {hop.from, left->GetKey()},
                                parent.GetRowKey());
        }
        handedBack.emplace_back(left, value);
    }
    DBRecordCursor target = parent;
    for (auto& [field, value] : handedBack) {
        if (Error error =
                PutData(transaction, target, value, {parent.GetTableKey(), field->GetKey()}, nullptr, false)) {
            return error;
        }
    }
    return {};
}

}  // namespace Zelto
