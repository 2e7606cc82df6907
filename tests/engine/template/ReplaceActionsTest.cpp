// Replace actions rewrite a member of the file in place, found by its UUID.

#include <regex>

#include "basekit/crypto/UUniqueID.h"
#include "basekit/text/Text.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/ScriptStepListIter.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "support/datacore/SchemaBuilder.h"

#include "TemplateFixture.h"

namespace Zelto::Test {
namespace {

// The replacement payload is made by a real save instead of being written by hand: the destination
// file gets a list with the same name but other values, it is serialized in mode 12, and its
// element is cut from the text. Because only the values differ (Red, Green against Cyan, Magenta),
// Values() tells whether a replace took effect.
struct ReplaceActionsTest : TemplateFixture {
    ReplaceActionsTest() {
        colors = AddValueList(File(), u"Colors", u"Red\rGreen");
        AddValueList(destination.File(), u"Colors", u"Cyan\rMagenta");
        Document saved = MakeRefCounted<TF_XML_Results>();
        director.SetProcessingMode(12);
        EXPECT_FALSE(director.SerializeFileIntoXML(destination.File(), saved, Component::kValueLists, false, false));
        const std::string text = Render(saved);
        std::smatch match;
        // The blank after the tag name keeps the pattern from matching the enclosing
        // ValueListCatalog element. In this regex grammar a dot does not match a line break, so
        // the element has to be rendered on one line.
        EXPECT_TRUE(std::regex_search(text, match, std::regex("<ValueList [^>]*>.*</ValueList>"))) << text;
        definition = match.str();
    }

    unistring Values() const {
        DBValueList list(File().GetValueListCatalog(), colors);
        Text values;
        (void)list.GetCustomListData(values);
        return values.GetString();
    }
    std::string ColorsUUID() const {
        return DBValueList(File().GetValueListCatalog(), colors).GetUUID(true).ConvertToHex().ToUTF8();
    }
    /// Applies a document whose structure holds the one action.
    uint64_t Apply(const std::string& action) {
        Document document =
            Load("<TFDynamicTemplate version=\"2.3.0.0\"><Structure>" + action + "</Structure></TFDynamicTemplate>");
        // EXPECT is used because gtest's ASSERT macros cannot be used in a function that returns a
        // value; a failed load is recorded and the run goes on.
        EXPECT_TRUE(loaded);
        director.SetProcessingMode(5);
        EXPECT_FALSE(director.ModifyFileWithXML(File(), document, Component::kAll, false));
        // The count is read back from the director after the run, so callers see how many value
        // lists were replaced, not just that no error came back.
        return director.GetProcessingInfo()->replacedCounts[DynTempXML_ProcessingInfo::kValueLists];
    }

    HBAbstractKey colors;
    std::string definition;
};

TEST_F(ReplaceActionsTest, AValueListNamedByItsUUIDIsRewrittenInPlace) {
    // The type is in lower case here and in mixed case in the next test, so this one also requires
    // that its spelling is matched without regard to case.
    const std::string replace = "<replace type=\"valuelist\" UUID=\"" + ColorsUUID() + "\" id=\"" +
                                std::to_string(colors.GetSerialKeyValue()) + "\" name=\"Colors\">" + definition +
                                "</replace>";
    EXPECT_EQ(Apply("<ReplaceAction>" + replace + "</ReplaceAction>"), 1U);
    EXPECT_EQ(Values(), u"Cyan\rMagenta");
    // A count of one shows that the list was rewritten and no second one was added beside it.
    EXPECT_EQ(File().GetValueListCatalog().GetMemberCount(), 1U);
}

TEST_F(ReplaceActionsTest, AnUnmatchedOrIncompleteReplaceChangesNothingAndLeavesTheCatalogClosed) {
    const std::string stranger = "<replace type=\"ValueList\" UUID=\"" + UUniqueID::GenerateAsHex().ToUTF8() +
                                 "\" name=\"Elsewhere\">" + definition + "</replace>";
    // Four children that must each be passed over: a complete replace with a freshly generated
    // UUID, one with a type but no UUID or content, one with content but no type or UUID, and an
    // element that is no replace. Apply() still expects the run to return no error.
    EXPECT_EQ(Apply("<ReplaceAction>" + stranger + "<replace type=\"ValueList\"/><replace>" + definition +
                    "</replace><note/></ReplaceAction>"),
              0U);
    EXPECT_EQ(Values(), u"Red\rGreen");
    // The handler opened the catalog to look for the member; it must give it back.
    EXPECT_FALSE(File().GetValueListCatalog().IsOpen());
}

}  // namespace
}  // namespace Zelto::Test

