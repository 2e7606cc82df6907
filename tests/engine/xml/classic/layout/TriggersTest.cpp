/*
 * Checks that script triggers on layout objects find their scripts again after a paste. One test
 * copies a field with triggers from one solution file to another and expects the script of the
 * same name there. Another pastes a literal snippet whose script belongs to a different file,
 * which has to produce a data source that the trigger refers to. The last looks up trigger ids by
 * event name.
 */
#include "LayoutClipboardFixture.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/triggers/ScriptTrigger.h"

namespace Zelto::Test {
namespace {

// Both files are built by the same fixture type, so the second has its own counterpart of the
// script and the table occurrence used in the first.
struct TriggersTest : LayoutClipboardFixture {
    SmallSolution source;
    SmallSolution second;
};

TEST_F(TriggersTest, ATriggerReachesTheScriptOfItsNameInTheFilePastedInto) {
    LayoutBuilder builder(source.File(), u"Triggers", source.customers.occurrence);
    FieldLayoutObject& field = builder.AddField(source.customers.name);
    field.SetObjectName(u"name");
    ScriptTrigger enter(1);
    // The key belongs to the source file and means nothing in the other one, so the copied
    // document must also carry the script's name.
    enter.SetScriptKey(source.script);
    enter.SetFlags(3);
    // The parameter holds an ampersand, quotes and angle brackets, which must be escaped in the
    // document and come back unchanged.
    enter.SetParamText(Text(u"Customers::City & \"<x>\""));
    field.SetScriptTrigger(enter, true);
    ScriptTrigger modify(3);
    modify.SetScriptKey(source.script);
    field.SetScriptTrigger(modify, true);
    const HBAbstractKey layoutKey = builder.Commit();

    const std::string document = Copy(source.File(), layoutKey);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    // The trigger text begins with the script name in quotes, and these are escaped.
    EXPECT_NE(document.find("<TriggerText>&quot;Greet&quot;"), std::string::npos) << document;
    const HBAbstractKey pastedKey = Paste(second.File(), second.customers.occurrence, document);

    // Reopening the file makes sure that the triggers are read from what was stored, not from
    // objects left over from the paste.
    TFFileUser& reopened = second.Reopen();
    TFLayout pasted(reopened.GetLayoutCatalog(), pastedKey);
    LayoutObject* copy = Named(pasted, u"name");
    ASSERT_TRUE(copy);
    std::vector<uint16_t> ids;
    copy->GetScriptTriggerIDs(ids);
    EXPECT_EQ(ids, (std::vector<uint16_t>{1, 3}));
    const ScriptTrigger* pastedEnter = copy->GetScriptTrigger(1, true);
    ASSERT_TRUE(pastedEnter);
    EXPECT_EQ(pastedEnter->GetScriptKey(), second.script);
    // The script is in the file itself, so the trigger needs no data source.
    EXPECT_EQ(pastedEnter->GetFileRefKey(), KNull);
    EXPECT_EQ(pastedEnter->GetFlags(), 3u);
    ASSERT_TRUE(pastedEnter->GetParamText());
    EXPECT_EQ(pastedEnter->GetParamText()->GetString(), u"Customers::City & \"<x>\"");
    EXPECT_EQ(copy->GetScriptTrigger(3, false)->GetScriptKey(), second.script);
}

TEST_F(TriggersTest, AScriptOfAnotherFileIsReachedThroughADataSourceOfThatName) {
    // Wraps a script element in a field with two triggers. The first has an event attribute and id
    // 2; the second has no event, and its script is named like the one in the solution.
    const auto document = [](const std::string& script) {
        return "<tfxmlsnippet type=\"LayoutObjectList\"><Layout><Object type=\"Field\" key=\"1\">"
               "<ScriptTriggers><Trigger event=\"x\" id=\"2\" triggerFlags=\"1\">" +
               script +
               "</Trigger><Trigger id=\"0\"><Script id=\"4\" name=\"Greet\"/></Trigger></ScriptTriggers>"
               "<Bounds top=\"0\" left=\"0\" bottom=\"10\" right=\"10\"/><FieldObj numOfReps=\"1\"/></Object>"
               "</Layout></tfxmlsnippet>";
    };
    // The path list holds two paths separated by a return, written as a character reference so
    // that the parser keeps it.
    const std::string elsewhere =
        "<Script id=\"77\" name=\"Report\"><FileReference id=\"3\" name=\"Archive\">"
        "<UniversalPathList>file:Archive&#13;file:../Old/Archive</UniversalPathList></FileReference></Script>";
    // The same document is pasted twice, to cover both a file without the data source and one that
    // already has it.
    for (int paste = 0; paste < 2; ++paste) {
        SCOPED_TRACE(paste);
        const HBAbstractKey key = Paste(second.File(), second.customers.occurrence, document(elsewhere));
        TFLayout layout(second->GetLayoutCatalog(), key);
        LayoutObject* field = *layout.GetObjectStore().GetRoot().begin();
        std::vector<uint16_t> ids;
        field->GetScriptTriggerIDs(ids);
        // The trigger without an event is skipped.
        EXPECT_EQ(ids, std::vector<uint16_t>{2});
        const ScriptTrigger* trigger = field->GetScriptTrigger(2);
        ASSERT_TRUE(trigger);
        const DBFileReference reference(second->GetFileRefCatalog(), trigger->GetFileRefKey());
        EXPECT_EQ(reference.GetName(), u"Archive");
        EXPECT_EQ(reference.GetUniversalPathListAsString(u'\r'), u"file:Archive\rfile:../Old/Archive");
        // The file is not open, so the id is all there is.
        HBAbstractKey expected = KNull;
        expected.SetSerialKeyValue(77);
        EXPECT_EQ(trigger->GetScriptKey(), expected);
    }
    // The second paste found the data source that the first made.
    EXPECT_EQ(second->GetFileRefCatalog().GetKeyByName(u"Archive") != KUnknown, true);
}

TEST_F(TriggersTest, EventNamesMapToTheirIds) {
    // Names are matched to the letter: "OnPanelSitch" is the spelling that gives 7, while
    // "OnPanelSwitch", a name in another case and an empty name give 0, the answer for no match.
    const std::pair<const char16_t*, uint16_t> cases[] = {
        {u"OnObjectEnter", 1},         {u"OnPanelSitch", 7},  {u"OnPanelSwitch", 0},
        {u"OnWindowTransaction", 209}, {u"onobjectenter", 0}, {u"", 0},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(MapTriggerNameToID(name), id) << unistring(name).ToUTF8();
}

}  // namespace
}  // namespace Zelto::Test
