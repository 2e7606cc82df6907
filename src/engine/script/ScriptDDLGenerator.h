#pragma once

// Scripts as plain text: one numbered line for each step, with the step's printed text. Lines end in a carriage return.

#include <vector>

#include "engine/script/ScriptStepListIter.h"
#include "engine/script/TFScript.h"

namespace Zelto {

class DBFileUser;

/// The header word of each script in a listing of several.
inline constexpr std::u16string_view kSCRIPT_DDL_SCIPT_NAME = u"Script name:";

/// The listing of one script, made at once: "1. " and the first step's text, a carriage return, and so on. A script
/// without steps, or that the account may not run, gives an empty text.
class ScriptDDLGenerator {
public:
    ScriptDDLGenerator(DBFileUser& file, const TFScript& script);
    ScriptDDLGenerator(const ScriptDDLGenerator&) = delete;
    ScriptDDLGenerator& operator=(const ScriptDDLGenerator&) = delete;

    const unistring& GetText() const { return mText; }
    DBFileUser& GetFileUser() const { return mFile; }

    /// Moves to the next step, and tells whether there is one.
    bool GetNextScriptStep();
    const ScriptStepListIter& GetCurrentScriptStepIter() const { return mSteps; }
    const ScriptStep* GetCurrentScriptStep() const;
    const TFScript& GetCurrentScript() const { return mScript; }

private:
    void InternalTranslate();

    DBFileUser& mFile;
    TFScript mScript;
    ScriptStepListIter mSteps;
    int16_t mIndex = 0;
    unistring mText;
};

/// The listings of several scripts, in the given order, each after a line "Script name: " and its name, and each
/// followed by an empty line.
class ScriptsDDLGenerator {
public:
    /// `file` is a TFFileUser.
    ScriptsDDLGenerator(DBFileUser& file, std::vector<HBSerialKey<>> scripts);

    const unistring& GetText() const { return mText; }

private:
    void InternalTranslate();

    DBFileUser& mFile;
    const std::vector<HBSerialKey<>> mScripts;
    unistring mText;
};

}  // namespace Zelto
