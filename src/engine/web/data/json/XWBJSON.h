#pragma once

#include "datacore/store/DBError.h"
#include "engine/web/data/HLFieldMetaData.h"
#include "engine/web/data/HLLayoutInfo.h"
#include "engine/web/data/HLPortalData.h"
#include "engine/web/data/HLResultSetSpec.h"
#include "engine/web/data/RecordData.h"

#include <rapidjson/fwd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Zelto {
class DBFieldCatalog;
class HBAbstractKey;
class TFFileUser;
}  // namespace Zelto

namespace TFXWB {

/// The C library's allocator, for the JSON of the data service, where a block that cannot be had throws
/// std::bad_alloc: RapidJSON's own hands on the null pointer, and its documents write through it.
class JSONAllocator {
public:
    static const bool kNeedFree = true;
    void* Malloc(size_t size) { return size ? Checked(std::malloc(size)) : nullptr; }
    void* Realloc(void* block, size_t, size_t size) {
        if (size == 0) {
            std::free(block);
            return nullptr;
        }
        return Checked(std::realloc(block, size));
    }
    static void Free(void* block) { std::free(block); }

private:
    static void* Checked(void* block) {
        if (!block) throw std::bad_alloc();
        return block;
    }
};

/// The JSON of the data service: writers that put the parts of an answer into a document, the one renderer of an
/// answer, and the parsers of request bodies. All static and stateless; a document belongs to one thread at a time.
///
/// An answer document is an object whose first member is "response" (an object) and whose second is "messages" (an
/// array); InitAnswerDocument makes one, and the writers require it. Member names from the vocabulary, and those a
/// caller passes, are referenced: they must outlive the document. Every value text is copied.
class XWBJSON {
public:
    using DBError = Zelto::DBError;
    using Memory = rapidjson::MemoryPoolAllocator<JSONAllocator>;
    using Document = rapidjson::GenericDocument<rapidjson::UTF8<char>, Memory, JSONAllocator>;
    using Value = rapidjson::GenericValue<rapidjson::UTF8<char>, Memory>;
    using StringBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<char>, JSONAllocator>;
    using FieldValues = std::vector<std::pair<std::string, Zelto::FieldValue>>;
    using DeleteSpecs = std::vector<std::pair<std::string, std::string>>;

    // Answers

    /// Makes `document` {"response": {}, "messages": []}.
    static void InitAnswerDocument(Document& document);
    /// Adds "dataInfo" under response.
    static void addResultSetToDocument(const Zelto::HLDataSourceSpec& dataSource, int64_t foundCount,
                                       uint64_t returnedCount, Document& document);
    /// Adds "data" under response: one object per record with "fieldData", "portalData", "recordId", "modId" and, when
    /// there is something to say, "foreignResourceKey" and "portalDataInfo".
    static void addRowResultsToDocument(const std::vector<Zelto::RecordData>& records, Document& document);
    /// One value is a scalar; two or more (repetitions) an array, in which an empty number is null. A number held as
    /// numeric text is written as a bare number token. `values` must not be empty.
    static void createFieldValue(const std::vector<Zelto::FieldValue>& values, Value& target, Document& document);
    /// Adds one member per portal to `target`: an array of rows, each with "recordId" first.
    static void createPortalResults(const std::vector<Zelto::HLPortalEntry>& portals, Value& target,
                                    Document& document);
    /// Adds the record's "recordId" and "modId" to `record`.
    static void addMetadata(const Zelto::RecordData& data, Value& record, Document& document);
    /// "recordId", "modId", or empty for any other type.
    static const char* GetRecordMetaDataPropertyName(Zelto::RecordMetaDataType type);
    /// Renders the document as compact UTF-8 text, numeric text as bare tokens, and replaces `text` with it.
    static void outputJSONString(std::string& text, const Document& document);

