#include "engine/script/ScriptDDLGenerator.h"

#include "basekit/text/Text.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"

namespace Zelto {

namespace {

constexpr char16_t kLineEnd = u'\r';
/// What ends a line where a listing is shown, besides the line breaks that texts keep.
constexpr char16_t kOtherLineEnds[] = {u'\v', u'\f', u'\u0085'};

}  // namespace

ScriptDDLGenerator::ScriptDDLGenerator(DBFileUser& file, const TFScript& script)
    : mFile(file), mScript(script), mSteps(mScript) {
    InternalTranslate();
}

bool ScriptDDLGenerator::GetNextScriptStep() { return ++mIndex < mSteps.GetCount(); }

const ScriptStep* ScriptDDLGenerator::GetCurrentScriptStep() const {
    return mSteps.GetList() ? mSteps->GetStepPtr(mIndex) : nullptr;
}

void ScriptDDLGenerator::InternalTranslate() {
    mIndex = 0;
    if (mSteps.GetCount() == 0) return;
    Text printed;
    int number = 1;
    do {
        GetCurrentScriptStep()->GetPrintText(*mSteps, printed);
        // The second paragraph of a printed step, and the lines of a comment, go on the step's own line.
        unistring line = printed.GetString();
        line.ReplaceAllNewLines(u' ');
        for (const char16_t end : kOtherLineEnds) line.ReplaceAll(end, u' ');
        mText += unistring::NumToString(number++) + u". " + line + kLineEnd;
    } while (GetNextScriptStep());
}

ScriptsDDLGenerator::ScriptsDDLGenerator(DBFileUser& file, std::vector<HBSerialKey<>> scripts)
    : mFile(file), mScripts(std::move(scripts)) {
    InternalTranslate();
}

void ScriptsDDLGenerator::InternalTranslate() {
    TFScriptCatalog& catalog = static_cast<TFFileUser&>(mFile).GetScriptCatalog();
    for (const HBSerialKey<>& key : mScripts) {
        const TFScript script(catalog, key);
        mText += unistring(kSCRIPT_DDL_SCIPT_NAME) + u' ' + script.GetName() + kLineEnd;
        mText += ScriptDDLGenerator(mFile, script).GetText() + kLineEnd;
    }
}

}  // namespace Zelto
