#include "host/commands/ImportCommand.h"

#include "basekit/core/ErrorString.h"
#include "basekit/io/File.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFile.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/impexp/TFTranslationManager.h"
#include "engine/impexp/import/ImportError.h"
#include "engine/impexp/import/TFImportTFTable.h"
#include "engine/impexp/import/TFImportTranslator.h"
#include "engine/impexp/spec/TFDatabaseProfile.h"
#include "engine/impexp/spec/TFExcelProfile.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "engine/impexp/spec/TFXMLImportProfile.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/session/TFFileUser.h"
#include "host/HostError.h"
#include "host/HostImportManager.h"
#include "host/HostSession.h"
#include "host/commands/FileFormats.h"
#include "strings/host.h"
#include "strings/storage.h"

namespace Zelto {

using namespace TFTranslationData;
using TableMaker::Column;

namespace {

enum class Content { kASCII, kUTF8, kOther, kStopped };

/// What the bytes of a file are, from `offset` on; for kOther, `invalidAt` takes the offset of the first byte that is
/// no UTF-8.
Content ScanContent(File& file, int64_t offset, int64_t* invalidAt = nullptr) {
    constexpr size_t kBlockSize = 1 << 20;
    const auto isContinuation = [](char byte) { return (byte & 0xC0) == 0x80; };
    std::string block(kBlockSize, 0);
    Content content = Content::kASCII;
    Task task;
    task.Begin();
    for (bool atEnd = false; !atEnd;) {
        if (!task.Continue()) return Content::kStopped;
        size_t length = block.size();
        atEnd = static_cast<bool>(file.Read(block.data(), length, offset));
        if (!atEnd) {
            // The last character may be cut, so it goes with the next block.
            do --length;
            while (length > kBlockSize - 4 && isContinuation(block[length]));
        }
        const std::string_view bytes(block.data(), length);
        if (const size_t invalid = Unicode::FindInvalidUTF8(bytes); invalid != std::string_view::npos) {
            if (invalidAt) *invalidAt = offset + static_cast<int64_t>(invalid);
            return Content::kOther;
        }
        if (content == Content::kASCII && std::ranges::any_of(bytes, [](char byte) { return (byte & 0x80) != 0; })) {
            content = Content::kUTF8;
        }
        offset += static_cast<int64_t>(length);
    }
    return content;
}

/// Opens the source as its reader does, even while another process holds it exclusively; false where it cannot.
bool OpenSource(File& file) { return !file.Open(File::Permission::kRead) || !file.Open(File::Permission::kSharedRead); }

Content ScanText(const UniversalPath& path, int64_t& invalidAt) {
    File file(path);
    return OpenSource(file) ? ScanContent(file, 0, &invalidAt) : Content::kOther;
}

/// The row, as a reader counts them, and the column of the text file in which the byte at `offset` stands. Quotes
/// and separators are ASCII, which no byte of a character of more than one byte is.
struct TextPlace {
    int64_t row = 1;
    size_t column = 0;
    /// The values of the first row, as its bytes stand, quotes aside.
    std::vector<std::string> firstRow{1};
};

TextPlace FindTextPlace(const UniversalPath& path, int64_t offset, char separator, bool quotes) {
    constexpr size_t kBlockSize = 1 << 20;
    TextPlace place;
    File file(path);
    if (!OpenSource(file)) return place;
    std::string block(kBlockSize, 0);
    bool inQuotes = false, atValueStart = true, afterReturn = false;
    for (int64_t position = 0; position < offset;) {
        size_t length = static_cast<size_t>(std::min<int64_t>(kBlockSize, offset - position));
        (void)file.Read(block.data(), length, position);
        if (length == 0) break;
        for (const char byte : std::string_view(block.data(), length)) {
            const bool lineFeedOfReturn = afterReturn && byte == '\n';
            afterReturn = byte == '\r';
            if (quotes && byte == '"' && (inQuotes || atValueStart)) {
                inQuotes = !inQuotes;
            } else if (!inQuotes && (byte == '\r' || byte == '\n')) {
                if (!lineFeedOfReturn) ++place.row;
                place.column = 0;
                atValueStart = true;
                continue;
            } else if (!inQuotes && byte == separator) {
                ++place.column;
                if (place.row == 1) place.firstRow.emplace_back();
                atValueStart = true;
                continue;
            } else if (place.row == 1) {
                place.firstRow.back().push_back(byte);
            }
            atValueStart = false;
        }
        position += static_cast<int64_t>(length);
    }
    return place;
}

/// What the start of a source named as UTF-16 reads as: its own byte order, the other one, or UTF-8. Latin letters
/// in UTF-16 have a zero byte in each pair, which stands after the letter in little-endian order and before it in
/// big-endian; a text with no zero byte that is valid UTF-8 is no UTF-16 of those letters. A byte order mark has the
/// last word, and a text of other scripts, whose pairs seldom hold a zero, tells nothing.
enum class UTF16Reading { kAsNamed, kOtherOrder, kUTF8 };

UTF16Reading ScanUTF16(const UniversalPath& path, bool bigEndian) {
    constexpr size_t kSampleSize = 64 << 10;
    File file(path);
    if (!OpenSource(file)) return UTF16Reading::kAsNamed;
    int64_t markSize = 0;
    if (TFTranslationManager::CheckForUnicodeHeader(&file, markSize) != UnicodeEncodingBOMType::kNone) {
        return UTF16Reading::kAsNamed;
    }
    std::string sample(kSampleSize, 0);
    size_t length = sample.size();
    (void)file.Read(sample.data(), length, 0);
    sample.resize(length);
    // Counted by where the zero stands in its pair: first, as big-endian letters have it, or second.
    size_t zeros[2] = {};
    for (size_t at = 0; at + 1 < sample.size(); at += 2) {
        zeros[0] += sample[at] == '\0';
        zeros[1] += sample[at + 1] == '\0';
    }
    if (zeros[bigEndian ? 1 : 0] > zeros[bigEndian ? 0 : 1]) return UTF16Reading::kOtherOrder;
    if (zeros[0] + zeros[1] > 0 || sample.empty()) return UTF16Reading::kAsNamed;
    // The last character may be cut by the end of the sample.
    for (size_t cut = 0; cut < 4 && cut < sample.size(); ++cut) {
        if (Unicode::IsValidUTF8(std::string_view(sample).substr(0, sample.size() - cut))) return UTF16Reading::kUTF8;
    }
    return UTF16Reading::kAsNamed;
}

Content ScanDBaseRecords(const UniversalPath& path) {
    constexpr int64_t kHeaderLengthOffset = 8;
    File file(path);
    uint8_t bytes[2];
    size_t length = sizeof bytes;
    if (!OpenSource(file) || file.Read(bytes, length, kHeaderLengthOffset)) return Content::kOther;
    return ScanContent(file, bytes[0] | bytes[1] << 8);
}

/// Answers the import's questions from the command.
class CommandImport : public HostImportManager {
public:
    CommandImport(const ImportCommand& command, HostSession& session, TFWindowModel& window, unistring tableName)
        : HostImportManager(window), mCommand(command), mSession(session), mTableName(std::move(tableName)) {}

protected:
    Error SpecifyImportFile(UniversalPath& path, QuadChar& type, bool& chosenInDialog, TFImportLinkToInfo*) override {
        chosenInDialog = false;
        if (!mCommand.dataSource.empty()) {
            type = FTODBC;
            return {};
        }
        path = mCommand.source;
        if (!File::Exists(path)) return Error::kFileMissing;
        type = GetImportType(path);
        return {};
    }

