#pragma once

#include "basekit/text/unistring.h"

#include <cstdint>

// The JSON documents in which formulas are told where a layout object comes from, and about an add-on. Their lines end
// in carriage returns.

namespace Zelto {

class DBData;

struct LayoutObjectOwnerInfo {
    static constexpr uint32_t kNotFound = 0xFFFFFFFF;

    unistring name{};
    /// Among the objects of its layout, from 0.
    uint32_t index = kNotFound;
    unistring uuid{};
    unistring addonInstanceID{};
    unistring sourceUUID{};
    unistring layoutName{};
    unistring layoutUUID{};
};

struct InstalledAddonSummary {
    unistring name{};
    unistring id{};
    unistring packageName{};
    unistring packageID{};
    unistring userClientList{};
    bool usesLayoutPayload = false;
    bool usesRelationship = false;
};

void TFU_GetOwnerInfoAsJSON(DBData& result, const LayoutObjectOwnerInfo& object);
void TFU_GetAddonInfoAsJSON(DBData& result, const InstalledAddonSummary& addon);

}  // namespace Zelto
