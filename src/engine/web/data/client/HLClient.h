#pragma once

#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/store/DBError.h"
#include "engine/web/data/HLFieldMetaData.h"
#include "engine/web/data/HLPortalData.h"
#include "engine/web/data/HLResultSetSpec.h"
#include "engine/web/data/RecordData.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zelto {

class DBAuthenticationInfo;
class DBCursor;
class DBData;
class DBField;
class DBFieldCatalog;
class DBFieldSpec;
class DBRecordCursor;
class DBTransaction;
class FieldLayoutObject;
class HBAbstractKey;
class PortalLayoutObject;
class TFFileUser;
class TFLayout;
class TFWindowModel;
class unistring;
class HLSavedCursorState;
class HLSession;
class HLTransactionMgr;

/// How the values of a record are named.
enum HLDataOutputMode : int32_t {
    kOutputByFieldName = 0,  ///< the data API
    kOutputByFieldId = 1,    ///< the saved-cursor reading of a host
};

/// The record operations of the data service: reading, finding and sorting records of a layout, writing field values
/// and portal rows, creating, duplicating, editing and deleting records, running scripts, metadata, schema edits and
/// container uploads. All are static, run on the caller's thread in the window and file of one service session, and
/// lock nothing. Texts are UTF-8. Failures are answered as errors; only the schema edits throw, as noted.
class HLClient {
public:
    using DBError = Zelto::DBError;
    using FieldValues = std::vector<std::pair<std::string, FieldValue>>;
    using RequestParams = std::map<std::string, std::string>;
    using PortalFieldMap = std::map<std::string, std::vector<HLFieldMetaData>>;

    // Layouts and records

    /// Shows the layout of that name (XML entities decoded) in the window. kLayoutMissing, the window unchanged, when
    /// the file has none.
    static DBError GotoLayoutByName(TFWindowModel* window, TFFileUser& file, const std::string& name);
    /// Opens `state` on the layout that `spec` names, in the window of its session: a new cursor on the layout's table
    /// occurrence, found and sorted by the state's query and sort texts, before the first record.
    static DBError GetLayoutRowsByCursor(HLResultSetSpec& spec, HLSavedCursorState* state);
    /// Finds and sorts the state's cursor by the given texts and puts it before the first record; kUnknown without a
    /// cursor.
    static DBError GetCursorValuesForLayout(const HLResultSetSpec& spec, TFFileUser& file, TFWindowModel* window,
                                            const TFLayout& layout, HLSavedCursorState* state,
                                            const std::string& queryText, const std::string& sortText);
    /// Appends the next `count` records of the state's cursor (5000 when negative; none for 0), named by field id.
    /// After the last record the cursor stays on it, so later calls append nothing. Records read before an error stay.
    static DBError ContinueFetchWithSavedCursorState(TFFileUser& file, TFWindowModel* window, HLSavedCursorState& state,
                                                     std::vector<RecordData>& records, long long count);
    /// Appends one range of the records of `cursor`'s set, named by field name: the record `recordId`, or from
    /// `offset` (1 is the first record), or from the first; `limit` records, else at most 100 (0 means not given).
    /// With "zapier" = "y" in `requestParams` the range holds the last records, last first. Unless `skipSort`, a
    /// "sort" parameter sorts the set first. kParameterInvalid for a record id with an offset; kUnknown without a
    /// cursor; kRecordMissing when the range does not start on a record, unless `nextWhenNotOnRecord` moves on, or an
    /// offset with a query gives an empty range.
    static DBError GetFieldNameValuesForLayout(TFFileUser& file, const TFLayout& layout, DBRecordCursor* cursor,
                                               const RequestParams& requestParams, const std::string& queryText,
                                               const std::string& portalNames, std::vector<RecordData>& records,
                                               uint64_t recordId, uint64_t offset, uint64_t limit,
                                               bool nextWhenNotOnRecord, bool skipSort, uint32_t dateFormats);
    /// Lowers `limit` to the records left from the cursor's row on.
    static void AdjustRange(long long& limit, const DBCursor& cursor);
    /// Reads the cursor's record: its id and modification count, one value per shown repetition of each field object
    /// outside portals (the first object of a name wins; objects bound to no field or hidden in the table view are
    /// left out), and the rows of each portal of `portals`. `fieldNameCache` holds one name per object, made on the
    /// first record and reused for the next; it is not filled when naming by field id.
    static void GetCurrentRecordDataWithFieldNameCache(TFFileUser& file, const TFLayout& layout,
                                                       const DBRecordCursor& cursor, std::vector<HLPortalInfo>& portals,
                                                       RecordData& record, std::vector<std::string>& fieldNameCache,
                                                       HLDataOutputMode mode, uint32_t dateFormats);
    /// Moves the cursor to the record of that id; kRecordMissing unless it then stands on an existing record.
    static DBError GoToRecord(DBCursor& cursor, const std::string& recordId);
    /// The decimal serial value of the cursor's row key, and of its record's modification count.
    static std::string GetCurrentRecordId(const DBCursor& cursor);
    static std::string GetCurrentRecordModId(const DBCursor& cursor);
    static unsigned long long GetCurrentRecordModIdAsULongLong(const DBCursor& cursor);
    /// Each appends one entry to a record's metadata.
    static void AddRecordId(const DBCursor& cursor, std::vector<std::pair<RecordMetaDataType, std::string>>& metaData);
    static void AddModId(const DBCursor& cursor, std::vector<std::pair<RecordMetaDataType, std::string>>& metaData);

