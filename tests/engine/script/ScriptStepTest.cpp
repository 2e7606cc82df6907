/*
 * Checks a script step's static tables, its stored record, the data it keeps by slot, and its
 * repair. The fixed part of a step lies in the KStepList bytes, while texts, formulas, paths and
 * the like lie in nodes found through the step's data key and a slot number. Tests therefore set
 * data through the list, commit, and read it again from the catalog or a reopened database. The
 * recovery tests damage committed bytes by hand before they call Recover.
 */
#include <array>
#include <set>

#include "basekit/io/UniversalPath.h"
#include "basekit/process/Debug.h"
#include "basekit/text/Text.h"
#include "basekit/thread/Task.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/plugin/DBPlugIn.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/schema/DBSortSpec.h"
#include "engine/script/RunMode.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/options/PageFormatScripting.h"
#include "engine/script/options/PrintSettingsScripting.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto {
namespace {

using ScriptStepTest = Test::ScriptFixture;
using Keys = std::vector<HBAbstractKey>;

constexpr ScriptStep::StepFlags kCallback = StepFlag::PerformScript::kCallbackScript;

// Gives an empty text, without an error, both for a slot that has no formula and for one whose
// text was stripped.
unistring FormulaOf(const ScriptStep& step, const DBCatalogItemList& list, int16_t slot) {
    unistring text;
    EXPECT_EQ(step.GetCalculationString(list, text, slot), Error::kNone);
    return text;
}

TEST(StepTablesTest, EveryStepHasItsOwnNameACategoryAndADescription) {
    std::set<unistring> names;
    // Number 0 is kNone, which names no step, so the walk starts at 1.
    for (int number = 1; number < kStepIdCount; ++number) {
        const auto id = static_cast<StepId>(number);
        // Names are compared folded, so two that differ only in case count as the same; insert
        // then reports false through second.
        EXPECT_TRUE(names.insert(ScriptStep::GetName(id).Folded()).second) << number;
        EXPECT_FALSE(ScriptStep::GetCategory(id).empty()) << number;
        EXPECT_FALSE(ScriptStep::GetDescription(id).empty()) << number;
    }
    EXPECT_EQ(ScriptStep::GetName(StepId::kElseIf), u"Else If");
    EXPECT_EQ(ScriptStep::GetName(StepId{300}), u"<unknown>");
    EXPECT_EQ(ScriptStep::GetName(StepId::kNone, false), u"Do Nothing");
    // The loop above demands a description for the numbers below kStepIdCount, so 248 lies past
    // the table and gets an empty text.
    EXPECT_EQ(ScriptStep::GetDescription(StepId{248}), u"");
}

TEST(StepTablesTest, ADisabledStepIsNamedByItsIdsMagnitude) {
    // A disabled step stores its id negated.
    EXPECT_EQ(ScriptStep::GetName(StepId{-73}), u"End Loop");
    EXPECT_EQ(ScriptStep::GetCategory(StepId{-73}), ScriptStep::GetCategory(StepId::kEndLoop));
    EXPECT_EQ(ScriptStep::GetDescription(StepId{-73}), ScriptStep::GetDescription(StepId::kEndLoop));
    EXPECT_EQ(ScriptStep::GetName(StepId{-62}, false), ScriptStep::GetName(StepId::kPauseResumeScript, false));
    EXPECT_EQ(ScriptStep::GetName(StepId{-300}), u"<unknown>");
    // This value has no positive counterpart in 16 bits, so its magnitude cannot serve as a step
    // number and it must read as unknown.
    EXPECT_EQ(ScriptStep::GetName(StepId{-32768}), u"<unknown>");

    ScriptStep step;
    step.SetSignedID(int16_t{-32768});
    EXPECT_FALSE(step.IsStepIDValid());
    EXPECT_EQ(step.GetName(), u"<unknown>");
    step.SetSignedID(int16_t{-73});
    EXPECT_FALSE(step.IsStepEnabled());
    EXPECT_EQ(step.GetName(), u"End Loop");
}

TEST(StepTablesTest, APlugInStepIsNamedByItsPlugInWhileThatIsPresent) {
    DBPlugIn::ScriptStepInfo info;
    info.name = u"Shout";
    // The name is registered under the plug-in's id and the step's number, and GetName needs both
    // to find it.
    ASSERT_EQ(DBPlugIn::RegisterScriptStep("Loud", 7, info, [](auto&&...) { return Error(); }), Error::kNone);
    EXPECT_EQ(ScriptStep::GetName(StepId::kPlugIn, true, "Loud", 7), u"Shout");
    DBPlugIn::UnRegisterScriptStep("Loud", 7);
    // The placeholder keeps the plug-in's id and the step's number, so the step can still be told
    // apart while its plug-in is absent.
    EXPECT_EQ(ScriptStep::GetName(StepId::kPlugIn, true, "Loud", 7), u"<Missing Plug-In: Loud, step 7>");
}

TEST(StepTablesTest, OptionsAndRunModes) {
    // The masks are written out, so a change to one of these steps' entries shows up here. The
    // options for XML can differ from the others: step 48 lacks 0x4000000 there. Numbers without a
    // step, 0 and 248, give zero throughout.
    const struct {
        int id;
        uint32_t options, xmlOptions, modes;
    } cases[] = {
        {0, 0, 0, 0},
        {1, 0x2804840, 0x2804840, 0x7E},
        {48, 0x4841201, 0x841201, 0x7E},
        {68, 0x2804000, 0x2804000, 0xFE},
        {74, 0x804004, 0x2824304, 0x7E},
        {119, 0x804000, 0x80804000, 0x6},
        {210, 0x804742, 0x804342, 0x56},
        {220, 0x286BF01, 0x286BB01, 0x7E},
        {242, 0x28047A1, 0x28047A1, 0x56},
        {247, 0x800000, 0x800000, 0x7E},
        {248, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto id = static_cast<StepId>(c.id);
        EXPECT_EQ(ScriptStep::GetApplicableOptions(id, false), c.options) << c.id;
        EXPECT_EQ(ScriptStep::GetApplicableOptions(id, true), c.xmlOptions) << c.id;
        EXPECT_EQ(ScriptStep::GetUnstoredStepOptions(id), c.modes) << c.id;
    }

    EXPECT_FALSE(ScriptStep::IsServerCompatible() || ScriptStep::IsWebCompatible());
    ScriptStep::SetCompatibilityMode(RunMode::kWebCanvas);
    EXPECT_TRUE(ScriptStep::IsWebCompatible());
    // The web canvas counts as web, but neither as server nor as custom web.
    EXPECT_FALSE(ScriptStep::IsServerCompatible() || ScriptStep::IsCustomWebCompatible());
    // The mode is global, so it is put back for later tests, as is the debug bit below.
    ScriptStep::SetCompatibilityMode(RunMode::kAll);

    EXPECT_TRUE(ScriptStep::IsStepIDObsolete(StepId::kExecuteURL));
    Debug::SetBit(Debug::kEnableStep224);
    EXPECT_FALSE(ScriptStep::IsStepIDObsolete(StepId::kExecuteURL));
    Debug::SetBit(Debug::kEnableStep224, false);
}

// The expected bytes are written out rather than computed, so a change of a member's place, width
// or byte order shows here. The two steps fill different members: one a negative id and an
// external id, the other a field spec and flags.
TEST_F(ScriptStepTest, RecordsAreStoredAsTheseBytes) {
    const auto script = BeginScript(u"Bytes");
    ScriptStepList& steps = *script->GetStepList();
    steps.Add(-73, false);
    steps[0].SetExternalID(0x0102);
    steps.Add(StepId::kSetField, false);
    steps[1].SetFieldSpec({HBAbstractKey(5), HBAbstractKey(9), 3});
    steps[1].SetFlag(StepFlag::kLimitToCurrentFile | StepFlag::kBreakpoint, true);
    ASSERT_EQ(script->Commit(), Error::kNone);

    // Read through the reopened database, these are the committed bytes and not the list in
    // memory. Each record takes 28 bytes, and numbers lie high byte first: -73 is 0xFF, 0xB7 and
    // 0x0102 is 1, 2.
    ByteBuffer stored;
    mDatabase.Reopen().GetScriptCatalog().GetMemberPos(script->GetKey()).Get(KStepList, stored);
    // clang-format off
    EXPECT_EQ(stored, ByteBuffer({
        1, 1, 0, 0, 0, 0,   0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0,  0, 0,   0xFF, 0xB7,  1, 2,  0, 0, 0, 0,
        1, 2, 0, 0, 0, 0,   1, 5, 0, 0, 0, 0,  1, 9, 0, 0, 0, 0,  0, 3,   0, 76,       0, 0,  0x80, 0x10, 0, 1}));
    // clang-format on

    TFScript loaded(Scripts(), script->GetKey());
    const ScriptStep& endLoop = (*loaded.GetStepList())[0];
    // Id gives the magnitude of the stored -73, and the sign shows through IsStepEnabled.
    EXPECT_EQ(endLoop.Id(), StepId::kEndLoop);
    EXPECT_FALSE(endLoop.IsStepEnabled());
    EXPECT_FALSE(endLoop.HasState(ScriptStep::kChanged));
}

TEST_F(ScriptStepTest, EveryKindOfDataSurvivesReopening) {
    const DBFieldSpec city = AddField(u"City");
    const DBFieldSpec zip = AddField(u"Zip");
    // KUnknown is one of the keys, since a list has to keep an unknown key rather than end before
    // it.
    const Keys keys{HBAbstractKey(3), city.GetTableKey(), KUnknown};
    const UniversalPathList paths{UniversalPath::FromUserEntryFormat(u"file:a.txt"),
                                  UniversalPath::FromUserEntryFormat(u"file:sub/b.txt")};
    const DBSortSpec order{DBSortSpec::Entry(zip, DBSortSpec::Entry::SortOrder::kDescending)};
    const DBRequest request{{{city, u"Oslo"}}, true};

    // The key outlives the inner block, while the script and its list are gone before the database
    // is reopened, so what is read below comes from storage.
    HBAbstractKey key;
    {
        const auto script = BeginScript(u"Everything", {StepId::kSetField, StepId::kPlugIn});
        ScriptStepList& list = *script->GetStepList();
        ScriptStep& step = list[0];
        step.SetFieldSpec(city);
        // Slot 1 gets a field, a formula, a text, a list value, a number, table keys and paths.
        // They must be kept apart by kind, or one would overwrite another.
        step.SetFieldSpec(list, zip.WithRepetition(4), 1);
        ASSERT_EQ(step.SetCalculation(list, city.GetTableKey(), Text(u"Items::Zip & \"!\""), DBDataType::kText, 1),
                  Error::kNone);
        step.SetTextData(list, u"Grüße", 1);
        // A number can go in through the text call; the overload that takes an int64_t reads it
        // back.
        step.SetTextData(list, int64_t{-42}, 2);
        step.SetListValue(list, 1, -7);
        step.SetNumericData(list, true, 0);
        step.SetNumericData<int16_t>(list, -2, 1);
        step.SetNumericData<uint32_t>(list, 0xFFFFFFFE, 2);
        step.SetTableAliasKey(list, city.GetTableKey(), 0);
        step.SetTableAliasesKey(list, keys, 1);
        step.SetScriptsKey(list, keys, 2);
        step.SetFileReferenceKey(list, HBAbstractKey(200));
        // 70000 does not fit in 16 bits, so a key cut to that width would not come back.
        step.SetScriptKeyWithStorePosition(list, kCallback, 3, HBAbstractKey(70000));
        step.SetUniversalPathList(list, paths, 1);
        step.SetSortSpec(list, order);
        step.SetBlob(list, ByteBuffer{0, 1, 255});

        const auto requests = DBRequestSet::Create(mDatabase.File());
        requests->AddRequest(request);
        step.SetFindRequestSet(list, *requests);
        PageFormatScripting format;
        format.SetScaling(0.5);
        format.SetOpaqueTaggedData({{"Host", {9}}});
        step.SetPageFormatSpec(list, format);
        PrintSettingsScripting print;
        print.SetNumberOfCopies(6);
        step.SetPrintSpec(list, print);

        list[1].SetExternalInfo(list, {"Gone", {ScriptStep::ExternalInfo::kList}});
        list[1].SetPlugInID("Plug");
        script->SetCompatibility(RunMode::kServer);
        ASSERT_EQ(script->Commit(), Error::kNone);
        key = script->GetKey();
    }

    TFScript script(mDatabase.Reopen().GetScriptCatalog(), key);
    EXPECT_EQ(script.GetCompatibility(), RunMode::kServer);
    const ScriptStepList& list = *script.GetStepList();
    ASSERT_EQ(list.GetCount(), 2);
    const ScriptStep& step = list[0];
    EXPECT_EQ(step.GetFieldSpec(list, 0), city);
    EXPECT_EQ(step.GetFieldSpec(list, 1), zip.WithRepetition(4));
    EXPECT_EQ(FormulaOf(step, list, 1), u"Items::Zip & \"!\"");
    EXPECT_EQ(step.GetTextData(list, 1), u"Grüße");
    int64_t number = 0;
    step.GetTextData(list, number, 2);
    EXPECT_EQ(number, -42);
    EXPECT_EQ(step.GetListValueOr(list, 1, 0), -7);
    // Slot 2 holds other data but no list value, so the caller's fallback comes back.
    EXPECT_EQ(step.GetListValueOr(list, 2, 99), 99);
    EXPECT_TRUE(step.GetNumericData<bool>(list, 0));
    EXPECT_EQ(step.GetNumericData<int16_t>(list, 1), -2);
    EXPECT_EQ(step.GetNumericData<uint32_t>(list, 2), 0xFFFFFFFE);
    EXPECT_TRUE(step.HasNumericData(list, 2));
    // Slot 3 was given a script key but no number, and a key does not count as numeric data.
    EXPECT_FALSE(step.HasNumericData(list, 3));
    EXPECT_EQ(step.GetTableAliasKey(list, 0), city.GetTableKey());
    EXPECT_EQ(step.GetTableAliasesKey(list, 1), keys);
    EXPECT_EQ(step.GetScriptsKey(list, 2), keys);
    EXPECT_EQ(step.GetFileReferenceKey(list), HBAbstractKey(200));
    EXPECT_EQ(step.GetScriptKeyWithStorePosition(list, kCallback, 3), HBAbstractKey(70000));
    EXPECT_EQ(step.GetBlob(list), ByteBuffer({0, 1, 255}));

    UniversalPathList readPaths;
    step.GetUniversalPathList(list, readPaths, 1, false);
    EXPECT_EQ(readPaths, paths);
    DBSortSpec readOrder;
    step.GetSortSpec(list, readOrder);
    EXPECT_EQ(readOrder, order);
    // The set is newly created, so its request can only come from the step.
    const auto requests = DBRequestSet::Create(mDatabase.File());
    step.GetFindRequestSet(list, *requests);
    EXPECT_EQ(requests->GetRequests(), std::vector{request});
    PageFormatScripting format;
    step.GetPageFormatSpec(list, format);
    EXPECT_EQ(format.GetScaling(), 0.5);
    EXPECT_EQ(format.GetOpaqueTaggedData().size(), 1u);
    PrintSettingsCommon print;
    step.GetPrintSpec(list, print);
    EXPECT_EQ(print.GetNumberOfCopies(), 6);

    EXPECT_EQ(list[1].GetPlugInID(), QuadChar("Plug"));
    EXPECT_EQ(list[1].GetExternalInfo(list).parameterKinds[0], ScriptStep::ExternalInfo::kList);
}

TEST_F(ScriptStepTest, PresenceFlagsFollowTheData) {
    const auto script = BeginScript(u"Flags", {StepId::kSetVariable});
    ScriptStepList& list = *script->GetStepList();
    ScriptStep& step = list[0];
    EXPECT_FALSE(step.HasAnyProperty(list));

    step.SetTextData(list, u"$total", ScriptStep::kVariableNameSlot);
    step.SetTextData(list, u"other", 5);
    // An empty text removes what the slot held, so the variable's name is the only text left.
    step.SetTextData(list, u"", 5);
    step.SetCalculation(list, KUnknown, Text(u"1"), DBDataType::kNumber, ScriptStep::kVariableRepetitionSlot);
    // A repetition of 1 is left out of the name, while a formula such as $i + 1 is shown in
    // brackets.
    EXPECT_EQ(step.GetVariableString(list), u"$total");
    step.SetCalculation(list, KUnknown, Text(u"$i + 1"), DBDataType::kNumber, ScriptStep::kVariableRepetitionSlot);
    // A formula that does not parse is refused and leaves nothing in its slot; otherwise clearing
    // the repetition below would not bring the flags to 0.
    EXPECT_NE(step.SetCalculation(list, KUnknown, Text(u"1 +"), DBDataType::kNumber, 2), Error::kNone);
    EXPECT_EQ(step.GetVariableString(list), u"$total[$i + 1]");
    EXPECT_EQ(FormulaOf(step, list, 9), u"");

    step.SetTextData(list, u"", ScriptStep::kVariableNameSlot);
    // With the last text gone its flag goes too. The formula's flag stays until the last formula
    // is cleared.
    EXPECT_EQ(step.GetFlags(), StepFlag::kCalculation);
    step.ClearCalculation(list, ScriptStep::kVariableRepetitionSlot);
    EXPECT_EQ(step.GetFlags(), 0u);

    // A step without a data key has no node to look in, so its reads have to answer no or
    // KUnknown.
    const ScriptStep keyless;
    EXPECT_FALSE(keyless.HasProperty(list, KValue) || keyless.HasAnyProperty(list));
    EXPECT_EQ(keyless.GetTableAliasKey(list, 0), KUnknown);
}

TEST_F(ScriptStepTest, AKeyListIsNeverLongerThanItsValue) {
    const auto script = BeginScript(u"Keys", {StepId::kValidateScript});
    ScriptStepList& list = *script->GetStepList();
    const Keys keys{HBAbstractKey(1), HBAbstractKey(2), HBAbstractKey(3)};
    list[0].SetScriptsKey(list, keys, 3);

    // The count lies under the slot's node as a value of its own, so it can be changed here
    // without touching the keys.
    HBPosition slot = list[0].GetDataNode(list).At(HBInt16Key(3));
    ByteBuffer count;
    slot.Get(KCount, count);
    EXPECT_EQ(count, ByteBuffer({3, 0, 0, 0}));
    // As an unsigned number this count is 4294967295. The reader must also go by the length of the
    // stored keys, so that it returns the three that are there and does not read past them.
    slot.Put(KCount, ByteBuffer{255, 255, 255, 255});
    EXPECT_EQ(list[0].GetScriptsKey(list, 3), keys);
}

TEST_F(ScriptStepTest, NewStepsStartWithTheirDefaults) {
    const auto script = BeginScript(u"Defaults");
    ScriptStepList& list = *script->GetStepList();
    // Add returns the index of the new step, and its second argument asks for the defaults.
    const auto add = [&](int id) -> ScriptStep& { return list[list.Add(id, true)]; };
    // The choice and flags that a new step starts with. Step 48 is added disabled, as -48, and
    // still gets its defaults.
    const struct {
        int id;
        int choice;
        uint32_t flags;
    } cases[] = {{1, 0, 0},        {29, 2, 0x102},   {-48, 1, 0x1202}, {86, 0, 0x30000}, {121, 0, 0x80000000},
                 {144, 1, 0x4280}, {160, 1, 0x1082}, {193, 3, 0x202},  {209, 11, 0x2},   {244, 0, 0}};
    for (const auto& c : cases) {
        const ScriptStep& step = add(c.id);
        EXPECT_EQ(step.GetExternalID(), c.choice) << c.id;
        EXPECT_EQ(step.GetFlags(), c.flags) << c.id;
    }
    EXPECT_EQ(add(142).GetReferenceKey(), KStandardMenuSet);
    // The default is a formula, so the quotes around the text and the escapes inside it belong to
    // the expected value.
    EXPECT_EQ(FormulaOf(add(211), list, 1), uR"("--request POST --header \"Content-Type: application/json\" --data ")");

    ScriptStep& loop = add(71);
    loop.SetListValue(list, 1, StepChoice::LoopFlush::kDefer);
    loop.SetTextData(list, u"gone", 0);
    // Both the choice and the text go: the choice reads kAlways again, and no value is left under
    // the step's key.
    loop.ClearAll(list);
    EXPECT_EQ(loop.GetListValueOr(list, 1, 0), StepChoice::LoopFlush::kAlways);
    EXPECT_FALSE(loop.HasProperty(list, KValue));
}

TEST_F(ScriptStepTest, FindsTheFieldsThatAStepNames) {
    const DBFieldSpec a = AddField(u"A");
    const DBFieldSpec b = AddField(u"B");
    const DBFieldSpec sorted = AddField(u"Sorted");
    const DBFieldSpec found = AddField(u"Found");
    const DBFieldSpec unused = AddField(u"Unused");
    const Keys tables{a.GetTableKey()};

    // A script without fields stands beside the one under test, so the search has to tell them
    // apart.
    AddScript(u"Other", {StepId::kComment});
    const auto script = BeginScript(u"Fields", {StepId::kSetField});
    ScriptStepList& list = *script->GetStepList();
    ScriptStep& step = list[0];
    step.SetFieldSpec(a);
    // B[2] names a fixed repetition, and B[$n] one that is known only when the formula runs.
    ASSERT_EQ(step.SetCalculation(list, tables[0], Text(u"Items::B[2] & Items::B[$n]"), DBDataType::kText, 0),
              Error::kNone);
    step.SetSortSpec(list, {DBSortSpec::Entry(sorted)});
    const auto requests = DBRequestSet::Create(mDatabase.File());
    requests->AddRequest({{{found, u"x"}}});
    step.SetFindRequestSet(list, *requests);

    std::vector<ScriptStep::FieldReference> references;
    step.GetFieldReferences(list, references);
    // The step's target and its formula give three references. The sort order and the find request
    // are not among them.
    ASSERT_EQ(references.size(), 3u);
    EXPECT_EQ(references[0].first, a);
    EXPECT_EQ(references[1].first, b.WithRepetition(2));
    EXPECT_EQ(references[2].first, b.WithRepetition(0));
    // second marks a repetition that is computed, and the field spec in first then carries
    // repetition 0.
    EXPECT_TRUE(!references[1].second && references[2].second);
    ASSERT_EQ(script->Commit(), Error::kNone);

    Task task;
    // The catalog's search reaches further than GetFieldReferences: it also finds the fields of
    // the sort order and the find request.
    for (const DBFieldSpec& field : {a, b, sorted, found}) {
        EXPECT_EQ(Scripts().FindFieldReference(tables, field.GetFieldKey(), task), script->GetKey()) << field;
    }
    EXPECT_EQ(Scripts().FindFieldReference(tables, unused.GetFieldKey(), task), KUnknown);
    // The field key alone is no match; the field's table has to be among the tables given.
    EXPECT_EQ(Scripts().FindFieldReference(Keys{HBAbstractKey(77)}, a.GetFieldKey(), task), KUnknown);
}

TEST_F(ScriptStepTest, StrippedCalculationsStillRun) {
    const auto script = BeginScript(u"Secret", {StepId::kPerformScriptOnServerWithCallback});
    ScriptStepList& list = *script->GetStepList();
    list[0].SetCalculation(list, KUnknown, Text(u"6 * 7"), DBDataType::kNumber, 0);
    list[0].SetScriptKeyWithStorePosition(list, kCallback, 3, HBAbstractKey(12));
    ASSERT_EQ(script->Commit(), Error::kNone);

    // Stripping removes the text of the formula but keeps what Solve needs, so the formula can no
    // longer be read and still gives 42 below.
    ASSERT_EQ(Scripts().StripAllCalculationText(), Error::kNone);
    const ScriptStep& step = (*script->GetStepList())[0];
    EXPECT_EQ(FormulaOf(step, list, 0), u"");
    DBData result;
    ASSERT_EQ(step.GetCalculation(list, 0)->Solve(result), Error::kNone);
    EXPECT_EQ(result.GetAsUnistring(), u"42");
    // The callback's script key is stored in a slot beside the formula and must survive the
    // stripping.
    EXPECT_EQ(step.GetScriptKeyWithStorePosition(list, kCallback, 3), HBAbstractKey(12));
}

TEST_F(ScriptStepTest, RecoveryResetsDamagedKeysAndLeavesSoundStepsAlone) {
    const auto script = BeginScript(u"Damaged", {StepId::kSetField, StepId::kPerformScript, StepId::kGoToLayout});
    ScriptStepList& list = *script->GetStepList();
    list[0].SetFieldSpec(DBFieldSpec::Variable());
    list[1].SetScriptKey(KUnknown);
    list[2].SetLayoutKey(HBAbstractKey(4));
    // This step's data key is a fixed one with a prefix, not a serial key handed out by the list.
    // Recovery must not take that for damage.
    ScriptStep button;
    button.SetDataKey(KScriptDefs);
    button.SetDataKeyPrefix(HBAbstractKey(9));

    Task task;
    DBLogger log;
    RecoverInfo info(log);
    // False means that nothing had to be repaired; both checks run before the damage is done.
    EXPECT_FALSE(list.DoRecover(task, info));
    EXPECT_FALSE(button.DoRecover(task, info, list));
    ASSERT_EQ(script->Commit(), Error::kNone);

    HBPosition node = Scripts().GetMemberPos(script->GetKey());
    ByteBuffer records;
    node.Get(KStepList, records);
    // With 28 bytes to a record, 12 lies in the first step, 34 in the second, and 56 and 62 in the
    // third. Each is the length byte of a key, and 200 is far more than the six bytes a key takes
    // up.
    for (size_t lengthByte : {12, 28 + 6, 56, 56 + 6}) records[lengthByte] = 200;
    node.Put(KStepList, records);

    ASSERT_EQ(Scripts().Recover(task, info), Error::kNone);
    // Four keys in three steps were damaged, but the count rises once for the whole script.
    EXPECT_EQ(info.repairedCount, 1u);
    ASSERT_EQ(script->GetStepList().GetCount(), 3);
    // Damaged references are dropped together with their flags, but the steps stay. A step cannot
    // do without a data key, so the third one must have a serial key again.
    for (const ScriptStep& step : list) {
        EXPECT_FALSE(step.Has(StepFlag::kKeyFlags));
        EXPECT_TRUE(step.GetDataKey().IsRealSerialKey());
    }
}

TEST_F(ScriptStepTest, RepairedDialogInputsStayInputs) {
    const auto script = BeginScript(u"Dialog", {StepId::kShowCustomDialog});
    ScriptStepList& list = *script->GetStepList();
    list[0].SetFieldSpec(DBFieldSpec::Variable());
    const std::array<uint8_t, DBFieldSpec::kStoredSize> damaged{200, 1, 2, 3, 4, 5, 1, 32, 0, 0, 0, 0, 0, 1};
    // These bytes go straight into the node from which slot 1's field spec is read, so the second
    // input is damaged as well as the first.
    list.GetDataPos().Put(list[0].GetDataKey() + HBInt16Key(1) + KName, BlobProxy(damaged.data(), damaged.size()));
    ASSERT_EQ(script->Commit(), Error::kNone);

    HBPosition node = Scripts().GetMemberPos(script->GetKey());
    ByteBuffer records;
    node.Get(KStepList, records);
    // Byte 6 begins the first key of the field spec in the step's own record.
    records[6] = 200;
    node.Put(KStepList, records);

    Task task;
    DBLogger log;
    RecoverInfo info(log);
    ASSERT_EQ(Scripts().Recover(task, info), Error::kNone);
    const ScriptStep& step = (*script->GetStepList())[0];
    // The flag stays set and both specs read as empty ones, so the dialog keeps its inputs, now
    // without a target.
    EXPECT_TRUE(step.Has(StepFlag::kField));
    EXPECT_EQ(step.GetFieldSpec(), DBFieldSpec());
    EXPECT_EQ(step.GetFieldSpec(list, 1), DBFieldSpec());
}

}  // namespace
}  // namespace Zelto
