/*
 * Copies scripts between files as XML and checks their steps, flags, names and references, up to
 * running a copy and comparing its result. WriteScripts turns scripts into a document, and Paste
 * reads one into the destination's script catalog between Open and Commit, collecting new keys in
 * the fixture's pasted list. In plain mode a script keeps its id and is refused when that id is
 * taken; the add-on modes give it a new key instead. Other tests read options or a step list
 * directly, without a whole script around them. Accounts with limited access show what is left out
 * on writing and on reading.
 */
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/security/DBPrivileges.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/PassedOverAttributes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "engine/xml/transfer/catalogs/CopiedSchema.h"
#include "engine/xml/transfer/catalogs/ObjectTransferScriptSteps.h"
#include "engine/xml/transfer/catalogs/ObjectTransferScripts.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

/// Writes the scripts of the keys, last first, under "ScriptCatalog" in a document of the version.
std::string WriteScripts(TFFileUser& file, const std::vector<HBAbstractKey>& keys,
                         const char16_t* version = u"2.3.0.0") {
    const auto transfer = ObjectTransferServicesBase::CREATE(kObjectTransferType_Scripts, kCurrentXMLVersion, nullptr);
    transfer->SetCatalogs(&file.GetScriptCatalog(), nullptr);
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = tree->AddPeer(u"TFObjectTransfer", {});
    tree->SetAttribute(u"version", version, root);
    TF_XML_Result* element = tree->AddChild(u"ScriptCatalog", {}, root);
    // Although the keys are taken from the back, the document ends up in their given order: a
    // paste of it reports the same keys in the same sequence.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        TFScript(file.GetScriptCatalog(), *key).CallSerializeToXML(*tree, element, transfer.get());
    }
    return Rendered(tree);
}

struct ScriptTransferTest : CatalogTransferFixture {
    /// Reads the document's scripts into the destination's open script catalog.
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document,
                                              const std::function<void(ObjectTransferBase&)>& configure = {}) {
        TFScriptCatalog& scripts = destination->GetScriptCatalog();
        Must(scripts.Open());
        auto transfer = MakeTransfer(kObjectTransferType_Scripts, scripts);
        transfer->SetKeys(&pasted);
        // Runs after the fixture's own settings and before the first member is read, so it can
        // change the mode or take the logger away again.
        if (configure) configure(*transfer);
        // The list of pasted keys is not cleared here; a test that pastes twice does so itself
        // when it wants only the latest keys.
        ReadMembers(*transfer, scripts, document);
        Must(scripts.Commit());
        return transfer;
    }
    // Sets both groups of flags outright and does not add to them. Leaving out privateFlags
    // therefore clears the private ones.
    static void SetFlags(TFFileUser& file, const HBAbstractKey& key, uint64_t flags, uint64_t privateFlags = 0) {
        TFScript script(file.GetScriptCatalog(), key);
        Must(script.Open());
        script.SetMemberFlags(flags);
        script.SetPrivateMemberFlags(privateFlags);
        Must(script.Commit());
    }
    // Gives the ids in step order, so a comparison also notices steps that changed places.
    static std::vector<int> StepIds(TFFileUser& file, const HBAbstractKey& key) {
        TFScript script(file.GetScriptCatalog(), key);
        std::vector<int> ids;
        for (const ScriptStep& step : *script.GetStepList()) ids.push_back(static_cast<int>(step.Id()));
        return ids;
    }
    std::string Id(const HBAbstractKey& key) const { return std::to_string(key.GetSerialKeyValue()); }
};