namespace Zelto::Test {
namespace {

// This Apply() adds the ReplaceAction element itself, so tests pass only the inner replace, and it
// takes the kind whose counter is to be returned.
struct ReplaceScriptTest : TemplateFixture {
    uint64_t Apply(const std::string& replace, DynTempXML_ProcessingInfo::Kind kind) {
        Document document = Load("<TFDynamicTemplate version=\"2.3.0.0\"><Structure><ReplaceAction>" + replace +
                                 "</ReplaceAction></Structure></TFDynamicTemplate>");
        director.SetProcessingMode(5);
        EXPECT_FALSE(director.ModifyFileWithXML(File(), document, Component::kAll, false));
        return director.GetProcessingInfo()->replacedCounts[kind];
    }
    std::string ScriptUUID() {
        return TFScript(File().GetScriptCatalog(), script).GetUUID(true).ConvertToHex().ToUTF8();
    }
};

TEST_F(ReplaceScriptTest, AScriptReferenceRenamesTheScriptAndReadsItsSteps) {
    uint64_t count = 0;
    // This comes before ScriptUUID() is called, so the request carries the UUID that the script
    // has after the update.
    ASSERT_TRUE(director.UpdateUUIDsInFileUser(File(), false, count));
    // The script must have steps to begin with, or the final count of zero would prove nothing.
    ASSERT_GT(TFScript(File().GetScriptCatalog(), script).GetStepList().GetCount(), 0);
    // The two names differ on purpose: the replace element says Greet and the inner reference says
    // Welcome. The script must end up as Welcome, so the name is taken from the reference. The
    // empty ObjectList must leave it with no steps.
    const std::string replace = "<replace type=\"Script\" UUID=\"" + ScriptUUID() + "\" id=\"" +
                                std::to_string(script.GetSerialKeyValue()) +
                                "\" name=\"Greet\"><Script><ScriptReference name=\"Welcome\"/>"
                                "<ObjectList membercount=\"0\"></ObjectList></Script></replace>";
    EXPECT_EQ(Apply(replace, DynTempXML_ProcessingInfo::kScripts), 1U);
    TFScript replaced(Reopen().GetScriptCatalog(), script);
    EXPECT_EQ(replaced.GetName(), u"Welcome");
    EXPECT_EQ(replaced.GetStepList().GetCount(), 0);
}

TEST_F(ReplaceScriptTest, AStepOfNoKnownUUIDLeavesTheScriptAsItWas) {
    // The ScriptReference points to a script that exists, but the step's UUID is new and matches
    // no step. Finding the script alone must not be enough to change it.
    const std::string replace = "<replace type=\"ScriptStep\" UUID=\"" + UUniqueID::GenerateAsHex().ToUTF8() +
                                "\"><ScriptReference id=\"" + std::to_string(script.GetSerialKeyValue()) +
                                "\" name=\"Greet\"/><Step/></replace>";
    EXPECT_EQ(Apply(replace, DynTempXML_ProcessingInfo::kScriptSteps), 0U);
    TFScript kept(File().GetScriptCatalog(), script);
    // The script must not be left open after the search for the step.
    EXPECT_FALSE(kept.IsOpen());
    EXPECT_GT(kept.GetStepList().GetCount(), 0);
}

}  // namespace
}  // namespace Zelto::Test
