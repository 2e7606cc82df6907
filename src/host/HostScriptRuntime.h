#pragma once

#include "engine/runtime/SMScriptRuntime.h"

namespace Zelto {

/// Runs every step whose work is in the library. Those that need a screen keep their kCommandUnavailable.
class HostScriptRuntime : public SMScriptRuntime {
public:
    using SMScriptRuntime::SMScriptRuntime;

    DBError PDFMergerSetPDFSettings(const ByteBuffer& finished, PDFSettings& settings, ByteBuffer& pdf) override;

protected:
    DBError DispatchStep(bool& errorReported) override;
};

}  // namespace Zelto