    // Field values as text

    /// Appends one entry per repetition from the field reference's on, `repetitions` of them: the value as text, a
    /// number as numeric text when it is a JSON number, dates in the `dateFormats` form (0 "/", 1 the file's locale,
    /// 2 ISO 8601), and the no-access text for what the account may not see. Leaves `spec` on the last repetition.
    static void GetFieldValues(TFFileUser& file, const TFLayout& layout, const DBCursor& cursor, int16_t repetitions,
                               const DBField& field, DBFieldSpec& spec, const std::string& name, HLFieldEntries& values,
                               DBData& buffer, HLDataOutputMode mode, uint32_t dateFormats);
    /// The qualified name of a field reference without the "[n]" of its repetition. A bracket in the name of the
    /// field or of its occurrence is part of that name and stays.
    static std::string GetRelatedFieldName(const TFFileUser& file, const DBFieldSpec& spec);
    /// The field's name, with "(n)" when the field repeats and the object shows one repetition.
    static unistring GetFieldName(const DBField& field, const DBFieldSpec& spec, const FieldLayoutObject* object);

    // Portal rows

    /// Appends the rows of one portal of the cursor's record and where they came from: the rows from the portal's
    /// offset, or its initial row, up to its limit, or 50, or the rows it shows. kRecordMissing, appending nothing,
    /// when the cursor is on no record.
    static DBError GetPortalNameValues(TFFileUser& file, const TFLayout& layout, const DBRecordCursor& record,
                                       HLPortalInfo& portal, std::vector<HLPortalEntry>& portalData,
                                       std::vector<HLRelatedSetSpec>& relatedSets, uint32_t dateFormats);
    /// Reads the related row that `row` stands on: its id and the values of the field objects inside the portal.
    static DBError GetPortalRows(TFFileUser& file, const TFLayout& layout, const DBRecordCursor& record,
                                 DBRecordCursor& row, HLPortalInfo& portal, HLPortalRow& out, uint32_t dateFormats);
    /// Sets `result` on the records that the field reference addresses from the record: a copy of `record` for its own
    /// occurrence, else the related set of the object's portal or of the field's occurrence. kFieldMissing, `result`
    /// unchanged, for another occurrence without an object.
    static DBError GetRelatedCursor(DBFieldSpec& spec, FieldLayoutObject* object, DBRecordCursor& record,
                                    DBRecordCursor& result);

