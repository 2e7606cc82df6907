#include "engine/layout/triggers/GeoLocationMonitorConfiguration.h"

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"

namespace Zelto {

GeoLocationMonitorConfiguration::GeoLocationMonitorConfiguration(HBAbstractKey script, HBAbstractKey fileReference,
                                                                 DBCalcFormulaPtr formula, double centerLatitude,
                                                                 double centerLongitude, double circleRadius)
    : LocationMonitorConfiguration(std::move(script), std::move(fileReference), std::move(formula)),
      latitude(centerLatitude),
      longitude(centerLongitude),
      radius(circleRadius) {}

GeoLocationMonitorConfiguration::GeoLocationMonitorConfiguration(SwapIStream& in) : LocationMonitorConfiguration(in) {
    in >> latitude >> longitude >> radius;
}

void GeoLocationMonitorConfiguration::Serialize(SwapOStream& out) const { out << latitude << longitude << radius; }

}  // namespace Zelto
