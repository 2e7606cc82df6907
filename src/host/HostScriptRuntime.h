#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/runtime/SMScriptRuntime.h"
#include "engine/template/DynamicTemplateXML_Director.h"

namespace Zelto {

/// Runs every step whose work is in the library. Those that need a screen keep their kCommandUnavailable.
class HostScriptRuntime : public SMScriptRuntime {
public:
    using SMScriptRuntime::SMScriptRuntime;
    ~HostScriptRuntime() override;

    DBError PDFMergerSetPDFSettings(const ByteBuffer& finished, PDFSettings& settings, ByteBuffer& pdf) override;

    /// The steps that failed while the running script did not capture its errors itself.
    struct UncapturedFailures {
        uint64_t count = 0;
        /// The error of the first of them.
        Error first;
    };
    /// Those since the last call, which starts the count afresh.
    UncapturedFailures TakeUncapturedFailures() { return std::exchange(mUncaptured, {}); }

protected:
    DBError DispatchStep(bool& errorReported) override;
    void CheckError(const DBError& error) override;

private:
    /// The template director of the steps that write template XML, made on first use with the library's XML toolkit.
    DynamicTemplateXML_Director& TemplateDirector();

    std::unique_ptr<DynamicTemplateXML_Director> mDirector;
    UncapturedFailures mUncaptured;
};

}  // namespace Zelto
