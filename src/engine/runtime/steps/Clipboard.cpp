#include "engine/runtime/steps/Clipboard.h"

#include "basekit/text/Text.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

void ClearClipboard(TFWindowModel& window) { window.GetSession().PutTextToScrap(Text(), nullptr); }

}  // namespace Zelto
