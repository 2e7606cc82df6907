#include "engine/script/options/PrintSettingsScripting.h"

namespace Zelto {

bool PrintSettingsScripting::Read(SwapIStream& stream) {
    const bool found = PrintSettingsCommon::Read(stream);
    DisposeTaggedDataVector();
    LoadOpaqueDataVector(stream, mPlatformData, kCommonPrintDataTag);
    return found;
}

void PrintSettingsScripting::Write(SwapOStream& stream) {
    PrintSettingsCommon::Write(stream);
    // The printer name is among the platform records too; writing both would add a copy with every save.
    const bool nameWritten = !GetPrinterNames().GetName().empty();
    WriteOpaqueDataVector(stream, mPlatformData, nameWritten ? kPrinterNameTag : QuadChar());
}

}  // namespace Zelto