    Error SetupImport(UniversalPath& path, bool, bool respecify, bool verify) override {
        PrepareProfile(*GetProfile());
        const TCharacterSet wanted = mCommand.characterSet ? mCommand.characterSet->forImport : TCharacterSet::kUTF8;
        GetOptions().SetCharacterSet(wanted);
        Error setup = HostImportManager::SetupImport(path, true, respecify, verify);
        // A table of another file that has no fields, or that is not the one named, has nothing to import.
        auto* source = dynamic_cast<TFImportTFTable*>(GetReader());
        if (source && source->GetSourceFile() && (!setup || setup == Error::kImportSourceEmpty)) {
            if (Error error = ChooseSourceTable(*source, setup)) return error;
        }
        const QuadChar fileType = GetProfile()->GetFileType();
        const bool isText = fileType == FTCommaSep || fileType == FTTabSep;
        const bool changedSet = !setup && GetOptions().GetCharacterSet() != wanted;
        if ((setup == Error::kInvalidEncoding || changedSet) && isText && wanted == TCharacterSet::kUTF8) {
            // The start of the file is no UTF-8: where it stands is told.
            int64_t invalidAt = -1;
            if (ScanText(path, invalidAt) == Content::kOther && invalidAt >= 0) {
                return NameInvalidBytes(path, invalidAt, fileType);
            }
        }
        if (setup) return setup;
        if (GetOptions().GetCharacterSet() != wanted) return Error::kInvalidEncoding;

        TFImportTranslator& reader = *GetReader();
        const QuadChar type = GetProfile()->GetFileType();
        if ((type == FTCommaSep || type == FTTabSep) && reader.GetCharacterSet() == TCharacterSet::kUTF8) {
            // The reader has seen only the start, and would fail with half of the records imported.
            int64_t invalidAt = -1;
            const Content content = ScanText(path, invalidAt);
            if (content == Content::kStopped) return Error::kUserCanceled;
            if (content == Content::kOther && invalidAt >= 0) return NameInvalidBytes(path, invalidAt, type);
            if (content == Content::kOther) return Error::kInvalidEncoding;
        } else if ((type == FTCommaSep || type == FTTabSep) &&
                   (wanted == TCharacterSet::kUnicode || wanted == TCharacterSet::kUnicodeBE)) {
            // Read in the wrong order or as the wrong set, the text would come in as other characters, whole.
            const bool bigEndian = wanted == TCharacterSet::kUnicodeBE;
            const UTF16Reading reading = ScanUTF16(path, bigEndian);
            if (reading == UTF16Reading::kOtherOrder) {
                return ErrorString(Error::kInvalidEncoding, FormatLocalized(StringId::kHostOtherByteOrder,
                                                                            {bigEndian ? u"utf-16le" : u"utf-16be"}));
            }
            if (reading == UTF16Reading::kUTF8) {
                return ErrorString(Error::kInvalidEncoding, Localized(StringId::kHostNotUTF16));
            }
        } else if (type == FTDBase && (mCommand.characterSet || ScanDBaseRecords(path) == Content::kUTF8)) {
            // A stopped scan leaves the reader's own character set, and the reader hears of the stop itself.
            // The header's code page has had its say, and there is none for UTF-8.
            reader.SetCharacterSet(wanted);
            reader.RestartFile(true);
        }
        return reader.GetError();
    }

