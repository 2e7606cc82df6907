#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/core/QuadChar.h"
#include "datacore/calc/DBData.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/impexp/export/ExportCharSet.h"
#include "engine/impexp/export/ExportNotices.h"

namespace Zelto {

class DBField;
class ExportDatabase;
class File;
class TFFileUser;
class TFTranslationProfile;
class TFWindowModel;
struct TLayoutObjectAttrs;

/// How one field is laid out in a dBase record.
struct DBFFieldFormat {
    int width = 1;
    /// For a number: the places before its decimals, the point included.
    int integerDigits = 0;
    int decimals = 0;
    // What the values need
    int leftDigits = 0;
    int rightDigits = 0;
    bool negative = false;
    /// The record whose value first had `leftDigits`.
    uint64_t widestRecord = 0;
    /// False for a field that the record has no room for.
    bool described = true;
};

/// One exported field, with all that the writers would otherwise look up for each record.
struct ExportField {
    DBFieldSpec spec;
    /// Empty unless the field is a summary that is taken for the groups of this sort field.
    DBFieldSpec summaryBy;
    std::shared_ptr<DBField> field;
    DBDataType type = DBDataType::kText;
    uint16_t repetitions = 1;
    /// The break level of `summaryBy` if there is one, else of the field itself.
    uint16_t level = 0;
    bool isSummary = false;
    /// Whether it belongs to another occurrence than the layout's.
    bool isRelated = false;
    /// Whether a value that is stored as plain text may be written as it is stored (see GetPlainFieldText).
    bool mayBePlainText = false;
    DBFFieldFormat dbf;
    /// What the XML grammar puts around its data.
    unistring xmlStart;
    unistring xmlEnd;

    bool IsRepeating() const { return repetitions > 1; }
};

/// The state of one export, which its manager and its writers share. For one thread.
struct DataExportInfo {
    DataExportInfo();
    ~DataExportInfo();

    void SetSourceFileUserPtr(TFFileUser& file);
    void SetExportCharSet(uint8_t code);
    /// Encodes the quote, the line end and the delimiters of the file type.
    void SetupForCharSet(char16_t mergeDelimiter);
    void ClearFieldLists();

    ExportField& GetField() { return fields[currentField]; }
    const ExportField& GetField() const { return fields[currentField]; }
    /// What the layout has for a field; null when it has none, or formats are off.
    const TLayoutObjectAttrs* FindFormat(const DBFieldSpec& field) const;
    bool IsGrouped() const { return maxLevel != 0; }

    /// The text in the run's encoding, valid until the next call. A failure becomes the write error and gives no bytes.
    std::string_view ConvertToCStr(std::u16string_view text);
    /// Notes that the value of the current field and record was not written as it stands.
    void NoteValue(ExportNotices::Kind kind);
    /// Keeps the first failure, and shows that one to the user.
    void SetWriteError(const Error& error);
    const Error& GetWriteError() const { return writeError; }

    void ExportQuote(File& file);
    void ExportNewline(File& file);
    void ExportFieldDelimiter(File& file);
    void ExportRepDelimiter(File& file);

    // What is exported, and how

    TFWindowModel* window = nullptr;
    std::shared_ptr<TFFileUser> sourceFile;
    /// The occurrence of the window's layout.
    HBAbstractKey tableKey = KUnknown;
    QuadChar fileType{"TABS"};
    /// Null for a file type that has none.
    std::unique_ptr<TFTranslationProfile> profile;
    std::vector<ExportField> fields;
    bool useLayoutFormats = false;
    /// By field spec key.
    std::map<HBAbstractKey, std::unique_ptr<TLayoutObjectAttrs>> formats;
    /// The break levels of the innermost and the outermost field by which the records are grouped; 0 for none.
    uint16_t minLevel = 0;
    uint16_t maxLevel = 0;
    bool autoOpen = false;
    bool createEmail = false;
    /// For a host: has the remembered character set give way to that of the file type.
    bool resetCharSet = false;

    uint8_t charSet = ExportCharSet::kDefault;
    Unicode::Encoding encoding = Unicode::Encoding::kNative;
    char16_t mergeDelimiter = u',';
    std::string quote;
    std::string lineEnd;
    std::string fieldDelimiter;
    std::string repDelimiter;

    // Progress

    size_t currentField = 0;
    /// The id of the record whose value is being written, related records' own.
    uint64_t currentRecord = 0;
    /// That of the field being written.
    DBData value;
    /// Rows for the records themselves, and those added for their related records.
    int64_t rowsWritten = 0;
    int64_t extraRows = 0;
    Error writeError;
    /// What was not written as the records hold it.
    ExportNotices notices;
    /// Whether some data did not fit the limits of dBase, and was cut or rounded.
    bool dbfOverflow = false;
    /// The target, when that is a new database file.
    std::unique_ptr<ExportDatabase> database;

    // Buffers, which only grow
    unistring scratch;
    std::string converted;
};

}  // namespace Zelto