    static void addSessionTokenToObject(const std::string& token, Value& object, Document& document);
    /// Appends "code": the error's code as signed decimal text.
    static void addErrorCode(const DBError& error, Value& object, Document& document);
    /// Appends "message".
    static void addResultValue(const std::string& text, Value& object, Document& document);
    /// Pushes {"code", "message"} onto messages: "OK" for 0, else `message` when not empty, else the code's standard
    /// text (which may be empty).
    static void setResultErrorString(const DBError& error, Document& document);
    static void setResultErrorString(const DBError& error, Document& document, const std::string& message);
    /// Pushes {name: text} onto messages.
    static void addMessage(const char* name, const std::string& text, Document& document);

    /// Each adds one member under response.
    static void addTokenValue(const std::string& token, Document& document);
    static void addModId(const std::string& modId, Document& document);
    static void addRecordId(const std::string& recordId, Document& document);
    static void addScriptResult(const std::string& result, const char* name, Document& document);
    static void addScriptError(const std::string& error, const char* name, Document& document);
    static void addSessionStatusValue(bool inUse, Document& document);

    /// Layouts: "name" and "table"; folders: "name", "isFolder" and "folderLayoutNames".
    static void addLayoutNamesInSubFolder(const std::list<Zelto::HLLayoutInfo>& layouts, Document& document,
                                          Value& array);
    static void addLayoutList(const std::list<Zelto::HLLayoutInfo>& layouts, Document& document);
    static void addDatabaseList(const std::vector<std::string>& names, Document& document);
    /// Scripts: "name" and "isFolder"; folders: "name", "folderScriptNames" and "isFolder".
    static void addScriptNamesInSubFolder(const std::list<Zelto::HLHierarchicalScriptListItem>& scripts,
                                          Document& document, Value& array);
    static void addScriptNames(const std::list<Zelto::HLHierarchicalScriptListItem>& scripts, Document& document);

    // Field names in request bodies

    /// Splits off a final "(n)": kFieldMissing for text after the ")", kRepetitionInvalid for a repetition that is not
    /// a whole number from 1 to 32767. Without one `name` is the whole text and `repetition` 0.
    static DBError ParseFieldSpec(const std::string& text, std::string& name, int32_t& repetition);
    /// Whether the first ":" of the name is followed by a second; `position` is that of the first.
    static bool IsFullyQualifiedFieldName(const std::string& name, size_t& position);
    /// Fills `fieldName`, and `tableName` when qualified; true when qualified.
    static bool ParseFieldNameIntoHLFieldSpec(const std::string& name, Zelto::HLFieldSpec& spec);
    /// Whether the name ends with ".0": a related field of a new portal row.
    static bool IsPortalFieldCreate(const std::string& name);

    // Request bodies. Numbers are read as their text, so a number is accepted wherever a string is. Out vectors are
    // appended to, and keep what was appended before an error. Malformed text is answered like a body of the wrong
    // shape.

