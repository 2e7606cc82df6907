/*
 * Turns stored values, record ids and type names into text, some of them back again, and errors
 * into the words a client reads; it also names container files and makes upload folders. Type
 * names run through constant tables of number and name. Factory functions attach a file-local
 * ErrorString type to an error code, and a matching getter later takes the words or the field name
 * out again. Two things change between calls, the error message map and the random generator, and
 * each has its own mutex.
 */
#include "engine/web/data/HLUtils.h"

#include "basekit/core/ErrorString.h"
#include "basekit/core/QuadChar.h"
#include "basekit/text/Unicode.h"
#include "basekit/time/DateTime.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/store/HBAbstractKey.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/session/TFFileUser.h"
#include "engine/web/data/json/DataAPIVocabulary.h"
#include "strings/records.h"

#include <charconv>
#include <map>
#include <random>

namespace Zelto {

namespace {

/// The error texts, whose table has a message in its second form, keyed by the code's text in its first.
constexpr int kErrorTextTable = 159;
constexpr int kErrorNumberForm = 1;
constexpr int kErrorMessageForm = 2;

/// How many characters of a client's identifier name its upload folder.
constexpr size_t kUploadFolderNameLength = 10;

// One row of a name table. The enum values are cast to int and compared with `number`, so a row
// must carry the enumerator's own value; its position in the table does not matter.
struct NamedNumber {
    int number;
    const char* name;
};

constexpr NamedNumber kFieldTypeNames[] = {
    {0, TFXWB::DBFIELDTYPE_INVALID},
    {1, TFXWB::DBFIELDTYPE_NORMAL},
    {2, TFXWB::DBFIELDTYPE_CALCULATED},
    {3, TFXWB::DBFIELDTYPE_SUMMARY},
};

constexpr NamedNumber kDataTypeNames[] = {
    {0, TFXWB::DBDATATYPE_INVALID}, {1, TFXWB::DBDATATYPE_TEXT},    {2, TFXWB::DBDATATYPE_NUMBER},
    {3, TFXWB::DBDATATYPE_DATE},    {4, TFXWB::DBDATATYPE_TIME},    {5, TFXWB::DBDATATYPE_TIMESTAMP},
    {6, TFXWB::DBDATATYPE_BINARY},  {7, TFXWB::DBDATATYPE_BOOLEAN}, {8, TFXWB::DBDATATYPE_JSON},
    {9, TFXWB::DBDATATYPE_UNKNOWN},
};

/// The types that a name gives back; "json" and "unknown" are only ever written.
constexpr int kLastNamedDataType = 7;

constexpr NamedNumber kDisplayTypeNames[] = {
    {0, TFXWB::DISPLAYTYPE_EDITTEXT},       {1, TFXWB::DISPLAYTYPE_POPUPLIST},
    {2, TFXWB::DISPLAYTYPE_POPUPMENU},      {3, TFXWB::DISPLAYTYPE_CHECKBOXSET},
    {4, TFXWB::DISPLAYTYPE_RADIOBUTTONSET}, {5, TFXWB::DISPLAYTYPE_SELECTIONLIST},
    {6, TFXWB::DISPLAYTYPE_POPUPCALENDAR},  {7, TFXWB::DISPLAYTYPE_SECURETEXT},
};

// Searches by number instead of indexing, so a number without a row gives the empty text rather
// than a read past the table: 4 in kFieldTypeNames passes the rows 0 to 3 and falls through.
template <size_t N>
std::string NameOf(const NamedNumber (&table)[N], int number) {
    for (const NamedNumber& entry : table) {
        if (entry.number == number) return entry.name;
    }
    return {};
}

/// The whole text of a value.
DBError WholeText(const DBData& value, unistring& text) {
    text = unistring(value.GetAsView());
    return {};
}

// Takes the date by value, so that the separator is set on a copy and the caller's date keeps its
// own.
unistring DateText(DateTime date) {
    date.SetDateSeparator(u'/');
    return date.GetText(Locale(LocaleType::kCanonical));
}

unistring TimeText(const DateTime& time) { return time.GetText(Locale(LocaleType::kUnicode)); }

/// The generator of random hex strings, seeded once from the platform's random device; used under
/// `hlGenRandStrMutex`.
std::mt19937& RandomGenerator() {
    // The language makes this first construction thread-safe, but each draw changes the
    // generator's state, which is why callers still need the mutex.
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace

std::map<unistring, int32_t> HLUtils::errorIdStrToMessageIdMap;
Mutex HLUtils::errorStrToIdMapMutex;
Mutex HLUtils::hlGenRandStrMutex;
const std::map<int32_t, std::string> HLUtils::dbErrorToLocalErrorStringMap = {
    {1700, "Resource doesn't exist"},
    {1701, "Host is currently unable to receive requests"},
    {1702,
     "Authentication information wasn't provided in the correct format; verify the value of the Authorization "
     "header"},
    {1703, "Invalid username or password, or JSON Web Token"},
    {1704, "Resource doesn't support the specified HTTP verb"},
    {1705, "Required HTTP header wasn't specified"},
    {1706, "Parameter isn't supported"},
    {1707, "Required parameter wasn't specified in the request"},
    {1708, "Parameter value is invalid"},
    {1709, "Operation is invalid for the resource's current status"},
    {1710, "JSON input isn't syntactically valid"},
};

// Date, time and timestamp each check their value first and leave the switch with an error code
// when it is invalid; the code after the switch then replaces that error with the stored text. A
// date field holding "abc" so gives "abc" and no error. The other known types return from the
// switch directly.
DBError HLUtils::ConvertDBDataToUnistring(DBDataType type, const DBData& value, unistring& text) {
    text.clear();
    DBError error;
    switch (type) {
        case DBDataType::kText:
        case DBDataType::kNumber:
        case DBDataType::kContainer:
        case DBDataType::kBoolean: return WholeText(value, text);
        case DBDataType::kDate: {
            const DateTime date = value.GetAsDate();
            if (!date.IsValidDate()) {
                error = Error::kDateInvalid;
                break;
            }
            text = DateText(date);
            break;
        }
        case DBDataType::kTime: {
            const DateTime time = value.GetAsTime();
            if (!time.IsValidTime()) {
                error = Error::kTimeInvalid;
                break;
            }
            text = TimeText(time);
            break;
        }
        case DBDataType::kTimeStamp:
            if (!value.GetAsTimeStamp().IsValidTimeStamp()) {
                // Stands for an invalid timestamp as a whole, whichever half is wrong; it only has
                // to be one of the two codes that the fallback below tests for.
                error = Error::kDateInvalid;
                break;
            }
            text = DateText(value.GetAsDate()) + u" " + TimeText(value.GetAsTime());
            break;
        // Returns past the fallback, so the text stays empty from the clear at the top.
        default: return Error::kUnknown;
    }
    // A value that is no valid date or time is given as it was stored.
    if (error == Error::kDateInvalid || error == Error::kTimeInvalid) return WholeText(value, text);
    return error;
}

void HLUtils::GetContainerDataFileName(const DBBinaryData& data, unistring& name) {
    name = data.GetFileName().GetName();
    if (name.IsEmpty()) BuildContainerDataFileName(name, data);
}

void HLUtils::BuildContainerDataFileName(unistring& name, const DBBinaryData& data) {
    name = u"data." + GetBinaryDataExtension(data);
}

// A type counts only when the container also has a stream for it. An empty container, one without
// a master type and one of any type not tested here all end at "jpg".
unistring HLUtils::GetBinaryDataExtension(const DBBinaryData& data) {
    if (GetMasterStreamIndex(data) >= 0) {
        const QuadChar type = data.GetMasterType();
        if (type == QuadChar::kType_snd) return u"snd";
        if (type == QuadChar::kType_PDF) return u"pdf";
    }
    return u"jpg";
}

// The emptiness and type tests come first, so that GetIndex is asked only about a real type. Its
// result is passed on unchanged, and GetBinaryDataExtension takes 0 and above as found.
int HLUtils::GetMasterStreamIndex(const DBBinaryData& data) {
    if (data.IsEmpty()) return -1;
    const QuadChar type = data.GetMasterType();
    if (type == QuadChar::kType_None) return -1;
    return data.GetIndex(type);
}

// The end mark is a carriage return and the same key, so lines with other keys in between belong
// to the value: key "a" in "a:1\rb:2\ra:3" gives "1\rb:2". A key that occurs once gives false.
// `value` must not be the same object as `reference` or `key`, since it is cleared before they are
// read.
bool HLUtils::GetFileRefName(const unistring& key, const unistring& reference, unistring& value) {
    value.clear();
    const std::u16string_view text = reference;
    const size_t start = text.find(key + u":");
    if (start == std::u16string_view::npos) return false;
    // The extra 1 steps over the colon.
    const std::u16string_view rest = text.substr(start + key.size() + 1);
    const size_t end = rest.find(u"\r" + key);
    if (end == std::u16string_view::npos) return false;
    value = unistring(rest.substr(0, end));
    return true;
}

void HLUtils::SetUniversalPath(const unistring& fileName, const unistring& host, UniversalPath& path) {
    const unistring marker(1, u'\uE000');
    path =
        UniversalPath(u"tfnet", marker + host + marker, fileName.IsEmpty() ? unistring(u"TFServer_Sample") : fileName);
}

// Never reports a bad id: "12abc" gives 12, "abc" and a number beyond 64 bits give 0, and "-1"
// wraps to 18446744073709551615. A caller that has to refuse such texts must check them before,
// for instance with ReadWholeUnsigned.
void HLUtils::ConvertRecordIdStringToDbRowKey(const std::string& recordId, HBAbstractKey& key) {
    uint64_t serial = 0;
    if (!ReadLeadingUnsigned(recordId, serial)) serial = 0;
    key.SetSerialKeyValue(serial);
}

void HLUtils::SetDBRowKeyFromStdString(HBAbstractKey& key, const std::string& recordId) {
    ConvertRecordIdStringToDbRowKey(recordId, key);
}

void HLUtils::SetStdStringFromDBRowKey(std::string& recordId, const HBAbstractKey& key) {
    recordId = std::to_string(key.GetSerialKeyValue());
}

std::string HLUtils::DBFieldTypeToString(FieldType type) { return NameOf(kFieldTypeNames, static_cast<int>(type)); }

std::string HLUtils::DBDataTypeToString(DBDataType type) { return NameOf(kDataTypeNames, static_cast<int>(type)); }

std::string HLUtils::TDisplayTypeToString(uint8_t displayType) { return NameOf(kDisplayTypeNames, displayType); }

// Not a full inverse of DBDataTypeToString: the rows 8 and 9 are skipped, so the name written for
// type 8 reads back as kNone.
DBDataType HLUtils::StringToDBDataType(const std::string& name) {
    for (const NamedNumber& entry : kDataTypeNames) {
        if (entry.number >= 1 && entry.number <= kLastNamedDataType && name == entry.name) {
            return static_cast<DBDataType>(entry.number);
        }
    }
    return DBDataType::kNone;
}

HLUtils::FieldType HLUtils::StringToDBFieldType(const std::string& name) {
    for (const NamedNumber& entry : kFieldTypeNames) {
        // Row 0 is left out, yet its name still gives kInvalid through the return below.
        if (entry.number >= 1 && name == entry.name) return static_cast<FieldType>(entry.number);
    }
    return FieldType::kInvalid;
}

// Bridges returned errors to exceptions: what is thrown is a DBError by value, so a caller must be
// ready to catch that type.
void HLUtils::CheckForError(const DBError& error) {
    if (error) throw DBError(error);
}

// The occurrence leads to a base file and a table key, and the key is looked up in that base file,
// which need not be `file`. A missing base file and an empty table name give the same error, and
// `name` is written only once both tests have passed.
DBError HLUtils::GetDBTableNameFromDBTableAliasKey(TFFileUser& file, const HBAbstractKey& table, std::string& name) {
    const DBTableAlias alias(file, table);
    DBFileUser* baseFile = alias.GetBaseTableFile();
    if (!baseFile) return Error::kRecordMissing;
    const unistring tableName = DBTable(*baseFile, alias.GetBaseTableKey()).GetName();
    if (tableName.IsEmpty()) return Error::kRecordMissing;
    name = tableName.ConvertToStdString();
    return {};
}

std::string HLUtils::GenerateRandomHexString(int count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // Must come before the cast below, where a negative count would turn into a huge size to
    // reserve.
    if (count <= 0) return {};
    std::string text;
    text.reserve(2 * static_cast<size_t>(count));
    // Draws unsigned numbers because the standard distribution does not allow character types.
    std::uniform_int_distribution<unsigned> byte(0, 255);
    // Held for the whole loop, so the bytes of one string are consecutive draws of the generator.
    const MutexHolder guard(hlGenRandStrMutex);
    for (int i = 0; i < count; ++i) {
        const unsigned value = byte(RandomGenerator());
        // High half first: the byte 167 (0xA7) gives 10 and 7, written as "a7".
        text += kDigits[value >> 4];
        text += kDigits[value & 0xF];
    }
    return text;
}

// Both loops stop where `begin` meets `end`, so a text of blanks alone ends with a length of 0 and
// gives the empty string.
std::string HLUtils::TrimString(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsASCIISpace(text[begin])) ++begin;
    while (end > begin && IsASCIISpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The range covers the codes 9 to 13. Bytes of multi-byte UTF-8 characters fall outside it whether
// char is signed or not, so trimming cannot cut into one.
bool HLUtils::IsASCIISpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Blanks and the sign are handled here because from_chars skips no white space and takes no sign
// for an unsigned type. Only one sign is consumed: in "+-5" the conversion meets the second sign,
// finds no digits, and the answer is false.
bool HLUtils::ReadLeadingUnsigned(const std::string& text, uint64_t& value) {
    size_t at = 0;
    while (at < text.size() && IsASCIISpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), number);
    // The first test catches a text without digits, the second a number too large for 64 bits;
    // `value` is not yet touched in either case.
    if (end == text.data() + at || error != std::errc()) return false;
    // As the standard conversion does, a minus wraps the number round.
    value = negative ? uint64_t(0) - number : number;
    return true;
}

// The view is a copy, so trimming leaves the caller's text alone. The conversion has to stop
// exactly at the end: " 42 " gives 42, while "4 2" stops after the 4 and is refused.
bool HLUtils::ReadWholeUnsigned(std::string_view text, uint64_t& value) {
    while (!text.empty() && IsASCIISpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsASCIISpace(text.back())) text.remove_suffix(1);
    uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
    value = number;
    return true;
}

bool HLUtils::ReadWholeSigned(std::string_view text, int64_t& value) {
    while (!text.empty() && IsASCIISpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsASCIISpace(text.back())) text.remove_suffix(1);
    // The conversion takes a minus but no plus; after a plus only digits may follow.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this test "+-5" would pass, since the conversion accepts the minus left after
        // the plus and reads -5.
        if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    }
    int64_t number = 0;
    // Covers the whole signed range: "-9223372036854775808" is read, while the same digits without
    // the minus are one too many and are refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
    value = number;
    return true;
}

std::string HLUtils::LowerCaseASCII(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void HLUtils::DecodeFromHTML(unistring& text) {
    text.ReplaceAll(Unicode::kTFXML_amp, u"&");
    text.ReplaceAll(Unicode::kTFXML_lt, u"<");
    text.ReplaceAll(Unicode::kTFXML_gt, u">");
    text.ReplaceAll(Unicode::kTFXML_quot, u"\"");
    text.ReplaceAll(Unicode::kTFXML_apos, u"'");
}

Directory HLUtils::GetXWBRootDirectory() { return Directory::GetDirectory(DirectoryType::kProgram).GetParent(); }

// Starts two levels above the program folder. The three fixed folders are only walked through; the
// three below them are created when missing. For the identifier "abcdefghijkl" the last one is
// "cdefghijkl".
DBError HLUtils::GetUploadDir(const std::string& identifier, std::string& path) {
    // The folder is named by the end of the identifier, which must have that much to give.
    if (identifier.size() < kUploadFolderNameLength) return Error::kParameterInvalid;
    Directory folder = GetXWBRootDirectory().GetParent();
    for (const char16_t* name : {u"Web Publishing", u"publishing-engine", u"xwb"}) folder = folder.GetChild(name);
    // The length test above keeps the subtraction in the last entry from wrapping below zero.
    const unistring created[] = {
        unistring(TFXWB::DOCUMENTS_DIR_PROPERTY),
        unistring(TFXWB::IMPORT_DIR_PROPERTY),
        unistring(identifier.substr(identifier.size() - kUploadFolderNameLength)),
    };
    // Goes from parent to child, since each folder is made inside the one before. A failure stops
    // the loop with `path` unset, and folders already made stay.
    for (const unistring& name : created) {
        folder = folder.GetChild(name);
        if (Error error = folder.CreateIfNotExists(false)) return error;
    }
    path = folder.GetCommandLineFormat().ConvertToStdString();
    return {};
}

DBError HLUtils::convertToPublicZeltoErrror(const DBError& error) {
    if (error == Error::kAuthenticationRejected) return Error::kInvalidAccountOrPassword;
    return error;
}

namespace {

/// The field that a request names and that its layout or table lacks.
class MissingField : public ErrorString {
public:
    // The type itself marks the detail: GetMissingFieldName asks for MissingField and
    // GetAnswerMessage for AnswerMessage, so a field name is not mistaken for a finished message.
    explicit MissingField(unistring name) : ErrorString(Error::kFieldMissing, std::move(name)) {}
};

/// Words of its own for the answer, in place of those of the error's code.
class AnswerMessage : public ErrorString {
public:
    using ErrorString::ErrorString;
};

}  // namespace

DBError HLUtils::FieldMissing(std::string_view name) { return Error(MissingField(unistring::FromUTF8(name))); }

// The message is localized here, when the error is made, and GetAnswerMessage later hands out the
// finished words.
DBError HLUtils::PortalCreatesNoRecords(std::string_view portal) {
    const unistring words = FormatLocalized(StringId::kPortalCreatesNoRecords, {unistring::FromUTF8(portal)});
    return Error(AnswerMessage(Error::kRecordMissing, words));
}

DBError HLUtils::RelatedCreatesNoRecords(std::string_view occurrence) {
    const unistring words = FormatLocalized(StringId::kRelatedCreatesNoRecords, {unistring::FromUTF8(occurrence)});
    return Error(AnswerMessage(Error::kRecordMissing, words));
}

// Keeps the code of the refused conversion and changes only the words, so callers that test the
// code still see the same one.
DBError HLUtils::ValueRefused(const DBError& code, const unistring& field, const unistring& value) {
    // Rebuilt from the bare code, so the reason is the code's own text and not any words that
    // `code` already carries.
    const unistring reason = DBError(code.GetCode()).GetErrorString();
    const unistring words = value.empty()
                                ? FormatLocalized(StringId::kFieldValueRefused, {reason, Unicode::QuotedInPart(field)})
                                : FormatLocalized(StringId::kFieldValueQuotedRefused,
                                                  {reason, Unicode::QuotedInPart(field), Unicode::QuotedInPart(value)});
    return Error(AnswerMessage(code.GetCode(), words));
}

// An empty answer tells the caller to use the text of the code, which is also the case for an
// error made by FieldMissing.
std::string HLUtils::GetAnswerMessage(const DBError& error) {
    const auto* detail = error.GetExtendedError<AnswerMessage>();
    return detail ? detail->GetText().ToUTF8() : std::string();
}

// A kFieldMissing that was not made by FieldMissing has no such detail and gives the empty text
// too.
unistring HLUtils::GetMissingFieldName(const DBError& error) {
    const auto* detail = error == Error::kFieldMissing ? error.GetExtendedError<MissingField>() : nullptr;
    return detail ? detail->GetText() : unistring();
}

// Needs no lock, because the map is constant. It searches with find, so an unknown code such as
// 1699 adds nothing and gives the empty text.
std::string HLUtils::LookupInternalErrorString(int code) {
    const auto found = dbErrorToLocalErrorStringMap.find(code);
    return found == dbErrorToLocalErrorStringMap.end() ? std::string() : found->second;
}

unistring HLUtils::GetZeltoErrorStringFromError(const DBError& error) {
    // The code is narrowed to a signed 16-bit number before it becomes the key text: 1703 is
    // looked up as "1703", but 65535 would be looked up as "-1".
    const int code = static_cast<int16_t>(error.GetCode());
    {
        // Each call passes through this lock before it searches, so the search below, though
        // outside the lock, sees the entries that another thread filled in.
        const MutexHolder guard(errorStrToIdMapMutex);
        if (errorIdStrToMessageIdMap.empty()) {
            DBResource::GetResourceStringToIdMap(kErrorTextTable, kErrorNumberForm, errorIdStrToMessageIdMap);
        }
    }
    const auto found = errorIdStrToMessageIdMap.find(unistring::NumToString(code));
    if (found != errorIdStrToMessageIdMap.end()) {
        const unistring& message = DBResource::GetResourceString(kErrorTextTable, found->second, kErrorMessageForm);
        // An entry whose message is empty counts as not found, and the service's own text gets its
        // turn.
        if (!message.IsEmpty()) return message;
    }
    return unistring(LookupInternalErrorString(code));
}

// `portal` must not be null. `file` may be, and then a portal without an object name gives an
// empty `name`.
void HLUtils::GetPortalTableName(TFFileUser* file, PortalLayoutObject* portal, std::string& name) {
    unistring text = portal->GetObjectName();
    if (text.IsEmpty() && file) text = DBTableAlias(*file, portal->GetTableAliasKey()).GetName();
    name = text.ConvertToStdString();
}

bool HLUtils::DBFieldIsAutoEnter(const DBField& field) {
    return field.GetFieldDefinition().Has(DBFieldDefinition::kAnyAutoEnter);
}

bool HLUtils::DBFieldIsStrictFourYear(const DBField& field) {
    return field.GetFieldDefinition().Has(DBFieldDefinition::kStrictFourDigitYear);
}

}  // namespace Zelto