    Error SpecifyMapping() override {
        std::vector<Column> columns = DescribeColumns();
        for (const auto& [name, type] : mCommand.types) {
            const auto column = FindColumn(columns, name);
            if (column == columns.end()) return NoSuchColumn(name);
            column->type = type;
        }

        HBAbstractKey table = KUnknown;
        if (!GetTargetFile().GetTableAliasCatalog().GetKeyByName(mTableName, table)) table = KUnknown;
        const std::vector<HBAbstractKey> fields = GetFields(table);
        if (!fields.empty()) FindFields(table, fields, columns);
        std::vector<size_t> matchColumns;
        for (const unistring& name : mCommand.matchFields) {
            const auto column = FindColumn(columns, name);
            if (column == columns.end()) return NoSuchColumn(name);
            if (fields.empty()) continue;
            if (column->field == KUnknown)
                return HostError::About(StringId::kHostFieldSubject, name, Error::kFieldMissing);
            matchColumns.push_back(column - columns.begin());
        }

        Error error = TargetTableAccessOk(fields.empty() ? TFImportOptions::KNewTable : table);
        const bool newTable = table == KUnknown;
        if (!error && fields.empty()) error = MakeFields(mTableName, table, columns);
        // A table that could not be shown, or was stopped, goes as well.
        if (newTable) NoteNewTable(table);
        if (error) return HostError::About(StringId::kHostTableSubject, mTableName, error);
        if (fields.empty()) TellRenamedColumns(columns);
        SetOptions(table, columns, matchColumns);
        return {};
    }