TEST_F(ScriptTransferTest, ScriptsKeepTheirStepsOptionsAndIdentityInAnotherFile) {
    ScriptWriter tools(File(), u"Tools");
    const HBAbstractKey folder = tools.Commit();
    // A folder is a script with a flag: this one opens it, and a second script of the same name
    // with kFolderEnd closes it.
    SetFlags(File(), folder, DBCatalogMember::kFolderStart);
    ScriptWriter compute(File(), u"Compute");
    compute.Set(u"$x", u"20").Add(StepId::kComment).Exit(u"$x * 2");
    const HBAbstractKey computeKey = compute.Commit();
    {
        // This local hides the fixture's key of the same name. The block ends its scope, so the
        // key list below again takes the fixture's script.
        TFScript script(File().GetScriptCatalog(), computeKey);
        Must(script.Open());
        script.SetMemberFlags(DBCatalogMember::kHidden);
        script.SetPrivateMemberFlags(TFScript::kRunWithFullAccess | TFScript::kShownAsShortcut);
        Must(script.SetCompatibility(7));
        script.AddTag(u"maths");
        Must(script.Commit());
    }
    ScriptWriter end(File(), u"Tools");
    const HBAbstractKey marker = end.Commit();
    SetFlags(File(), marker, DBCatalogMember::kFolderEnd);
    const HBAbstractKey separator = ScriptWriter(File(), u"-").Commit();

    const std::vector<HBAbstractKey> keys{script, folder, computeKey, marker, separator};
    const auto transfer = Paste(WriteScripts(File(), keys));
    // The document's order and ids are both kept, which lets the loop below use one key for both
    // files.
    EXPECT_EQ(pasted, keys);
    EXPECT_EQ(transfer->GetCreatedCount(), keys.size());

    destination.Reopen();
    for (const HBAbstractKey& key : keys) {
        const TFScript source(File().GetScriptCatalog(), key);
        const TFScript copy(destination->GetScriptCatalog(), key);
        ASSERT_TRUE(copy.Exists());
        EXPECT_EQ(copy.GetName(), source.GetName());
        EXPECT_EQ(copy.GetMemberFlags(), source.GetMemberFlags());
        EXPECT_EQ(copy.GetPrivateMemberFlags(), source.GetPrivateMemberFlags());
        EXPECT_EQ(copy.GetCompatibility(), source.GetCompatibility());
        EXPECT_EQ(copy.GetTagListString(), source.GetTagListString());
        EXPECT_EQ(copy.GetUUID(false), source.GetUUID(true));
        EXPECT_EQ(StepIds(destination.File(), key), StepIds(File(), key)) << Id(key);
    }
    // Fixed ids beside the comparison with the source: setting the variable is 141, the comment 89
    // and the exit 103.
    EXPECT_EQ(StepIds(destination.File(), computeKey), (std::vector<int>{141, 89, 103}));
    EXPECT_EQ(destination->GetScriptCatalog().GetMemberFlags(computeKey) & TFScript::kHidden, TFScript::kHidden);
}

// A folder, its end and a separator, read from their copy, leave none of their attributes unread: the folder's and the
// separator's marks say again what the flags of their options carry.
TEST_F(ScriptTransferTest, AFolderAndASeparatorReadAllTheirAttributes) {
    ScriptWriter tools(File(), u"Tools");
    const HBAbstractKey folder = tools.Commit();
    SetFlags(File(), folder, DBCatalogMember::kFolderStart);
    ScriptWriter end(File(), u"Tools");
    const HBAbstractKey marker = end.Commit();
    SetFlags(File(), marker, DBCatalogMember::kFolderEnd);
    const HBAbstractKey separator = ScriptWriter(File(), u"-").Commit();

    TFScriptCatalog& scripts = destination->GetScriptCatalog();
    Must(scripts.Open());
    const auto transfer = MakeTransfer(kObjectTransferType_Scripts, scripts);
    // Parsed here and not handed to Paste, because the tree is needed after the reading: it knows
    // which attributes were asked for.
    const auto tree = Parse(WriteScripts(File(), {folder, marker, separator}));
    TF_XML_Result* root = tree->GetNextPeer(nullptr);
    // From the root down to the catalog element and on to its first member, then along the
    // siblings. Each element is read by a new member without a key.
    for (TF_XML_Result* member = tree->GetFirstChild(tree->GetFirstChild(root)); member; member = member->next)
        scripts.MakeMember(KUnknown)->CallDeserializeFromXML(*tree, member, transfer.get());
    Must(scripts.Commit());
    std::string unread;
    for (const auto& each : tree->FindUnread(root, 20, &kPassedOverAttributes).names) {
        // Only attributes are gathered; an unread element alone does not fail the test.
        if (each.attribute) unread += " " + each.place.ToUTF8();
    }
    EXPECT_EQ(unread, "");
}

