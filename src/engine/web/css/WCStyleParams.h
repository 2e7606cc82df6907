#pragma once

#include "basekit/text/unistring.h"
#include "engine/style/values/CSSText.h"

namespace Zelto {

/// What one request for the browser client's CSS asks for. The caller fills it; the writers only read it, except that
/// `ThemeDef::GetXWPCSS` sets `customStyleName` while it writes a named style.
struct WCStyleParams {
    /// Text objects get line heights relative to their font size.
    bool relativeLineHeight = false;
    TFStyle::XWPClientType clientType = TFStyle::XWPClientType::kWebKit;
    /// Only 0 enables the rendering rules of rounded portals and button bars, and the focus outline of buttons.
    int clientSubtype = 0;
    /// Compared without regard to case with "classic" and "retro".
    unistring themeName;
    /// The named style being written; empty otherwise.
    unistring customStyleName;
    /// A selector fragment of the host's own, appended when `useSelectorSuffix` is set.
    unistring selectorSuffix;
    /// The CSS of one layout object's own style, selected by its object id.
    bool perObject = false;
    /// Appends `selectorSuffix`, and leaves out the second pass and the rules of whole objects.
    bool useSelectorSuffix = false;
    /// The layout is shown in a card window.
    bool isCardWindow = false;
};

}  // namespace Zelto
