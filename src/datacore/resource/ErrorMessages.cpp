/*
 * Turns an error code into its message from the string tables.
 */
#include "datacore/resource/ErrorMessages.h"

#include "datacore/resource/DBResource.h"

namespace Zelto {

const unistring& GetErrorMessage(const Error& error) {
    constexpr int kMessageVariant = 2;
    Error::Code code = error.GetCode();
    // Codes strictly between the two bounds share the message of the first; the upper bound keeps
    // its own.
    if (code > Error::kFirstPluginError && code < Error::kLastPluginError) code = Error::kFirstPluginError;
    if (code > Error::kFirstCustomError && code < Error::kLastCustomError) code = Error::kFirstCustomError;
    return DBResource::GetResourceString(StringTable::kErrorMessages, static_cast<uint16_t>(code), kMessageVariant);
}

}  // namespace Zelto