    /// kInvalidEncoding naming the row and the column where the bytes that are no UTF-8 stand, such as a BLOB that the
    /// sqlite3 shell writes as it is.
    Error NameInvalidBytes(const UniversalPath& path, int64_t offset, QuadChar type) const {
        const bool tabs = type == FTTabSep;
        const TextPlace place = FindTextPlace(path, offset, tabs ? '\t' : ',', !tabs);
        // The row of names is read as far as the place, which it may hold itself.
        unistring name;
        if (mCommand.hasHeader && place.row > 1 && place.column < place.firstRow.size() &&
            Unicode::IsValidUTF8(place.firstRow[place.column])) {
            name = unistring::FromUTF8(place.firstRow[place.column]).Trimmed();
        }
        const unistring column =
            name.empty() ? unistring::NumToString(place.column + 1) : u"\"" + Unicode::QuotedInPart(name) + u"\"";
        return ErrorString(Error::kInvalidEncoding,
                           FormatLocalized(StringId::kHostBytesNotUTF8, {unistring::NumToString(place.row), column,
                                                                         unistring::NumToString(offset)}));
    }

    void DoSummary(const unistring&, int64_t imported, int64_t, int64_t) override {
        using namespace StringId;
        const auto count = [](ResourceId noun, int64_t number) {
            return FormatCount(noun, std::max<int64_t>(number, 0));
        };
        for (const unistring& notice : DescribeNotices()) mSession.Notify(notice);
        // A table made for records of which none came in is taken away again.
        if (IsMadeTableUnfilled()) {
            mSummary = {FormatLocalized(kHostNoTableMade, {mTableName})};
        } else if (!mCommand.matchFields.empty()) {
            const int64_t updated = GetUpdatedCount();
            mSummary = {FormatLocalized(kHostMatchSummary, {count(kRecordCount, updated),
                                                            count(kRecordCount, imported - updated), mTableName})};
        } else {
            mSummary = {FormatLocalized(kHostImportSummary, {count(kRecordCount, imported), mTableName})};
        }
        std::ranges::move(DescribeRows(), std::back_inserter(mSummary));
    }

public:
    /// What was imported is told once the import has ended, unless it failed before it stored a record.
    void TellSummary(const Error& error) const {
        if (!TellsRows(error)) return;
        for (const unistring& line : mSummary) mSession.Notify(line);
    }

private:
    /// By the name of its field, or by the name that the source gives it.
    static std::vector<Column>::iterator FindColumn(std::vector<Column>& columns, const unistring& name) {
        const auto named =
            std::ranges::find_if(columns, [&](const Column& column) { return column.name.CaseInsensitiveEqual(name); });
        if (named != columns.end()) return named;
        return std::ranges::find_if(
            columns, [&](const Column& column) { return column.heading.Trimmed().CaseInsensitiveEqual(name); });
    }

    void TellRenamedColumns(const std::vector<Column>& columns) const {
        for (const unistring& line : DescribeRenamedColumns(columns)) mSession.Notify(line);
    }

    static Error NoSuchColumn(const unistring& name) {
        return HostError(Error::kFieldMissing, StringId::kHostFieldSubject, name,
                         Localized(StringId::kHostNoSuchColumn));
    }

