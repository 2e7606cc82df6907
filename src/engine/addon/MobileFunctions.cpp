#include "engine/addon/MobileFunctions.h"

#include <mutex>
#include <optional>

#include "basekit/crypto/UUniqueID.h"
#include "basekit/number/FixPt.h"
#include "datacore/calc/DBCalcScan.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBExpressionEnv.h"
#include "datacore/resource/DBResource.h"

namespace Zelto {

namespace {

/// The string table of the functions' localised names (variant 1) and prototypes (variant 2), by function id.
constexpr int kMobileFunctionTexts = 156;
constexpr int kNameVariant = 1;
constexpr int kPrototypeVariant = 2;

/// The second argument of Location and LocationValues when the formula gives none.
constexpr double kDefaultLocationTimeout = 60;
/// The wait of RangeBeacons when the formula gives none.
constexpr double kDefaultBeaconWait = 5;
/// A major or minor number that the formula leaves out: any.
constexpr int32_t kAnyBeaconNumber = -1;
constexpr int64_t kLargestBeaconNumber = 65535;
constexpr std::u16string_view kInvalidBeaconResult = u"?";

struct MobileFunction {
    int16_t id;
    Error (*function)(int16_t, const DBExpressionEnv&, const DBDataVect&, DBData&);
    int16_t minArguments;
    int16_t maxArguments;
    std::u16string_view name;
};

const MobileFunction gMobileFunctions[] = {
    {1, Location, 1, 2, u"Location"},
    {2, LocationValues, 1, 2, u"LocationValues"},
    {3, RangeBeacons, 1, 4, u"RangeBeacons"},
};

std::mutex sMobileLock;
uint32_t gInstalledMobileFunctionCount = 0;
std::optional<TFMobileCallbackType> gMobileCallbacks;

TFMobileCallbackType CurrentCallbacks() {
    const std::scoped_lock guard(sMobileLock);
    return gMobileCallbacks.value_or(TFMobileCallbackType{});
}

void SetText(DBData& result, const DBExpressionEnv& env, std::u16string_view text) {
    if (env.file) {
        (void)result.SetAsText(text, *env.file);
    } else {
        (void)result.SetAsText(text, result.GetLocale());
    }
}

Error SolveLocation(TFMobileCallbackType::LocationCallback callback, const DBExpressionEnv& env,
                    const DBDataVect& arguments, DBData& result) {
    if (!callback || arguments.empty()) return {};
    const double second = arguments.size() >= 2 ? arguments[1].GetAsNumber().AsFloat() : kDefaultLocationTimeout;
    const double first = arguments[0].GetAsNumber().AsFloat();
    unistring out;
    callback(out, 0, first, second);
    SetText(result, env, out);
    return {};
}

/// A wait of 0 seconds or more.
bool ReadWait(const DBData& argument, double& wait) {
    if (argument.IsEmpty()) return false;
    const FixPt number = argument.GetAsNumber();
    if (!number.IsValid() || number < FixPt(0)) return false;
    wait = number.AsFloat();
    return true;
}

/// A whole number from 0 to 65535.
bool ReadBeaconNumber(const DBData& argument, int32_t& value) {
    if (argument.IsEmpty()) return false;
    const FixPt number = argument.GetAsNumber();
    if (!number.IsValid() || number < FixPt(0) || number > FixPt(kLargestBeaconNumber)) return false;
    if (FixPt(number.AsLongLong()) != number) return false;
    value = static_cast<int32_t>(number.AsLongLong());
    return true;
}

void Register(const MobileFunction& entry) {
    const unistring& localized = DBResource::GetResourceString(kMobileFunctionTexts, entry.id, kNameVariant);
    const unistring& prototype = DBResource::GetResourceString(kMobileFunctionTexts, entry.id, kPrototypeVariant);
    const auto add = [&](const unistring& name, bool isLocalized) {
        // A name that another function holds is no reason to keep the others out.
        (void)DBCalcScan::RegisterExternalFunction(gTFMobilePlugID, entry.id, name, prototype, {}, entry.minArguments,
                                                   entry.maxArguments, DBCalcScan::kDisplayEverywhere, entry.function,
                                                   isLocalized);
    };
    add(localized, true);
    if (localized.view() != entry.name) add(unistring(entry.name), false);
}

}  // namespace

void InstallMobileFunction(const TFMobileCallbackType& callbacks) {
    const std::scoped_lock guard(sMobileLock);
    if (gInstalledMobileFunctionCount++ != 0) return;
    for (const MobileFunction& entry : gMobileFunctions) Register(entry);
    gMobileCallbacks = callbacks;
}

void UninstallMobileFunction() {
    const std::scoped_lock guard(sMobileLock);
    if (--gInstalledMobileFunctionCount != 0) return;
    for (const MobileFunction& entry : gMobileFunctions) {
        DBCalcScan::UnRegisterExternalFunction(gTFMobilePlugID, entry.id);
    }
    gMobileCallbacks.reset();
}

unistring GetMobileFunctionName(uint32_t index) {
    return index < std::size(gMobileFunctions) ? unistring(gMobileFunctions[index].name) : unistring();
}

Error Location(int16_t /*id*/, const DBExpressionEnv& env, const DBDataVect& arguments, DBData& result) {
    return SolveLocation(CurrentCallbacks().location, env, arguments, result);
}

Error LocationValues(int16_t /*id*/, const DBExpressionEnv& env, const DBDataVect& arguments, DBData& result) {
    return SolveLocation(CurrentCallbacks().locationValues, env, arguments, result);
}

Error RangeBeacons(int16_t /*id*/, const DBExpressionEnv& env, const DBDataVect& arguments, DBData& result) {
    const TFMobileCallbackType::BeaconsCallback callback = CurrentCallbacks().beacons;
    if (!callback) return {};
    const unistring uuid = arguments.empty() ? unistring() : arguments[0].GetAsUnistring();
    double wait = kDefaultBeaconWait;
    int32_t major = kAnyBeaconNumber;
    int32_t minor = kAnyBeaconNumber;
    bool valid = UUniqueID::IsValid(uuid);
    if (valid && arguments.size() >= 2) valid = ReadWait(arguments[1], wait);
    if (valid && arguments.size() >= 3) valid = ReadBeaconNumber(arguments[2], major);
    if (valid && arguments.size() >= 4) valid = ReadBeaconNumber(arguments[3], minor);
    unistring out;
    if (!valid || !callback(uuid, major, minor, out, wait)) out = unistring(kInvalidBeaconResult);
    SetText(result, env, out);
    return {};
}

}  // namespace Zelto
