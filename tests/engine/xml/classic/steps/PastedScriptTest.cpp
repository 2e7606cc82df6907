/*
 * Carries a script from one file to another as classic clipboard XML and checks that the copy
 * behaves like the original. CopySteps writes the steps of a script into one document; PasteSteps
 * reads such a document into a new script of the given file, and that text is all that passes
 * between them. Both tests first run the script in the source and assert its known outcome, then
 * paste it into a second ScriptRunner and compare the notes and the last error. The second test
 * also makes the keys of the two files differ, so references must be found by name.
 */
#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/ScriptRunner.h"
#include "support/engine/SolutionBuilder.h"

#include "../ClassicFixture.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

/// The steps of a script as one document, as the clipboard holds them.
std::string CopySteps(TFFileUser& file, const HBAbstractKey& key) {
    TFScript script(file.GetScriptCatalog(), key);
    ScriptStepListIter steps = script.GetStepList();
    // Held for the whole loop, because each step is written together with the item list that
    // stores its data.
    const RefCountedObjPtr<DBCatalogItemList> items(steps.GetList());
    auto tree = MakeRefCounted<TF_XML_Results>(16);
    // The steps are added beneath this single root, the level at which PasteSteps looks for them.
    TF_XML_Result* root = tree->AddPeer(u"tfxmlsnippet", {});
    for (const ScriptStep& step : *steps)
        XMLScriptStep::GenerateScriptStep(tree, root, items, step, false, false, false);
    return WriteDocument(tree);
}

/// A new script of the file with the steps of the document.
HBAbstractKey PasteSteps(TFFileUser& file, const unistring& name, const std::string& document) {
    auto tree = ParseDocument(document);
    // Opened without a key, unlike in CopySteps: Create makes a new script, which is then named
    // and filled.
    TFScript script(file.GetScriptCatalog());
    EXPECT_EQ(script.Create(), Error::kNone);
    EXPECT_EQ(script.SetName(name), Error::kNone);
    ScriptStepListIter steps = script.GetStepList();
    const RefCountedObjPtr<DBCatalogItemList> items(steps.GetList());
    // Asking for the peer after null gives the first top-level element, the root; its first child
    // is the first step, and the peers of that child are the rest in script order.
    for (TF_XML_Result* element = tree->GetFirstChild(tree->GetNextPeer(nullptr)); element;
         element = tree->GetNextPeer(element)) {
        // The comment step is a placeholder. Import turns it into the step that the element
        // describes, so the kind given here does not matter to the result.
        ScriptStep& step = (*steps)[steps->Add(StepId::kComment, false)];
        XMLIScriptStep reader(tree, element, items, step, nullptr, nullptr);
        EXPECT_EQ(reader.Import(), Error::kNone) << document;
    }
    // Committed once, after the last step, so the script can be run by the key returned below.
    EXPECT_EQ(script.Commit(), Error::kNone);
    return script.GetKey();
}

TEST(PastedScriptTest, AScriptPastedIntoAnotherFileRunsThereWithTheSameResult) {
    ScriptRunner source;
    ScriptRunner destination;
    ScriptWriter script = source.Script(u"Tally");
    // The loop adds 6 + 5 + 4 + 3 + 2 + 1 = 21 and leaves when $n reaches 0. As 21 is above 20,
    // the first branch notes "big 21", and the exit returns 21 * 2 = 42.
    script.Set(u"$n", u"6")
        .Set(u"$total", u"0")
        .Add(StepId::kLoop)
        .Set(u"$total", u"$total + $n")
        .Set(u"$n", u"$n - 1")
        .ExitLoopIf(u"$n = 0")
        .Add(StepId::kEndLoop)
        .If(u"$total > 20")
        .Note(u"\"big \" & $total")
        .Add(StepId::kElse)
        .Note(u"\"small\"")
        .Add(StepId::kEndIf)
        .Add(StepId::kComment)
        .Literal(u"Sums 6 down to 1")
        .Exit(u"$total * 2");
    const HBAbstractKey original = script.Commit();
    const std::string noted = source.Run(original);
    // An assertion that ends the test: if the original is already wrong, comparing the copy with
    // it would prove nothing.
    ASSERT_EQ(noted, "big 21");
    ASSERT_EQ(source.lastResult, u"42");

    const std::string document = CopySteps(source.File(), original);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    const HBAbstractKey pasted = PasteSteps(destination.File(), u"Tally", document);
    EXPECT_EQ(destination.Run(pasted), noted);
    EXPECT_EQ(destination.lastResult, source.lastResult);
    EXPECT_EQ(destination.lastError, source.lastError);
    // Copied again, the pasted script gives the same document.
    EXPECT_EQ(CopySteps(destination.File(), pasted), document);
}

TEST(PastedScriptTest, APastedScriptFindsItsLayoutScriptAndFieldByNameInTheOtherFile) {
    ScriptRunner source;
    ScriptRunner destination;
    // In the other file each item that the script names has another key than in the first.
    Zelto::Test::AddField(destination.File(), destination.customers.occurrence, u"Spare");
    AddLayout(destination.File(), u"Spare", destination.customers.occurrence);
    destination.Script(u"Spare").Exit(u"0").Commit();
    // Adds the same three items to either file. Called after the spare ones, it leaves them under
    // different keys in the destination.
    const auto addItems = [](ScriptRunner& runner) {
        Zelto::Test::AddField(runner.File(), runner.customers.occurrence, u"Note");
        AddLayout(runner.File(), u"Notes", runner.customers.occurrence);
        return runner.Script(u"Double").Exit(u"Get ( ScriptParameter ) * 2").Commit();
    };
    const HBAbstractKey twice = addItems(source);
    // The returned key is dropped on purpose: the script is built with the source's key, and
    // pasting has to find the destination's "Double" by itself.
    addItems(destination);
    const DBFieldSpec note = {source.customers.occurrence,
                              source.File().GetFieldCatalog(source.customers.occurrence).GetKeyByName(u"Note")};
    const HBAbstractKey notes = source.Layouts().GetKeyByName(u"Notes");

    ScriptWriter script = source.Script(u"Uses");
    script.Add(StepId::kGoToLayout)
        .Layout(notes)
        .Note(u"Get ( LayoutName )")
        .Perform(twice, u"21")
        .Note(u"Get ( ScriptResult )")
        .Add(StepId::kNewRecord)
        .SetField(note, u"\"kept\"")
        .Note(u"Customers::Note");
    const HBAbstractKey original = script.Commit();
    const std::string noted = source.Run(original);
    // One word for each reference: the layout's name, 21 doubled by the called script, and the
    // text set in the field. A wrong match in the copy would change its own word.
    ASSERT_EQ(noted, "Notes 42 kept");

    const HBAbstractKey pasted = PasteSteps(destination.File(), u"Uses", CopySteps(source.File(), original));
    EXPECT_EQ(destination.Run(pasted), noted);
    EXPECT_EQ(destination.lastError, source.lastError);
}

}  // namespace
}  // namespace Zelto::Test
