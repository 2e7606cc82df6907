#include "host/HostExportManager.h"

#include "datacore/security/Privilege.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

DBError HostExportManager::ExportFoundSet(TFWindowModel& window) {
    return window.GetFileUser().HasAccess(Privilege::kExport) ? PerformExport(window) : Error::kNoPrivilege;
}

DBError HostExportManager::ExportFieldContents(TFWindowModel& window) {
    return window.GetFileUser().HasAccess(Privilege::kExport) ? PerformExportFieldContents(window)
                                                              : Error::kNoPrivilege;
}

}  // namespace Zelto
