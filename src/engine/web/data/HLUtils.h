#pragma once

#include "basekit/io/Directory.h"
#include "basekit/text/unistring.h"
#include "basekit/thread/Mutex.h"
#include "datacore/calc/DBDataType.h"
#include "datacore/schema/DBFieldDefinition.h"
#include "datacore/store/DBError.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Zelto {

class DBAuthenticationInfo;
class DBBinaryData;
class DBData;
class DBField;
class HBAbstractKey;
class PortalLayoutObject;
class TFFileUser;
class UniversalPath;

/// The toolbox of the data service: value texts, container names, record ids, type names, error texts, random hex
/// strings and the upload folder. Texts of the service are UTF-8; `unistring` is UTF-16. Every operation may be called
/// from any thread.
class HLUtils {
public:
    using DBError = Zelto::DBError;
    using FieldType = DBFieldDefinition::FieldType;

    /// The text of a stored value by the given type: text, numbers, containers and booleans as their whole text; dates
    /// with "/" between their parts; timestamps as date, a space and time. An invalid date, time or timestamp gives the
    /// raw stored text without error; any other type gives kUnknown and an empty text.
    static DBError ConvertDBDataToUnistring(DBDataType type, const DBData& value, unistring& text);

    /// The name part of the file name that the container keeps, else "data." and its extension.
    static void GetContainerDataFileName(const DBBinaryData& data, unistring& name);
    /// "data." followed by GetBinaryDataExtension.
    static void BuildContainerDataFileName(unistring& name, const DBBinaryData& data);
    /// "snd" for a sound, "pdf" for a PDF, else "jpg".
    static unistring GetBinaryDataExtension(const DBBinaryData& data);
    /// The index of the stream of the container's master type; -1 when it has none.
    static int GetMasterStreamIndex(const DBBinaryData& data);
    /// In a reference of lines "key:value" separated by carriage returns, the text after the first "key:" up to a later
    /// line that starts with `key`. False, with `value` empty, when either is missing.
    static bool GetFileRefName(const unistring& key, const unistring& reference, unistring& value);

    /// Fills the storage engine's sign-in from credentials: an OAuth token or pair, the guest account, or an account
    /// name and password; in every case with the web-publishing extended privilege.
    static void SetAuthenticationInfo(const unistring& first, const unistring& second, bool guest, bool oAuth,
                                      bool tokenOnly, DBAuthenticationInfo& info);
    /// The network path of a hosted file: scheme "tfnet", the host between two U+E000, and the file name or
    /// "TFServer_Sample".
    static void SetUniversalPath(const unistring& fileName, const unistring& host, UniversalPath& path);

    /// A record id text to a row key: leading blanks skipped, digits read up to the first other character; no digits
    /// give 0.
    static void ConvertRecordIdStringToDbRowKey(const std::string& recordId, HBAbstractKey& key);
    static void SetDBRowKeyFromStdString(HBAbstractKey& key, const std::string& recordId);
    /// The key's serial value in decimal.
    static void SetStdStringFromDBRowKey(std::string& recordId, const HBAbstractKey& key);

    /// The names of the vocabulary; a number outside the table gives the empty text.
    static std::string DBFieldTypeToString(FieldType type);
    static std::string DBDataTypeToString(DBDataType type);
    static std::string TDisplayTypeToString(uint8_t displayType);
    /// Exact, case-sensitive; "text" to "boolean" give 1 to 7, anything else 0.
    static DBDataType StringToDBDataType(const std::string& name);
    /// "normal", "calculation", "summary"; anything else kInvalid.
    static FieldType StringToDBFieldType(const std::string& name);

    /// Throws a copy of `error` unless it is 0.
    static void CheckForError(const DBError& error);
    /// The name of the base table of a table occurrence; kRecordMissing, `name` unchanged, when it has none.
    static DBError GetDBTableNameFromDBTableAliasKey(TFFileUser& file, const HBAbstractKey& table, std::string& name);

