#pragma once

#include <memory>
#include <string_view>

#include "datacore/calc/DBCalcScan.h"

namespace Zelto {

/// One name of a function that `DBCalcScan::RegisterExternalFunction` has registered.
struct DBExternalFunction {
    DBPluginOpcode opcode;
    unistring name;
    unistring prototype;
    unistring description;
    int16_t minArguments = 0;
    int16_t maxArguments = 0;
    uint32_t flags = 0;
    DBCalcScan::ExternalFunction call;
    bool localized = false;
};

/// Lookups among the registered functions, from any thread. Null for none; what is found stays callable.
namespace DBExternalFunctions {

std::shared_ptr<const DBExternalFunction> Find(std::u16string_view name);
/// Of a function's two names, the one that is or is not `localized`.
std::shared_ptr<const DBExternalFunction> Find(DBPluginOpcode opcode, bool localized = false);

}  // namespace DBExternalFunctions

}  // namespace Zelto
