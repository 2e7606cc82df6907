/*
 * Holds the state that both kinds of frame share and the text helpers from which they build their
 * debugger strings.
 */
#include "engine/runtime/frames/ScriptStackElement.h"

#include <atomic>
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBData.h"
#include "engine/runtime/TriggerState.h"
#include "engine/session/TFFileUser.h"

namespace Zelto {

namespace {

constexpr size_t kMaxShownParameterLength = 175;

// Counted up before use, so the first frame gets 1 and 0 stays free. Atomic, so that frames made
// on two threads cannot get the same ID.
std::atomic<uint64_t> gLastStackID = 0;

}  // namespace

ScriptStackElement::ScriptStackElement(TFWindowModel* window, bool allowAbort, bool errorCapture,
                                       bool runsWithFullAccess)
    : mTargetWindow(window),
      mSaved{.allowAbort = allowAbort, .errorCapture = errorCapture},
      mStackID(++gLastStackID),
      mRunsWithFullAccess(runsWithFullAccess) {}

ScriptStackElement::~ScriptStackElement() = default;

std::unique_ptr<TriggerState> ScriptStackElement::ExtractTriggerState() { return nullptr; }

void ScriptStackElement::SetScriptResult(std::unique_ptr<DBData> result) { mScriptResult = std::move(result); }

void ScriptStackElement::SetWebScriptResult(std::unique_ptr<DBData> result) { mWebScriptResult = std::move(result); }

// Line breaks are replaced before the length is tested, so even a short text comes out on one
// line. A size of 175 passes whole; 176 is cut.
unistring ScriptStackElement::ShortenParameter(unistring text) {
    text.ReplaceAllNewLines(u' ');
    if (text.size() > kMaxShownParameterLength) Unicode::TruncateGraphemes(text, kMaxShownParameterLength);
    return text;
}

unistring ScriptStackElement::Labelled(const unistring& label, const unistring& value) {
    return label + u": " + value + u'\n';
}

// Empty once the file is closed, as the frame keeps the file user but not the open file.
unistring ScriptStackElement::GetFileName() const {
    return GetFileUser()->GetFile() ? GetFileUser()->GetDisplayName() : unistring();
}

}  // namespace Zelto
