/*
 * Carries out one export: it refuses what cannot be exported, opens the layout, settles the
 * columns, finds and sorts the window's records, and writes them to the target. The window is the
 * shared state: the find and the sort act on its found set, and the export manager then writes
 * that set, so they must run in this order. The manager's overrides take the place of dialogs and
 * answer from the command. The output goes to a staged file and replaces the target only at the
 * commit, after which the notices, warnings and summary are told to the session.
 */
#include "host/commands/ExportCommand.h"

#include <algorithm>
#include <array>

#include "basekit/io/File.h"

#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/impexp/export/ExportNotices.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spec/TFXMLExportProfile.h"
#include "engine/impexp/spreadsheet/ExcelWriter2007.h"
#include "engine/impexp/spreadsheet/TFExportExcel.h"
#include "engine/session/TFWindowModel.h"
#include "host/HostError.h"
#include "host/HostExportManager.h"
#include "host/HostSession.h"
#include "host/commands/FileFormats.h"
#include "host/commands/StagedFile.h"
#include "strings/host.h"
#include "strings/storage.h"

namespace Zelto {

using namespace StringId;
using namespace TFTranslationData;

namespace {

/// A workbook with or without a row of names.
class CommandWorkbook : public TFExportExcel {
public:
    CommandWorkbook(TFWindowModel& window, UniversalPath& path, bool withHeader)
        : TFExportExcel(window, path, std::make_unique<ExcelWriter2007>(window, path, nullptr)),
          mWithHeader(withHeader) {}

protected:
    // The option is the reverse of the command's: with a header it is 0, without one it is 1.
    bool ShowSpreadsheetOptions(ExcelOptions& options, bool) override {
        options.noFieldNames = mWithHeader ? 0 : 1;
        return true;
    }

private:
    const bool mWithHeader;
};

/// Answers the export's questions from the command.
class CommandExport : public HostExportManager {
public:
    CommandExport(const ExportCommand& command, UniversalPath path, std::vector<DBFieldSpec> fields)
        : mCommand(command), mStagedPath(std::move(path)), mFields(std::move(fields)) {}

protected:
    bool AskForExportFile(UniversalPath& path, DataExportInfo& info, TFExportOptions&) override {
        path = mStagedPath;
        // The type comes from the command's target, not from the staged path that the export
        // writes to, so the staged name need not carry the target's extension.
        info.fileType = GetExportType(mCommand.target, mCommand.withHeader);
        return true;
    }

    std::unique_ptr<TFExportTranslator> CreateExportTranslator(QuadChar fileType, TFWindowModel& window) override {
        // The cast gives null when the profile is of another kind or there is none. An XML profile
        // is first reset, so that no earlier setting gets into this export.
        if (auto* xml = dynamic_cast<TFXMLExportProfile*>(mInfo.profile.get())) {
            *xml = {};
            if (!mCommand.stylesheet.IsEmpty()) xml->GetStylesheet().kind = XMLSourceKind::kFile;
            xml->GetStylesheet().paths = {mCommand.stylesheet};
        }
        // Only the workbook is made here, as it takes the header choice itself; the base class
        // makes the translators of the other types.
        if (fileType == FTExcel2007Export) return std::make_unique<CommandWorkbook>(window, mPath, mCommand.withHeader);
        return HostExportManager::CreateExportTranslator(fileType, window);
    }

