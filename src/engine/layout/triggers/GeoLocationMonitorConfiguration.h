#pragma once

#include "engine/layout/triggers/LocationMonitorConfiguration.h"

namespace Zelto {

/// Watches a circle on the map.
class GeoLocationMonitorConfiguration : public LocationMonitorConfiguration {
public:
    GeoLocationMonitorConfiguration(HBAbstractKey script, HBAbstractKey fileReference, DBCalcFormulaPtr formula,
                                    double centerLatitude, double centerLongitude, double circleRadius);
    /// Reads what follows the type.
    explicit GeoLocationMonitorConfiguration(SwapIStream& in);

    Type GetConfigurationType() const override { return Type::kGeoLocation; }

    double latitude = 0;
    double longitude = 0;
    double radius = 0;

protected:
    void Serialize(SwapOStream& out) const override;
};

}  // namespace Zelto
