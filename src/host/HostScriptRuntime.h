#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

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
        /// Whether ExecuteScript answered `first`, since the script's last error was none.
        bool answered = false;
    };
    /// Those of the last ExecuteScript, from its script and what that script performed, but not from the scripts
    /// that opening or closing the file ran; the next call answers none until ExecuteScript runs again.
    UncapturedFailures TakeUncapturedFailures() { return std::exchange(mExecutedFailures, {}); }

    /// Answers the script's last error where the script did not deal with it itself, and else the first step that
    /// failed while the script did not capture its errors: a script that goes on past such a step and ends well has
    /// still failed.
    DBError ExecuteScript(TFFileUser& file, const unistring& scriptName, const unistring& parameter,
                          unistring* result) override;
    /// Not for a step whose dialog offers only what the step stores, which goes on with it.
    bool ShowsStepDialog() const override;

protected:
    DBError DispatchStep(bool& errorReported) override;
    void CheckError(const DBError& error) override;
    void OnLastStepCanceled(const DBError& error) override;
    void OnLastErrorChange() override;
    /// Tells which step's failure reverted the transaction, which no line says otherwise where the script captured it.
    void OnTransactionReverted(const DBError& error, const ScriptRuntimeModel::ErrorLocation& where) override;

private:
    /// Export Records and Save Records as Excel, which name the container fields that they leave out, and succeed.
    DBError ExportRecords(TFWindowModel& window);
    /// Import Records, which tells what the import command tells of its rows after the step's own line.
    DBError ImportRecords(TFWindowModel& window);
    /// The template director of the steps that write template XML, made on first use with the library's XML toolkit.
    DynamicTemplateXML_Director& TemplateDirector();

    std::unique_ptr<DynamicTemplateXML_Director> mDirector;
    /// What the running step has to tell, each a line of the session's notices after that of its failure.
    std::vector<unistring> mStepNotices;
    UncapturedFailures mUncaptured;
    UncapturedFailures mExecutedFailures;
    /// Whether the last error is one that the script dealt with itself: a step failed while it captured its errors, or
    /// a go-to step left its loop past the last row.
    bool mLastErrorLeftToScript = false;
};

}  // namespace Zelto
