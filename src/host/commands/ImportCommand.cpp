/*
 * Runs an import without dialogs, by answering from the command what the engine's import manager
 * asks. Run checks the file and the paths, opens a window for the target table and starts
 * PerformImport, whose callbacks choose the source, prepare its profile and reader, and map
 * columns to fields, making these where there are none. The summary is only stored during the
 * import. Run tells it afterwards, when it knows whether the database failed a write, and then
 * names the subject of the error: target file, data source, sheet or source file.
 */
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

/// Answers the import's questions from the command.
class CommandImport : public HostImportManager {
public:
    // Command and session are kept by reference and must outlive the import; the table name is its
    // own copy.
    CommandImport(const ImportCommand& command, HostSession& session, TFWindowModel& window, unistring tableName)
        : HostImportManager(window), mCommand(command), mSession(session), mTableName(std::move(tableName)) {}

protected:
    Error SpecifyImportFile(UniversalPath& path, QuadChar& type, bool& chosenInDialog, TFImportLinkToInfo*) override {
        chosenInDialog = false;
        // A data source takes precedence over a source file, and the path is then left as it came.
        if (!mCommand.dataSource.empty()) {
            type = FTODBC;
            return {};
        }
        path = mCommand.source;
        // Checked before the type is looked for, since an unlisted extension makes GetImportType
        // go by the content.
        if (!File::Exists(path)) return Error::kFileMissing;
        type = GetImportType(path);
        return {};
    }

    Error SetupImport(UniversalPath& path, bool, bool respecify, bool verify) override {
        // Profile and character set must be in place before the base class sets up the reader from
        // them.
        PrepareProfile(*GetProfile());
        GetOptions().SetCharacterSet(mCommand.characterSet ? mCommand.characterSet->forImport : TCharacterSet::kUTF8);
        Error setup = HostImportManager::SetupImport(path, true, respecify, verify);
        // A table of another file that has no fields, or that is not the one named, has nothing to import.
        auto* source = dynamic_cast<TFImportTFTable*>(GetReader());
        // Only a reader of another database file has a table to choose. Any setup error but
        // kImportSourceEmpty is returned as it is, while that one may merely mean that the first
        // table has no fields and the named one still can be read.
        if (source && source->GetSourceFile() && (!setup || setup == Error::kImportSourceEmpty)) {
            if (Error error = ChooseSourceTable(*source, setup)) return error;
        }
        return setup;
    }

    // False when UTF-8 is merely the default, so the base class can tell a choice from an
    // assumption.
    bool NamesCharacterSet() const override { return mCommand.characterSet != nullptr; }
    SourceWords GetSourceWords() const override {
        return {StringId::kHostOtherByteOrder, StringId::kHostNotUTF16, StringId::kHostBytesNotUTF8};
    }

    // Lays the command's types on the columns, finds the target's fields or makes them, and hands
    // the mapping to the options. All names are checked before anything is made, so a misspelled
    // one leaves no table behind.
    Error SpecifyMapping() override {
        std::vector<Column> columns = DescribeColumns();
        // A type for an unknown column is an error even when the table already has fields and the
        // types go unused.
        for (const auto& [name, type] : mCommand.types) {
            const auto column = FindColumn(columns, name);
            if (column == columns.end()) return NoSuchColumn(name);
            column->type = type;
        }

        HBAbstractKey table = KUnknown;
        if (!GetTargetFile().GetTableAliasCatalog().GetKeyByName(mTableName, table)) table = KUnknown;
        const std::vector<HBAbstractKey> fields = GetFields(table);
        // From here on, an empty `fields` means that they are to be made, whether the table is
        // missing or merely has none.
        if (!fields.empty()) FindFields(table, fields, columns);
        std::vector<size_t> matchColumns;
        for (const unistring& name : mCommand.matchFields) {
            const auto column = FindColumn(columns, name);
            if (column == columns.end()) return NoSuchColumn(name);
            // In a table that gets its fields only now there is nothing to match: the name has
            // been checked, and the rows are all added.
            if (fields.empty()) continue;
            // The source has the column, but FindFields found no field for it.
            if (column->field == KUnknown)
                return HostError::About(StringId::kHostFieldSubject, name, Error::kFieldMissing);
            // Kept as a position among the columns, which SetOptions uses as an index into the
            // field map.
            matchColumns.push_back(column - columns.begin());
        }

        // The right is asked for before MakeFields changes the schema.
        Error error = TargetTableAccessOk(fields.empty() ? TFImportOptions::KNewTable : table);
        // Taken before MakeFields, because `table` has to hold the key of the made table
        // afterwards. An existing table without fields is not new and must not be noted as one, or
        // it could be taken away with the import.
        const bool newTable = table == KUnknown;
        if (!error && fields.empty()) error = MakeFields(mTableName, table, columns);
        // A table that could not be shown, or was stopped, goes as well.
        if (newTable) NoteNewTable(table);
        // Returned only after the new table is noted, so that a failure halfway through making it
        // is covered too.
        if (error) return HostError::About(StringId::kHostTableSubject, mTableName, error);
        if (fields.empty()) TellRenamedColumns(columns);
        SetOptions(table, columns, matchColumns);
        return {};
    }