// The id written in the step belongs to another layout in the destination, so the step must not
// simply keep it but has to find the layout that was pasted.
TEST_F(ScriptTransferTest, AStepReachesThePastedLayoutUnderTheKeyThatItGot) {
    const HBAbstractKey show =
        ScriptWriter(File(), u"Show invoices").Add(StepId::kGoToLayout).Layout(invoices.layout).Commit();
    CopySchema(*this);
    // The destination's own layouts hold the ids of the source's, so the pasted ones get other keys.
    TFLayoutCatalog& layouts = destination->GetLayoutCatalog();
    // Adds layouts until the last id reaches that of the invoices layout. If that were 2 and the
    // last one 1, a single round would do. This relies on each new layout getting a higher id.
    while (layouts.GetLastMemberKey().GetSerialKeyValue() < invoices.layout.GetSerialKeyValue()) {
        AddLayout(destination.File(), u"Mine", customers.occurrence);
    }
    const auto writer = MakeTransfer(kObjectTransferType_Layouts, Layouts(), &File().GetTableAliasCatalog());
    const std::string document = WriteMembers(*writer, Layouts(), {invoices.layout}, u"LayoutCatalog");
    // The occurrence catalog goes along because a layout refers to the table occurrence it is
    // based on.
    const auto reader = MakeTransfer(kObjectTransferType_Layouts, layouts, &destination->GetTableAliasCatalog());
    SetMode(*reader, ObjectTransferProcessingMode::kAddonUpdate);
    reader->SetKeys(&pasted);
    ReadMembers(*reader, layouts, document);
    ASSERT_EQ(pasted.size(), 1u);
    const HBAbstractKey pastedLayout = pasted.front();
    // Guards the point of the test: with equal keys, a step that kept its old id would pass as
    // well.
    ASSERT_NE(pastedLayout, invoices.layout);
    // Leaves the list to the script, whose key is compared next.
    pasted.clear();

    Paste(WriteScripts(File(), {show}));
    ASSERT_EQ(pasted, std::vector<HBAbstractKey>{show});
    destination.Reopen();
    TFScript copy(destination->GetScriptCatalog(), show);
    ASSERT_EQ(copy.GetStepList()->GetCount(), 1);
    EXPECT_EQ((*copy.GetStepList())[0].GetReferenceKey(), pastedLayout);
}

TEST_F(ScriptTransferTest, OlderDocumentsCarryTheStepsInTheirOwnForm) {
    const HBAbstractKey key = ScriptWriter(File(), u"Compute").Set(u"$x", u"20").Exit(u"$x * 2").Commit();
    const std::string document = WriteScripts(File(), {key}, u"1.0.0.0");
    ASSERT_NE(document.find("<ObjectList membercount=\"2\"><Step "), std::string::npos) << document;
    Paste(document);
    destination.Reopen();
    EXPECT_EQ(StepIds(destination.File(), key), (std::vector<int>{141, 103}));
}

// The first part compares the whole text of a script without steps; the second looks for the marks
// of folders, their ends and separators.
TEST_F(ScriptTransferTest, AScriptIsWrittenAsItsElement) {
    ScriptWriter compute(File(), u"Compute");
    const HBAbstractKey key = compute.Commit();
    SetFlags(File(), key, DBCatalogMember::kHidden, TFScript::kRunWithFullAccess);
    EXPECT_EQ(WithoutUUIDs(WriteScripts(File(), {key})),
              "<TFObjectTransfer version=\"2.3.0.0\"><ScriptCatalog>"
              "<Script id=\"" +
                  Id(key) +
                  "\" name=\"Compute\"><UUID/>"
                  "<Options hidden=\"True\" access=\"ReadWrite\" SiriShortcutVisible=\"False\" "
                  "runwithfullaccess=\"True\" compatibility=\"0\">8</Options>"
                  "<TagList></TagList></Script></ScriptCatalog></TFObjectTransfer>");

    // Folders, their markers and separators keep their plain names and carry no steps.
    const HBAbstractKey folder = ScriptWriter(File(), u"Tools").Set(u"$a", u"1").Commit();
    const HBAbstractKey marker = ScriptWriter(File(), u"Tools").Commit();
    const HBAbstractKey both = ScriptWriter(File(), u"Both").Commit();
    const HBAbstractKey separator = ScriptWriter(File(), u"-").Set(u"$a", u"1").Commit();
    SetFlags(File(), folder, DBCatalogMember::kFolderStart);
    SetFlags(File(), marker, DBCatalogMember::kFolderEnd);
    // With both the start and the end flag in play the folder form wins: isFolder is "True" and
    // not "Marker".
    SetFlags(File(), both, DBCatalogMember::kFolderMarker);
    const struct {
        HBAbstractKey key;
        std::string attributes;
        bool steps;
    } cases[] = {
        {folder, "name=\"Tools\" isFolder=\"True\"", false},
        {marker, "name=\"Tools\" isFolder=\"Marker\"", false},
        {both, "name=\"Both\" isFolder=\"True\"", false},
        {separator, "name=\"-\" isSeparatorItem=\"True\"", true},
    };
    for (const auto& c : cases) {
        const std::string document = WriteScripts(File(), {c.key});
        EXPECT_NE(document.find("<Script id=\"" + Id(c.key) + "\" " + c.attributes + ">"), std::string::npos)
            << document;
        // The search gives npos when no list with one step stands in the text, so the comparison
        // turns it into a yes or no that must equal the case's flag.
        EXPECT_EQ(document.find("<ObjectList membercount=\"1\"><Step ") != std::string::npos, c.steps) << document;
    }
    // A script without steps has no list at all.
    EXPECT_EQ(WriteScripts(File(), {key}).find("ObjectList"), std::string::npos);
}

