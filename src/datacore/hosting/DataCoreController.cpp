#include "datacore/hosting/DataCoreController.h"

namespace Zelto {

// Never destroyed, as worker threads may still use it while the process ends.
DataCoreController* const DataCoreController::sEngineController = new DataCoreController;

}  // namespace Zelto