    /// An object of field names to values, with an optional "deleteRelated" ("Portal.RecordId" or an array of them).
    /// kAPIInvalidValue for any other shape; the errors of ParseFieldSpec for a name.
    static DBError ParseJSONFieldValues(const std::string& text, FieldValues& values, bool& portalCreate,
                                        bool& deleteRelated, DeleteSpecs& deletes);
    /// The same, taking the text over: it is parsed where it stands, so that a long value is held once beside it.
    static DBError ParseJSONFieldValues(std::string&& text, FieldValues& values, bool& portalCreate,
                                        bool& deleteRelated, DeleteSpecs& deletes);
    static DBError ParseJSONDeleteRelatedFieldValues(const Value& value, DeleteSpecs& deletes);
    /// One "Portal.RecordId"; kAPIInvalidValue unless it has two parts and a record id that is a number of 0 or more.
    static DBError parseDeleteRecordSpec(const std::string& text, DeleteSpecs& deletes);
    /// An object of portal names to arrays of row objects with "recordId", "modId" and field values.
    /// kParameterInvalid for any other shape; a faulty row is still appended with what it got.
    static DBError ParseJSONPortalFieldValues(const std::string& text, std::vector<Zelto::HLPortalData>& portals);
    /// The most requests that one find may have.
    static constexpr size_t kMaxFindRequests = 1000;
    /// An array of find request objects with criteria and "omit" ("true" or "false", else kFindValueInvalid), of no
    /// more than kMaxFindRequests (else kAPIInvalidValue).
    static DBError ParseJSONQueryFieldValues(const std::string& text, std::vector<Zelto::HLFindRequest>& requests);
    /// An array of {"fieldName", "sortOrder"} objects; the order "ascend", "descend" or a value list of the file. The
    /// first error is the result; an object that fails is not appended.
    static DBError ParseJSONSortFieldValues(Zelto::TFFileUser& file, const std::string& text,
                                            std::vector<Zelto::HLSortFieldSpec>& fields);
    static DBError ParseJSONSortFieldObject(Zelto::TFFileUser& file, const Value& object,
                                            std::vector<Zelto::HLSortFieldSpec>& fields);
    static DBError ParseSortOrderProperty(Zelto::TFFileUser& file, const std::string& order,
                                          Zelto::HLSortFieldSpec& spec);

    /// A schema edit: {"add": [definitions], "edit": [definitions], "delete": [{"name"}]}. Fields to change are keyed
    /// by the catalog's field of the definition's "name". kAPIInvalidValue for any other shape, kFieldMissing for a
    /// name that matches no field. The first error is the result.
    static DBError ParseJSONEditTableValues(const std::string& text, std::vector<Zelto::HLFieldMetaData>& additions,
                                            std::vector<std::pair<Zelto::HBAbstractKey, std::string>>& deletions,
                                            std::map<Zelto::HBAbstractKey, Zelto::HLFieldMetaData>& changes,
                                            Zelto::DBFieldCatalog& catalog);
    static DBError ParseJSONEditTableAddValues(const Value& value, std::vector<Zelto::HLFieldMetaData>& additions);
    static DBError ParseJSONEditTableEditValues(const Value& value,
                                                std::map<Zelto::HBAbstractKey, Zelto::HLFieldMetaData>& changes,
                                                Zelto::DBFieldCatalog& catalog);
    static DBError ParseJSONEditTableDeleteValues(const Value& value,
                                                  std::vector<std::pair<Zelto::HBAbstractKey, std::string>>& deletions,
                                                  Zelto::DBFieldCatalog& catalog);
    static DBError ParseJSONEditTableFieldDefinition(const Value& object, Zelto::HLFieldMetaData& definition);
    static DBError ParseJSONEditTableDeleteFieldKeyFromName(const Value& object,
                                                            std::pair<Zelto::HBAbstractKey, std::string>& deletion,
                                                            Zelto::DBFieldCatalog& catalog);

    /// Whether the whole text is a JSON number: optional minus, no leading zeros, optional fraction and exponent.
    static bool IsValidJSONNNumber(const std::string& text);

    /// The deepest nesting of arrays and objects that a request may have.
    static constexpr unsigned kMaxRequestDepth = 256;
    /// Parses request text up to its end or its first NUL byte, numbers as their text. On failure the root is null and
    /// `errorCode` and `errorOffset` tell the reader's complaint; bytes that are not UTF-8, the escape of a lone
    /// surrogate and nesting beyond kMaxRequestDepth are among them.
    static bool ParseRequestText(const std::string& text, Document& document, int* errorCode = nullptr,
                                 size_t* errorOffset = nullptr);
    /// The same, parsing the text where it stands: its strings are those of the document, which the text must outlive
    /// and which it no longer reads as it did. A number's text is not followed by a NUL byte there.
    static bool ParseRequestTextInPlace(std::string& text, Document& document, int* errorCode = nullptr,
                                        size_t* errorOffset = nullptr);
};

}  // namespace TFXWB
