#pragma once

#include <string>

#include "engine/web/css/WCStyleParams.h"

namespace Zelto {

class TFLayout;

/// The browser client's CSS of a whole layout: the styles of its theme and then its own local styles, for the kinds of
/// part and object that it shows; then the own style of each part, and of each object in the order of the layout's
/// tree. `params` gives the client; without a theme name the layout's theme gives it. Loads the layout's objects.
std::string GetLayoutXWPCSS(const TFLayout& layout, WCStyleParams params);

}  // namespace Zelto