// Writing has a text for kUnknown but an empty one for a value outside the levels. Reading ignores
// case, and an empty text gives kUnknown, the same as "UnknownAccess".
TEST_F(ScriptTransferTest, AccessLevelsHaveTheirTexts) {
    EXPECT_EQ(ObjectTransferScripts::GetScriptAccessLevelString(DBAccessLevel::kUnknown), u"UnknownAccess");
    EXPECT_EQ(ObjectTransferScripts::GetScriptAccessLevelString(DBAccessLevel::kReadOnly), u"ReadOnly");
    EXPECT_EQ(ObjectTransferScripts::GetScriptAccessLevelString(static_cast<DBAccessLevel>(4)), u"");
    EXPECT_EQ(ObjectTransferScripts::GetScriptAccessLevelType(u"readwrite"), DBAccessLevel::kReadWrite);
    EXPECT_EQ(ObjectTransferScripts::GetScriptAccessLevelType(u"NOACCESS"), DBAccessLevel::kNone);
    EXPECT_EQ(ObjectTransferScripts::GetScriptAccessLevelType(u"UnknownAccess"), DBAccessLevel::kUnknown);
    EXPECT_EQ(ObjectTransferScripts::GetScriptAccessLevelType(u""), DBAccessLevel::kUnknown);
}

TEST_F(ScriptTransferTest, OptionsWithoutTheirFlagsClearThem) {
    const HBAbstractKey key = ScriptWriter(File(), u"Compute").Commit();
    SetFlags(File(), key, DBCatalogMember::kHidden, TFScript::kRunWithFullAccess | TFScript::kShownAsShortcut);
    // Neither a flag attribute nor a number as content is given, just the compatibility.
    const auto tree = Parse("<Options compatibility=\"12\"></Options>");
    TFScript script(File().GetScriptCatalog(), key);
    ObjectTransferScripts::Replace_Options(*tree, tree->GetNextPeer(nullptr), script);
    Must(script.Commit());
    const TFScript changed(File().GetScriptCatalog(), key);
    // The two groups behave differently: the private flags drop to 0 because the element does not
    // name them, while kHidden among the member flags stays.
    EXPECT_EQ(changed.GetPrivateMemberFlags(), 0u);
    EXPECT_EQ(changed.GetMemberFlags(), DBCatalogMember::kHidden);
    EXPECT_EQ(changed.GetCompatibility(), 12u);
}

