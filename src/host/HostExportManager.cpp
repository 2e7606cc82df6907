#include "host/HostExportManager.h"

#include "datacore/security/Privilege.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/session/TFWindowModel.h"
#include "host/commands/FileFormats.h"

namespace Zelto {

DBError HostExportManager::ExportFoundSet(TFWindowModel& window) {
    return window.GetFileUser().HasAccess(Privilege::kExport) ? PerformExport(window) : Error::kNoPrivilege;
}

QuadChar HostExportManager::GetTypeOfTarget(const UniversalPath& target) const {
    const QuadChar type = GetExportType(target, true);
    return type == TFTranslationData::FTNone ? TFExportManager::GetTypeOfTarget(target) : type;
}

DBError HostExportManager::ExportFieldContents(TFWindowModel& window) {
    return window.GetFileUser().HasAccess(Privilege::kExport) ? PerformExportFieldContents(window)
                                                              : Error::kNoPrivilege;
}

}  // namespace Zelto
