#pragma once

#include <cstdint>
#include <vector>

#include "basekit/core/QuadChar.h"
#include "basekit/text/unistring.h"

namespace Zelto {

class DBData;
struct DBExpressionEnv;
class Error;

/// The host's answers behind the location functions. Each is called on the thread that evaluates the formula.
struct TFMobileCallbackType {
    /// Fills `out` with the device's location; `flag` is always 0. The numbers are the formula's first two arguments.
    using LocationCallback = void (*)(unistring& out, int32_t flag, double first, double second);
    /// Fills `out` with the beacons in range of the UUID, waiting at most `waitSeconds`; a major or minor of -1 stands
    /// for any. False when the beacons cannot be ranged.
    using BeaconsCallback = bool (*)(const unistring& uuid, int32_t major, int32_t minor, unistring& out,
                                     double waitSeconds);

    LocationCallback location = nullptr;
    LocationCallback locationValues = nullptr;
    BeaconsCallback beacons = nullptr;
};

/// The plug-in id under which the location functions are registered.
inline constexpr QuadChar gTFMobilePlugID{"TFMB"};

/// Counts one installation. The first registers "Location", "LocationValues" and "RangeBeacons" with the calculation
/// engine and keeps `callbacks`; later ones keep the first callbacks.
void InstallMobileFunction(const TFMobileCallbackType& callbacks);
/// Counts one uninstallation, which must match an installation; the last removes the functions and the callbacks.
void UninstallMobileFunction();
/// The built-in name of function `index` (0 to 2); empty for any other index.
unistring GetMobileFunctionName(uint32_t index);

/// The functions themselves. Each answers 0; without callbacks, or for Location and LocationValues without
/// arguments, the result stays as it came. RangeBeacons gives "?" for arguments it cannot use.
Error Location(int16_t id, const DBExpressionEnv& env, const std::vector<DBData>& arguments, DBData& result);
Error LocationValues(int16_t id, const DBExpressionEnv& env, const std::vector<DBData>& arguments, DBData& result);
Error RangeBeacons(int16_t id, const DBExpressionEnv& env, const std::vector<DBData>& arguments, DBData& result);

}  // namespace Zelto