TEST_F(ScriptTransferTest, ATakenIdIsRefusedAndLoggedAndAddOnsMakeNewScriptsOfTheSameName) {
    const std::string document = WriteScripts(File(), {script});
    Paste(document);
    ASSERT_TRUE(TFScript(destination->GetScriptCatalog(), script).Exists());
    // Cleared so that an empty list after the second paste proves the refusal.
    pasted.clear();
    const auto transfer = Paste(document);
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(transfer->GetClashCount(), 1u);
    ASSERT_EQ(logger->entries.size(), 1u);
    EXPECT_EQ(logger->entries[0].message, (ResourceId{165, 5}));
    EXPECT_EQ(logger->entries[0].code, 10016);
    // Each member is named, with its UUID.
    ASSERT_EQ(logger->entries[0].parameters.size(), 2u);
    // The incoming script comes first, then the one that holds the id. Both are called Greet, so
    // only the UUID could tell them apart in the message.
    EXPECT_EQ(logger->entries[0].parameters[0],
              u"\"Greet\" (UUID " + TFScript(File().GetScriptCatalog(), script).GetUUID().ConvertToHex() + u')');
    EXPECT_EQ(logger->entries[0].parameters[1],
              u"\"Greet\" (UUID " + TFScript(destination->GetScriptCatalog(), script).GetUUID().ConvertToHex() + u')');

    for (const uint32_t mode :
         {ObjectTransferProcessingMode::kAddonInstall, ObjectTransferProcessingMode::kAddonUpdate}) {
        pasted.clear();
        // The id is still taken in both rounds, and the mode alone decides that a new key is given
        // out instead of a refusal.
        Paste(document, [&](ObjectTransferBase& transfer) { SetMode(transfer, mode); });
        ASSERT_EQ(pasted.size(), 1u);
        EXPECT_NE(pasted.front(), script);
        // Scripts may share a name.
        EXPECT_EQ(destination->GetScriptCatalog().GetMemberName(pasted.front()), u"Greet");
    }
    // Still the one entry from the plain paste: the add-on modes log no clash.
    EXPECT_EQ(logger->entries.size(), 1u);
}

TEST_F(ScriptTransferTest, ARestrictedAccountWritesOnlyScriptsItMayChangeAndPastesNone) {
    const HBAbstractKey denied = ScriptWriter(File(), u"Denied").Commit();
    const HBAbstractKey runnable = ScriptWriter(File(), u"Runnable").Commit();
    const HBAbstractKey editable = ScriptWriter(File(), u"Editable").Commit();
    // The default is ReadWrite with two exceptions, so Editable gets its access from the default,
    // while Denied and Runnable fall below it.
    TFFileUser& restricted = OpenInNewSession(
        AddAccount(File(), u"Reader", AddPrivilegeSet(File(), u"Reader", [&](DBPrivileges& privileges) {
                       TFScriptCatalog::SetDefaultPrivileges(privileges, DBAccessLevel::kReadWrite);
                       TFScriptCatalog::SetPrivileges(privileges, denied, DBAccessLevel::kNone);
                       TFScriptCatalog::SetPrivileges(privileges, runnable, DBAccessLevel::kReadOnly);
                   })));
    const std::string document = WriteScripts(restricted, {denied, runnable, editable});
    // The others are left out whole, never as empty elements.
    EXPECT_NE(document.find("<ScriptCatalog><Script id=\"" + Id(editable) + "\" name=\"Editable\">"), std::string::npos)
        << document;

    // The set grants no new scripts, so a paste into its file makes none.
    const std::string copy = WriteScripts(File(), {script});
    TFScriptCatalog& scripts = restricted.GetScriptCatalog();
    const size_t before = scripts.GetMemberCount();
    Must(scripts.Open());
    const auto transfer = MakeTransfer(kObjectTransferType_Scripts, scripts);
    // This mode avoids a refusal for the taken id, which leaves the account's rights as the reason
    // why nothing is made.
    SetMode(*transfer, ObjectTransferProcessingMode::kAddonUpdate);
    transfer->SetKeys(&pasted);
    ReadMembers(*transfer, scripts, copy);
    Must(scripts.Commit());
    EXPECT_TRUE(pasted.empty());
    // Counts again in a new session, so a script that was stored without being reported would be
    // noticed.
    EXPECT_EQ(Reopen().GetScriptCatalog().GetMemberCount(), before);
}