    void PrepareProfile(TFTranslationProfile& profile) const {
        const QuadChar type = profile.GetFileType();
        auto* workbook = dynamic_cast<TFExcelProfile*>(&profile);
        if (workbook || type == FTCommaSep || type == FTTabSep) {
            profile.SetFieldNameRow(mCommand.hasHeader ? 0 : TFTranslationProfile::kNoNamesRow);
            profile.SetFieldDelimiter(TFTranslationProfile::kNoDelimiterChoice, {});
        }
        if (workbook) {
            workbook->SetWorksheetIndex(0);
            workbook->SetWorksheetName(mCommand.sheet);
        } else if (auto* xml = dynamic_cast<TFXMLImportProfile*>(&profile)) {
            xml->SetXMLIndex(XMLSourceKind::kFile);
            xml->SetXSLIndex(mCommand.stylesheet.IsEmpty() ? XMLSourceKind::kNone : XMLSourceKind::kFile);
            xml->SetXSLUniversalPathList({mCommand.stylesheet});
        } else if (auto* odbc = dynamic_cast<TFODBCConnProfile*>(&profile)) {
            *odbc = {};
            odbc->SetDsn(mCommand.dataSource);
            odbc->SetQuery(mCommand.query);
        } else if (auto* database = dynamic_cast<TFDatabaseProfile_Explicit*>(&profile)) {
            // The table and fields that an earlier import remembered are another source's, or another table's.
            database->SetTableKey(KUnknown);
            database->SetExplicitInfo(KUnknown, {});
        }
    }

    /// The table of a database file that is read is the one named by the command; without a name, the file's first.
    /// `setup` is what setting up the reader gave, none or kImportSourceEmpty, and becomes what reading that table
    /// gives: kImportSourceEmpty for one without fields, before a table is made for them.
    Error ChooseSourceTable(TFImportTFTable& source, Error& setup) {
        const DBTableAliasCatalog& occurrences = source.GetSourceFile()->GetTableAliasCatalog();
        HBAbstractKey occurrence = KUnknown;
        if (mCommand.table.empty()) {
            occurrence = dynamic_cast<TFDatabaseProfile&>(*GetProfile()).GetTableKey();
        } else if (!occurrences.GetKeyByName(mCommand.table, occurrence)) {
            const unistring file = source.GetSourceFile()->GetPath().GetName();
            return HostError(Error::kTableMissing, StringId::kHostTableSubject, mCommand.table,
                             FormatLocalized(StringId::kHostNoSuchSourceTable, {file}));
        }
        if (auto& profile = dynamic_cast<TFDatabaseProfile&>(*GetProfile()); profile.GetTableKey() != occurrence) {
            profile.SetTableKey(occurrence);
            source.ClearError();
            source.RestartFile(true);
            setup = source.GetError();
        }
        if (!setup && source.GetColumnCount() == 0) setup = Error::kImportSourceEmpty;
        return {};
    }

    /// In the order of their creation.
    std::vector<HBAbstractKey> GetFields(const HBAbstractKey& table) const {
        std::vector<HBAbstractKey> fields;
        for (const auto each = GetTargetFile().GetFieldCatalog(table).MakeFieldIterator(); each->Next();) {
            fields.push_back(each->GetCurrentKey());
        }
        return fields;
    }

    void FindFields(const HBAbstractKey& table, std::vector<HBAbstractKey> fields, std::vector<Column>& columns) const {
        const TFFileUser& file = GetTargetFile();
        std::erase_if(fields,
                      [&](const auto& key) { return !DBField(file, table, key).GetFieldDefinition().IsNormal(); });
        const bool byName = !GetReader()->GetColumnNames().empty();
        for (size_t index = 0; index < columns.size(); ++index) {
            Column& column = columns[index];
            if (!byName && index < fields.size()) {
                column.field = fields[index];
                column.name = DBField(file, table, column.field).GetName();
            } else if (!byName || (!file.GetFieldCatalog(table).GetKeyByName(column.name, column.field) &&
                                   !file.GetFieldCatalog(table).GetKeyByName(column.heading.Trimmed(), column.field))) {
                column.field = KUnknown;
                mSession.Notify(FormatLocalized(StringId::kHostColumnSkipped, {column.name}));
            }
        }
    }