    void DoSummary(const unistring&, int64_t imported, int64_t, int64_t) override {
        using namespace StringId;
        // A negative number is told as 0.
        const auto count = [](ResourceId noun, int64_t number) {
            return FormatCount(noun, std::max<int64_t>(number, 0));
        };
        // Notices go out at once, unlike the summary, which waits in mSummary for TellSummary.
        for (const unistring& notice : DescribeNotices()) mSession.Notify(notice);
        // A table made for records of which none came in is taken away again.
        if (IsMadeTableUnfilled()) {
            mSummary = {FormatLocalized(kHostNoTableMade, {mTableName})};
        } else if (!mCommand.matchFields.empty()) {
            // The imported count includes the updated records: 10 imported with 4 updated are told
            // as 4 updated and 6 added.
            const int64_t updated = GetUpdatedCount();
            mSummary = {FormatLocalized(kHostMatchSummary, {count(kRecordCount, updated),
                                                            count(kRecordCount, imported - updated), mTableName})};
        } else {
            mSummary = {FormatLocalized(kHostImportSummary, {count(kRecordCount, imported), mTableName})};
        }
        // Comes after the branches, as each of them replaces the whole of mSummary.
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
        // All names are tried before any heading, so a column that bears the name wins over an
        // earlier one that only has it as its heading. Headings are trimmed: " Price " is found by
        // "price".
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

    // The profile may still hold the choices of an earlier import, so each kind has its settings
    // written even where the command gives none.
    void PrepareProfile(TFTranslationProfile& profile) const {
        const QuadChar type = profile.GetFileType();
        auto* workbook = dynamic_cast<TFExcelProfile*>(&profile);
        if (workbook || type == FTCommaSep || type == FTTabSep) {
            // Rows count from 0 here: the names are in the first row or in none.
            profile.SetFieldNameRow(mCommand.hasHeader ? 0 : TFTranslationProfile::kNoNamesRow);
            profile.SetFieldDelimiter(TFTranslationProfile::kNoDelimiterChoice, {});
        }
        if (workbook) {
            // The index stands for the first sheet; the name is set as well, and is empty when the
            // command names none.
            workbook->SetWorksheetIndex(0);
            workbook->SetWorksheetName(mCommand.sheet);
        } else if (auto* xml = dynamic_cast<TFXMLImportProfile*>(&profile)) {
            xml->SetXMLIndex(XMLSourceKind::kFile);
            // Without a stylesheet the kind is kNone, and the list set next holds just an empty
            // path.
            xml->SetXSLIndex(mCommand.stylesheet.IsEmpty() ? XMLSourceKind::kNone : XMLSourceKind::kFile);
            xml->SetXSLUniversalPathList({mCommand.stylesheet});
        } else if (auto* odbc = dynamic_cast<TFODBCConnProfile*>(&profile)) {
            *odbc = {};
            // The profile was emptied first, so nothing of an earlier connection or query stays
            // beside these two.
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
            // The key that setting up the reader settled on. It equals the profile's, so the
            // reader is not started again below.
            occurrence = dynamic_cast<TFDatabaseProfile&>(*GetProfile()).GetTableKey();
        } else if (!occurrences.GetKeyByName(mCommand.table, occurrence)) {
            const unistring file = source.GetSourceFile()->GetPath().GetName();
            return HostError(Error::kTableMissing, StringId::kHostTableSubject, mCommand.table,
                             FormatLocalized(StringId::kHostNoSuchSourceTable, {file}));
        }
        // Starting again is needed only for another table than the one already set up. The cast to
        // a reference throws if the profile is not a database's, so this may be called only with
        // such a profile.
        if (auto& profile = dynamic_cast<TFDatabaseProfile&>(*GetProfile()); profile.GetTableKey() != occurrence) {
            profile.SetTableKey(occurrence);
            // An error left from the first table, such as kImportSourceEmpty, would otherwise be
            // read back as the named table's.
            source.ClearError();
            source.RestartFile(true);
            setup = source.GetError();
        }
        // Checked with or without a new start, since a reader can report no error and still have
        // no columns.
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

    // Gives each column its field, or KUnknown and a notice. `fields` is a copy, as the ones that
    // are not normal are struck from it while the caller still needs its own list.
    void FindFields(const HBAbstractKey& table, std::vector<HBAbstractKey> fields, std::vector<Column>& columns) const {
        const TFFileUser& file = GetTargetFile();
        std::erase_if(fields,
                      [&](const auto& key) { return !DBField(file, table, key).GetFieldDefinition().IsNormal(); });
        const bool byName = !GetReader()->GetColumnNames().empty();
        for (size_t index = 0; index < columns.size(); ++index) {
            Column& column = columns[index];
            // By position among the normal fields: if the second of three fields is a calculation,
            // the second column goes to the third field, and a third column is skipped.
            if (!byName && index < fields.size()) {
                column.field = fields[index];
                // The column takes the field's name, by which SpecifyMapping then finds it for the
                // match fields.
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
        // With match fields, a row that agrees with no record is added rather than dropped.
        options.SetFlag(TImportFlags::kAddRemainingRecords, !matches.empty());
        options.SetFlag(TImportFlags::kAutoEnter, true);
        // The columns have been paired with fields already, so the engine is not to pair them by
        // name again.
        options.SetFlag(TImportFlags::kMatchFieldNames, false);
        options.SetFlag(TImportFlags::kSplitRepetitions, false);
        // Must come before the loop, which marks the match columns in the map that this fills.
        MapColumns(columns);
        for (const size_t column : matches)
            options.GetFieldMap()[column].mapping = TFImportOptions::MappingOption::kMatch;
    }

    const ImportCommand& mCommand;
    HostSession& mSession;
    const unistring mTableName;
    // Stays empty when the import ends before DoSummary, and then TellSummary has nothing to tell.
    std::vector<unistring> mSummary;
};

}  // namespace

Error ImportCommand::Run(HostSession& session, TFFileUser& file) const {
    if (Error closed = HostError::NotOpen(file)) return closed;
    if (Error refused = HostError::NotUTF8({&source, &stylesheet})) return refused;
    using namespace StringId;
    // "orders.csv" goes to the table "orders" unless the command names another.
    const unistring tableName = table.empty() ? GetSourceStem(source) : table;
    // A source that is there but may not be read would otherwise fail as one that could not be opened, for no reason.
    if (File probe(source);
        dataSource.empty() && probe.Open(File::Permission::kSharedRead) == Error::kPermissionDenied) {
        // Other failures of the probe are passed over: a missing file is reported by
        // SpecifyImportFile as kFileMissing. The probe is closed when this statement ends, before
        // the import reads the source.
        return HostError(Error::kCannotOpenFile, kHostFileSubject, source.GetCommandLineFormat(),
                         Localized(kHostSourceNotReadable));
    }
    // The import first asks for the right to change the table of its window.
    unistring layoutName;
    // For a table that is missing or has no layout, the name stays empty.
    if (HBAbstractKey occurrence, layout; file.GetTableAliasCatalog().GetKeyByName(tableName, occurrence) &&
                                          file.GetLayoutCatalog().GetFirstLayout(occurrence, layout)) {
        layoutName = file.GetLayoutCatalog().GetMemberName(layout);
    }
    TFWindowModel* window = nullptr;
    if (Error error = session.OpenLayout(file, layoutName, window)) return error;

    // Drops an error shown before, which would otherwise be taken for this import's.
    session.TakeShownError();
    CommandImport import(*this, session, *window, tableName);
    // The count runs on from earlier work, so only a rise tells of this import: 2 before and 2
    // after is no failure, 3 after is one.
    const uint64_t failedBefore = file.GetFile() ? file.GetFile()->GetFailedWriteCount() : 0;
    Error error = import.PerformImport();
    // A shown error replaces only success or kIncomplete; a more definite error of the import is
    // kept.
    if (const Error shown = session.TakeShownError(); shown && (!error || error == ImportError::kIncomplete))
        error = shown;
    // A write that failed is the database's whatever the source, which only is read. Where the disk failed a write
    // or a sync, what reached the file is not known, and no line says that records were imported.
    const DBFile* storage = file.GetFile();
    const Error failedWrite =
        storage && storage->GetFailedWriteCount() > failedBefore ? storage->GetWriteFailure() : Error();
    // Other write failures still let the summary through, as TellSummary decides by the import's
    // own error.
    if (failedWrite != Error::kWriteFailed) import.TellSummary(error);
    // Comes before the errors of the source, and names the target file instead.
    if (failedWrite) return HostError::About(kHostFileSubject, file.GetPath().GetCommandLineFormat(), failedWrite);
    // Success passes through here and through the last return too, with an error that is none.
    if (!dataSource.empty()) return HostError::About(kHostDataSourceSubject, dataSource, error);
    // Without a sheet in the command there is no name to report, and the error is told of the
    // file.
    if (error == Error::kWorksheetMissing && !sheet.empty()) return HostError::About(kHostSheetSubject, sheet, error);
    const unistring name = source.GetCommandLineFormat();
    if (error == Error::kInvalidEncoding) {
        // The reader's own words are preferred where the error carries them; otherwise a general
        // text on the character set is used.
        const auto* words = error.GetExtendedError<ErrorString>();
        return HostError(error.GetCode(), kHostFileSubject, name,
                         words ? words->GetText() : Localized(kHostWrongCharacterSet));
    }
    return HostError::About(kHostFileSubject, name, error);
}

}  // namespace Zelto
