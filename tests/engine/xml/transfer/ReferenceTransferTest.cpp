/*
 * Carries references to layouts, scripts, menu sets and base directories, along with script
 * triggers and tooltips, through the result tree and back. An embedding call writes below a parent
 * element; the reference readers search below such a parent, while the trigger reader is given the
 * trigger's own element. Tests either alter attributes in the live tree and read it again, or
 * render it with Document() and read the parsed copy. Keys are looked up in the catalogs of
 * File(), so an object has to exist there before a reference to it can be resolved.
 */
#include <functional>

#include "datacore/schema/DocumentPrefs.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "engine/layout/triggers/TriggerEvent.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/xml/transfer/TransferFixture.h"

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;

struct ReferenceTransferTest : TransferFixture {
    // Writes the trigger below root, then reads the first child of the parsed Root, so a caller
    // should start with an empty root. The parsed tree ends with this method while the returned
    // trigger lives on in the caller's hands. The result can be null and is checked by the caller.
    std::unique_ptr<ScriptTrigger> RoundTrip(const ScriptTrigger& trigger) {
        EXPECT_TRUE(OTU::EmbedScriptTrigger(transfer.get(), *tree, root, trigger, File(), u"Layout"));
        const auto pasted = Parse(Document());
        return OTU::ExtractScriptTrigger(transfer.get(), *pasted, pasted->GetFirstChild(pasted->GetNextPeer(nullptr)),
                                         File());
    }
};

TEST_F(ReferenceTransferTest, LayoutsAndScriptsAreFoundByIdAndNameOrByNameAlone) {
    const TFLayout layout(File().GetLayoutCatalog(), customers.layout);
    TF_XML_Result* reference = OTU::EmbedLayoutReference(transfer.get(), *tree, root, layout);
    ASSERT_TRUE(reference);
    EXPECT_EQ(tree->GetAttribute(u"name", reference), u"Customers");
    EXPECT_EQ(OTU::ExtractLayoutReference(transfer.get(), *tree, root, File().GetLayoutCatalog()), customers.layout);
    // With this id and an empty UUID, the name is the part left to match, and it still finds the
    // layout. Changing the name as well ends in KUnknown.
    tree->SetAttribute(u"id", u"999", reference);
    tree->SetAttribute(u"UUID", u"", reference);
    EXPECT_EQ(OTU::ExtractLayoutReference(transfer.get(), *tree, root, File().GetLayoutCatalog()), customers.layout);
    tree->SetAttribute(u"name", u"Nowhere", reference);
    EXPECT_EQ(OTU::ExtractLayoutReference(transfer.get(), *tree, root, File().GetLayoutCatalog()), KUnknown);
    // The search goes below the element it is given, and this reference has nothing below it, so
    // the answer is KNull: no reference, as opposed to one that leads nowhere.
    EXPECT_EQ(OTU::ExtractLayoutReference(transfer.get(), *tree, reference, File().GetLayoutCatalog()), KNull);
    // A layout built on KUnknown is not written, and the caller gets null in place of an element.
    EXPECT_FALSE(OTU::EmbedLayoutReference(transfer.get(), *tree, root, TFLayout(File().GetLayoutCatalog(), KUnknown)));

    // An older document calls a script's UUID "uid".
    const TFScript greet(File().GetScriptCatalog(), script);
    TF_XML_Result* older = tree->AddChild(u"ScriptReference", {}, tree->AddChild(u"Step", {}, root));
    // Since name and id are set to values that do not fit the script, a match can come from this
    // attribute alone.
    tree->SetAttribute(u"uid", greet.GetUUID().ConvertToHex(), older);
    tree->SetAttribute(u"name", u"Renamed", older);
    tree->SetAttribute(u"id", u"999", older);
    EXPECT_EQ(OTU::ExtractScriptReference(transfer.get(), *tree, older->parent, File().GetScriptCatalog(), {}), script);
    // The script reference sits inside Step, and the search from root does not go down into it.
    // The answer for a missing script reference is KUnknown here, where the layout lookup above
    // gave KNull.
    EXPECT_EQ(OTU::ExtractScriptReference(transfer.get(), *tree, root, File().GetScriptCatalog(), {}), KUnknown);
}

