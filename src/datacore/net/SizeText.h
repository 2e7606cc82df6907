#pragma once

#include <cstdint>

#include "basekit/text/unistring.h"

namespace Zelto {

/// A bound in bytes as people read it: "256 MiB" for whole mebibytes, "64 KiB" for whole kibibytes, else the bytes.
unistring SizeText(uint64_t bytes);

}  // namespace Zelto