// The account without full access may still paste the script; it just loses the flag. The right to
// create scripts is therefore granted explicitly, as the paste would otherwise fail before the
// flag matters.
TEST_F(ScriptTransferTest, OnlyAnAccountWithFullAccessPastesAScriptThatRunsWithFullAccess) {
    SetFlags(File(), script, 0, TFScript::kRunWithFullAccess);
    const std::string document = WriteScripts(File(), {script});
    const auto author = AddAccount(destination.File(), u"Author",
                                   AddPrivilegeSet(destination.File(), u"Authors", [](DBPrivileges& privileges) {
                                       Must(privileges.SetFileOptions(Privilege::kCreateScripts));
                                       TFScriptCatalog::SetDefaultPrivileges(privileges, DBAccessLevel::kReadWrite);
                                   }));
    // The limited account goes first, then the default one with full access. The first round
    // leaves a copy behind, and the add-on mode lets the second round paste the same document
    // again.
    for (const bool fullAccess : {false, true}) {
        if (fullAccess) {
            destination.Reopen();
        } else {
            destination.Reopen(author);
        }
        pasted.clear();
        Paste(document,
              [&](ObjectTransferBase& transfer) { SetMode(transfer, ObjectTransferProcessingMode::kAddonUpdate); });
        ASSERT_EQ(pasted.size(), 1u) << fullAccess;
        const TFScript copy(destination->GetScriptCatalog(), pasted.front());
        // The expected flag equals the loop variable: dropped in the first round, kept in the
        // second.
        EXPECT_EQ(copy.RunsWithFullAccess(), fullAccess);
    }
}

TEST_F(ScriptTransferTest, WithoutLoggerOrProcessingInformationAClashIsStillCounted) {
    const std::string document = WriteScripts(File(), {script});
    Paste(document);
    pasted.clear();
    // MakeTransfer has set both by now, so they are taken away again before the reading starts. A
    // clash must then be handled without following either pointer.
    const auto transfer = Paste(document, [](ObjectTransferBase& transfer) {
        transfer.SetXMLDeserializeLogger(nullptr);
        transfer.SetProcessingInfo(nullptr);
    });
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(transfer->GetClashCount(), 1u);
    // The fixture's logger still exists but was detached, so it hears nothing of the clash.
    EXPECT_TRUE(logger->entries.empty());
}

TEST_F(ScriptTransferTest, WithoutTheStepsSwitchNoListIsWrittenOrRead) {
    const HBAbstractKey key = ScriptWriter(File(), u"Compute").Set(u"$a", u"1").Exit(u"$a").Commit();
    const std::string document = WriteScripts(File(), {key});
    ASSERT_NE(document.find("<ObjectList membercount=\"2\">"), std::string::npos);
    // The document does contain the list, as the assertion above makes sure; it is the reading
    // transfer that passes over it. The cast relies on MakeTransfer giving an
    // ObjectTransferScripts for this type.
    Paste(document,
          [](ObjectTransferBase& transfer) { static_cast<ObjectTransferScripts&>(transfer).SetIncludeSteps(false); });
    ASSERT_EQ(pasted, std::vector<HBAbstractKey>{key});
    destination.Reopen();
    // The script itself arrives with its key and name, only without steps.
    EXPECT_TRUE(StepIds(destination.File(), key).empty());
    EXPECT_EQ(destination->GetScriptCatalog().GetMemberName(key), u"Compute");
}