    // Finds, sorts and portal lists

    /// Shows the layout that `spec` names in the window of its session and finds by `spec.queryText`.
    static DBError PerformFindUsingQueryParams(HLResultSetSpec& spec);
    /// Parses the find requests and performs them; see PerformFindUsingFieldValues.
    static DBError PerformFindUsingQueryParams(const HLResultSetSpec& spec, const std::string& queryText,
                                               const TFLayout& layout, TFFileUser& file, TFWindowModel* window);
    static DBError ParseQueryFields(const std::string& queryText, std::vector<HLFindRequest>& requests);
    /// Writes the requests into the window's find requests, in a transaction of the find's own, and finds: the result
    /// becomes the window's found set. On any failure the found set is emptied. The requests are written from where
    /// they stand: a caller that needs them afterwards passes a copy.
    static DBError PerformFindUsingFieldValues(const HLResultSetSpec& spec, std::vector<HLFindRequest> requests,
                                               const TFLayout& layout, TFFileUser& file, TFWindowModel* window);
    /// The find criteria of a query operator ("cn", "eq", "neq", "bw", "ew", "gt", "gte", "lt", "lte"); empty for any
    /// other.
    static std::string ApplyOpToFieldValue(const std::string& op, const std::string& value);
    /// Sorts the cursor's found set by a JSON sort text. kTableMissing, kFieldMissing and kValueListMissing name what
    /// the text names and the file lacks; nothing is sorted then.
    static DBError ApplySort(TFFileUser& file, DBRecordCursor* cursor, const std::string& sortText);
    /// Appends the portals of the layout that a read returns, in layout order, with the row ranges of the "offset." and
    /// "limit." parameters. kRelatedTablesMissing when a named portal or a range matches none.
    static DBError GetPortalObjectList(const TFLayout& layout, TFFileUser& file, const RequestParams& requestParams,
                                       const std::string& portalNames, std::vector<HLPortalInfo>& portals);
    /// Appends the lower-cased names of a list ["a", "b"]; kInvalidName for a malformed list.
    static DBError ParsePortalNameParam(const std::string& text, std::vector<std::string>& names);

    // Writing values. Nothing here commits: the caller ends the transaction.

    /// Whether the name ends with ".op".
    static bool IsFieldOp(const std::string& name);
    /// Fills `spec` from a name; true when it is qualified with a table occurrence ("Table::Field").
    static bool IsRelatedField(const std::string& name, HLFieldSpec& spec);
    /// Takes a "(n)" out of the field name of a global field value. A number that does not fit a repetition gives
    /// repetition 0, which the field check refuses.
    static void SetRepetitionFromFieldName(HLFieldSpec& spec);
    /// Splits an entry name into table occurrence, field and repetition. kParameterInvalid for a "." in the name,
    /// kFieldMissing for text after ")", kRepetitionInvalid for a repetition that is not a number from 1 to 32767.
    static DBError ParseFieldOperation(const std::string& name, FieldValue& value, HLFieldSpec& spec);
    /// Resolves a field against the layout: kTableMissing, kFieldMissing, kFieldNotModifiable for a calculation
    /// outside a find, kParameterInvalid for a global field in a find, kRepetitionInvalid. A field of another
    /// occurrence needs an object on the layout, returned in `object`.
    static DBError ValidateAndGetField(const TFLayout& layout, TFFileUser& file, HLFieldSpec& spec,
                                       DBFieldSpec& fieldSpec, bool& related, FieldLayoutObject*& object,
                                       bool findMode);
    /// Writes one value into the cursor's record, converting dates, times and timestamps; into a find request as sent.
    /// The value's text is taken over, as each value is written once.
    static DBError EditRecordData(const HLResultSetSpec& spec, const DBField& field, DBFieldSpec& fieldSpec,
                                  FieldValue& value, DBCursor& cursor, DBTransaction& transaction);
    /// Writes field data, in order, stopping at the first error; related values go to the first related record, and
    /// then the portal rows are written. With `portalFieldCheck` a value of a field inside a portal is refused.
    static DBError SetRecordFields(const HLResultSetSpec& spec, const TFLayout& layout, TFFileUser& file,
                                   DBCursor& cursor, DBTransaction& transaction, FieldValues& values,
                                   std::vector<HLPortalData>& portals, bool omit, bool globalOnly,
                                   bool portalFieldCheck, HLResultSetSpec* messages);
    /// Writes the rows of each portal entry: new rows, or related records checked against their modification counts;
    /// fills each entry's new ids. kFieldMissing for a portal that is not on the layout, after writing the others.
    static DBError SetPortalFields(const HLResultSetSpec& spec, const TFLayout& layout, TFFileUser& file,
                                   DBCursor& cursor, DBTransaction& transaction, std::vector<HLPortalData>& portals,
                                   HLResultSetSpec* messages);
    /// Finds the portal of an entry by object name or by table occurrence name, ignoring case; lower-cases the entry's
    /// name.
    static bool FindPortalObject(TFFileUser& file, const TFLayout& layout, HLPortalData& entry, HLPortalInfo& portal);
    /// Writes the values of global fields named "Table::Field" in the manager's transaction, without committing.
    static DBError ApplyGlobalFieldValues(const HLResultSetSpec& spec, TFFileUser& file, HLTransactionMgr* manager,
                                          std::string fieldValuesText);

