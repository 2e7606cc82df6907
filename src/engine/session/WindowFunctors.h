#pragma once

#include <functional>

namespace Zelto {

class TFWindowModel;

using WindowFindIfFunctor = std::function<bool(TFWindowModel&)>;
using WindowForEachFunctor = std::function<void(TFWindowModel&)>;

}  // namespace Zelto