TEST_F(ScriptTransferTest, AStepListReadsEveryStepThatStandsInItWhateverItsCountAndAppendsThem) {
    const HBAbstractKey key = ScriptWriter(File(), u"Compute").Add(StepId::kComment).Commit();
    // The count attribute is passed in whole, or left out, while the content stays the same: two
    // steps with an element between them that is not a step.
    const auto list = [](const std::string& count) {
        return "<ObjectList" + count +
               "><Step id=\"141\" enable=\"True\"/><Other/><Step id=\"103\" enable=\"False\"/>"
               "</ObjectList>";
    };
    const struct {
        std::string count;
        // A disabled step is noted with a negative id. The script starts with 89, then 141 and the
        // disabled 103 are appended, which gives 89, 141, -103 whether the count says 1, says 9 or
        // is absent.
        std::vector<int> ids;
    } cases[] = {
        {" membercount=\"1\"", {89, 141, -103}},
        {" membercount=\"9\"", {89, 141, -103}},
        {"", {89, 141, -103}},
    };
    for (const auto& c : cases) {
        // Each case starts from the one step that the script has.
        TFScript script(File().GetScriptCatalog(), key);
        Must(script.Open());
        while (script.GetStepList().GetCount() > 1) script.GetStepList()->Delete(1);
        // The steps were removed through the list and not through a setter of the script, so the
        // script is told of the change before it is committed.
        script.SetChanged();
        Must(script.Commit());

        ObjectTransferScriptSteps steps;
        steps.SetCatalogs(&File().GetScriptCatalog(), nullptr);
        // Steps have no owner in the element, so the key says which script receives them. It is
        // passed by address and must stay alive while reading.
        steps.SetCatalogMemberKey(&key);
        std::vector<HBAbstractKey> keys;
        steps.SetKeys(&keys);
        const auto tree = Parse(list(c.count));
        Must(File().GetScriptCatalog().Open());
        EXPECT_TRUE(steps.CallDeserializeFromXML(*tree, tree->GetNextPeer(nullptr), &steps));
        Must(File().GetScriptCatalog().Commit());
        // The key reported is that of the script, once, and not one for each step.
        EXPECT_EQ(keys, std::vector<HBAbstractKey>{key}) << c.count;
        std::vector<int> ids;
        TFScript read(File().GetScriptCatalog(), key);
        for (const ScriptStep& step : *read.GetStepList()) {
            ids.push_back(step.IsStepEnabled() ? static_cast<int>(step.Id()) : -static_cast<int>(step.Id()));
        }
        EXPECT_EQ(ids, c.ids) << c.count;
    }

    // In template mode a script that has steps takes none.
    const size_t before = StepIds(File(), key).size();
    ASSERT_GT(before, 0u);
    ObjectTransferScriptSteps steps;
    steps.SetCatalogs(&File().GetScriptCatalog(), nullptr);
    steps.SetCatalogMemberKey(&key);
    // The same list that was appended three times above now leaves the script as it is.
    steps.CreatingTFITemplates(true);
    const auto tree = Parse(list(" membercount=\"3\""));
    Must(File().GetScriptCatalog().Open());
    steps.CallDeserializeFromXML(*tree, tree->GetNextPeer(nullptr), &steps);
    Must(File().GetScriptCatalog().Commit());
    EXPECT_EQ(StepIds(File(), key).size(), before);
}

/// Two files in sessions that run scripts.
struct ScriptRunTransferTest : testing::Test {
    // The file in which the scripts are written and run first; target receives the copies.
    ScriptRunner source;
    ScriptRunner target;
};

// Main sets $x to 20 and passes 21 to Twice, which returns 42. Main notes this result, which Run
// hands back as "42", and exits with "42!", which becomes lastResult.
TEST_F(ScriptRunTransferTest, ACopiedScriptRunsInTheOtherFileWithTheSameResult) {
    const HBAbstractKey twice = source.Script(u"Twice").Exit(u"Get(ScriptParameter) * 2").Commit();
    ScriptWriter main = source.Script(u"Main");
    main.Set(u"$x", u"20").Perform(twice, u"$x + 1").Note(u"Get(ScriptResult)").Exit(u"Get(ScriptResult) & \"!\"");
    const HBAbstractKey mainKey = main.Commit();
    EXPECT_EQ(source.Run(mainKey), "42");
    EXPECT_EQ(source.lastResult, u"42!");

    // The other file has a script of its own where the copies would go, so that they get other keys.
    target.Script(u"Other").Commit();
    // Twice stands before Main, so it is already in the target when the step that performs it is
    // read.
    const std::string document = WriteScripts(source.File(), {twice, mainKey});
    TFScriptCatalog& scripts = target.File().GetScriptCatalog();
    Must(scripts.Open());
    const auto transfer = ObjectTransferServicesBase::CREATE(kObjectTransferType_Scripts, kCurrentXMLVersion, nullptr);
    transfer->SetCatalogs(&scripts, nullptr);
    // Passed by address below, so it has to stay alive as long as the transfer reads. The empty
    // braces set its other members to zero values.
    DynTempXML_ProcessingInfo info{};
    info.processingMode = ObjectTransferProcessingMode::kAddonUpdate;
    transfer->SetProcessingInfo(&info);
    std::vector<HBAbstractKey> pasted;
    transfer->SetKeys(&pasted);
    CatalogTransferFixture::ReadMembers(*transfer, scripts, document);
    Must(scripts.Commit());
    ASSERT_EQ(pasted.size(), 2u);
    // Without this the run below would prove little, because an unchanged key in Main's step would
    // also reach Twice.
    EXPECT_NE(pasted[0], twice);

    target.Reopen();
    // The same note and the same result as in the source show that both the calculations and the
    // call from Main to Twice survived the copy.
    EXPECT_EQ(target.Run(pasted[1]), "42");
    EXPECT_EQ(target.lastResult, u"42!");
}

}  // namespace
}  // namespace Zelto::Test