    // Changing records. Each shows the layout that `spec` names in the window of its session first, and ends through
    // HLTransactionMgr::commitOrAbort, so that a failure writes nothing.

    /// Creates a record from `spec.fieldDataText` and `spec.portalDataText`; leaves its id in `recordId` and its
    /// modification count in `spec.modId`.
    static DBError CreateNewRecord(HLResultSetSpec& spec, HLTransactionMgr* manager, std::string& recordId);
    static DBError CreateNewRecordOnLayout(HLResultSetSpec& spec, TFLayout& layout, HLTransactionMgr* manager,
                                           std::string& recordId);
    /// Duplicates the record `spec.recordId` through the window's data entry; leaves the copy's id in `recordId` and
    /// its modification count in `spec.modId`.
    static DBError DuplicateRecord(HLResultSetSpec& spec, HLTransactionMgr* manager, std::string& recordId);
    /// Edits the record `spec.recordId`: deletes the related records that the field data names, checks `spec.modId`
    /// (kModCountMismatch) and writes the field data and portal rows. Leaves the new modification count in `spec.modId`
    /// and the new related records in `spec.newPortalRecords`.
    static DBError EditRecord(HLResultSetSpec& spec, HLTransactionMgr* manager);
    /// Deletes the record `spec.recordId`; kRecordMissing when there is none.
    static DBError DeleteRecord(HLResultSetSpec& spec, HLTransactionMgr* manager);
    /// Runs the script "scriptName" of `params` with the parameter "scriptParam", as text, on the layout; nothing
    /// without a name. kUserCanceled inside a client transaction, kScriptMissing for an unknown script, else the
    /// script's last error.
    static DBError ExecuteScript(const std::string& layoutName, HLTransactionMgr* manager, TFWindowModel* window,
                                 TFFileUser& file, const RequestParams& params);

    // Metadata

