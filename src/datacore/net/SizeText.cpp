/*
 * Writes a byte count in the largest unit that divides it exactly, so nothing is rounded.
 */
#include "datacore/net/SizeText.h"

#include <utility>

#include "strings/network.h"

namespace Zelto {

unistring SizeText(uint64_t bytes) {
    static constexpr std::pair<int, ResourceId> kUnits[] = {
        {30, StringId::kURLSizeGiB}, {20, StringId::kURLSizeMiB}, {10, StringId::kURLSizeKiB}};
    for (const auto& [shift, unit] : kUnits) {
        const uint64_t size = uint64_t{1} << shift;
        // 2048 gives 2 KiB, but 1536 stays in bytes. The first test keeps zero out of the units.
        if (bytes >= size && bytes % size == 0)
            return FormatLocalized(unit, {unistring::NumToString(static_cast<int64_t>(bytes >> shift))});
    }
    return FormatLocalized(StringId::kURLSizeBytes, {unistring::NumToString(static_cast<int64_t>(bytes))});
}

}  // namespace Zelto
