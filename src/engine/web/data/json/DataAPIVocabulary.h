/*
 * Gives the spellings used in data service messages one home, as character arrays that code
 * compares with or writes out. Being inline constexpr, each array is a single object shared by the
 * whole program. The text is the contract with clients and the C++ name is not: a constant may be
 * renamed freely, but a changed letter breaks those who send or read it. Some constants share one
 * text, such as "script", "layout" and "result", so a text alone does not tell which constant is
 * meant; its place in the message does.
 */
#pragma once

// The member names and fixed values of data service requests and answers. Member names are compared byte for byte,
// letter case included; a dot inside a name ("layout.response", "offset.portal") is part of one flat name.

namespace TFXWB {

// The envelope of an answer, its messages and the session.
inline constexpr char CODE_PROPERTY[] = "code";
inline constexpr char MESSAGE_PROPERTY[] = "message";
// A value and not a member name, written in capitals.
inline constexpr char OK[] = "OK";
inline constexpr char TOKEN_PROPERTY[] = "token";
inline constexpr char RESPONSE_PROPERTY[] = "response";
inline constexpr char MESSAGES_PROPERTY[] = "messages";
inline constexpr char SESSION_STATUS_PROPERTY[] = "isSessionInUse";

// Members and values of a data API request.
inline constexpr char QUERY_PROPERTY[] = "query";
inline constexpr char SORT_PROPERTY[] = "sort";
inline constexpr char META_DATA_PROPERTY[] = "metaData";
inline constexpr char DATABASE_LIST_PROPERTY[] = "databases";
inline constexpr char LAYOUT_LIST_PROPERTY[] = "layouts";
inline constexpr char TABLE_LIST_PROPERTY[] = "tables";
inline constexpr char PORTAL_NAME_PROPERTY[] = "portal";
inline constexpr char OPTIONS_PROPERTY[] = "options";
inline constexpr char ENTRYMODE_PROPERTY[] = "entrymode";
inline constexpr char PROHIBITMODE_PROPERTY[] = "prohibitmode";
// A value with the same text as the member name POST_SCRIPT_PROPERTY. Its counterpart "user" is
// MODE_USER_CHOICE, further down.
inline constexpr char MODE_SCRIPT_CHOICE[] = "script";
inline constexpr char API_VERSION_PROPERTY[] = "version";
inline constexpr char LIMIT_PROPERTY[] = "limit";
// Ends in the dot, so a portal's name follows directly: "offset." and "orders" make
// "offset.orders". OFFSET_PROPERTY, without the dot, is a name of its own; testing for that
// shorter text as a prefix would catch both.
inline constexpr char PORTAL_OFFSET_PROPERTY_PREFIX[] = "offset.";
inline constexpr char PORTAL_LIMIT_PROPERTY_PREFIX[] = "limit.";
inline constexpr char OFFSET_PROPERTY[] = "offset";
inline constexpr char POST_SCRIPT_PROPERTY[] = "script";
// One flat name, not a member "response" inside "layout"; LAYOUT_PROPERTY is a different member.
inline constexpr char LAYOUT_RESPONSE_PROPERTY[] = "layout.response";
// Written without a capital, and in the plural. "dateFormat" is another name, held by
// DATE_FORMAT_PROPERTY.
inline constexpr char DATE_FORMATS_PROPERTY[] = "dateformats";
inline constexpr char DATASOURCE_PROPERTY[] = "dataSource";
inline constexpr char BASETABLE_PROPERTY[] = "baseTable";
// The member name; the constants after it are values. Their texts do not follow their C++ names
// throughout: ADD is "create" and MODIFY is "update".
inline constexpr char EVENT_ACTION[] = "action";
inline constexpr char EVENT_ACTION_ADD[] = "create";
inline constexpr char EVENT_ACTION_READ[] = "read";
inline constexpr char EVENT_ACTION_MODIFY[] = "update";
inline constexpr char EVENT_ACTION_DELETE[] = "delete";
inline constexpr char EVENT_ACTION_DUPLICATE[] = "duplicate";

// Records in an answer.
inline constexpr char DATABASE_PROPERTY[] = "database";
inline constexpr char RECORD_ID_PROPERTY[] = "recordId";
inline constexpr char MOD_ID_PROPERTY[] = "modId";
inline constexpr char DATA_PROPERTY[] = "data";
// The text is "dataInfo". Its counterpart for portals is RELATED_SET_PROPERTY, "portalDataInfo".
inline constexpr char RESULT_SET_PROPERTY[] = "dataInfo";
inline constexpr char PORTAL_DATA_PROPERTY[] = "portalData";
inline constexpr char FIELD_DATA_PROPERTY[] = "fieldData";
inline constexpr char FOREIGN_RESOURCE_KEY_PROPERTY[] = "foreignResourceKey";
inline constexpr char LAYOUT_PROPERTY[] = "layout";
inline constexpr char PORTAL_OBJECT_NAME_PROPERTY[] = "portalObjectName";
inline constexpr char RELATED_SET_PROPERTY[] = "portalDataInfo";
inline constexpr char TABLE_PROPERTY[] = "table";
inline constexpr char TOTAL_COUNT_PROPERTY[] = "totalRecordCount";
// The text is "foundCount", which the C++ name does not show. It stands beside the total and the
// returned count, and the three are separate members.
inline constexpr char COUNT_PROPERTY[] = "foundCount";
inline constexpr char FETCH_COUNT_PROPERTY[] = "returnedCount";

// Scripts. The answer names of script results reach an answer only through the caller of the writer.
inline constexpr char SCRIPT_NAME_PROPERTY[] = "scriptName";
inline constexpr char SCRIPT_PARAM_PROPERTY[] = "scriptParam";
// Belongs to POST_SCRIPT_PROPERTY, "script", and is written with a dot. SCRIPT_PARAM_PROPERTY,
// "scriptParam", is a different name, and neither can stand in for the other.
inline constexpr char POST_SCRIPT_PARAM_PROPERTY[] = "script.param";
inline constexpr char POST_SCRIPT_RESULT_PROPERTY[] = "scriptResult";
inline constexpr char POST_SCRIPT_ERROR_PROPERTY[] = "scriptError";
inline constexpr char PREREQUEST_SCRIPT_PROPERTY[] = "script.prerequest";
inline constexpr char PREREQUEST_SCRIPT_PARAM_PROPERTY[] = "script.prerequest.param";
// In the answer names the stage comes last, "scriptResult.prerequest", while in the request it
// stands in the middle, "script.prerequest.param". An answer name therefore cannot be built by
// adding a suffix to the request name.
inline constexpr char PREREQUEST_SCRIPT_RESULT_PROPERTY[] = "scriptResult.prerequest";
inline constexpr char PREREQUEST_SCRIPT_ERROR_PROPERTY[] = "scriptError.prerequest";
inline constexpr char PRESORT_SCRIPT_PROPERTY[] = "script.presort";
inline constexpr char PRESORT_SCRIPT_PARAM_PROPERTY[] = "script.presort.param";
inline constexpr char PRESORT_SCRIPT_RESULT_PROPERTY[] = "scriptResult.presort";
inline constexpr char PRESORT_SCRIPT_ERROR_PROPERTY[] = "scriptError.presort";

// Lists of databases, layouts and scripts.
inline constexpr char NAME_PROPERTY[] = "name";
// Plural, for the list; the singular "script" is POST_SCRIPT_PROPERTY.
inline constexpr char SCRIPT_LIST_PROPERTY[] = "scripts";
inline constexpr char IS_FOLDER_PROPERTY[] = "isFolder";
inline constexpr char FOLDER_SCRIPT_NAMES_PROPERTY[] = "folderScriptNames";
inline constexpr char FOLDER_LAYOUT_NAMES_PROPERTY[] = "folderLayoutNames";

// Layout, field and value list metadata.
inline constexpr char TYPE_PROPERTY[] = "type";
// The member that names a field's data type. RESULT, further down, has the same text, so a search
// for the text finds both.
inline constexpr char FIELD_DATA_TYPE_PROPERTY[] = "result";
inline constexpr char GLOBAL_FIELD_PROPERTY[] = "global";
// Singular, whereas VALUE_LISTS_PROPERTY is "valueLists". The one letter makes them two different
// members.
inline constexpr char FIELD_VALUE_LIST_PROPERTY[] = "valueList";
inline constexpr char FIELD_META_DATA_PROPERTY[] = "fieldMetaData";
inline constexpr char PORTAL_META_DATA_PROPERTY[] = "portalMetaData";
inline constexpr char VALUE_LISTS_PROPERTY[] = "valueLists";
inline constexpr char REPETITION_START_PROPERTY[] = "repetitionStart";
inline constexpr char REPETITION_END_PROPERTY[] = "repetitionEnd";
inline constexpr char AUTO_ENTER_PROPERTY[] = "autoEnter";
inline constexpr char FOUR_DIGIT_YEAR_PROPERTY[] = "fourDigitYear";
inline constexpr char MAX_REPETITIONS_PROPERTY[] = "maxRepeat";
inline constexpr char MAX_CHARS_PROPERTY[] = "maxCharacters";
inline constexpr char NOT_EMPTY_PROPERTY[] = "notEmpty";
inline constexpr char NUMERIC_FIELD_PROPERTY[] = "numeric";
inline constexpr char TIME_OF_DAY_FIELD_PROPERTY[] = "timeOfDay";
inline constexpr char DISPLAY_TYPE_PROPERTY[] = "displayType";
inline constexpr char VALUE_PROPERTY[] = "value";
inline constexpr char VALUES_PROPERTY[] = "values";
inline constexpr char DISPLAY_VALUE_PROPERTY[] = "displayValue";

// Names of field types, data types, value list types and display types.
inline constexpr char DBFIELDTYPE_INVALID[] = "invalid";
inline constexpr char DBFIELDTYPE_NORMAL[] = "normal";
inline constexpr char DBFIELDTYPE_CALCULATED[] = "calculation";
inline constexpr char DBFIELDTYPE_SUMMARY[] = "summary";
// The same text as DBFIELDTYPE_INVALID. Field types and data types are separate sets of values, so
// "invalid" must be read together with the member that carries it.
inline constexpr char DBDATATYPE_INVALID[] = "invalid";
inline constexpr char DBDATATYPE_TEXT[] = "text";
inline constexpr char DBDATATYPE_NUMBER[] = "number";
inline constexpr char DBDATATYPE_DATE[] = "date";
inline constexpr char DBDATATYPE_TIME[] = "time";
// The capital S counts: "timestamp" does not match, as comparison is byte for byte.
inline constexpr char DBDATATYPE_TIMESTAMP[] = "timeStamp";
// The binary type goes out as "container"; no value spelled "binary" is defined here.
inline constexpr char DBDATATYPE_BINARY[] = "container";
inline constexpr char DBDATATYPE_BOOLEAN[] = "boolean";
inline constexpr char DBDATATYPE_JSON[] = "json";
inline constexpr char DBDATATYPE_UNKNOWN[] = "unknown";
inline constexpr char DBVALUELIST_CUSTOM[] = "customList";
inline constexpr char DBVALUELIST_FIELD[] = "byField";
inline constexpr char DBVALUELIST_EXTERNAL[] = "external";
inline constexpr char DBVALUELIST_CALCULATION[] = "byCalculation";
inline constexpr char DISPLAYTYPE_EDITTEXT[] = "editText";
inline constexpr char DISPLAYTYPE_POPUPLIST[] = "popupList";
inline constexpr char DISPLAYTYPE_POPUPMENU[] = "popupMenu";
// Shorter than its C++ name, as is RADIOBUTTONSET: "checkBox" and "radioButtons", without "Set".
inline constexpr char DISPLAYTYPE_CHECKBOXSET[] = "checkBox";
inline constexpr char DISPLAYTYPE_RADIOBUTTONSET[] = "radioButtons";
inline constexpr char DISPLAYTYPE_SELECTIONLIST[] = "selectionList";
inline constexpr char DISPLAYTYPE_POPUPCALENDAR[] = "calendar";
inline constexpr char DISPLAYTYPE_SECURETEXT[] = "secureText";

// Request bodies.
inline constexpr char TRUE_PROPERTY[] = "true";
// Text and not a C++ bool. Used as a condition, this array converts to a pointer that is not null
// and so counts as true; it has to be compared as a string.
inline constexpr char FALSE_PROPERTY[] = "false";
// HLClient::IsFieldOp tests whether a name ends with this text: "Amount.op" does, "Amount.OP" does
// not.
inline constexpr char FIELD_NAME_OP_SUFFIX[] = ".op";
// The digit is the same "0" that HLClient's portal writing takes as the record id of a new row.
inline constexpr char PORTAL_FIELD_CREATE_SUFFIX[] = ".0";
inline constexpr char REPETITIONS_PROPERTY[] = "repetitions";
inline constexpr char NEW_NAME_PROPERTY[] = "newName";
inline constexpr char FIELD_NAME_PROPERTY[] = "fieldName";
inline constexpr char SORT_ORDER_PROPERTY[] = "sortOrder";
// The short forms are the values: "ascend" and "descend", not "ascending" and "descending".
inline constexpr char SORT_ORDER_ASCEND_PROPERTY[] = "ascend";
inline constexpr char SORT_ORDER_DESCEND_PROPERTY[] = "descend";
inline constexpr char DELETE_RELATED_PROPERTY[] = "deleteRelated";
inline constexpr char OMIT_PROPERTY[] = "omit";

// Query operators and find criteria.
inline constexpr char CONTAINS_OP[] = "cn";
inline constexpr char EQUAL_OP[] = "eq";
inline constexpr char BEGINSWITH_OP[] = "bw";
inline constexpr char ENDSWITH_OP[] = "ew";
// The letter code is "neq". The symbol for the same comparison, NEQ, is "^" and stands among the
// later constants.
inline constexpr char NOTEQUAL_OP[] = "neq";
inline constexpr char GREATERTHAN_OP[] = "gt";
inline constexpr char GREATEREQUAL_OP[] = "gte";
inline constexpr char LESSTHAN_OP[] = "lt";
inline constexpr char LESSEQUAL_OP[] = "lte";
inline constexpr char STAR[] = "*";
// This is also the beginning of EQEQ, just as ">" begins ">=" and "<" begins "<=". Code that looks
// for an operator at the start of a text has to try the longer one first, or "==5" would be read
// as "=" followed by "=5".
inline constexpr char EQ[] = "=";
inline constexpr char GT[] = ">";
inline constexpr char GTE[] = ">=";
inline constexpr char LT[] = "<";
inline constexpr char LTE[] = "<=";
inline constexpr char EQEQ[] = "==";

// Parameters of record reading.
inline constexpr char ZAPIER_PROPERTY[] = "zapier";
inline constexpr char PROPERTY_Y[] = "y";

// Folders of the upload directory.
inline constexpr char DOCUMENTS_DIR_PROPERTY[] = "Documents";
// The capital letter matters where the file system tells case apart: "import" would be another
// folder there.
inline constexpr char IMPORT_DIR_PROPERTY[] = "Import";

// Names and values kept for the callers of the service; nothing here reads them.
inline constexpr char RESULT[] = "result";
inline constexpr char ERROR_CODE[] = "errorCode";
// The same text as LAYOUT_PROPERTY, so changing one of them leaves the other behind.
inline constexpr char LAYOUT_NAME[] = "layout";
inline constexpr char MISSING_PARAMETER[] = "Missing parameter";
inline constexpr char YES_PROPERTY[] = "yes";
inline constexpr char NO_PROPERTY[] = "no";
inline constexpr char SOLUTION_PROPERTY[] = "solution";
inline constexpr char USERNAME_PROPERTY[] = "username";
inline constexpr char PASSWORD_PROPERTY[] = "password";
inline constexpr char FIELD_VALUES_PROPERTY[] = "fieldValues";
// Two colons that come after a table name, so "Orders" becomes "Orders::".
inline constexpr char PORTAL_TABLE_NAME_SUFFIX[] = "::";
inline constexpr char GLOBAL_FIELDS_PROPERTY[] = "globalFields";
inline constexpr char VALUE_LIST_NAME_PROPERTY[] = "valueListName";
inline constexpr char VALUE_LIST_VALUES_PROPERTY[] = "valueListValues";
inline constexpr char FIELD_DEFINITIONS_PROPERTY[] = "fieldDefinitions";
inline constexpr char REPETITION_PROPERTY[] = "repetition";
inline constexpr char TABLE_NAME_PROPERTY[] = "tableName";
inline constexpr char MODE_USER_CHOICE[] = "user";
inline constexpr char ID_PROPERTY[] = "id";
inline constexpr char TF_ID_TOKEN_PROPERTY[] = "tfidToken";
inline constexpr char LIMIT_QUERY_PROPERTY[] = "_limit";
inline constexpr char PRECEDENCE_PROPERTY[] = "precedence";
inline constexpr char ISUPDATE_PROPERTY[] = "isUpdate";
inline constexpr char CURSOR_TOKEN_PROPERTY[] = "cursorToken";
inline constexpr char PORTALS_PROPERTY[] = "portals";
inline constexpr char NEW_PORTAL_RECORD_INFO_PROPERTY[] = "newPortalRecordInfo";
inline constexpr char DATE_FORMAT_PROPERTY[] = "dateFormat";
inline constexpr char TIME_FORMAT_PROEPRTY[] = "timeFormat";
// Capital S again, in line with the "timeStamp" of DBDATATYPE_TIMESTAMP.
inline constexpr char TIMESTAMP_FORMAT_PROPERTY[] = "timeStampFormat";
inline constexpr char NEQ[] = "^";
// The angle brackets are part of the text, so a comparison has to include them.
inline constexpr char RECORD_MISSING_ERROR[] = "<Record Missing>";

// Request context, uploads, events and external tables, kept for the callers of the service.
inline constexpr char EVENTS_PROPERTY[] = "events";
inline constexpr char EVENTS_AVAILABLE_PROPERTY[] = "eventsAvailable";
inline constexpr char REQUEST_PATH_PROPERTY[] = "requestPath";
inline constexpr char REQUEST_METHOD_PROPERTY[] = "requestMethod";
inline constexpr char REQUEST_IP_PROPERTY[] = "requestIp";
inline constexpr char OAUTH_REQUEST_ID_PROPERTY[] = "oAuthRequestId";
inline constexpr char OAUTH_IDENTIFIER_PROPERTY[] = "oAuthIdentifier";
inline constexpr char REQUEST_HOSTNAME_PROPERTY[] = "requestHostname";
inline constexpr char CONTAINER_FIELD_PROPERTY[] = "containerField";
inline constexpr char FULL_PATH_PROPERTY[] = "fullPath";
inline constexpr char UPLOAD_DIR_PROPERTY[] = "uploadDir";
// Not the same member as DATASOURCE_PROPERTY, which is "dataSource" without the prefix.
inline constexpr char EXTERNAL_AUTH_PROPERTY[] = "tfDataSource";
inline constexpr char MAX_FIELD_LENGTH_PROPERTY[] = "maxFieldLength";
inline constexpr char INPUT_BANDWIDTH_PROPERTY[] = "inputBandwidth";
inline constexpr char EVENT_CATEGORY_PROPERTY[] = "eventCategory";
// Distinct from EVENT_ACTION, whose text is "action"; the two member names cannot replace each
// other.
inline constexpr char EVENT_ACTION_PROPERTY[] = "eventAction";
inline constexpr char EVENT_CATEGORY_RECORD[] = "record";
inline constexpr char EVENT_CATEGORY_CATALOG[] = "catalog";
inline constexpr char EVENT_CATEGORY_SCHEMA[] = "schema";
// Kept apart from the other EVENT_ACTION_ values, which stand with the request members near the
// top.
inline constexpr char EVENT_ACTION_NONE[] = "none";
// This and the two names below begin with a capital, unlike most member names above, and have to
// be matched in that form.
inline constexpr char GLOBAL_EXTERNAL_TABLE_KEY_FIELD_NAME[] = "ExternalTableResourceKey";
inline constexpr char MAPPING_TABLE_TF_ROW_ID[] = "TFRowId";
inline constexpr char MAPPING_TABLE_EXTERNAL_ROW_ID[] = "ExternalRowId";

}  // namespace TFXWB
