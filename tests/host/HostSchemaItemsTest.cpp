/*
 * Copies schema items out of a file as XML text, pastes such text into a file, and checks both
 * what the file then holds and what the paste logged. In the round-trip tests a sample file is
 * filled, Copy gives a result tree, Document turns it into text, and Paste reads that text and
 * reports to a WatchedLog. The other tests paste handwritten snippets to reach cases that a copy
 * would not give. Paste's returned error tells of the paste as a whole and the log tells of single
 * items, so a paste can succeed and still leave lines in the log.
 */
#include "host/HostSchemaItems.h"

#include "basekit/text/Text.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/security/DBPrivileges.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/script/ScriptStepListIter.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

// Keeps each message as one line of item, code and text parted by bars, such as
// "tfxmlsnippet|11|...", so that a test can search for a part or compare the whole log.
struct WatchedLog : ItemImportEventLogger {
    void LogString(const unistring& text, int code) override {
        lines += GetCurrentItem().ToUTF8() + "|" + std::to_string(code) + "|" + text.ToUTF8() + "\n";
    }
    std::string lines;
};

Text Document(const RefCountedObjPtr<TF_XML_Results>& tree) {
    Text text;
    // An error converts to true, so EXPECT_FALSE here and around Paste means that the call
    // succeeded.
    EXPECT_FALSE(TF_XML().WriteBuffer(tree, text));
    return text;
}

/// The file's items, without the table that every new file has.
RefCountedObjPtr<TF_XML_Results> CopyWithoutFirstTable(TFFileUser& file) {
    RefCountedObjPtr<TF_XML_Results> copy = HostSchemaItems::Copy(file);
    TF_XML_Result* root = copy->GetNextPeer(nullptr);
    TF_XML_Result* first = copy->GetNextChildByName(u"BaseTable", root);
    // Proves that the element about to be deleted is the default table and not one that a test
    // added.
    EXPECT_EQ(copy->GetAttribute(u"name", first), file.GetTableCatalog().GetMemberName(kFirstTable));
    copy->DeleteChild(root, first);
    return copy;
}

TEST(HostSchemaItemsTest, ASolutionPastedIntoANewFileIsCopiedBackTheSame) {
    SmallSolution source;
    AddValueList(source.File(), u"Sizes", u"S\rM");
    {
        DBFunction function(source->GetFunctionCatalog());
        Must(function.Create());
        Must(function.Set(u"Twice", u"n", Text(u"n * 2")));
        Must(function.Commit());
    }
    // The formula calls the function committed above, and its ampersands, quotes and angle
    // brackets must survive being written as XML and read back.
    AddCalculatedField(source.File(), source.invoices.occurrence, u"Doubled", DBDataType::kNumber,
                       u"Twice ( Amount ) & \" <&> \"");
    const Text copied = Document(CopyWithoutFirstTable(source.File()));

    EngineDatabase destination;
    WatchedLog log;
    EXPECT_FALSE(HostSchemaItems::Paste(destination.File(), copied, log)) << log.lines;
    EXPECT_EQ(log.lines, "");
    // Comparing whole texts also catches a change in the order or the attributes of the items, not
    // just a lost one.
    EXPECT_EQ(Document(CopyWithoutFirstTable(destination.File())).GetString(), copied.GetString());
}

// The file has a function of the name already, which the pasted formula must not call.
TEST(HostSchemaItemsTest, AFormulaCallsTheFunctionPastedWithIt) {
    SmallSolution source;
    {
        DBFunction function(source->GetFunctionCatalog());
        Must(function.Create());
        Must(function.Set(u"Twice", u"n", Text(u"n * 2")));
        Must(function.Commit());
    }
    AddCalculatedField(source.File(), source.invoices.occurrence, u"Doubled", DBDataType::kNumber, u"Twice ( Amount )");
    const Text copied = Document(CopyWithoutFirstTable(source.File()));

    EngineDatabase destination;
    {
        // Takes the name first with another formula, n + 1, so the pasted function has to be
        // renamed.
        DBFunction function(destination->GetFunctionCatalog());
        Must(function.Create());
        Must(function.Set(u"Twice", u"n", Text(u"n + 1")));
        Must(function.Commit());
    }
    WatchedLog log;
    EXPECT_FALSE(HostSchemaItems::Paste(destination.File(), copied, log)) << log.lines;
    const std::string pasted = Document(HostSchemaItems::Copy(destination.File())).GetString().ToUTF8();
    // The pasted function became "Twice 2", and the field's formula followed it: "Twice ( Amount
    // )" now reads "Twice 2 ( Amount )".
    EXPECT_NE(pasted.find("<![CDATA[Twice 2 ( Amount )]]>"), std::string::npos) << pasted;
}

TEST(HostSchemaItemsTest, APasteIntoAFileWithTheSameNamesKeepsTheOldMembers) {
    SmallSolution file;
    // The default table stays in this copy, as nothing is compared with another file.
    const Text copied = Document(HostSchemaItems::Copy(file.File()));
    WatchedLog log;
    EXPECT_FALSE(HostSchemaItems::Paste(file.File(), copied, log)) << log.lines;
    // The occurrence's key dates from before the paste, so reaching "Invoices" through it shows
    // that the old table kept its name.
    EXPECT_EQ(
        file->GetTableCatalog().GetMemberName(DBTableAlias(file.File(), file.invoices.occurrence).GetBaseTableKey()),
        u"Invoices");
    EXPECT_NE(log.lines.find("The table \"Invoices\" was imported as \"Invoices 2\"."), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("The script \"Greet\" was imported as \"Greet 2\"."), std::string::npos) << log.lines;
    // A rename is logged but does not count as an error.
    EXPECT_EQ(log.GetErrorCount(), 0u) << log.lines;
}

