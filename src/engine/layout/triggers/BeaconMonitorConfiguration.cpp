#include "engine/layout/triggers/BeaconMonitorConfiguration.h"

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"

namespace Zelto {

BeaconMonitorConfiguration::BeaconMonitorConfiguration(HBAbstractKey script, HBAbstractKey fileReference,
                                                       DBCalcFormulaPtr formula, unistring beaconUUID,
                                                       int32_t majorNumber, int32_t minorNumber)
    : LocationMonitorConfiguration(std::move(script), std::move(fileReference), std::move(formula)),
      uuid(std::move(beaconUUID)),
      major{majorNumber},
      minor{minorNumber} {}

BeaconMonitorConfiguration::BeaconMonitorConfiguration(SwapIStream& in) : LocationMonitorConfiguration(in) {
    in >> uuid;
    major = static_cast<int32_t>(in.Read<int64_t>());
    minor = static_cast<int32_t>(in.Read<int64_t>());
}

void BeaconMonitorConfiguration::Serialize(SwapOStream& out) const { out << uuid << int64_t{major} << int64_t{minor}; }

}  // namespace Zelto