    bool ShowExportOrderDialog(TFWindowModel&, TFExportOptions& options) override {
        options = {};
        // UTF-8 is used both when the command names no character set and when the one it names has
        // no counterpart for export.
        options.options.characterSet = mCommand.characterSet
                                           ? mCommand.characterSet->forExport.value_or(ExportCharSet::kUTF8)
                                           : ExportCharSet::kUTF8;
        for (const DBFieldSpec& field : mFields) options.entries.push_back({field, {}});
        // The entries must be in place before the clean-up, which works on the order just filled;
        // an order that it rejects is answered with false.
        return !CleanUpExportOrder();
    }

private:
    // Held by reference, so the command must outlive the manager. The paths and fields are the
    // manager's own.
    const ExportCommand& mCommand;
    const UniversalPath mStagedPath;
    const std::vector<DBFieldSpec> mFields;
};

/// Whether the layout's records reach the field: it is global, of the layout's occurrence, or of one related to it.
bool IsReached(const TFWindowModel& window, const DBFieldSpec& field) {
    const HBAbstractKey& layoutTable = window.GetLayout().GetTableAliasKey();
    // The path search runs last, only for a field that is neither of the layout's own occurrence
    // nor global.
    return field.GetTableKey() == layoutTable || DBField(window.GetFileUser(), field).IsGlobal() ||
           !window.GetFileUser().GetTableAliasCatalog().FindPath(layoutTable, field.GetTableKey()).empty();
}

// Resolves a name from the layout's occurrence, for columns, criteria and sort keys alike. The
// first check that fails decides the error, and the later ones are skipped; after an error the
// field must not be used.
Error FindField(const TFWindowModel& window, const unistring& name, DBFieldSpec& field) {
    Error error = field.Set(window.GetFileUser(), name, window.GetLayout().GetTableAliasKey());
    if (!error) error = DBField(window.GetFileUser(), field).GetAccessError();
    // Every value of such a field would be empty, as a formula on the layout cannot read it either.
    if (!error && !IsReached(window, field)) error = Error::kRelationshipMissing;
    return HostError::About(kHostFieldSubject, name, error);
}

/// A field that the layout shows but that its records do not reach gets an empty column, which the export names.
Error ChooseFields(const ExportCommand& command, const TFWindowModel& window, std::vector<DBFieldSpec>& fields) {
    for (const unistring& name : command.fields) {
        // The entry is added before it is resolved, so after an error the list ends in an
        // unfinished field and must be dropped, as the caller does by returning.
        if (Error error = FindField(window, name, fields.emplace_back())) return error;
    }
    // Named fields replace the layout's own and keep their order and repeats; the layout's fields
    // are used only when the command names none.
    if (!fields.empty()) return {};
    std::vector<DBFieldSpec> shown;
    window.GetLayout().AppendToFieldList(shown, false);
    for (const DBFieldSpec& field : shown) {
        // A field placed more than once on the layout gets one column, at its first place: A, B, A
        // gives A, B.
        if (std::ranges::find(fields, field) == fields.end()) fields.push_back(field);
    }
    return HostError::About(kHostLayoutSubject, command.layout, fields.empty() ? Error::kExportOrderInvalid : Error());
}

Error FindRecords(const ExportCommand& command, TFWindowModel& window) {
    // Without criteria the found set stays as opening the layout left it.
    if (command.criteria.empty()) return {};
    DBRequest request;
    for (const auto& [name, text] : command.criteria) {
        DBFieldSpec field;
        if (Error error = FindField(window, name, field)) return error;
        unistring& criterion = request.criteria[field];
        // Criteria are gathered by resolved field, so two for the same field are joined with a
        // space: "a" and then "b" become "a b".
        criterion = criterion.empty() ? text : criterion + u" " + text;
    }
    const auto requests = DBRequestSet::Create(window.GetFileUser(), window.GetLayout().GetTableAliasKey());
    requests->AddRequest(std::move(request));
    return HostError::About(kHostFindSubject, command.layout, window.GetFoundSet()->Find(requests));
}

Error SortRecords(const ExportCommand& command, TFWindowModel& window) {
    using SortOrder = DBSortSpec::Entry::SortOrder;
    if (command.sort.empty()) return {};
    DBSortSpec order;
    for (const auto& [name, descending] : command.sort) {
        DBFieldSpec field;
        if (Error error = FindField(window, name, field)) return error;
        order.AddEntry(DBSortSpec::Entry(field, descending ? SortOrder::kDescending : SortOrder::kAscending));
    }
    return HostError::About(kHostSortSubject, command.layout, window.GetFoundSet()->Sort(order));
}

/// A line for each place that is kept, and for those of each kind beyond them.
void TellPlaces(const HostSession& session, const ExportNotices& notices) {
    std::array<uint64_t, ExportNotices::kKindCount> told{};
    for (const ExportNotices::Place& place : notices.GetKept()) {
        ++told[static_cast<size_t>(place.kind)];
        session.Notify(ExportNotices::Describe(place));
    }
    for (const ExportNotices::Kind kind : notices.GetKinds()) {
        // With 12 places counted and 10 of them kept, the closing line tells of 2 more. The
        // subtraction is unsigned, so the count must include the kept places.
        if (const uint64_t more = notices.GetCount(kind) - told[static_cast<size_t>(kind)]; more > 0) {
            session.Notify(ExportNotices::DescribeMore(kind, more));
        }
    }
}

Error WriteTarget(const ExportCommand& command, HostSession& session, TFFileUser& file, TFWindowModel& window,
                  std::vector<DBFieldSpec> fields) {
    const unistring name = command.target.GetCommandLineFormat();
    StagedFile staged;
    if (Error error = staged.Begin(command.target, StagedFile::Target::kChecked, session.GetFileWait())) return error;
    // The export holds the file's records: it lets nobody read it whom the file does not.
    staged.LimitPermissions(File::GetPermissionsOf(file.GetPath()));
    // Drops an error shown before the export, so that the one taken after the commit belongs to
    // this run.
    session.TakeShownError();
    CommandExport manager(command, staged.GetPath(), std::move(fields));
    const Error result = manager.ExportFoundSet(window);
    const ExportNotices& notices = manager.GetExportInfo().notices;
    // Nothing is left to export when every field was a container: the lines name each, which the error's words repeat.
    if (result == Error::kExportOrderInvalid) {
        TellPlaces(session, notices);
        return result.GetCode();
    }
    // Damage is found in what is read, not in the new file.
    if (result == Error::kFileDamaged) {
        return HostError::About(kHostFileSubject, file.GetPath().GetCommandLineFormat(), result);
    }
    // A warning does not stop the export: the file is still committed, and the warning is told
    // afterwards.
    if (result && !TFExportManager::IsWarning(result)) return result;
    // Checked before the commit, so that a failed read of the source does not put an incomplete
    // file in the target's place.
    if (Error error = HostError::FailedRead(*file.GetFile())) return error;
    if (Error error = staged.Commit()) return error;

    TellPlaces(session, notices);
    // The lines above name the places, so that the warnings of their kinds are told in the words of their codes.
    std::vector<Error> warnings;
    for (const ExportNotices::Kind kind : notices.GetKinds()) warnings.emplace_back(ExportNotices::GetCode(kind));
    // The result and the shown error go first because only the first warning of each code is told
    // below; the codes taken from the notices fill in the rest.
    warnings.insert(warnings.begin(), {result, session.TakeShownError()});
    std::vector<Error::Code> told;
    for (const Error& warning : warnings) {
        if (!warning || std::ranges::find(told, warning.GetCode()) != told.end()) continue;
        told.push_back(warning.GetCode());
        const bool named = std::ranges::any_of(notices.GetKinds(), [&warning](ExportNotices::Kind kind) {
            return ExportNotices::GetCode(kind) == warning.GetCode();
        });
        session.Notify(
            HostError::Describe(HostError::About(kHostFileSubject, name, named ? warning.GetCode() : warning)));
    }
    // A negative row count is told as 0; cast directly, -1 would become 18446744073709551615.
    session.Notify(FormatLocalized(
        kHostExportSummary,
        {FormatCount(kRecordCount, static_cast<uint64_t>(std::max<int64_t>(manager.GetExportInfo().rowsWritten, 0))),
         name}));
    return {};
}

}  // namespace

Error ExportCommand::Run(HostSession& session, TFFileUser& file) const {
    if (Error closed = HostError::NotOpen(file)) return closed;
    // These checks need no layout, so a command that fails them is refused before one is opened
    // and before anything is staged.
    if (Error refused = HostError::NotUTF8({&target, &stylesheet})) return refused;
    const unistring name = target.GetCommandLineFormat();
    if (GetExportType(target, withHeader) == FTNone) {
        return HostError(Error::kTranslatorMissing, kHostFileSubject, name, Localized(kHostUnknownExtension));
    }
    if (!file.HasAccess(Privilege::kExport)) {
        return HostError::Refusal(file, kHostLacksExport);
    }
    TFWindowModel* window = nullptr;
    if (Error error = session.OpenLayout(file, layout, window)) return error;
    std::vector<DBFieldSpec> chosen;
    if (Error error = ChooseFields(*this, *window, chosen)) return error;
    // The find must precede the sort, which orders the found set that the find leaves.
    if (Error error = FindRecords(*this, *window)) return error;
    if (Error error = SortRecords(*this, *window)) return error;
    return HostError::About(kHostFileSubject, name, WriteTarget(*this, session, file, *window, std::move(chosen)));
}

}  // namespace Zelto