    void SetOptions(const HBAbstractKey& table, const std::vector<Column>& columns,
                    const std::vector<size_t>& matches) {
        TFImportOptions& options = GetOptions();
        options.SetTableKey(table);
        options.SetAction(matches.empty() ? TImportAction::kAdd : TImportAction::kUpdateOnMatch);
        options.SetFlag(TImportFlags::kAddRemainingRecords, !matches.empty());
        options.SetFlag(TImportFlags::kAutoEnter, true);
        options.SetFlag(TImportFlags::kMatchFieldNames, false);
        options.SetFlag(TImportFlags::kSplitRepetitions, false);
        MapColumns(columns);
        for (const size_t column : matches)
            options.GetFieldMap()[column].mapping = TFImportOptions::MappingOption::kMatch;
    }

    const ImportCommand& mCommand;
    HostSession& mSession;
    const unistring mTableName;
    std::vector<unistring> mSummary;
};

}  // namespace

Error ImportCommand::Run(HostSession& session, TFFileUser& file) const {
    using namespace StringId;
    const unistring tableName = table.empty() ? GetSourceStem(source) : table;
    // A source that is there but may not be read would otherwise fail as one that could not be opened, for no reason.
    if (File probe(source);
        dataSource.empty() && probe.Open(File::Permission::kSharedRead) == Error::kPermissionDenied) {
        return HostError(Error::kCannotOpenFile, kHostFileSubject, source.GetCommandLineFormat(),
                         Localized(kHostSourceNotReadable));
    }
    // The import first asks for the right to change the table of its window.
    unistring layoutName;
    if (HBAbstractKey occurrence, layout; file.GetTableAliasCatalog().GetKeyByName(tableName, occurrence) &&
                                          file.GetLayoutCatalog().GetFirstLayout(occurrence, layout)) {
        layoutName = file.GetLayoutCatalog().GetMemberName(layout);
    }
    TFWindowModel* window = nullptr;
    if (Error error = session.OpenLayout(file, layoutName, window)) return error;

    session.TakeShownError();
    CommandImport import(*this, session, *window, tableName);
    const uint64_t failedBefore = file.GetFile() ? file.GetFile()->GetFailedWriteCount() : 0;
    Error error = import.PerformImport();
    if (const Error shown = session.TakeShownError(); shown && (!error || error == ImportError::kIncomplete))
        error = shown;
    // A write that failed is the database's whatever the source, which only is read. Where the disk failed a write
    // or a sync, what reached the file is not known, and no line says that records were imported.
    const DBFile* storage = file.GetFile();
    const Error failedWrite =
        storage && storage->GetFailedWriteCount() > failedBefore ? storage->GetWriteFailure() : Error();
    if (failedWrite != Error::kWriteFailed) import.TellSummary(error);
    if (failedWrite) return HostError::About(kHostFileSubject, file.GetPath().GetCommandLineFormat(), failedWrite);
    if (!dataSource.empty()) return HostError::About(kHostDataSourceSubject, dataSource, error);
    if (error == Error::kWorksheetMissing && !sheet.empty()) return HostError::About(kHostSheetSubject, sheet, error);
    const unistring name = source.GetCommandLineFormat();
    if (error == Error::kInvalidEncoding) {
        const auto* words = error.GetExtendedError<ErrorString>();
        return HostError(error.GetCode(), kHostFileSubject, name,
                         words ? words->GetText() : Localized(kHostWrongCharacterSet));
    }
    return HostError::About(kHostFileSubject, name, error);
}

}  // namespace Zelto
