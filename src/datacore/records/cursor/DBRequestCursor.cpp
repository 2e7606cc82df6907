/*
 * Lets find requests be read and edited like records, with criteria in the place of values. A
 * request is changed as a whole: GetRequest hands out a copy, the method alters it, and SetRequest
 * puts it back into the set. The transaction is told before the set changes, and listeners after.
 * Global fields go through a temporary DBRecordCursor instead, unless the requests belong to no
 * table.
 */
#include "datacore/records/cursor/DBRequestCursor.h"

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcScan.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBFieldError.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/find/DBFindCriterion.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/table/DBDataChange.h"
#include "datacore/schema/DBField.h"

namespace Zelto {
namespace {

// Quantities keep their type, and the rest is searched as text. The type decides how a criterion
// is translated, parsed and marked.
DBDataType GetSearchType(const DBFieldDefinition& definition) {
    return DBMetaTree::IsQuantity(definition.dataType) ? definition.dataType : DBDataType::kText;
}

}  // namespace

DBRequestCursor::DBRequestCursor(std::shared_ptr<DBRequestSet> requests, const HBAbstractKey& row) {
    Attach(std::move(requests));
    Set(row);
}

std::unique_ptr<DBCursor> DBRequestCursor::Clone() const { return std::make_unique<DBRequestCursor>(*this); }

std::shared_ptr<DBRequestSet> DBRequestCursor::GetRequestSet() const {
    return std::static_pointer_cast<DBRequestSet>(mRowSet);
}

void DBRequestCursor::SetRequestSet(std::shared_ptr<DBRequestSet> requests) { Attach(std::move(requests)); }

// Changes to the result reach the set only through SetRequest. Without a set, or on a row that has
// no request, the result is a blank request and not an error.
DBRequest DBRequestCursor::GetRequest() const {
    return mRowSet ? GetRequestSet()->GetRequest(GetRecordId()).value_or(DBRequest()) : DBRequest();
}

bool DBRequestCursor::GetOmitState() const { return GetRequest().omit; }

Error DBRequestCursor::SetOmitState(DBTransaction& transaction, bool omit, bool notify) {
    // Has to succeed before anything changes, so that a refusal leaves the request as it was.
    if (Error error = transaction.Add(*this)) return error;
    DBRequest request = GetRequest();
    request.omit = omit;
    GetRequestSet()->SetRequest(GetRecordId(), std::move(request));
    if (notify) GetRequestSet()->Notify(kDBAttnModify, GetRecordId());
    return {};
}

Error DBRequestCursor::GetData(DBData& value, const DBFieldSpec& spec, uint16_t) const {
    value.Clear();
    if (!mRowSet) return Error::kRecordMissing;
    const DBRequest request = GetRequest();
    const auto criterion = request.criteria.find(spec);
    const DBFieldDefinition definition = DBField(*mFile, spec).GetFieldDefinition();
    // A criterion stored for a global field, as the requests of a script step may hold, wins over
    // the global's value. This comes before IsInSet, so a global can be read while the cursor is
    // on no request.
    if (definition.IsGlobal() && criterion == request.criteria.end() && GetTableKey() != KUnknown) {
        return DBRecordCursor(*mFile, spec.GetTableKey()).GetData(value, spec);
    }
    if (!IsInSet()) return Error::kRecordMissing;
    // A field without a criterion reads as an empty text with no error, and carries the find mark
    // too.
    value.SetAsText(criterion == request.criteria.end() ? unistring() : criterion->second, *mFile,
                    GetSearchType(definition));
    value.SetFindRequest(true);
    return {};
}

Error DBRequestCursor::PutData(DBTransaction& transaction, DBData& value, const DBFieldSpec& spec,
                               InteractiveErrorHandler* handler, bool validate) {
    if (!mRowSet) return Error::kRecordMissing;
    const DBField field(*mFile, spec);
    const DBFieldDefinition definition = field.GetFieldDefinition();
    // The requests of a script step belong to no table, and storing them must change no value.
    if (definition.IsGlobal() && GetTableKey() != KUnknown) {
        // The global gets the value as it was given, neither translated nor parsed as a criterion.
        return DBRecordCursor(*mFile, spec.GetTableKey()).PutData(transaction, value, spec, handler, validate);
    }
    const DBDataType type = GetSearchType(definition);
    // A criterion that needs no translation is read where it stands: a long one is copied only to be kept.
    const bool translates = DBFindCriterion::Translates(type, value.GetLocale(), mFile->GetLocale());
    unistring translated;
    if (translates)
        translated = DBFindCriterion::Translate(value.GetAsView(), type, value.GetLocale(), mFile->GetLocale());
    // Points into `translated` or into the value's own text, so neither may be moved or changed
    // until the criterion has been copied into the request.
    const std::u16string_view criterion = translates ? std::u16string_view(translated) : value.GetAsView();
    // What a variable stands for cannot be told from the text, so a criterion that contains one is
    // stored unparsed.
    if (validate && !DBCalcScan::ContainsVariables(criterion)) {
        std::vector<FindTerm> terms;
        Error error = DBFindCriterion::Parse(criterion, DBMetaTree(type), mFile->GetLocale(), terms);
        // The handler hears of the error, but the write fails all the same, with the request and
        // the transaction untouched.
        if (error) ProcessFieldError(*mFile, spec, handler, error);
        if (error) return error;
    }
    if (Error error = transaction.Add(*this)) return error;
    DBRequest request = GetRequest();
    // An empty criterion takes the field out of the request. After u">5" and then u"", the field
    // is no longer among the criteria, and a DBRowDataIterator does not stop at it.
    if (criterion.empty()) {
        request.criteria.erase(spec);
    } else {
        request.criteria[spec] = unistring(criterion);
    }
    GetRequestSet()->SetRequest(GetRecordId(), std::move(request));
    // The caller's value ends up as what was stored. Only a translated text has to be replaced;
    // any other stays where it is and just takes on the type.
    if (translates) {
        value.SetAsText(Text(std::move(translated)), *mFile, type);
    } else {
        value.KeepText(*mFile, type);
    }
    value.SetFindRequest(true);
    GetRequestSet()->Notify(kDBAttnModify, GetRecordId(), &field);
    return {};
}

Error DBRequestCursor::Create(DBTransaction& transaction, const DBCursor* source, bool) {
    const auto requests = GetRequestSet();
    if (!requests) return Error::kTableMissing;
    // A source of another kind is no error here: the new request is then blank. A request cursor
    // hands over its criteria and its omit state.
    const auto* original = dynamic_cast<const DBRequestCursor*>(source);
    const DBRecordId id = requests->MakeId();
    transaction.HoldRequest(requests, id);
    requests->SetRequest(id, original ? original->GetRequest() : DBRequest());
    // Comes before the notice, so that listeners find the cursor on the new request.
    MoveTo(id);
    requests->Notify(kDBAttnAdd, id);
    return {};
}

Error DBRequestCursor::Delete(DBTransaction& transaction, int64_t count, InteractiveErrorHandler*) {
    if (!IsInSet()) return Error::kRecordMissing;
    const auto requests = GetRequestSet();
    // The step starts from an id that has just left the set, so the loop relies on GetNext
    // answering for an id that is no longer listed. From 5 in the set 3, 5, 8, a count of 2
    // deletes 5 and 8, and a larger count ends there too.
    for (DBRecordId id = GetRecordId(); id != 0 && count-- > 0; id = requests->GetRidList().GetNext(id)) {
        transaction.HoldRequest(requests, id);
        requests->SetRequest(id, std::nullopt);
        requests->Notify(kDBAttnDelete, id);
    }
    return {};
}

Error DBRequestCursor::ReadCalcField(const HBSerialKey<5>&, const DBFieldSpec& field, uint16_t, DBData& value) const {
    // The file user is asked first, and its answer stands if it reports no error. Otherwise the
    // criterion is read.
    if (mFile && !mFile->OnDataRequest(*this, DBField(*mFile, field), field.GetRepetition(), value)) return {};
    return GetData(value, field);
}

Error DBRequestCursor::ForEachCalcValue(const HBSerialKey<5>& context, const DBFieldSpec& field,
                                        const std::function<void(const DBData&)>& visit) const {
    // One value serves all repetitions, so `visit` must copy what it wants to keep. An error ends
    // the walk, but the repetitions before it have been visited. Without a file there are none.
    DBData value;
    const int repetitions = mFile ? DBField(*mFile, field).GetMaxRepetitions() : 0;
    for (int16_t repetition = 1; repetition <= repetitions; ++repetition) {
        if (Error error = ReadCalcField(context, field.WithRepetition(repetition), kNoSummaryLevel, value))
            return error;
        visit(value);
    }
    return {};
}

}  // namespace Zelto
