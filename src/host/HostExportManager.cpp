/*
 * Checks the account's right to export before any of the inherited export runs, so a refusal
 * leaves the target untouched. When the export has made a database file, that file is then opened
 * in a session of its own to get its layout.
 */
#include "host/HostExportManager.h"

#include "datacore/security/Privilege.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/session/TFWindowModel.h"
#include "host/HostSession.h"
#include "host/TableMaker.h"
#include "host/commands/FileFormats.h"

namespace Zelto {

namespace {

Error AddLayout(const UniversalPath& path) {
    HostSession session;
    std::shared_ptr<TFFileUser> file;
    if (Error error = session.Open(path, file)) return error;
    if (Error error = TableMaker::ShowFirstTable(*file)) return error;
    // The close has the last word: its error, too, becomes that of the export.
    return session.CloseFileUser(file);
}

}  // namespace

DBError HostExportManager::ExportFoundSet(TFWindowModel& window) {
    if (!window.GetFileUser().HasAccess(Privilege::kExport)) return Error::kNoPrivilege;
    const DBError result = PerformExport(window);
    // A warning does not end it here, since the file still needs its layout; the warning is
    // returned after that.
    if ((result && !IsWarning(result)) || mInfo.fileType != TFTranslationData::FTTFPro) return result;
    if (Error error = AddLayout(mPath)) return error;
    return result;
}

// The type that the extension gives comes first; the inherited choice serves where it gives none.
QuadChar HostExportManager::GetTypeOfTarget(const UniversalPath& target) const {
    const QuadChar type = GetExportType(target, true);
    return type == TFTranslationData::FTNone ? TFExportManager::GetTypeOfTarget(target) : type;
}

DBError HostExportManager::ExportFieldContents(TFWindowModel& window) {
    return window.GetFileUser().HasAccess(Privilege::kExport) ? PerformExportFieldContents(window)
                                                              : Error::kNoPrivilege;
}

}  // namespace Zelto
