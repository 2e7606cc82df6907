/*
 * Adds the platform records to the common page format: Read replaces the earlier ones even without
 * a common record, and Write puts them after it.
 */
#include "engine/script/options/PageFormatScripting.h"

namespace Zelto {

bool PageFormatScripting::Read(SwapIStream& stream) {
    const bool found = PageFormatCommon::Read(stream);
    DisposeTaggedDataVector();
    LoadOpaqueDataVector(stream, mPlatformData, kCommonPrintDataTag);
    return found;
}

void PageFormatScripting::Write(SwapOStream& stream) {
    PageFormatCommon::Write(stream);
    WriteOpaqueDataVector(stream, mPlatformData);
}

}  // namespace Zelto