// An account that may make and change value lists but not custom functions.
TEST(HostSchemaItemsTest, APasteThatCannotMakeAnItemLeavesTheFileAsItWas) {
    EngineDatabase file;
    const HBAbstractKey lists = AddPrivilegeSet(file.File(), u"Lists", [](DBPrivileges& set) {
        Must(set.SetFileOptions(Privilege::kCreateValueLists));
        Must(DBValueListCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadWrite));
    });
    const DBAuthenticationInfo ann = AddAccount(file.File(), u"Ann", lists);
    TFFileUser& restricted = static_cast<TFFileUser&>(file.Reopen(ann));
    // With global access the paste would be allowed, and the checks below would prove nothing.
    ASSERT_FALSE(restricted.HasGlobalAccess());
    WatchedLog log;
    // The permitted value list stands before the forbidden function, so there is already an item
    // to take back when the paste fails.
    const Text snippet(
        u"<tfxmlsnippet type=\"TFObjectList\"><ValueList name=\"Sizes\"><Source value=\"Custom\"/>"
        u"</ValueList><CustomFunction name=\"Twice\" parameters=\"n\"><Calculation>n * 2</Calculation>"
        u"</CustomFunction></tfxmlsnippet>");
    EXPECT_TRUE(HostSchemaItems::Paste(restricted, snippet, log));
    EXPECT_FALSE(restricted.GetValueListCatalog().GetNameList()->IsNameInUse(u"Sizes")) << log.lines;
    EXPECT_TRUE(restricted.GetFunctionCatalog().GetSignatures().empty());
    EXPECT_NE(log.lines.find("could not be imported"), std::string::npos) << log.lines;
}

// A step that names a layout or a script the file lacks keeps the reference as a missing one; the paste goes on.
TEST(HostSchemaItemsTest, AReferenceToWhatTheFileLacksIsLoggedAndKeptMissing) {
    EngineDatabase file;
    WatchedLog log;
    const Text snippet(
        u"<tfxmlsnippet type=\"TFObjectList\"><Script id=\"8\" name=\"Tally\">"
        u"<Step enable=\"True\" id=\"6\" name=\"Go to Layout\"><LayoutDestination value=\"SelectedLayout\"/>"
        u"<Layout id=\"2\" name=\"Invoices\"/></Step>"
        u"<Step enable=\"True\" id=\"1\" name=\"Perform Script\"><Script id=\"3\" name=\"Helper\"/></Step>"
        u"</Script></tfxmlsnippet>");
    EXPECT_EQ(HostSchemaItems::Paste(file.File(), snippet, log), Error::kNone) << log.lines;
    // The number in the path is the step's position counted from 1, not its id: the layout step
    // has id 6 but is logged as 1.
    EXPECT_NE(log.lines.find("Tally::1::Go to Layout|105|"), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("Tally::2::Perform Script|104|"), std::string::npos) << log.lines;
    HBAbstractKey key;
    ASSERT_TRUE(file->GetScriptCatalog().GetKeyByName(u"Tally", key));
    TFScript script(file->GetScriptCatalog(), key);
    ScriptStepListIter steps(script);
    // Stops the test before the indexing below, which counts from 0, could go past the end.
    ASSERT_EQ(steps.GetCount(), 2);
    EXPECT_EQ((*steps)[0].GetReferenceKey(), KUnknown);
    EXPECT_EQ((*steps)[1].GetReferenceKey(), KUnknown);
    EXPECT_TRUE(HostSchemaItems::IsMissingReference(Error::kLayoutMissing));
    EXPECT_FALSE(HostSchemaItems::IsMissingReference(Error::kInvalidName));
}

TEST(HostSchemaItemsTest, ADocumentOfAnotherKindIsRefused) {
    EngineDatabase file;
    WatchedLog log;
    // Well-formed, but its type is not the one that Paste takes; the next document has the right
    // type but no end tag.
    EXPECT_EQ(HostSchemaItems::Paste(file.File(), Text(u"<tfxmlsnippet type=\"LayoutObjectList\"/>"), log),
              Error::kWrongFileType);
    EXPECT_EQ(HostSchemaItems::Paste(file.File(), Text(u"<tfxmlsnippet type=\"TFObjectList\">"), log),
              Error::kXMLParseFailed);
    // Builds 300 nested start tags, none of them closed, which must also come back as a parse
    // error.
    std::u16string deep;
    for (int i = 0; i < 300; ++i) deep += u"<a>";
    EXPECT_EQ(HostSchemaItems::Paste(file.File(), Text(u"<tfxmlsnippet type=\"TFObjectList\">" + deep), log),
              Error::kXMLParseFailed);
    // An unknown element inside a valid snippet is logged and passed over, and the paste still
    // succeeds.
    EXPECT_FALSE(HostSchemaItems::Paste(file.File(),
                                        Text(u"<tfxmlsnippet type=\"TFObjectList\"><Layout/></tfxmlsnippet>"), log));
    // The log is shared by all four pastes, so this exact match also shows that the three refused
    // documents logged nothing.
    EXPECT_EQ(log.lines, "tfxmlsnippet|11|\"Layout\" is not valid here.\n");
}

}  // namespace
}  // namespace Zelto::Test