    /// Appends the fields of the layout that `spec` names, those of its portals by portal name, the value lists of its
    /// field objects with their values, and names its table occurrence. kNoPrivilege, gathering nothing, without
    /// access to the layout.
    static DBError GetLayoutMetadata(HLResultSetSpec& spec, std::vector<HLFieldMetaData>& fields,
                                     PortalFieldMap& portals, std::vector<HLValueListInfo>& valueLists,
                                     std::string& tableName);
    /// The fields outside portals, with their ids and without validation details or value list items. kNoPrivilege,
    /// gathering nothing, without access to the layout.
    static DBError GetFlatLayoutMetadata(HLResultSetSpec& spec, std::vector<HLFieldMetaData>& fields);
    /// The fields of the table occurrence that `spec.layoutName` names, its base table and, when it lies in another
    /// file, that file's reference. kLayoutMissing when there is no such occurrence.
    static DBError GetTableMetadata(HLResultSetSpec& spec, std::vector<HLFieldMetaData>& fields,
                                    PortalFieldMap& portals, std::vector<HLValueListInfo>& valueLists,
                                    std::string& baseTableName, std::string& dataSourceName);
    /// Appends every value list of the file with its type, without items.
    static DBError GetValueLists(TFFileUser& file, std::vector<HLValueListInfo>& valueLists);
    /// Fills the items of the value list `info.name` from the window's record; kValueListMissing when there is none.
    static DBError GetValueListValues(TFFileUser& file, TFWindowModel* window, HLValueListInfo& info);
    /// The vocabulary's word of a value list type; empty beyond it.
    static std::string ValueListTypeToString(DBValueList::ValueListType type);

    // Schema edits. These throw DBError where they say so; the host catches it.

    /// Creates and commits a field of the definition in the table's field catalog. A failed commit is thrown.
    static DBError CreateFieldFromFieldDef(DBFieldCatalog& catalog, HLFieldMetaData definition);
    static DBError PopulateNewFieldFromFieldMetaData(DBField& field, HLFieldMetaData& definition);
    /// Applies what the definition's marks select and renames the field; leaves it open for the caller to commit. A
    /// rejected name abandons the changes and is thrown.
    static DBError EditField(DBField& field, HLFieldMetaData& definition);
    /// Deletes a base table with its occurrences in this file; kTableMissing when there is none.
    static DBError DeleteTable(TFFileUser& file, const std::string& tableName);
    /// Appends the fields of a base table; kTableMissing when there is none.
    static DBError GetTableMetadata(TFFileUser& file, const std::string& tableName,
                                    std::vector<HLFieldMetaData>& fields);
    /// Deletes the window's found set on the named layout.
    static DBError DeleteAllRecords(const std::string& layoutName, TFWindowModel* window, TFFileUser& file);

    // Containers, credentials and the data source

    /// Whether a field on the layout takes an upload: kWrongDataType for a field that is not a container, the error of
    /// the modification check otherwise. `maxBytes` is the largest upload, reported also with that error.
    static DBError checkContainerField(TFFileUser& file, const TFLayout& layout, HLFieldSpec& spec, uint32_t& maxBytes);
    /// Stores an uploaded file into a container field of a record and deletes the file; kModCountMismatch when `modId`
    /// is given and differs. Leaves the record's new modification count in `newModId`.
    static DBError insertIntoContainerField(const HLResultSetSpec& spec, TFFileUser& file, TFWindowModel* window,
                                            HLSession* session, HLTransactionMgr* manager, const TFLayout& layout,
                                            const std::string& recordId, const std::string& fieldName,
                                            const std::string& repetition, const std::string& path,
                                            std::optional<uint64_t> modId, std::string& newModId);
    /// The sign-in of the request's credentials.
    static void FillInAuthenticationInfo(HLResultSetSpec& spec, DBAuthenticationInfo& info);
    /// The window's layout, its table occurrence and the base name of the file's path.
    static void FillInDataSourceSpec(HLDataSourceSpec& dataSource, TFWindowModel* window);

private:
    /// Adds one field object's metadata to the fields, or to its portal's list, and its value list.
    static DBError GatherFieldData(const HBAbstractKey& layoutTable, const DBFieldSpec& spec, const DBField& field,
                                   const HBAbstractKey& valueList, PortalLayoutObject* portal, uint8_t displayType,
                                   int16_t repetitions, HLResultSetSpec& request, std::vector<HLFieldMetaData>& fields,
                                   PortalFieldMap& portals, std::vector<HLValueListInfo>& valueLists);
};

}  // namespace Zelto
