#pragma once

#include <memory>

#include "engine/runtime/SMScriptRuntime.h"
#include "engine/template/DynamicTemplateXML_Director.h"

namespace Zelto {

/// Runs every step whose work is in the library. Those that need a screen keep their kCommandUnavailable.
class HostScriptRuntime : public SMScriptRuntime {
public:
    using SMScriptRuntime::SMScriptRuntime;
    ~HostScriptRuntime() override;

    DBError PDFMergerSetPDFSettings(const ByteBuffer& finished, PDFSettings& settings, ByteBuffer& pdf) override;

protected:
    DBError DispatchStep(bool& errorReported) override;

private:
    /// The template director of the steps that write template XML, made on first use with the library's XML toolkit.
    DynamicTemplateXML_Director& TemplateDirector();

    std::unique_ptr<DynamicTemplateXML_Director> mDirector;
};

}  // namespace Zelto
