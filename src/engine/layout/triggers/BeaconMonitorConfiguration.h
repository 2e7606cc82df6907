#pragma once

#include "basekit/text/unistring.h"
#include "engine/layout/triggers/LocationMonitorConfiguration.h"

namespace Zelto {

/// As a major or minor number: any.
inline constexpr int32_t kBeaconWildcardValue = -1;

/// Watches the range of radio beacons.
class BeaconMonitorConfiguration : public LocationMonitorConfiguration {
public:
    BeaconMonitorConfiguration(HBAbstractKey script, HBAbstractKey fileReference, DBCalcFormulaPtr formula,
                               unistring beaconUUID, int32_t majorNumber, int32_t minorNumber);
    /// Reads what follows the type.
    explicit BeaconMonitorConfiguration(SwapIStream& in);

    Type GetConfigurationType() const override { return Type::kBeacon; }

    unistring uuid;
    int32_t major = kBeaconWildcardValue;
    int32_t minor = kBeaconWildcardValue;

protected:
    void Serialize(SwapOStream& out) const override;
};

}  // namespace Zelto