TEST_F(ReferenceTransferTest, EachKindOfMemberReferenceComesBackAfterAPaste) {
    TFCustomMenuSet menus(File().GetMenuSetCatalog());
    Must(menus.Create());
    Must(menus.SetName(u"Reduced"));
    Must(menus.Commit());
    const TFScript greet(File().GetScriptCatalog(), script);
    // Each row pairs a writer with its reader. The lambdas capture by reference, so the writers
    // use whatever tree the loop has just made, while the readers get the parsed tree as a
    // parameter and do not touch the written one.
    const struct {
        const char* kind;
        std::function<TF_XML_Result*(TF_XML_Result*)> embed;
        std::function<HBAbstractKey(TF_XML_Results&, TF_XML_Result*)> extract;
        HBAbstractKey expected;
    } cases[] = {
        {"layout",
         [&](TF_XML_Result* e) {
             return OTU::EmbedLayoutReference(transfer.get(), *tree, e,
                                              TFLayout(File().GetLayoutCatalog(), invoices.layout));
         },
         [&](TF_XML_Results& x, TF_XML_Result* e) {
             return OTU::ExtractLayoutReference(transfer.get(), x, e, File().GetLayoutCatalog());
         },
         invoices.layout},
        {"script", [&](TF_XML_Result* e) { return OTU::EmbedScriptReference(transfer.get(), *tree, e, greet); },
         [&](TF_XML_Results& x, TF_XML_Result* e) {
             return OTU::ExtractScriptReference(transfer.get(), x, e, File().GetScriptCatalog(), {});
         },
         script},
        {"callback script",
         [&](TF_XML_Result* e) { return OTU::EmbedCallbackScriptReference(transfer.get(), *tree, e, greet); },
         [&](TF_XML_Results& x, TF_XML_Result* e) {
             return OTU::ExtractCallbackScriptReference(transfer.get(), x, e, File().GetScriptCatalog(), {});
         },
         script},
        {"menu set",
         [&](TF_XML_Result* e) {
             return OTU::EmbedCustomMenuSetReference(transfer.get(), *tree, e, menus.GetKey(), File());
         },
         [&](TF_XML_Results& x, TF_XML_Result* e) {
             return OTU::ExtractCustomMenuSetReference(transfer.get(), x, e, File(), nullptr);
         },
         menus.GetKey()},
    };
    for (const auto& c : cases) {
        // A new tree for each row leaves one reference below Root, so a reader cannot pick up the
        // element of an earlier kind.
        tree = MakeRefCounted<TF_XML_Results>();
        root = tree->AddPeer(u"Root", {});
        TF_XML_Result* reference = c.embed(root);
        ASSERT_TRUE(reference) << c.kind;
        // The round trip could succeed through id or name, so the presence of the UUID is checked
        // on its own.
        EXPECT_FALSE(tree->GetAttribute(u"UUID", reference).empty()) << c.kind;
        const auto pasted = Parse(Document());
        EXPECT_EQ(c.extract(*pasted, pasted->GetNextPeer(nullptr)), c.expected) << c.kind;
    }
}

