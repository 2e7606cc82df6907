/*
 * Reads the fields of the record that a cursor stands on, stored or computed, and follows
 * relationships to the records of other tables. A read passes the repetition and access checks,
 * then goes to a global value, a cell of the record's image, a summary or a formula, whose own
 * reads may come back through a reader. Image, rights and related cursors are kept between reads
 * and compared with the data and definition epochs before they are used again. A working image,
 * while one is set, takes the place of the stored record. Deep chains of calculations are solved
 * inputs first, so that nesting does not use up the stack.
 */
#include "datacore/records/cursor/RecordReader.h"

#include <algorithm>
#include <set>

#include "basekit/core/ScopedSetter.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBCalcSolver.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/records/cursor/DBSummary.h"
#include "datacore/records/find/RecordJoin.h"
#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/records/table/DBTableMgr.h"
#include "datacore/schema/DBTableAlias.h"

namespace Zelto {

using Source = FieldPlan::Source;

namespace {

/// From this depth of nested evaluations on, a chain of calculations of one record is solved from its far end.
constexpr size_t kChainedNesting = 8;

}  // namespace

// Builds a cursor from its parts and places it on the record last, when file, table and sight are
// already set. An internal cursor passes over the access checks in ReadField.
DBRecordCursor RecordReader::MakeCursor(const DBFileUser& file, const HBAbstractKey& table, DBTableProxy& proxy,
                                        Sight sight, DBRecordId id) {
    DBRecordCursor cursor;
    cursor.mFile = const_cast<DBFileUser*>(&file);
    cursor.mTableKey = table;
    cursor.mProxy = proxy.shared_from_this();
    cursor.mInternal = sight == Sight::kInternal;
    cursor.MoveTo(id);
    return cursor;
}

// The copy keeps the occurrence that the cursor stands for, so relationships still start there. If
// the table lies in another file, the cursor is built anew with that file and its own table key
// instead, since the key of the occurrence belongs to the file that refers to it.
DBRecordCursor RecordReader::MakeOnRecord(const DBRecordCursor& cursor, Sight sight) {
    DBTableProxy& proxy = cursor.GetTableProxy();
    if (&proxy.GetFileUser() != cursor.mFile) {
        return MakeCursor(proxy.GetFileUser(), proxy.GetTableKey(), proxy, sight, cursor.GetRecordId());
    }
    DBRecordCursor copy = cursor;
    copy.mInternal = sight == Sight::kInternal;
    return copy;
}

// The image serves as input and output at once: a calculation sees the cells that earlier ones in
// the list have just written, so the order of `calculations` matters. Solve is called directly
// because ReadField would return the old cell of a stored field.
bool RecordReader::Recalculate(DBTableProxy& table, DBRecordId id, const TablePlan::Fields& calculations,
                               std::string& image) {
    const DBRecordCursor cursor = MakeCursor(table.GetFileUser(), table.GetTableKey(), table, Sight::kInternal, id);
    RecordReader& reader = Of(cursor);
    reader.mWorkingImage = &image;
    const DBData::Temp value = DBData::GetTempDBData();
    std::string cell;
    bool changed = false;
    for (const FieldPlan* field : calculations) {
        for (uint16_t repetition = 1; field->HasRepetition(repetition); ++repetition) {
            reader.Solve(*value, *field, repetition);
            RowImage::Encode(*value, cell);
            // The non-short-circuit |= matters: Put has to run for each cell, also after an
            // earlier one has already changed the image.
            changed |= RowImage::Put(image, {field->id, repetition, cell});
        }
    }
    return changed;
}

// Definitions

void RecordReader::RefreshDefinitions() {
    // The epoch is taken before the plan is fetched. If the definitions move on in between, the
    // older epoch is the one on record, and the plan does not pass for newer than it is.
    mDefinitionEpoch = RecordEpoch::GetDefinitions();
    auto plan = View().GetPlan();
    // Callers further up the stack may hold references to fields of the old plan, for instance
    // Solve while its formula runs. Replaced plans and rights are therefore kept alive in mRetired
    // rather than released here.
    if (mPlan && plan != mPlan) mRetired.push_back(mPlan);
    if (mRights && std::ranges::find(mRetired, mRights) == mRetired.end()) mRetired.push_back(mRights);
    mPlan = std::move(plan);
    mRights = nullptr;
    // The remembered answer of GetStart depends on the definitions too, so it goes with them.
    mContext = KNull;
    mContextIsOwn = false;
}

const TableRights& RecordReader::RefreshRights() {
    // The plan is asked for before mRights is tested, because a refresh of the definitions sets
    // mRights to null. In the other order, rights that belong to the former plan could be
    // returned.
    const TablePlan& plan = Plan();
    if (!mRights) mRights = View().GetRights(plan);
    return *mRights;
}

// At least one of the two keys has to name the base table itself. Two different occurrences of one
// table do not count as each other's own here, since a relationship may lead from one to the other
// and on to different records.
bool RecordReader::IsOwnBaseTable(const HBAbstractKey& from, const HBAbstractKey& table) const {
    return (DBTableAlias::IsBaseTable(from) || DBTableAlias::IsBaseTable(table)) && mCursor.IsSameBaseTable(table);
}

// Chooses the occurrence from which a path to `table` starts. The context of a formula is used
// only if it stands for the cursor's own table and `table` is either its own or reachable from it;
// otherwise the cursor's occurrence is the start. The result refers to `context` or to the
// cursor's key and must not outlive them.
const HBAbstractKey& RecordReader::GetStart(const HBAbstractKey& context, const HBAbstractKey& table) {
    const HBAbstractKey& own = mCursor.GetTableKey();
    if (context == own || context == KUnknown) return own;
    // Called for its effect alone: a refresh of the definitions resets mContext, which the next
    // line compares.
    Plan();
    // A memory of one entry: the base table comparison runs again only when the context differs
    // from that of the last call. The assignment inside the argument records the new context.
    if (context != mContext) mContextIsOwn = mCursor.IsSameBaseTable(mContext = context);
    if (!mContextIsOwn) return own;
    if (IsOwn(context, table)) return context;
    return DBTableMgr::Of(mCursor.GetFileUser()).GetGraph()->FindPath(context, table).empty() ? own : context;
}

// The record

Error RecordReader::ReadNewImage(std::string_view& image) {
    // A working image is taken as it is, with no epoch and no test for emptiness. Its text may
    // have changed since the last read, as it does between the steps of Recalculate, so the hint
    // about cell positions is dropped.
    if (mWorkingImage) {
        image = *mWorkingImage;
        mCellHint = {};
        return {};
    }
    const uint64_t epoch = RecordEpoch::GetData();
    if (mImageId != mCursor.GetRecordId() || mImageEpoch != epoch) {
        // Has to be worked out before the next line clears mImageEpoch. An epoch of 0 means that
        // no valid image is held, so after a failed read even the same record counts as a new one.
        const bool sameRecord = mImageId == mCursor.GetRecordId() && mImageEpoch != 0;
        // Cleared first, so that a read that fails halfway does not leave an image that passes for
        // current.
        mImageEpoch = 0;
        // Lets the view ask for the ids that a walk will come to next, so that it can fetch their
        // records along with this one.
        const auto upcoming = [this](size_t count) { return mCursor.GetIdsAhead(count); };
        const Error error = mCursor.mIterating ? View().Read(mCursor.GetRecordId(), mRows, true, mImage, upcoming)
                                               : View().Read(mCursor.GetRecordId(), mRows, false, mImage);
        // Cells that were only added to the end of the record leave the others where they were: a chain of
        // calculations reads each cell that the one before it wrote.
        if (error || !sameRecord || !mRows.OnlyGrew()) mCellHint = {};
        if (error) return error;
        mImageId = mCursor.GetRecordId();
        mImageEpoch = epoch;
    }
    // The view points into mImage and holds only until the next image is read. A missing record is
    // remembered as an empty image, and is reported again without another read while the epoch
    // stays the same.
    image = mImage;
    return image.empty() ? Error::kRecordMissing : Error::kNone;
}

// Takes the count from the image when that is at hand or will be needed anyway, and otherwise asks
// the view for the count alone, without loading the record.
Error RecordReader::ReadModCount(uint64_t& count) {
    const DBRecordId id = mCursor.GetRecordId();
    // A walk reads its records ahead, for the fields that it reads next.
    if (mWorkingImage || mCursor.mIterating || (mImageId == id && mImageEpoch == RecordEpoch::GetData())) {
        std::string_view image;
        if (Error error = ReadImage(image)) return error;
        count = View().GetCommittedModCount(id, image);
        return {};
    }
    return View().ReadCommittedModCount(id, count);
}

// Tells whether the account may do what `selector` names with this record. The cheap answers come
// first; the rule is evaluated only for an existing record under limited or no access. It runs on
// an internal cursor, as a checked one would ask for the right to view again while that very right
// is being worked out.
bool RecordReader::Allows(DBAccess::Selector selector) {
    const TableRights& rights = Rights();
    const DBAccess::RowLevel level = rights.GetAccess().GetRowAccessLevel(selector);
    if (level == DBAccess::RowLevel::kAll) return true;
    // The record that a calculation would judge does not exist yet.
    if (selector == DBAccess::Selector::kCreate) return level == DBAccess::RowLevel::kLimited;
    // Whoever may create a record may fill it in, and think better of it.
    if (View().IsNew(mCursor.GetRecordId())) return true;
    if (selector != DBAccess::Selector::kView) return rights.Allows(selector, MakeInternal(mCursor));
    // The right to view is asked for again with each field that is read, so its answer is kept for
    // one record and one data epoch. Other selectors are evaluated anew at each call.
    const uint64_t epoch = RecordEpoch::GetData();
    if (mViewedId != mCursor.GetRecordId() || mViewedEpoch != epoch) {
        mMayView = rights.Allows(selector, MakeInternal(mCursor));
        mViewedId = mCursor.GetRecordId();
        mViewedEpoch = epoch;
    }
    return mMayView;
}

// A record whose image cannot be read does not count as hidden: the result is false, and the read
// error is left for the caller to meet on its own read.
bool RecordReader::HidesRecord() {
    if (GetSight() == Sight::kInternal) return false;
    if (Rights().GetAccess().GetRowAccessLevel(DBAccess::Selector::kView) == DBAccess::RowLevel::kAll) return false;
    std::string_view image;
    return !ReadImage(image) && !Allows(DBAccess::Selector::kView);
}

// Gives the rights only where they have to be judged record by record. Null also stands for a
// level that refuses everything, so it must not be taken to mean that access is granted.
std::shared_ptr<const TableRights> RecordReader::GetLimit(DBAccess::Selector selector) {
    if (GetSight() == Sight::kInternal) return nullptr;
    const bool limited = Rights().GetAccess().GetRowAccessLevel(selector) == DBAccess::RowLevel::kLimited;
    return limited ? mRights : nullptr;
}

// The right to the field is tested before the record is touched. Global fields and summaries do
// not depend on one record, so for them the field's level decides alone. For the others, a missing
// record is reported as such before the question of access arises.
Error RecordReader::CheckReadAccess(const FieldPlan& field) {
    if (Rights().GetLevel(field) < DBAccessLevel::kReadOnly) return Error::kFieldAccessDenied;
    const bool needsRecord = !field.definition.IsGlobal() && field.source != Source::kSummary;
    if (!needsRecord) return {};
    std::string_view image;
    if (Error error = ReadImage(image)) return error;
    return Allows(DBAccess::Selector::kView) ? Error::kNone : Error::kRecordAccessDenied;
}

// Values

Error RecordReader::FailMissingField(DBData& value, const TablePlan& plan) {
    value.Clear();
    return plan.GetStatus() ? plan.GetStatus() : Error::kFieldMissing;
}

// The order of the checks is part of the result: an invalid repetition is reported before a
// refused access, and both before any value is looked up. On these failures the value is left
// empty but has the type of the field, so a caller can use it without testing its type.
Error RecordReader::ReadField(DBData& value, const FieldPlan& field, int16_t repetition, uint16_t summaryLevel,
                              Purpose purpose) {
    const auto fail = [&](const Error& error) {
        value.Clear(field.type);
        return error;
    };
    if (!field.HasRepetition(repetition)) return fail(Error::kRepetitionInvalid);
    if (!mCursor.mInternal) {
        if (Error error = Rights().ReadsAll() ? Error() : CheckReadAccess(field)) return fail(error);
        const bool mayBeTyped = purpose == Purpose::kFormula && field.definition.IsNormal();
        // A result of false means that the file user has supplied the value itself. It is then
        // converted to the field's type, and the stored record is not consulted.
        if (mayBeTyped && !mCursor.GetFileUser().OnDataRequest(mCursor, field.member, repetition, value)) {
            value.Translate(field.type, View().GetLocale());
            return {};
        }
    }
    if (field.source == Source::kGlobal) return Decode(value, field, View().GetGlobal(field.id, repetition));
    if (field.source != Source::kCell) return ReadComputed(value, field, repetition, summaryLevel, purpose);
    std::string_view image;
    if (Error error = ReadImage(image)) return fail(error);
    return Decode(value, field, RowImage::Find(image, field.id, repetition, mCellHint));
}

// A shortcut for plain text cells that avoids building a DBData. kNone does not mean that the
// field is empty, only that the value has to be read the ordinary way: for another table, another
// type or limited rights, or for non-ASCII text when `unicode` is null.
RecordReader::StoredText RecordReader::ReadStoredText(const DBFieldSpec& spec, std::string_view& ascii,
                                                      unistring* unicode) {
    using enum StoredText;
    if (!IsOwn(mCursor.GetTableKey(), spec.GetTableKey())) return kNone;
    const FieldPlan* field = Plan().Find(spec.GetFieldKey());
    if (!field || field->source != Source::kCell || field->type != DBDataType::kText) return kNone;
    if (!field->HasRepetition(spec.GetRepetition()) || (!mCursor.mInternal && !Rights().ReadsAll())) return kNone;
    std::string_view image;
    if (ReadImage(image)) return kNone;
    // A value that is left to Read is found where this one was.
    RowImage::Hint hint = mCellHint;
    const std::string_view cell = RowImage::Find(image, field->id, spec.GetRepetition(), hint);
    const StoredText stored = DBData::IsASCIIText(cell, ascii)                   ? kASCII
                              : unicode && DBData::IsUnicodeText(cell, *unicode) ? kUnicode
                                                                                 : kNone;
    if (stored != kNone) mCellHint = hint;
    return stored;
}

// Reads one field as if `image` were the record. Both setters put back what was there before when
// the method returns, so such reads can be nested.
Error RecordReader::ReadFrom(const std::string& image, const DBFieldSpec& spec, DBData& value) {
    const ScopedSetter<const std::string*> standIn(mWorkingImage, &image);
    // What is found in the stand-in says nothing of where cells lie in the record's own image.
    const ScopedSetter<RowImage::Hint> hint(mCellHint, {});
    return mCursor.GetData(value, spec);
}

namespace {

/// An empty cell, or one that names an item of the table's library.
Error ReadCellWithoutValue(DBData& value, DBDataType type, const DBTableProxy& table, std::string_view cell) {
    if (cell.empty()) {
        value.Clear(type);
        value.SetLocale(table.GetView().GetLocale());
        return {};
    }
    DBBinaryData binary;
    const Error error = binary.Reset(table.GetFileUser(), table.GetTableKey(), RowImage::GetLibraryKey(cell));
    value.Clear();
    value.SetLocale(table.GetView().GetLocale());
    if (!error) value.SetBinaryData(binary);
    return error;
}

}  // namespace

Error RecordReader::Decode(DBData& value, const FieldPlan& field, std::string_view cell) const {
    const DBTableProxy& table = mCursor.GetTableProxy();
    // The first byte tells the form of a cell, and emptiness must be tested before looking at it.
    // The comparison inside substr counts as 0 or 1: inline binary data loses its marker byte,
    // other cells are read from their first byte.
    const Error error =
        cell.empty() || cell[0] == RowImage::kLibraryItem
            ? ReadCellWithoutValue(value, field.type, table, cell)
            : value.ReadFrom(cell.substr(cell[0] == RowImage::kInlineBinary), table.GetView().GetLocale());
    value.SetFileUser(&table.GetFileUser());
    // The cell may have been written when the field had another type.
    if (value.GetDataType() != field.type) value.ConvertData(field.type);
    return error;
}

const DBRecordCursor& RecordReader::GetStandIn() {
    if (!mStandIn) {
        mStandIn = std::make_unique<DBRecordCursor>(MakeInternal(mCursor));
    } else if (mStandIn->GetRecordId() != mCursor.GetRecordId()) {
        mStandIn->MoveTo(mCursor.GetRecordId());
    }
    Of(*mStandIn).mWorkingImage = mWorkingImage;
    return *mStandIn;
}

Error RecordReader::ReadComputed(DBData& value, const FieldPlan& field, int16_t repetition, uint16_t summaryLevel,
                                 Purpose purpose) {
    if (field.source == Source::kSummary) {
        const DBFieldSpec spec(mCursor.GetTableKey(), field.GetKey(), repetition);
        return DBSummary::GetData(value, mCursor, spec, summaryLevel);
    }
    std::string_view image;
    // Reading the image first makes a missing record fail here, before its formula is evaluated. A
    // global calculation has no record to wait for.
    Error error = field.definition.IsGlobal() ? Error() : ReadImage(image);
    if (!error) {
        // A chain of calculations that reaches this deep is solved from its far end, a link at a time, so that the
        // stack does not bound it.
        const bool chained =
            !mSolvingChain && repetition == 1 && IsChained(field) && DBCalcSolver::GetNesting() >= kChainedNesting;
        // While a chain is being solved, its finished links are answered from here, with their
        // errors. This is what keeps the formula of the next link from descending again.
        if (const std::pair<DBData, Error>* solved = FindSolved(field, repetition, summaryLevel)) {
            value = solved->first;
            error = solved->second;
        } else if (!chained || !SolveChainAhead(field, summaryLevel, value, error)) {
            const bool link = !mSolvingChain && repetition == 1 && IsChained(field);
            // Counts the links that are on the stack right now. The field is added only after
            // SolveChainAhead has had its turn, because that method already counts it as the first
            // entry of its walk.
            const ScopedSetter<size_t> links(mLinksSolving, mLinksSolving + (link ? 1 : 0));
            error = Solve(value, field, repetition, summaryLevel);
        }
    }
    // These errors reach every caller, whatever its purpose, since there is no record or no right
    // from which a result could come. Other errors of a calculation are passed on to formulas
    // alone.
    if (error == Error::kRecordMissing || IsReadDenied(error)) {
        value.Clear(field.type);
        return error;
    }
    // To anybody but a formula, a calculation that fails has the value "?".
    return purpose == Purpose::kFormula ? error : Error();
}

// Evaluates the formula without looking for a finished result. Up to two detours come first, to an
// internal cursor and to the file that owns the table; each calls Solve again on a cursor for
// which its condition no longer holds. `repetitions` may be null; if given, it shares the test for
// empty references between the repetitions of one field.
Error RecordReader::Solve(DBData& value, const FieldPlan& field, int16_t repetition, uint16_t summaryLevel,
                          Repetitions* repetitions) {
    // A stored calculation is the table's own, and reads alike before and after a writer stores its values; the
    // account's right to read the calculation itself has been checked.
    if (field.solvedAsStored && !mCursor.mInternal)
        return Of(GetStandIn()).Solve(value, field, repetition, summaryLevel, repetitions);
    DBTableProxy& table = mCursor.GetTableProxy();
    if (&table.GetFileUser() != &mCursor.GetFileUser()) {
        // The keys in a formula are those of its own file.
        const DBRecordCursor home =
            MakeCursor(table.GetFileUser(), table.GetTableKey(), table, GetSight(), mCursor.GetRecordId());
        return Of(home).Solve(value, field, repetition, summaryLevel, repetitions);
    }
    // Whether every repetition of every field that the formula reads is empty does not depend on the repetition being
    // solved; a field that reads itself changes it as its repetitions are written.
    const auto referencesEmpty = [&] {
        const bool readsItself = std::ranges::any_of(
            field.references, [&](const DBFieldSpec& spec) { return spec.GetFieldKey() == field.GetKey(); });
        if (!repetitions || readsItself) return AreReferencesEmpty(field);
        if (!repetitions->referencesEmpty) repetitions->referencesEmpty = AreReferencesEmpty(field);
        return *repetitions->referencesEmpty;
    };
    Error error;
    // With all references empty the formula is not run at all, and the result is an empty value
    // without an error. Fields marked kAlwaysEvaluate are exempt, and for them the references are
    // not even tested.
    if (!field.formula || (!field.Has(DBField::kAlwaysEvaluate) && referencesEmpty())) {
        value.Clear();
    } else {
        const DBFieldSpec self(table.GetTableKey(), field.GetKey(), repetition);
        error = field.formula->Solve(value, &mCursor, nullptr, nullptr, &self, summaryLevel);
    }
    value.Translate(field.type, View().GetLocale());
    return error;
}

// Only a formula with a single repetition that belongs to a record can be a link, because
// SolveChainAhead keeps one result for each field.
bool RecordReader::IsChained(const FieldPlan& field) {
    return field.source == Source::kFormula && field.formula && !field.definition.IsGlobal() &&
           field.definition.repetitions == 1;
}

// A result counts only for the same record, plan, summary level and data epoch, so a change of
// data in the middle of a chain sends later reads back to the evaluation. Slots are numbered from
// 1, with 0 for none: the third link solved has slot 3 and lies at mSolved[2].
const std::pair<DBData, Error>* RecordReader::FindSolved(const FieldPlan& field, int16_t repetition,
                                                         uint16_t summaryLevel) const {
    if (mSolved.empty() || repetition != 1 || summaryLevel != mSolvedLevel || mSolvedPlan != mPlan.get())
        return nullptr;
    if (mSolvedId != mCursor.GetRecordId() || mSolvedEpoch != RecordEpoch::GetData()) return nullptr;
    const uint32_t slot = field.index < mSolvedSlots.size() ? mSolvedSlots[field.index] : 0;
    return slot != 0 ? &mSolved[slot - 1] : nullptr;
}

// Returns false if the chain is not suited to this, which leaves the field to ordinary evaluation;
// with true, `value` and `error` are the outcome. If A reads B and B reads C, the walk goes A, B,
// C and the order becomes C, B, A. C and B are solved and kept, then A finds B ready and nests no
// deeper.
bool RecordReader::SolveChainAhead(const FieldPlan& field, uint16_t summaryLevel, DBData& value, Error& error) {
    // The calculations of the record that the field reads, found by a walk that keeps its own stack, in an order in
    // which each comes after all that it reads.
    enum class Progress : uint8_t { kUntouched, kBegun, kDone };
    const TablePlan& plan = Plan();
    std::vector<Progress> progress(plan.GetFields().size(), Progress::kUntouched);
    if (field.index >= progress.size() || plan.Find(field.id) != &field) return false;
    // Solved ahead, a link that reads or sets a variable, itself or through what it reads, would not see what the
    // formulas above it set.
    if (ReachesState(field)) return false;
    progress[field.index] = Progress::kBegun;
    std::vector<std::pair<const FieldPlan*, size_t>> walk{{&field, 0}};
    std::vector<const FieldPlan*> order;
    while (!walk.empty()) {
        // These are references into the top entry of the walk. The emplace_back at the end of the
        // loop may move the entries, so they are taken afresh in each round and not used after it.
        auto& [current, next] = walk.back();
        if (next == current->references.size()) {
            progress[current->index] = Progress::kDone;
            order.push_back(current);
            walk.pop_back();
            continue;
        }
        const DBFieldSpec& spec = current->references[next++];
        const HBAbstractKey& from = GetStart(current->formula->GetContext().tableKey, spec.GetTableKey());
        // An input reached through a relationship is not a link of this record's chain. It is
        // passed over here and read when the formula that needs it runs.
        const FieldPlan* input = IsOwn(from, spec.GetTableKey()) ? plan.Find(spec.GetFieldKey()) : nullptr;
        if (!input || !IsChained(*input)) continue;
        // A circle, which a condition may keep the evaluation from following, is left to the evaluation.
        if (progress[input->index] == Progress::kBegun) return false;
        // An input shared by several formulas is already in the order, ahead of them, and is
        // solved once.
        if (progress[input->index] == Progress::kDone) continue;
        progress[input->index] = Progress::kBegun;
        // The links above this one that are being solved count towards the bound.
        if (mLinksSolving + walk.size() >= DBCalcSolver::kMaxNesting) {
            // The error is the final result, hence true: falling back to evaluation would only
            // nest as deep again. With 3 links on the stack and 5 in the walk the sum is 8, so a
            // further link is refused if the bound is 8 or less.
            value.Clear(field.type);
            error = Error::kCalcNestedTooDeep;
            return true;
        }
        walk.emplace_back(input, 0);
    }

    // Keeps reads inside the chain from starting a chain of their own, which would overwrite the
    // results being gathered here.
    const ScopedSetter<bool> solving(mSolvingChain, true);
    // The field itself comes last in the order. It is solved separately at the end, straight into
    // `value`.
    order.pop_back();
    // Clears the results on every way out, exceptions included, so they serve this one chain only.
    // It refers to `order`, which is declared earlier and therefore still exists when the
    // destructor runs.
    const struct Forget {
        RecordReader& reader;
        const std::vector<const FieldPlan*>& links;
        ~Forget() {
            for (const FieldPlan* link : links) reader.mSolvedSlots[link->index] = 0;
            reader.mSolved.clear();
        }
    } forget{*this, order};
    mSolvedId = mCursor.GetRecordId();
    mSolvedEpoch = RecordEpoch::GetData();
    mSolvedLevel = summaryLevel;
    mSolvedPlan = &plan;
    mSolvedSlots.resize(std::max(mSolvedSlots.size(), progress.size()));
    mSolved.reserve(order.size());
    for (const FieldPlan* link : order) {
        auto& [solved, failure] = mSolved.emplace_back();
        failure = Solve(solved, *link, 1, summaryLevel);
        // The slot is filled in only after the link has been solved. Until then the new entry in
        // mSolved holds no result, and FindSolved must not come upon it.
        mSolvedSlots[link->index] = static_cast<uint32_t>(mSolved.size());
    }
    error = Solve(value, field, 1, summaryLevel);
    return true;
}

bool RecordReader::ReachesState(const FieldPlan& field) {
    enum : uint8_t { kUnknown, kNo, kYes };
    const TablePlan& own = Plan();
    if (mReachesPlan != &own) {
        mReaches.assign(own.GetFields().size(), kUnknown);
        mReachesPlan = &own;
    }
    // A field that does not belong to the current plan has no place in mReaches. It gets the
    // cautious answer, yes, which makes SolveChainAhead leave it alone.
    if (field.index >= mReaches.size() || own.Find(field.id) != &field) return true;
    if (mReaches[field.index] != kUnknown) return mReaches[field.index] == kYes;

    // A walk over what the field reads, each field once: a formula's keys are those of its own file, and a field of an
    // occurrence stands for the field of its table wherever that lies.
    struct Place {
        const DBFileUser* file;
        const TablePlan* plan;
        const FieldPlan* field;
    };
    // Each occurrence's table once: its file and plan, or none for one of another file.
    std::map<std::pair<const DBFileUser*, HBAbstractKey>,
             std::pair<const DBFileUser*, std::shared_ptr<const TablePlan>>>
        tables;
    std::set<std::pair<const TablePlan*, size_t>> seen{{&own, field.index}};
    std::vector<Place> walk{{&mCursor.GetTableProxy().GetFileUser(), &own, &field}};
    bool reaches = false;
    const auto visit = [&](const Place& from, const DBFieldSpec& spec) {
        if (spec.IsEmpty()) return;
        // A reference without a table key stays in the file and plan of the field that makes it.
        Place to = from;
        if (const HBAbstractKey& table = spec.GetTableKey(); table != KUnknown) {
            auto [known, added] = tables.try_emplace({from.file, table});
            auto& [file, plan] = known->second;
            // What another file's fields read is not looked into, lest that file be opened for it.
            if (added && (DBTableAlias::IsBaseTable(table) ||
                          DBTableAlias(*from.file, table).GetDefinition().dataSource == KLocalToFile)) {
                DBTableProxy& proxy = from.file->GetTableProxy(table);
                file = &proxy.GetFileUser();
                plan = proxy.GetView().GetPlan();
            }
            // A table whose plan was not looked up counts as reaching state, because nothing is
            // known of its formulas. The null plan stays in `tables`, so later references to it
            // end the same way.
            if (!plan) {
                reaches = true;
                return;
            }
            to.file = file;
            to.plan = plan.get();
        }
        to.field = to.plan->Find(spec.GetFieldKey());
        if (to.field && seen.emplace(to.plan, to.field->index).second) walk.push_back(to);
    };
    std::vector<const FieldPlan*> reached;
    while (!walk.empty() && !reaches) {
        const Place place = walk.back();
        walk.pop_back();
        const FieldPlan& current = *place.field;
        // Only fields of the own plan are noted, since mReaches is indexed by the positions in
        // that plan.
        if (place.plan == &own) reached.push_back(&current);
        if (current.source == Source::kSummary) {
            visit(place, current.summary.field);
            visit(place, current.summary.auxField);
        } else if (current.source == Source::kFormula && current.formula) {
            reaches = reaches || current.readsState;
            for (const DBFieldSpec& spec : current.references) visit(place, spec);
        }
    }
    if (reaches) {
        // A yes is proven for the starting field alone. If A reads B and C, and only C touches
        // state, nothing follows for B. A no comes from a walk that ran to its end, so it holds
        // for each field met on the way.
        mReaches[field.index] = kYes;
    } else {
        for (const FieldPlan* link : reached) mReaches[link->index] = kNo;
    }
    return reaches;
}

// Empty means that there is at least one reference and that each repetition of each one is empty.
// A refused read counts as not empty, so that the formula runs and reports the refusal itself.
bool RecordReader::AreReferencesEmpty(const FieldPlan& field) {
    const DBData::Temp value = DBData::GetTempDBData();
    const auto isEmpty = [&](const DBFieldSpec& spec) {
        const HBAbstractKey& from = GetStart(field.formula->GetContext().tableKey, spec.GetTableKey());
        std::shared_ptr<DBRecordCursor> related;
        if (!IsOwn(from, spec.GetTableKey())) {
            // Whatever failed is the evaluation's to tell.
            if (GetFirstRelated(from, spec.GetTableKey(), related) || !related) return false;
        }
        RecordReader& reader = related ? Of(*related) : *this;
        const FieldPlan* input = reader.Plan().Find(spec.GetFieldKey());
        if (!input) return false;
        // A field of related records, whatever its kind, is empty where there is none, and may give an aggregate
        // something where there is one. A global field needs no record.
        if (related && !input->definition.IsGlobal()) return !related->IsValidRowKey();
        // Solving a calculation to see whether it is empty would double the work at every level, and call twice what
        // it calls: stored or not, it counts as not empty, so that whether it is stored changes nothing.
        if (!input->definition.IsNormal()) return false;
        for (int16_t repetition = 1; input->HasRepetition(repetition); ++repetition) {
            const Error error =
                reader.ReadField(*value, *input, repetition, DBCursor::kNoSummaryLevel, Purpose::kFormula);
            if (!value->IsEmpty() || IsReadDenied(error)) return false;
        }
        return true;
    };
    // A formula without references, such as 2 + 3, must still be evaluated, yet all_of is true for
    // an empty list. Hence the first condition.
    return !field.references.empty() && std::ranges::all_of(field.references, isEmpty);
}

// Related records

Error RecordReader::GetFirstRelated(const HBAbstractKey& from, const HBAbstractKey& table,
                                    std::shared_ptr<DBRecordCursor>& related) {
    // One cursor is kept for each pair of start and target. It is used again without following the
    // relationship while the parent record and the data epoch are the same, provided the cursor
    // allows such caching.
    Related& known = mRelated[{from, table}];
    const uint64_t epoch = RecordEpoch::GetData();
    related = known.cursor;
    if (mCursor.mCachesRelated && known.epoch == epoch && known.parent == mCursor.GetRecordId()) return {};

    const DBFileUser& file = mCursor.GetFileUser();
    DBTableProxy& proxy = file.GetTableProxy(table);
    if (!related || &related->GetTableProxy() != &proxy) {
        related = known.cursor = std::make_shared<DBRecordCursor>(MakeCursor(file, table, proxy, GetSight()));
    }
    // Marks the entry as invalid while the relationship is followed. It becomes valid again only
    // if that succeeds, and with the epoch read at the start, so a change made meanwhile is
    // noticed.
    known.epoch = 0;
    RelatedRecords records;
    const Error error = RecordJoin::Follow(mCursor, from, table, RecordJoin::Order::kOfRelationship, records);
    // Without a related record the cursor ends up on no valid row. That is not an error; callers
    // test IsValidRowKey.
    related->MoveTo(records.GetFirst());
    known.parent = mCursor.GetRecordId();
    known.epoch = error ? 0 : epoch;
    return error;
}

// Reads from the first related record, or summarizes over all of them if the field is a summary.
// Global fields are answered before the test for a hidden record, because they depend on neither
// record.
Error RecordReader::ReadRelated(DBData& value, const HBAbstractKey& from, const DBFieldSpec& spec, Purpose purpose) {
    value.Clear();
    if (spec.IsEmpty()) return Error::kFieldMissing;
    const DBFileUser& file = mCursor.GetFileUser();
    DBTableProxy& table = file.GetTableProxy(spec.GetTableKey());
    // Held until the method returns, since `field` points into this plan.
    const auto plan = table.GetView().GetPlan();
    const FieldPlan* field = plan->Find(spec.GetFieldKey());
    if (!field) return plan->GetStatus() ? plan->GetStatus() : Error::kFieldMissing;
    const auto readFrom = [&](const DBRecordCursor& cursor) {
        return Of(cursor).Read(value, spec.GetTableKey(), spec, DBCursor::kNoSummaryLevel, purpose);
    };
    if (field->definition.IsGlobal()) return readFrom(MakeCursor(file, spec.GetTableKey(), table, GetSight()));

    value.Clear(field->type);
    value.SetLocale(table.GetView().GetLocale());
    if (HidesRecord()) return Error::kRecordAccessDenied;
    if (field->source == Source::kSummary) {
        DBRecordCursor start = mCursor;
        // The summary has to start from the occurrence that the path begins at, which may differ
        // from the one the cursor stands for.
        start.mTableKey = from;
        return DBSummary::GetData(value, start, spec);
    }
    std::shared_ptr<DBRecordCursor> related;
    if (Error error = GetFirstRelated(from, spec.GetTableKey(), related)) return error;
    if (related->IsValidRowKey()) return readFrom(*related);
    // With no related record the value stays empty, as cleared above. The repetition is still
    // checked, and reading this record's own image reports the case in which the starting record
    // is itself missing.
    if (!field->HasRepetition(spec.GetRepetition())) return Error::kRepetitionInvalid;
    std::string_view image;
    return ReadImage(image);
}

// Hands over the values repetition by repetition, for this record or for the related ones in the
// order of the relationship. The same DBData is filled again for each call, so a visitor must copy
// what it wants to keep. An error may come after some values have already been visited.
Error RecordReader::ForEachValue(const HBAbstractKey& from, const DBFieldSpec& spec,
                                 const std::function<void(const DBData&)>& visit) {
    const DBData::Temp value = DBData::GetTempDBData();
    const auto visitRecord = [&](RecordReader& reader, const FieldPlan& field) -> Error {
        for (int16_t repetition = 1; field.HasRepetition(repetition); ++repetition) {
            if (Error error =
                    reader.ReadField(*value, field, repetition, DBCursor::kNoSummaryLevel, Purpose::kFormula)) {
                return error;
            }
            visit(*value);
        }
        return {};
    };
    if (IsOwn(from, spec.GetTableKey())) {
        const FieldPlan* field = Plan().Find(spec.GetFieldKey());
        return field ? visitRecord(*this, *field) : Error::kFieldMissing;
    }
    const DBFileUser& file = mCursor.GetFileUser();
    DBRecordCursor related = MakeCursor(file, spec.GetTableKey(), file.GetTableProxy(spec.GetTableKey()), GetSight());
    const FieldPlan* field = Of(related).Plan().Find(spec.GetFieldKey());
    if (!field) return Error::kFieldMissing;
    // A global value is the same for all related records, so it is visited once, even if there are
    // none.
    if (field->definition.IsGlobal()) return visitRecord(Of(related), *field);
    RelatedRecords records;
    if (Error error =
            RecordJoin::Follow(mCursor, from, spec.GetTableKey(), RecordJoin::Order::kOfRelationship, records)) {
        return error;
    }
    for (const DBRecordId id : records.ToVector()) {
        related.MoveTo(id);
        const Error error = visitRecord(Of(related), *field);
        // A related record that turns out to be missing is passed over, and the rest are still
        // visited. Any other error ends the walk.
        if (error && error != Error::kRecordMissing) return error;
    }
    return {};
}

// Without a set of its own, the cursor is summarized over a set created from its table key. That
// set is made at the first call and kept in the reader, so later calls get the same one.
const std::shared_ptr<DBRowSet>& RecordReader::GetRowsToSummarize() {
    if (mCursor.GetRowSet()) return mCursor.GetRowSet();
    if (!mWholeTable) mWholeTable = DBRecordSet::Create(mCursor.GetFileUser(), mCursor.GetTableKey());
    return mWholeTable;
}

}  // namespace Zelto
