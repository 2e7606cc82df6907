#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "datacore/schema/DBFieldSpec.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {

/// A new file, and short ways to fill it with what scripts and menus refer to.
class ScriptFixture : public testing::Test {
protected:
    TFScriptCatalog& Scripts() const { return mDatabase->GetScriptCatalog(); }

    /// A new script, left open.
    std::unique_ptr<TFScript> BeginScript(const unistring& name, std::initializer_list<StepId> steps = {});
    /// Commits a new script and returns its key.
    HBAbstractKey AddScript(const unistring& name, std::initializer_list<StepId> steps = {}, uint64_t memberFlags = 0);
    /// Adds a text field to the table "Items", which is made with an occurrence of that name on first use.
    DBFieldSpec AddField(const unistring& name);
    /// Opens the file in a new session, as an account whose privilege set is what `grant` makes of an empty one.
    TFFileUser& OpenRestricted(const std::function<void(DBPrivileges&)>& grant);

    EngineDatabase mDatabase;

private:
    HBAbstractKey mOccurrence;
    int mAccounts = 0;
};

/// One open script of the file, whose steps a test adds and reads. The steps' compatibility mode is set back to all
/// platforms afterwards.
class StepFixture : public ScriptFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptStep& AddStep(StepId id, bool withDefaults = false);
    /// A text calculation in the slot; the test fails when the step refuses it.
    void SetFormula(ScriptStep& step, int16_t slot, const unistring& formula);

    std::unique_ptr<TFScript> mScript;
    ScriptStepListIter mSteps;
    ScriptStepList* mList = nullptr;
};

}  // namespace Zelto::Test