TEST_F(ReferenceTransferTest, TheStandardMenuSetAndNoneGoByTheirIds) {
    const struct {
        const char16_t* id;
        HBAbstractKey expected;
    } cases[] = {{u"1", KStandardMenuSet}, {u"0", KUnknown}};
    for (const auto& c : cases) {
        // A Step of its own for each case keeps the previous reference out of the search, which
        // starts at the parent.
        TF_XML_Result* reference = tree->AddChild(u"CustomMenuSetReference", {}, tree->AddChild(u"Step", {}, root));
        tree->SetAttribute(u"id", c.id, reference);
        tree->SetAttribute(u"name", u"Whatever", reference);
        // The id decides here: 1 gives the standard set and 0 gives KUnknown, whatever the name
        // says.
        EXPECT_EQ(OTU::ExtractCustomMenuSetReference(transfer.get(), *tree, reference->parent, File(), nullptr),
                  c.expected);
    }
    // Unlike a layout, a menu set of KUnknown is still written, as an element with a name that
    // says there is none.
    TF_XML_Result* missing = OTU::EmbedCustomMenuSetReference(transfer.get(), *tree, root, KUnknown, File());
    EXPECT_EQ(tree->GetAttribute(u"name", missing), u"<No menu set>");
}

TEST_F(ReferenceTransferTest, ABaseDirectoryIsReadOnlyFromARemoteElement) {
    uint32_t id = 0;
    // The entry is created with true, which comes back below as relative; the document stores the
    // opposite sense, so absolute is False. CreateNewEntry also fills in id, which the entry is
    // then opened with.
    Must(File().GetBaseDirectoryCatalog().CreateNewEntry(u"file:pictures/", true, id));
    DBBaseDirectoryEntry entry(File().GetBaseDirectoryCatalog(), HBInt32Key(id));
    TF_XML_Result* remote = tree->AddChild(u"Remote", {}, root);
    ASSERT_TRUE(OTU::EmbedBaseDirectoryReference(transfer.get(), *tree, remote, entry));
    EXPECT_EQ(tree->GetAttribute(u"absolute", tree->GetFirstChild(remote)), u"False");
    unistring name;
    bool relative = false;
    // The id is the return value, while path and flag come back through name and relative. Both
    // start with other values, so the checks below show that they were filled in.
    EXPECT_EQ(OTU::ExtractBaseDirectoryReference(transfer.get(), *tree, remote, File().GetBaseDirectoryCatalog(), name,
                                                 relative, {}),
              id);
    EXPECT_EQ(name, u"file:pictures/");
    EXPECT_TRUE(relative);
    // The child stays untouched and just its parent is renamed, which is enough for the reader to
    // pass over it and return 0.
    remote->name = u"Local";
    EXPECT_EQ(OTU::ExtractBaseDirectoryReference(transfer.get(), *tree, remote, File().GetBaseDirectoryCatalog(), name,
                                                 relative, {}),
              0U);
}

TEST_F(ReferenceTransferTest, ATriggerKeepsItsModesScriptAndParameter) {
    ScriptTrigger trigger = MakeTrigger(TriggerEvent::kOnWindowTransaction, script, u"\"from the trigger\"");
    // Two modes joined as bits show that each is written and read on its own and that they are put
    // together again.
    trigger.SetFlags(ScriptTrigger::kBrowseMode | ScriptTrigger::kPreviewMode);
    // Set before the round trip and compared after it, to show that moving a window transaction
    // trigger leaves this preference as it was.
    File().GetPreferences().windowTransactionFieldName = u"Log";
    const std::unique_ptr<ScriptTrigger> read = RoundTrip(trigger);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetEventID(), TriggerEvent::kOnWindowTransaction);
    EXPECT_EQ(read->GetFlags(), ScriptTrigger::kBrowseMode | ScriptTrigger::kPreviewMode);
    EXPECT_EQ(read->GetScriptKey(), script);
    ASSERT_TRUE(read->GetParamText());
    EXPECT_EQ(read->GetParamText()->GetString(), u"\"from the trigger\"");
    EXPECT_EQ(File().GetPreferences().windowTransactionFieldName, u"Log");
    // The parameter belongs to the script.
    EXPECT_NE(Document().find("<ScriptReference"), std::string::npos);
    EXPECT_NE(Document().find("<Calculation><Text>"), std::string::npos);
    // The order of the two positions shows that the script reference opens before the parameter's
    // calculation. Document() still renders the written tree, which RoundTrip does not alter.
    EXPECT_LT(Document().find("<ScriptReference"), Document().find("<Calculation>"));

    // Any value of a mode sets it.
    TF_XML_Result* element = tree->AddChild(u"ScriptTrigger", {}, root);
    tree->SetAttribute(u"id", u"5", element);
    tree->SetAttribute(u"findMode", u"False", element);
    const auto modes = OTU::ExtractScriptTrigger(transfer.get(), *tree, element, File());
    ASSERT_TRUE(modes);
    // The attribute says False and the find mode is on all the same, as its presence is what
    // counts.
    EXPECT_EQ(modes->GetFlags(), ScriptTrigger::kFindMode);
    // An element without a script reference still gives a trigger, with KNull as its script. An id
    // is required, though: once it is emptied below, the result is null.
    EXPECT_EQ(modes->GetScriptKey(), KNull);
    tree->SetAttribute(u"id", u"", element);
    EXPECT_FALSE(OTU::ExtractScriptTrigger(transfer.get(), *tree, element, File()));
}

