/*
 * Copies scripts and their steps into a database file, either from XML elements or from another
 * file, and checks names, flags and steps. An import takes two calls on the same item: Create
 * makes the script and settles its name, then Read fills it and calls ReadScriptContent for the
 * steps. Renamed scripts are recorded in a map shared by several imports. Steps are copied through
 * step items, which address a place in a step list by index.
 */
#include "ClassicFixture.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/ScriptItemEx.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

// Collects messages in memory as item, code and text. The unnamed namespace lets another test file
// have a struct of the same name.
struct WatchedLog : ItemImportEventLogger {
    void LogString(const unistring& text, int code) override {
        lines += GetCurrentItem().ToUTF8() + "|" + std::to_string(code) + "|" + text.ToUTF8() + "\n";
    }
    std::string lines;
};

/// Reads the steps of the source script, one item each, as a host does.
struct CopiedScript : TFScriptExBase {
    using TFScriptExBase::TFScriptExBase;
    DBError ReadScriptContent(TFScript& script, const ScriptEx& source) override {
        // Sources made from XML elements set no steps here, so there is nothing to copy and the
        // read succeeds.
        if (!sourceSteps) return {};
        // The step items write into the list of the destination script, which is therefore fetched
        // before the loop.
        mSteps = script.GetStepList();
        for (int16_t index = 0; index < sourceSteps->GetCount(); ++index) {
            // Index -1 appends at the end, so the steps keep their order. The source item is only
            // read and needs neither remappings nor a log.
            DBError error = TFScriptStepEx(mSteps, -1, mRemappings, mLogger)
                                .Read(TFScriptStepEx(*sourceSteps, index, nullptr, nullptr));
            // The first step that fails ends the copy, and its error becomes the result of Read.
            if (error) return error;
        }
        static_cast<void>(source);
        return {};
    }
    // Not owned. It points to an iterator of the test, which must live until Read has returned;
    // null means no steps.
    ScriptStepListIter* sourceSteps = nullptr;
};

/// The script's element and its steps, as XML-side items write them.
struct XMLScript : XMLScriptExBase {
    using XMLScriptExBase::XMLScriptExBase;
    // XML scripts serve only as sources in these tests, so reading into one does nothing.
    DBError Read(const ItemEx&) override { return {}; }
};

struct ScriptItemExTest : testing::Test {
    TF_XML_Result* Element(XMLWord name, std::initializer_list<std::pair<XMLWord, XMLWord>> attributes) {
        TF_XML_Result* element = TF_XML_Translation::AppendChild(tree, root, name, {});
        for (const auto& [attribute, value] : attributes)
            TF_XML_Translation::SetAttribute(tree, element, attribute, value);
        return element;
    }

    // Both solutions contain a script called Greet, which is why a copy from the first into the
    // second arrives as Greet 2.
    SmallSolution first;
    SmallSolution second;
    // Declared before the root, whose initialiser needs the tree.
    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    TF_XML_Result* root = SetupDestinationXMLDocument(tree);
    WatchedLog log;
};

TEST_F(ScriptItemExTest, ScriptsGetUniqueNamesAndRecordTheirRenames) {
    TFScriptExBase::Remappings remappings;
    TFScriptCatalog& scripts = second.File().GetScriptCatalog();
    const auto import = [&](std::initializer_list<std::pair<XMLWord, XMLWord>> attributes, XMLWord name = sScript) {
        CopiedScript script(scripts, &remappings, &log);
        EXPECT_FALSE(script.Create(XMLScript(tree, Element(name, attributes))));
        // Read needs the script that Create has just made, so the order of the two calls is fixed.
        EXPECT_FALSE(script.Read(XMLScript(tree, Element(name, attributes))));
        return std::pair(script.GetName(), script.GetMemberFlags());
    };
    EXPECT_EQ(import({{sNameAttr, u"Greet"}, {sIdAttr, u"7"}}).first, u"Greet 2");
    EXPECT_EQ(import({{sNameAttr, u"Other"}}).first, u"Other");
    EXPECT_EQ(import({{sNameAttr, u"-"}}).first, u"-");
    EXPECT_EQ(import({{sNameAttr, u"-"}}).first, u"-");
    EXPECT_EQ(import({{sNameAttr, u"Tools"}, {sGroupCollapsed, u"True"}, {sIncludeInMenu, u"False"}}, kTFXML_Group),
              std::pair(unistring(u"Tools"), uint64_t{13}));
    EXPECT_EQ(import({{sNameAttr, u"Tools"}, {sGroupEnd, u"True"}}).first, u"Tools");
    // Only a rename leaves an entry. Other, the separators and both Tools kept their names, so one
    // entry remains out of six imports.
    ASSERT_EQ(remappings.size(), 1u);
    // The entry is found by the old name together with the id in the source, here Greet and 7, and
    // leads to the new script instead of the existing Greet.
    EXPECT_EQ(remappings.begin()->first, std::pair(unistring(u"Greet"), uint64_t{7}));
    EXPECT_NE(remappings.begin()->second.destinationKey, second.script);
    EXPECT_NE(log.lines.find("|0|The script \"Greet\" was imported as \"Greet 2\".\n"), std::string::npos);
}

