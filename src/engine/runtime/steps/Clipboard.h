#pragma once

namespace Zelto {

class TFWindowModel;

/// Empties the clipboard of the window's session, so that a cut or copy that takes nothing leaves nothing.
void ClearClipboard(TFWindowModel& window);

}  // namespace Zelto
