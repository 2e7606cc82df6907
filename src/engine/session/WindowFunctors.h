#pragma once

#include <cstdint>
#include <functional>

namespace Zelto {

class TFWindowModel;
class UniversalPath;
class unistring;

using WindowFindIfFunctor = std::function<bool(TFWindowModel&)>;
using WindowForEachFunctor = std::function<void(TFWindowModel&)>;

// Names and UUIDs match whatever their case.
WindowFindIfFunctor WindowMatchName(const unistring& name);
WindowFindIfFunctor WindowMatchUUID(const unistring& uuid);
WindowFindIfFunctor WindowMatchFile(const UniversalPath& path);
WindowFindIfFunctor WindowMatchByID(uint32_t id);
/// Only compares the address, so the window may be gone.
WindowFindIfFunctor WindowValid(const TFWindowModel* candidate);

}  // namespace Zelto