TEST_F(ScriptItemExTest, FullAccessComesAlongOnlyForAUserWhoHasIt) {
    const XMLScript source(
        tree, Element(sScript, {{sNameAttr, u"Run"}, {sRunFullAccess, u"True"}, {sSiriShortcutVisible, u"True"}}));
    EXPECT_EQ(source.GetScriptFlags(), uint64_t{TFScript::kRunWithFullAccess | TFScript::kShownAsShortcut});
    CopiedScript script(second.File().GetScriptCatalog(), nullptr, &log);
    EXPECT_FALSE(script.Create(source));
    EXPECT_FALSE(script.Read(source));
    // The expectation after this holds only for a user with full access, so the test stops here if
    // the file was opened without it.
    ASSERT_TRUE(second.File().HasGlobalAccess());
    EXPECT_EQ(script.GetScriptFlags(), uint64_t{TFScript::kRunWithFullAccess | TFScript::kShownAsShortcut});
}

TEST_F(ScriptItemExTest, AScriptsStepsComeAlongFromFileToFile) {
    TFScript greet(first.File().GetScriptCatalog(), first.script);
    ScriptStepListIter steps = greet.GetStepList();
    CopiedScript source(first.File().GetScriptCatalog(), first.script);
    CopiedScript copy(second.File().GetScriptCatalog(), nullptr, &log);
    // Has to be set before Read, which otherwise would copy no steps.
    copy.sourceSteps = &steps;
    EXPECT_FALSE(copy.Create(source));
    EXPECT_FALSE(copy.Read(source)) << log.lines;
    EXPECT_EQ(copy.GetName(), u"Greet 2");

    // Opening the script anew by its key shows that the steps are in the catalog, not merely in
    // the item that copied them.
    TFScript pasted(second.File().GetScriptCatalog(), copy.GetKey());
    ScriptStepListIter pastedSteps = pasted.GetStepList();
    ASSERT_EQ(pastedSteps.GetCount(), steps.GetCount());
    // Writes the first step of a list into a document of its own, so that two steps can be
    // compared as text. The count check above makes sure that step 0 exists in both lists.
    const auto written = [](ScriptStepListIter& list) {
        auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
        TFScriptStepEx(list, 0, nullptr, nullptr).Write(tree, SetupDestinationXMLDocument(tree));
        return WriteDocument(tree);
    };
    EXPECT_EQ(written(pastedSteps), written(steps));
}

TEST_F(ScriptItemExTest, AStepGoesWhereItsItemSaysOrNowhereInAFullList) {
    TFScript script(second.File().GetScriptCatalog(), second.script);
    // Steps are changed only between Open and Abort, and the test leaves the edit without
    // committing it.
    Must(script.Open());
    ScriptStepListIter steps = script.GetStepList();
    // Four added steps guarantee that index 3 exists, whatever the script held before.
    for (int i = 0; i < 4; ++i) steps->Add(StepId::kComment, true);
    TFScript greet(first.File().GetScriptCatalog(), first.script);
    ScriptStepListIter greetSteps = greet.GetStepList();
    const TFScriptStepEx source(greetSteps, 0, nullptr, nullptr);
    TFScriptStepEx third(steps, 3, nullptr, &log);
    EXPECT_FALSE(third.Read(source));
    // The step arrives exactly at the index given to the item, and the item keeps that index.
    EXPECT_EQ((*steps)[3].Id(), StepId::kExitScript);
    EXPECT_EQ(third.GetIndex(), 3);

    // Fills the list up to its limit, so that there is no room for another step.
    ASSERT_TRUE(steps->Reserve(ScriptStepList::kMaxSteps));
    TFScriptStepEx full(steps, -1, nullptr, &log);
    // A full list is not an error. The step is left out, the count stays at the limit, and index
    // -1 tells that the item has no step.
    EXPECT_FALSE(full.Read(source));
    EXPECT_EQ(steps.GetCount(), ScriptStepList::kMaxSteps);
    EXPECT_EQ(full.GetIndex(), -1);
    script.Abort();
}

}  // namespace
}  // namespace Zelto::Test
