#include "engine/layout/triggers/LocationMonitorConfiguration.h"

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "engine/layout/triggers/BeaconMonitorConfiguration.h"
#include "engine/layout/triggers/GeoLocationMonitorConfiguration.h"

namespace Zelto {

LocationMonitorConfiguration::LocationMonitorConfiguration(HBAbstractKey script, HBAbstractKey fileReference,
                                                           DBCalcFormulaPtr formula)
    : scriptKey(std::move(script)), fileRefKey(std::move(fileReference)), parameter(std::move(formula)) {}

LocationMonitorConfiguration::LocationMonitorConfiguration(SwapIStream& in) { in >> scriptKey >> fileRefKey; }

void LocationMonitorConfiguration::SerializeToStream(SwapOStream& out) const {
    out << GetConfigurationType() << scriptKey << fileRefKey;
    Serialize(out);
}

std::unique_ptr<LocationMonitorConfiguration> LocationMonitorConfiguration::DeserializeFromStream(SwapIStream& in) {
    std::unique_ptr<LocationMonitorConfiguration> configuration;
    const auto type = in.Read<Type>();
    if (type == Type::kBeacon) configuration = std::make_unique<BeaconMonitorConfiguration>(in);
    if (type == Type::kGeoLocation) configuration = std::make_unique<GeoLocationMonitorConfiguration>(in);
    return in ? std::move(configuration) : nullptr;
}

}  // namespace Zelto