    /// 2 × `count` lower-case hexadecimal digits of uniform random bytes; empty for a count of 0 or less.
    static std::string GenerateRandomHexString(int count);
    /// White space as the C locale has it (space, tab, line feed, vertical tab, form feed, carriage return).
    static bool IsASCIISpace(char c);
    /// An unsigned decimal number at the start of `text`, as a standard stream reads one: blanks skipped, a sign
    /// allowed (a minus wraps the number round), digits up to the first other character. False, `value` unchanged,
    /// without digits or when the number does not fit 64 bits.
    static bool ReadLeadingUnsigned(const std::string& text, uint64_t& value);
    /// An unsigned decimal number that `text` holds whole: blanks may stand around its digits, nothing else. False,
    /// `value` unchanged, for any other text, a sign included, or when the number does not fit 64 bits: "1e2", "12abc"
    /// or "-1", which a minus would wrap round to another number, must not pass for a number.
    static bool ReadWholeUnsigned(std::string_view text, uint64_t& value);
    /// A signed decimal number that `text` holds whole: blanks may stand around it, one sign before its digits,
    /// nothing else. False, `value` unchanged, for any other text or when the number does not fit 64 bits.
    static bool ReadWholeSigned(std::string_view text, int64_t& value);
    /// Without leading and trailing ASCII white space.
    static std::string TrimString(const std::string& text);
    /// With the letters A to Z lower-cased and every other byte as it is, whatever the process's locale.
    static std::string LowerCaseASCII(std::string text);
    /// Replaces "&amp;", then "&lt;", "&gt;", "&quot;" and "&apos;", one pass each.
    static void DecodeFromHTML(unistring& text);

    /// The parent of the program folder.
    static Directory GetXWBRootDirectory();
    /// The upload folder of a client: "Web Publishing/publishing-engine/xwb/Documents/Import/" and the last ten
    /// characters of `identifier`, beside the root, made when missing. `path` is left as it was on an error, and on an
    /// identifier shorter than ten characters, which gives kParameterInvalid.
    static DBError GetUploadDir(const std::string& identifier, std::string& path);

    /// The code a client is shown: kAuthenticationRejected becomes kInvalidAccountOrPassword, others stay.
    static DBError convertToPublicZeltoErrror(const DBError& error);
    /// The service's own text of a code (1700 to 1710); empty for any other.
    static std::string LookupInternalErrorString(int code);
    /// The message of a code: that of the error table, else the service's own, else empty.
    static unistring GetZeltoErrorStringFromError(const DBError& error);
    /// kFieldMissing about the field that the request names `name` (UTF-8), so that its caller can name it too.
    static DBError FieldMissing(std::string_view name);
    /// The name that an error of FieldMissing carries; empty for any other error.
    static unistring GetMissingFieldName(const DBError& error);
    /// kRecordMissing for a new row of the portal named `portal` (UTF-8), whose relationship creates no records.
    static DBError PortalCreatesNoRecords(std::string_view portal);
    /// kRecordMissing for a related field of the table occurrence `occurrence` (UTF-8) that has no record to write
    /// into, whose relationship creates none.
    static DBError RelatedCreatesNoRecords(std::string_view occurrence);
    /// `code` (a date, time or number that is none) with words that name the field and quote the value, which is
    /// left out when empty.
    static DBError ValueRefused(const DBError& code, const unistring& field, const unistring& value);
    /// What the answer says of an error that carries words of its own; empty for the words of its code.
    static std::string GetAnswerMessage(const DBError& error);

    /// The portal's object name, else the name of the table occurrence it shows.
    static void GetPortalTableName(TFFileUser* file, PortalLayoutObject* portal, std::string& name);
    /// Whether any automatic-entry option is set.
    static bool DBFieldIsAutoEnter(const DBField& field);
    /// Whether validation asks for a four-digit year.
    static bool DBFieldIsStrictFourYear(const DBField& field);

private:
    /// The error table's message ids by the decimal text of the error number: filled once, on first use, under
    /// `errorStrToIdMapMutex`, and never changed after.
    static std::map<unistring, int32_t> errorIdStrToMessageIdMap;
    static Mutex errorStrToIdMapMutex;
    /// The service's own error texts.
    static const std::map<int32_t, std::string> dbErrorToLocalErrorStringMap;
    /// Guards the generator of random hex strings.
    static Mutex hlGenRandStrMutex;
};

}  // namespace Zelto