TEST_F(ReferenceTransferTest, ATriggerFindsItsScriptInTheFileThatItNames) {
    OtherFile other = AddOtherFile(u"Tools");
    ASSERT_TRUE(dynamic_cast<TFFileUser*>(other.file.get()));
    // This script comes first so that Greet gets a key in the other file that differs from the key
    // of script here. With equal keys the checks below could not tell which file was searched.
    AddScript(*other, u"Setup");
    const HBAbstractKey remote = AddScript(*other, u"Greet");
    ASSERT_NE(remote, script);
    ScriptTrigger trigger = MakeTrigger(TriggerEvent::kOnWindowTransaction, remote, u"1 + 1");
    // A script key counts within one file, so the trigger also has to carry the reference that
    // says which file that is.
    trigger.SetFileRefKey(other.reference);
    std::unique_ptr<ScriptTrigger> read = RoundTrip(trigger);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetFileRefKey(), other.reference);
    EXPECT_EQ(read->GetScriptKey(), remote);  // not this file's script of that name
    ASSERT_TRUE(read->GetParamText());
    EXPECT_EQ(read->GetParamText()->GetString(), u"1 + 1");

    // A file out of reach keeps the key that the script has there.
    const auto pasted = Parse(Document());
    TF_XML_Result* element = pasted->GetFirstChild(pasted->GetNextPeer(nullptr));
    TF_XML_Result* source = pasted->GetNextChildByName(u"DataSourceReference", element);
    ASSERT_TRUE(source);
    // This file knows the source Lost, but its path leads to no file that could be opened.
    // Renaming the reference points the trigger at it, so the file key resolves while the script
    // cannot be looked up.
    const HBAbstractKey lost = AddDataSource(u"Lost", u"file:nowhere/lost.tfp12");
    pasted->SetAttribute(u"name", u"Lost", source);
    read = OTU::ExtractScriptTrigger(transfer.get(), *pasted, element, File());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetFileRefKey(), lost);
    EXPECT_EQ(read->GetScriptKey(), remote);
    // The parameter survives too, so an unreachable file costs the trigger none of its parts.
    ASSERT_TRUE(read->GetParamText());
}

TEST_F(ReferenceTransferTest, ATooltipIsACalculation) {
    Text tooltip;
    EXPECT_FALSE(OTU::ExtractTooltip(transfer.get(), *tree, root, tooltip, File()));
    // The inner call runs first and makes Tooltip, and Calculation is then placed inside it.
    TF_XML_Result* element = tree->AddChild(u"Calculation", {}, tree->AddChild(u"Tooltip", {}, root));
    tree->AddChild(u"Text", u"\"Tip\"", element);
    EXPECT_TRUE(OTU::ExtractTooltip(transfer.get(), *tree, root, tooltip, File()));
    // The quotes are still there because the tooltip holds the formula and not its result.
    EXPECT_EQ(tooltip.GetString(), u"\"Tip\"");
}

}  // namespace
}  // namespace Zelto::Test
