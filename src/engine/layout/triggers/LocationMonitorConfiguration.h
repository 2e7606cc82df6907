#pragma once

#include <cstdint>
#include <memory>

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class SwapIStream;
class SwapOStream;

/// A script that the host runs when the device enters or leaves a region.
class LocationMonitorConfiguration {
public:
    /// The numbers are stored.
    enum class Type : uint8_t { kBeacon = 1, kGeoLocation = 2 };

    virtual ~LocationMonitorConfiguration() = default;
    virtual Type GetConfigurationType() const = 0;

    /// The parameter is not stored.
    void SerializeToStream(SwapOStream& out) const;
    /// Null for an unknown type, and for a record that breaks off.
    static std::unique_ptr<LocationMonitorConfiguration> DeserializeFromStream(SwapIStream& in);

    HBAbstractKey scriptKey;
    HBAbstractKey fileRefKey;
    /// May be null.
    DBCalcFormulaPtr parameter;

protected:
    LocationMonitorConfiguration(HBAbstractKey script, HBAbstractKey fileReference, DBCalcFormulaPtr formula);
    explicit LocationMonitorConfiguration(SwapIStream& in);

    /// Writes what the kind adds.
    virtual void Serialize(SwapOStream& out) const = 0;
};

}  // namespace Zelto
