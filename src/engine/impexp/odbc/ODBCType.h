#pragma once

#include <cstdint>

/// The codes by which drivers name the types of columns.
namespace Zelto::ODBCType {

enum Code : int16_t {
    kUnknown = 0,
    kChar = 1,
    kDate = 9,
    kTime = 10,
    kTimestamp = 11,
    kVarChar = 12,
    kTypeDate = 91,
    kTypeTime = 92,
    kTypeTimestamp = 93,
    kFirstInterval = 101,
    kLastInterval = 113,
    kLongVarChar = -1,
    kLongVarBinary = -4,
    kWideChar = -8,
    kWideVarChar = -9,
    kWideLongVarChar = -10,

    // Those of single drivers
    kVariant = -150,
    kUserDefined = -151,
    kXML = -152,
    kPreciseTime = -154,
    kOther = 1111,
    kUnset = static_cast<int16_t>(0xCCCC),
};

}  // namespace Zelto::ODBCType
