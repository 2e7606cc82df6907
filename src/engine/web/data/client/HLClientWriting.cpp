/*
 * Turns the named text values of a request into writes to a record, a find request, portal rows or
 * global fields. SetRecordFields and SetPortalFields resolve each name through ParseFieldOperation
 * and ValidateAndGetField, pick the cursor the value belongs to, and pass both to EditRecordData,
 * which converts the value and puts it. ApplyGlobalFieldValues has no layout, so it resolves names
 * itself before joining that last step. Writes go into the caller's transaction, which is neither
 * committed nor rolled back here, so an error return can leave earlier values in it. Texts are
 * moved out as they are written, so a set of values serves one pass.
 */
#include "engine/web/data/client/HLClient.h"

#include "basekit/number/FixPt.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "basekit/time/DateTime.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/cursor/DBRequestCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"
#include "engine/session/TFFileUser.h"
#include "engine/web/data/HLTransactionMgr.h"
#include "engine/web/data/HLUtils.h"
#include "engine/web/data/json/DataAPIVocabulary.h"
#include "engine/web/data/json/XWBJSON.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

namespace Zelto {

namespace {

constexpr std::string_view kFieldOpSuffix = TFXWB::FIELD_NAME_OP_SUFFIX;
/// The record id of a portal row that asks for a new related record.
constexpr std::string_view kNewRowRecordId = "0";
/// The locale in which the service exchanges values, and the one of ISO 8601 dates.
const Locale& CanonicalLocale() {
    // Built once, on the first call, even when several threads make that call together; the
    // reference stays valid until static objects are destroyed.
    static const Locale locale(LocaleType::kCanonical);
    return locale;
}
const Locale& UnicodeLocale() {
    static const Locale locale(LocaleType::kUnicode);
    return locale;
}

/// The locale in which a date of the request is read, by the request's date format.
Locale DateLocale(uint32_t dateFormats, const DBData& current) {
    // Format 1 takes the locale of the value already held in `current`, so the caller must have
    // read the field into it first. Any number besides 1 and 2, 0 included, falls back to the
    // canonical locale.
    switch (dateFormats) {
        case 1: return current.GetLocale();
        case 2: return UnicodeLocale();
        default: return CanonicalLocale();
    }
}

/// Converts the text of a date, time or timestamp into `scratch`; other types are stored as text, a number's once it
/// is one whole, as an import reads it: "12,50" is no number where "," separates thousands, rather than 1250.
/// Takes a text over where it stands as it is.
DBError ConvertValue(DBDataType type, unistring&& text, uint32_t dateFormats, DBData& scratch) {
    if (type == DBDataType::kNumber && !text.empty() && !FixPt::IsWholeNumber(text, CanonicalLocale())) {
        return Error::kNumberInvalid;
    }
    // An empty text clears the field, whatever its type.
    if (text.empty() || !IsDateOrTimeType(type)) {
        return scratch.AdoptText(std::move(text), CanonicalLocale(), DBDataType::kText);
    }

    DateTime value;
    // A time is read in the canonical locale whatever date format the request asks for.
    if (type == DBDataType::kTime) {
        if (!value.Set(text, CanonicalLocale()) || !value.IsValidTime()) return Error::kTimeInvalid;
        scratch.SetDateTime(value, DBDataType::kTime);
        return {};
    }
    // The separator has to be set before the text is parsed on the next line, or it would have no
    // effect on that parse.
    if (dateFormats == 2) value.SetDateSeparator(u'-');
    // `scratch` still holds the field's present value here, and format 1 depends on its locale. It
    // must not be overwritten before this call.
    if (!value.Set(text, DateLocale(dateFormats, scratch))) return Error::kDateInvalid;
    if (type == DBDataType::kDate) {
        if (!value.IsValidDate()) return Error::kDateInvalid;
        scratch.SetDateTime(value, DBDataType::kDate);
        return {};
    }
    // What is left is a timestamp. Unlike a date or a time it is stored as text: read in the
    // requested locale, then written out again in the canonical one, so the stored form does not
    // depend on the request's format.
    if (!value.IsValidTimeStamp()) return Error::kDateInvalid;
    return scratch.SetAsText(value.GetText(CanonicalLocale()), CanonicalLocale(), DBDataType::kText);
}

// An empty id and "0" both count as new, yet SetPortalFields still tells them apart: with an empty
// id, a related field outside the portal goes to its own occurrence instead of the portal's rows.
bool IsNewRowId(const std::string& recordId) { return recordId.empty() || recordId == kNewRowRecordId; }

/// Puts a cursor of a related set on the line for a new related record, where a write creates one.
void GotoNewRecordLine(DBRecordCursor& cursor) { cursor.Get(cursor.GetRowCount() + 1); }

/// Puts `related` on the first related record, or on the line for a new one when there is none and the parent's found
/// set has records. Tells whether a write will create the record.
DBError GotoFirstRelatedRecord(const DBRecordCursor& record, DBRecordCursor& related, bool& creates) {
    creates = false;
    // An existing first record wins, so a write through this cursor then changes that record and
    // creates nothing.
    if (related.Get(1)) return {};
    if (!record.GetRowSet() || record.GetRowSet()->IsEmpty()) return Error::kRecordMissing;
    GotoNewRecordLine(related);
    creates = true;
    return {};
}

/// Whether a write through `related`, standing on the line for a new record, may create that record.
bool CreatesThrough(const DBRecordCursor& related) {
    // The cast gives null both for a cursor without a row set and for a set of another kind.
    // Either case counts as allowed; a related set is the one kind that is asked about its
    // relationship.
    const auto set = std::dynamic_pointer_cast<DBRelatedSet>(related.GetRowSet());
    return !set || set->RelationshipCreatesRecords();
}

/// The related record's id and modification count, for a new portal row.
void NoteNewRelatedRecord(const DBCursor& cursor, HLPortalData& entry) {
    // The two lists grow together, so the same index in both describes one record.
    entry.newRecordIds.push_back(HLClient::GetCurrentRecordId(cursor));
    entry.newModIds.push_back(HLClient::GetCurrentRecordModId(cursor));
}

/// A field written from a portal row: resolved against the layout.
struct ResolvedField {
    HLFieldSpec spec;
    DBFieldSpec fieldSpec;
    bool related = false;
    // Set for a field of another table occurrence than the layout's. It stays null for a field of
    // the layout's own table, and the writers use that to send the value to the parent record.
    FieldLayoutObject* object = nullptr;
};

DBError ResolveField(const TFLayout& layout, TFFileUser& file, const std::string& name, FieldValue& value,
                     bool findMode, ResolvedField& resolved) {
    DBError error = HLClient::ParseFieldOperation(name, value, resolved.spec);
    if (!error) {
        error = HLClient::ValidateAndGetField(layout, file, resolved.spec, resolved.fieldSpec, resolved.related,
                                              resolved.object, findMode);
    }
    // A missing field is reported with the name as the request spelled it. Other errors pass
    // through unchanged.
    return error == Error::kFieldMissing ? HLUtils::FieldMissing(name) : error;
}

}  // namespace

bool HLClient::IsFieldOp(const std::string& name) { return name.ends_with(kFieldOpSuffix); }

bool HLClient::IsRelatedField(const std::string& name, HLFieldSpec& spec) {
    return TFXWB::XWBJSON::ParseFieldNameIntoHLFieldSpec(name, spec);
}

// Splits a repetition off the name: "Tax( +3 )" becomes "Tax" with repetition 3. "Tax(40000)" and
// "Tax(1e2)" give repetition 0, which the caller must refuse, while "Tax(x)" loses its parentheses
// and keeps the repetition that the spec already had.
void HLClient::SetRepetitionFromFieldName(HLFieldSpec& spec) {
    const size_t open = spec.fieldName.find('(');
    const size_t close = spec.fieldName.find(')');
    // Without a proper pair, as in "a)b(", the name is left untouched.
    if (open == std::string::npos || close == std::string::npos || close < open) return;

    // This view points into spec.fieldName itself, so the name may be shortened only after the
    // digits have been read.
    std::string_view digits(spec.fieldName.data() + open + 1, close - open - 1);
    while (!digits.empty() && HLUtils::IsASCIISpace(digits.front())) digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    long long number = 0;
    // from_chars accepts neither leading spaces nor a plus sign, which is why both are stripped
    // above. With too many digits it still moves `end` past them and reports the overflow in
    // `status`, so such a number ends as 0 and not as "no number".
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (end != digits.data()) {
        // A number that names no repetition is never cut down to one that does, nor are the digits of "1e2".
        std::string_view rest(end, digits.data() + digits.size() - end);
        while (!rest.empty() && HLUtils::IsASCIISpace(rest.front())) rest.remove_prefix(1);
        const bool fits =
            status == std::errc() && rest.empty() && number >= 1 && number <= std::numeric_limits<int16_t>::max();
        spec.repetition = fits ? static_cast<int16_t>(number) : 0;
    }
    // Removes both parentheses and what is between them; text after them stays, so "Tax(2)b"
    // becomes "Taxb". For "Tax(2)" open is 3 and close is 5, hence 3 characters.
    spec.fieldName.erase(open, close - open + 1);
}

DBError HLClient::ParseFieldOperation(const std::string& name, FieldValue& value, HLFieldSpec& spec) {
    std::string rest = name;
    if (IsRelatedField(name, spec)) rest = spec.fieldName;
    if (rest.find('.') != std::string::npos) return Error::kParameterInvalid;

    spec.fieldName = rest;
    if (IsFieldOp(name)) spec.operationText = value.getValueAsString();
    // A name without both parentheses keeps the repetition that the spec came with.
    if (rest.find('(') == std::string::npos || rest.find(')') == std::string::npos) return {};

    std::string fieldName;
    int32_t repetition = 0;
    if (DBError error = TFXWB::XWBJSON::ParseFieldSpec(rest, fieldName, repetition)) return error;
    // Tested before the narrowing cast, which would turn 32768 into -32768. A repetition of 0
    // passes here and is refused by ValidateAndGetField.
    if (repetition > std::numeric_limits<int16_t>::max()) return Error::kRepetitionInvalid;
    spec.fieldName = fieldName;
    spec.repetition = static_cast<int16_t>(repetition);
    return {};
}

// Looks the names of `spec` up in the file's catalogs and checks that the field may be used in
// this mode. `fieldSpec` is complete only on success; after an error it may hold nothing new or a
// provisional repetition. `object` is written for related fields alone, so callers start it at
// null.
DBError HLClient::ValidateAndGetField(const TFLayout& layout, TFFileUser& file, HLFieldSpec& spec,
                                      DBFieldSpec& fieldSpec, bool& related, FieldLayoutObject*& object,
                                      bool findMode) {
    related = false;
    const HBAbstractKey layoutTable = layout.GetTableAliasKey();
    HBAbstractKey occurrence = layoutTable;
    if (!spec.tableName.empty()) {
        if (!file.GetTableAliasCatalog().GetKeyByName(unistring::FromUTF8(spec.tableName), occurrence)) {
            return Error::kTableMissing;
        }
        // A name qualified with the layout's own occurrence is not related; it is treated like the
        // bare field name.
        related = occurrence != layoutTable;
    }
    HBAbstractKey fieldKey;
    if (!file.GetFieldCatalog(occurrence).GetKeyByName(unistring::FromUTF8(spec.fieldName), fieldKey)) {
        return Error::kFieldMissing;
    }
    // Repetition 1 is provisional: the definition has to be read before the requested repetition
    // can be checked against its count, and the real one is set after that.
    fieldSpec.Set(occurrence, fieldKey, 1);

    const DBField field(file, fieldSpec);
    const DBField::Definition definition = field.GetFieldDefinition();
    // A calculated field can be searched but not written, while a global field can be written but
    // not searched.
    if (definition.IsCalculated() && !findMode) return Error::kFieldNotModifiable;
    if (definition.IsGlobal() && findMode) return Error::kParameterInvalid;
    if (spec.repetition < 1 || spec.repetition > definition.repetitions) return Error::kRepetitionInvalid;
    fieldSpec.SetRepetition(spec.repetition);

    // A related field must also be placed on the layout, otherwise it is reported as missing even
    // though the table has it. A field of the layout's own table needs no such object.
    if (related) {
        object = LayoutReferenceList::FindField(layout, fieldSpec);
        if (!object) return Error::kFieldMissing;
    }
    return {};
}

// Converts one value and puts it through `cursor`, which must already stand on the record,
// new-record line or find request to be written. The text in `value` is consumed unless the value
// is a number, so a second call with it would write an empty text.
DBError HLClient::EditRecordData(const HLResultSetSpec& spec, const DBField& field, DBFieldSpec& fieldSpec,
                                 FieldValue& value, DBCursor& cursor, DBTransaction& transaction) {
    const bool findRequest = cursor.IsRequestCursor();
    const DBField::Definition definition = field.GetFieldDefinition();
    // The field's own prohibition holds in user mode alone, and not for find requests, where a
    // criterion is entered and no record is changed.
    if (definition.Has(DBField::kProhibitModification) && spec.prohibitMode == HLResultSetSpec::kUserMode &&
        !findRequest) {
        return Error::kFieldNotModifiable;
    }

    DBData::Temp scratch = DBData::GetTempDBData();
    // Read for its locale, which is the file's; the value itself is replaced.
    (void)cursor.GetData(*scratch, fieldSpec, field, 0xFFFF);
    // A value is written once: its text moves on rather than being copied, and goes once it is decoded.
    unistring text = unistring::FromUTF8(value.kind != FieldValue::kNumber ? std::exchange(value.text, {})
                                                                           : value.getValueAsString());
    // A refusal quotes the start of the text, which is kept for it.
    constexpr size_t kQuotedUnits = 4 * (Unicode::kMostQuotedCharacters + 2);
    // Copied before the text is moved away below. Find requests skip the copy because their text
    // goes through no conversion that could refuse it.
    const unistring refused = findRequest ? unistring() : unistring(text.view().substr(0, kQuotedUnits));
    // A find criterion stays text whatever the field's type, so ">=5" on a number field is not put
    // through the test for a whole number.
    DBError error = findRequest
                        ? DBError(scratch->SetAsText(Text(std::move(text)), CanonicalLocale(), DBDataType::kText))
                        : ConvertValue(definition.dataType, std::move(text), spec.dateFormats, *scratch);
    // These three errors come from the conversion and gain the field's name and the start of the
    // text. Others are passed on as they are.
    if (error == Error::kDateInvalid || error == Error::kTimeInvalid || error == Error::kNumberInvalid) {
        return HLUtils::ValueRefused(error, field.GetName(), refused);
    }
    if (error) return error;
    // Separate from the prohibition test above: prohibitMode decides whether the field may be
    // changed, entryMode whether the write counts as a user's entry.
    const bool userEntry = spec.entryMode == HLResultSetSpec::kUserMode;
    return cursor.PutData(transaction, *scratch, fieldSpec, field, nullptr, userEntry);
}

// Writes the fields in the order of `values` and stops at the first error, then turns to the
// portals. A failing field therefore means that no portal row is touched.
DBError HLClient::SetRecordFields(const HLResultSetSpec& spec, const TFLayout& layout, TFFileUser& file,
                                  DBCursor& cursor, DBTransaction& transaction, FieldValues& values,
                                  std::vector<HLPortalData>& portals, bool omit, bool globalOnly, bool portalFieldCheck,
                                  HLResultSetSpec* messages) {
    const bool findMode = cursor.IsRequestCursor();
    for (auto& [name, value] : values) {
        ResolvedField resolved;
        if (DBError error = ResolveField(layout, file, name, value, findMode, resolved)) return error;
        const DBField field(file, resolved.fieldSpec);
        if (globalOnly && !field.IsGlobal()) return Error::kParameterInvalid;

        DBError error;
        // A related field is written to the first related record of the current one, through a
        // cursor of its own, so `cursor` itself stays where it is.
        if (resolved.related && resolved.object && !findMode) {
            auto* record = dynamic_cast<DBRecordCursor*>(&cursor);
            if (!record) return Error::kUnknown;
            DBRecordCursor related;
            if ((error = GetRelatedCursor(resolved.fieldSpec, resolved.object, *record, related))) return error;
            // A value of a field in a portal belongs in the portal's rows.
            if (portalFieldCheck && resolved.object->GetOwningPortal()) return Error::kAPIInvalidValue;
            bool creates = false;
            if ((error = GotoFirstRelatedRecord(*record, related, creates))) return error;
            // The cursor may now stand on a new-record line, where the write would create a
            // record; the relationship has to permit that before anything is put.
            if (creates && !CreatesThrough(related)) return HLUtils::RelatedCreatesNoRecords(resolved.spec.tableName);
            error = EditRecordData(spec, field, resolved.fieldSpec, value, related, transaction);
        } else if (findMode) {
            // IsRequestCursor has answered true in this branch, which is what the unchecked cast
            // relies on. The omit state is set again with each value, to the same result.
            auto& request = static_cast<DBRequestCursor&>(cursor);
            if ((error = request.SetOmitState(transaction, omit))) return error;
            error = EditRecordData(spec, field, resolved.fieldSpec, value, cursor, transaction);
        } else {
            error = EditRecordData(spec, field, resolved.fieldSpec, value, cursor, transaction);
        }
        if (error) return error;
    }
    if (portals.empty()) return {};
    return SetPortalFields(spec, layout, file, cursor, transaction, portals, messages);
}

DBError HLClient::SetPortalFields(const HLResultSetSpec& spec, const TFLayout& layout, TFFileUser& file,
                                  DBCursor& cursor, DBTransaction& transaction, std::vector<HLPortalData>& portals,
                                  HLResultSetSpec* messages) {
    auto* record = dynamic_cast<DBRecordCursor*>(&cursor);
    if (!record) return Error::kUnknown;
    const bool findMode = cursor.IsRequestCursor();

    // Holds the error of a portal that was not found. The remaining portals are still written and
    // the last such error is returned, whereas an error in a row ends the call at once.
    DBError result;
    for (HLPortalData& entry : portals) {
        // Emptied first, so that the ids returned belong to this call even when the entry is used
        // again.
        entry.newRecordIds.clear();
        entry.newModIds.clear();
        HLPortalInfo portal;
        // The look-up lower-cases the name.
        const std::string named = entry.portalName;
        if (!FindPortalObject(file, layout, entry, portal)) {
            result = HLUtils::FieldMissing(named);
            continue;
        }

        const std::shared_ptr<DBRelatedSet> related =
            DBRelatedSet::Create(*record, portal.portalObject->GetTableAliasKey());
        DBRecordCursor rows;
        rows.SetRelatedSet(related);

        for (HLPortalRowData& row : entry.rows) {
            bool isNew = IsNewRowId(row.recordId);
            if (isNew && !findMode && !related->RelationshipCreatesRecords())
                return HLUtils::PortalCreatesNoRecords(named);
            // Done once per row, ahead of its fields. Inside the field loop each field would ask
            // for a new line again, and a row of two fields could end up as two records.
            if (isNew) GotoNewRecordLine(rows);

            for (auto& [name, value] : row.fieldValues) {
                ResolvedField resolved;
                if (DBError error = ResolveField(layout, file, name, value, findMode, resolved)) return error;
                const DBField field(file, resolved.fieldSpec);

                // No object means a field of the layout's own table, so the value goes to the
                // parent record although it was sent within a portal row.
                if (!resolved.object || findMode) {
                    if (DBError error = EditRecordData(spec, field, resolved.fieldSpec, value, *record, transaction)) {
                        return error;
                    }
                    continue;
                }

                // The cursor that the value goes through: the portal's rows, or for a related field outside the
                // portal, the records of its own occurrence.
                DBRecordCursor outside;
                DBRecordCursor* target = &rows;
                // An id of "0" takes neither branch: `rows` already stands on the new-record line
                // and remains the target.
                if (row.recordId.empty()) {
                    // A modification count without a record id has no record to be compared with.
                    if (row.hasModId) return Error::kAPIInvalidValue;
                    if (!resolved.object->GetOwningPortal()) {
                        if (DBError error = GetRelatedCursor(resolved.fieldSpec, resolved.object, *record, outside)) {
                            return error;
                        }
                        bool creates = false;
                        if (DBError error = GotoFirstRelatedRecord(*record, outside, creates)) return error;
                        if (creates && !CreatesThrough(outside)) {
                            return HLUtils::RelatedCreatesNoRecords(resolved.spec.tableName);
                        }
                        isNew = isNew || creates;
                        target = &outside;
                    }
                } else if (row.recordId != kNewRowRecordId) {
                    if (DBError error = GoToRecord(rows, row.recordId)) return error;
                    // The id may belong to an existing record of the same table that is not
                    // related to this parent; such a record must not be written through the
                    // portal.
                    if (!related->Contains(rows.GetRowKey())) return Error::kRecordMissing;
                    // Guards against overwriting someone else's change: a row sent with count 4 is
                    // refused when the record has reached 5. Without a count in the request
                    // nothing is compared.
                    if (row.hasModId && GetCurrentRecordModIdAsULongLong(rows) != row.modId) {
                        return Error::kModCountMismatch;
                    }
                }

                const DBError error = EditRecordData(spec, field, resolved.fieldSpec, value, *target, transaction);
                // `messages` may be null. The text pairs the error's description with the field's
                // name, as the error code alone does not tell which field was refused.
                if (messages && (error == Error::kRecordAccessDenied || error == Error::kFieldNotModifiable)) {
                    messages->errorMessage = error.GetErrorDescriptionString().ToUTF8() + ":" + name;
                }
                if (error) return error;
                // Comes after the error test and the write, since it is the write that creates the
                // record whose ids are read.
                if (isNew) NoteNewRelatedRecord(*target, entry);
            }
        }
    }
    return result;
}

// Takes the first portal, in preorder, whose object name or table occurrence name equals the
// requested name without regard to ASCII case. An earlier portal matching by table name thus beats
// a later one matching by object name. The entry's portalName stays lower-cased afterwards, found
// or not.
bool HLClient::FindPortalObject(TFFileUser& file, const TFLayout& layout, HLPortalData& entry, HLPortalInfo& portal) {
    entry.foundByTableName = 0;
    entry.portalName = HLUtils::LowerCaseASCII(entry.portalName);
    const LayoutObjectStore& store = layout.GetObjectStore(false);
    for (LayoutObject* object :
         store.GetRoot().GetPreorderFilteredList(TypeLayoutObjectVisitor{LayoutObjectType::kPortal})) {
        // The visitor lets portal objects alone through, which is what this cast relies on.
        auto* candidate = static_cast<PortalLayoutObject*>(object);
        if (candidate->HasFlag(ObjectFlag::kFillerColumn) || candidate->UseCurrentFoundSet()) continue;
        const unistring tableName = DBTableAlias(file, candidate->GetTableAliasKey()).GetName();
        const std::string objectName = HLUtils::LowerCaseASCII(candidate->GetObjectName().ToUTF8());
        // Without the test for an empty name, an unnamed portal would match an empty request.
        if (!objectName.empty() && objectName == entry.portalName) {
            entry.tableOccurrenceName = tableName.ToUTF8();
            portal.portalObject = candidate;
            return true;
        }
        if (HLUtils::LowerCaseASCII(tableName.ToUTF8()) == entry.portalName) {
            entry.foundByTableName = 1;
            portal.portalObject = candidate;
            return true;
        }
    }
    return false;
}

// A name that cannot be used is skipped and the rest are still written, so an error return does
// not mean that nothing was done. With three names of which the second is no global field, the
// first and third are written and kWrongFieldType is returned. If several are skipped, the last
// reason is the one returned.
DBError HLClient::ApplyGlobalFieldValues(const HLResultSetSpec& spec, TFFileUser& file, HLTransactionMgr* manager,
                                         std::string fieldValuesText) {
    FieldValues values;
    bool portalCreate = false;
    bool deleteRelated = false;
    TFXWB::XWBJSON::DeleteSpecs deletes;
    if (DBError error = TFXWB::XWBJSON::ParseJSONFieldValues(std::move(fieldValuesText), values, portalCreate,
                                                             deleteRelated, deletes)) {
        return error;
    }
    // Global fields have no related records to create or delete, so a request for either is
    // refused before any value is written.
    if (portalCreate || deleteRelated || values.empty()) return Error::kFieldMissing;

    DBError skipped;
    for (auto& [name, value] : values) {
        HLFieldSpec fieldSpec;
        // There is no layout here to supply a table, so the name must carry its own.
        if (!IsRelatedField(name, fieldSpec)) {
            skipped = Error::kWrongFieldType;
            continue;
        }
        SetRepetitionFromFieldName(fieldSpec);
        HBAbstractKey occurrence;
        if (!file.GetTableAliasCatalog().GetKeyByName(unistring::FromUTF8(fieldSpec.tableName), occurrence)) {
            skipped = Error::kTableMissing;
            continue;
        }
        // Made anew for each value, because every name may point to a different table occurrence.
        DBRecordCursor cursor(file, occurrence, KBegin);
        HBAbstractKey fieldKey;
        if (!file.GetFieldCatalog(occurrence).GetKeyByName(unistring::FromUTF8(fieldSpec.fieldName), fieldKey)) {
            skipped = HLUtils::FieldMissing(name);
            continue;
        }
        const DBField field(file, occurrence, fieldKey);
        if (!field.IsGlobal()) {
            skipped = Error::kWrongFieldType;
            continue;
        }
        // A repetition that the field does not have is never written.
        if (fieldSpec.repetition < 1 || fieldSpec.repetition > field.GetMaxRepetitions()) {
            skipped = Error::kRepetitionInvalid;
            continue;
        }
        DBFieldSpec target(occurrence, fieldKey, fieldSpec.repetition);
        // `manager` must not be null by this point. Unlike the skips above, a failed write ends
        // the loop.
        if (DBError error = EditRecordData(spec, field, target, value, cursor, *manager->getTransaction())) {
            return error;
        }
    }
    return skipped;
}

}  // namespace Zelto
