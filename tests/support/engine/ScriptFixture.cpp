/*
 * Makes scripts, fields and restricted accounts in a temporary file. StepFixture builds on
 * BeginScript and keeps one uncommitted script open for the whole test.
 */
#include "support/engine/ScriptFixture.h"

#include "basekit/text/Text.h"
#include "engine/script/RunMode.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto::Test {

std::unique_ptr<TFScript> ScriptFixture::BeginScript(const unistring& name, std::initializer_list<StepId> steps) {
    auto script = std::make_unique<TFScript>(Scripts());
    EXPECT_EQ(script->Create(), Error::kNone);
    // An empty name leaves the script with the one that Create gave it.
    if (!name.empty()) script->SetName(name);
    for (StepId id : steps) script->GetStepList()->Add(id);
    return script;
}

HBAbstractKey ScriptFixture::AddScript(const unistring& name, std::initializer_list<StepId> steps,
                                       uint64_t memberFlags) {
    const std::unique_ptr<TFScript> script = BeginScript(name, steps);
    script->SetMemberFlags(memberFlags);
    EXPECT_EQ(script->Commit(), Error::kNone);
    return script->GetKey();
}

DBFieldSpec ScriptFixture::AddField(const unistring& name) {
    // The key is remembered, so later fields join the same table.
    if (mOccurrence.empty()) mOccurrence = AddTable(mDatabase.File(), u"Items");
    return Zelto::Test::AddField(mDatabase.File(), mOccurrence, name);
}

TFFileUser& ScriptFixture::OpenRestricted(const std::function<void(DBPrivileges&)>& grant) {
    // The counter keeps the names of accounts and sets apart: "Restricted1", then "Restricted2".
    const unistring name = u"Restricted" + unistring::NumToString(++mAccounts);
    DBFileUser& file = mDatabase.File();
    return mDatabase.OpenInNewSession(AddAccount(file, name, AddPrivilegeSet(file, name, grant)));
}

void StepFixture::SetUp() {
    mScript = BeginScript(u"Steps");
    mSteps = mScript->GetStepList();
    // Points into what mSteps holds, so mSteps must not be reassigned while the list is in use.
    mList = &*mSteps;
}

// The mode is static and would otherwise carry over into the next test.
void StepFixture::TearDown() { ScriptStep::SetCompatibilityMode(RunMode::kAll); }

ScriptStep& StepFixture::AddStep(StepId id, bool withDefaults) { return (*mList)[mList->Add(id, withDefaults)]; }

void StepFixture::SetFormula(ScriptStep& step, int16_t slot, const unistring& formula) {
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(step.SetCalculation(*mList, KUnknown, Text(formula), DBDataType::kText, slot), Error::kNone)
        << formula.ToUTF8();
}

}  // namespace Zelto::Test
