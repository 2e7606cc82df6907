/*
 * Sends extended privileges through XML between two files, with the weight on how their references
 * to privilege sets are matched in the destination. Set-up puts the clerks' set into both files
 * before a test starts, because a reference is matched with the sets already there. Most tests
 * then copy a privilege from the source, or write the XML by hand, paste it and compare the list
 * of sets it ends up with. Replace works inside the source catalog instead, and the last test
 * repeats a paste under an account with fewer rights.
 */
#include "datacore/resource/DBResource.h"
#include "datacore/security/DBPrivilegeExtensions.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/catalogs/ObjectTransferExtendedPrivileges.h"
#include "engine/xml/transfer/catalogs/SecurityTransferFixture.h"

namespace Zelto::Test {
namespace {

struct ExtendedPrivilegeTransferTest : SecurityTransferFixture {
    void SetUp() override {
        clerks = AddClerks(File());
        // The set has to be in the destination before a paste; a reference that finds no set is
        // dropped from the list.
        CopySets({clerks});
    }
    DBPrivilegeExtensionsCatalog& Extensions() const { return File().GetPrivilegeExtensionsCatalog(); }
    DBPrivilegeExtensionsCatalog& Pasted() const { return destination->GetPrivilegeExtensionsCatalog(); }
    std::string Copy(const std::vector<HBAbstractKey>& keys) {
        const auto transfer = MakeTransfer(kObjectTransferType_ExtendedPrivileges, Extensions());
        return WriteMembers(*transfer, Extensions(), keys, u"ExtendedPrivilegesCatalog");
    }
    // Keys are added to `pasted` on each call, so an unchanged size after a second paste means
    // that nothing was added.
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document,
                                              uint32_t mode = ObjectTransferProcessingMode::kCopyPaste) {
        auto transfer = MakeTransfer(kObjectTransferType_ExtendedPrivileges, Pasted());
        SetMode(*transfer, mode);
        transfer->SetKeys(&pasted);
        ReadMembers(*transfer, Pasted(), document);
        return transfer;
    }
    /// "tfreports", held by the clerks and by full access.
    HBAbstractKey AddReports() {
        DBPrivilegeExtensions extension(Extensions());
        Must(extension.Create());
        Must(extension.SetName(u"tfreports"));
        Must(extension.SetDescription(u"Monthly reports"));
        // The order of these two calls is the order of the references in the document and, after a
        // paste, of the list in the destination: the clerks first, then full access.
        Must(extension.AddPrivilegeSet(clerks));
        Must(extension.AddPrivilegeSet(DBPrivileges::kFullAccess));
        Must(extension.Commit());
        return extension.GetKey();
    }
    HBAbstractKey clerks;
};

TEST_F(ExtendedPrivilegeTransferTest, PastedPrivilegesAreHeldByTheSetsOfTheSameNames) {
    const HBAbstractKey reports = AddReports();
    const std::string document = Copy({reports});
    // The text is compared as a whole, so membercount has to agree with the two references that
    // follow it. Ids and the name of the full access set are taken from the file, as they are not
    // fixed by the test.
    EXPECT_EQ(WithoutUUIDs(document),
              "<TFObjectTransfer version=\"2.3.0.0\"><ExtendedPrivilegesCatalog><ExtendedPrivilege id=\"" +
                  std::to_string(reports.GetSerialKeyValue()) +
                  "\" name=\"tfreports\"><Description>Monthly reports</Description><UUID/><TagList></TagList>"
                  "<ObjectList membercount=\"2\"><PrivilegeSetReference id=\"" +
                  std::to_string(clerks.GetSerialKeyValue()) +
                  "\" name=\"Clerks\"></PrivilegeSetReference><PrivilegeSetReference id=\"1\" name=\"" +
                  DBPrivileges(File(), DBPrivileges::kFullAccess).GetName().ToUTF8() +
                  "\"></PrivilegeSetReference></ObjectList></ExtendedPrivilege></ExtendedPrivilegesCatalog>"
                  "</TFObjectTransfer>");
    const auto reader = Paste(document);
    EXPECT_EQ(pasted, (std::vector<HBAbstractKey>{reports}));
    destination.Reopen();
    const DBPrivilegeExtensions pastedReports(Pasted(), reports);
    EXPECT_EQ(pastedReports.GetName(), u"tfreports");
    EXPECT_EQ(pastedReports.GetDescription(), u"Monthly reports");
    // The clerks' set is looked up by name because its key in the destination need not be the one
    // it has in the source. Full access has the same key in both files.
    EXPECT_EQ(pastedReports.GetPrivilegeSetList(),
              (std::vector<HBAbstractKey>{DestinationSet(u"Clerks"), DBPrivileges::kFullAccess}));
    EXPECT_TRUE(destination->GetPrivilegeExtensionsCatalog().IsGranted(u"tfreports", DestinationSet(u"Clerks")));

    // Under its own id it is refused the second time.
    Paste(document);
    EXPECT_EQ(pasted.size(), 1u);
    ASSERT_EQ(logger->entries.size(), 1u);
    EXPECT_EQ(logger->entries[0].message, (ResourceId{165, 17}));
}

TEST_F(ExtendedPrivilegeTransferTest, ABuiltInSetsIdUnderAnotherNameStandsForTheSetOfThatName) {
    // The destination's "Clerks" has an id of its own; the built-in ids stand for the built-in sets only under their
    // own names, or none.
    Paste(
        "<R><C><ExtendedPrivilege id=\"30\" name=\"tfshared\"><ObjectList>"
        "<PrivilegeSetReference id=\"1\" name=\"clerks\"/><PrivilegeSetReference id=\"2\" name=\"Nobody\"/>"
        "<PrivilegeSetReference id=\"3\" name=\"[read-only access]\"/><PrivilegeSetReference id=\"2\"/>"
        "</ObjectList></ExtendedPrivilege></C></R>");
    ASSERT_EQ(pasted.size(), 1u);
    // Id 1 with the name "clerks" goes by the name, in any case, and finds "Clerks". Id 2 as
    // "Nobody" matches neither way and is dropped. Id 3 with its own name in lower case is
    // read-only access, and id 2 without a name is the data entry set. Four references therefore
    // give three sets.
    EXPECT_EQ(DBPrivilegeExtensions(Pasted(), pasted[0]).GetPrivilegeSetList(),
              (std::vector<HBAbstractKey>{DestinationSet(u"Clerks"), DBPrivileges::kReadOnlyAccess,
                                          DBPrivileges::kDataEntryOnly}));
}

TEST_F(ExtendedPrivilegeTransferTest, BuiltInPrivilegesAreDescribedInTheReadersOwnWords) {
    // New keys: the destination has the built-in ones already, and the names, which it has too, are another's.
    Paste(
        "<R><C><ExtendedPrivilege id=\"1\" name=\"tfweb2\"><Description>Changed</Description></ExtendedPrivilege>"
        "<ExtendedPrivilege id=\"10\" name=\"tften\"><Description>Tenth</Description></ExtendedPrivilege>"
        "<ExtendedPrivilege name=\"tfnone\"><Description>No id</Description>"
        "<ObjectList><PrivilegeSetReference id=\"99\" name=\"Missing\"/></ObjectList></ExtendedPrivilege>"
        "</C></R>",
        ObjectTransferProcessingMode::kAddonUpdate);
    ASSERT_EQ(pasted.size(), 3u);
    // Id 1 in the document marks a built-in privilege, so "Changed" is ignored and the first
    // built-in text is used, although the pasted member gets a new key. Id 10 and the entry
    // without an id are not built in and keep the descriptions they came with.
    EXPECT_EQ(DBPrivilegeExtensions(Pasted(), pasted[0]).GetDescription(),
              Localized(DBPrivilegeExtensions::kBuiltInExtensionStrs[0]));
    EXPECT_EQ(DBPrivilegeExtensions(Pasted(), pasted[1]).GetDescription(), u"Tenth");
    EXPECT_EQ(DBPrivilegeExtensions(Pasted(), pasted[2]).GetDescription(), u"No id");
    // The reference to "Missing" finds no set. The privilege is pasted all the same, with an empty
    // list.
    EXPECT_TRUE(DBPrivilegeExtensions(Pasted(), pasted[2]).GetPrivilegeSetList().empty());
}

TEST_F(ExtendedPrivilegeTransferTest, ReplaceAddsTheDocumentsSetsToThoseHeld) {
    const HBAbstractKey reports = AddReports();
    DBPrivilegeExtensions target(Extensions());
    Must(target.Create());
    Must(target.SetName(u"tftarget"));
    Must(target.AddPrivilegeSet(DBPrivileges::kDataEntryOnly));
    Must(target.Commit());
    // The first and the last place of the element are the same, so it is not written twice.
    EXPECT_EQ(Copy({target.GetKey()}).find("<ObjectList"), Copy({target.GetKey()}).rfind("<ObjectList"));

    ObjectTransferExtendedPrivileges replacer;
    replacer.SetCatalogs(&Extensions(), nullptr);
    auto parsed = FirstMember(Copy({reports}));
    parsed.tree->SetAttribute(u"name", u"tfrenamed", parsed.element);
    // Replace gives -1 as long as no key to replace has been set, and works on the same tree once
    // it has one.
    EXPECT_EQ(replacer.Replace(*parsed.tree, parsed.element).GetNumber(), -1);
    replacer.SetReplacementMode(nullptr, &target.GetKey());
    EXPECT_TRUE(replacer.Replace(*parsed.tree, parsed.element).IsOK());
    const DBPrivilegeExtensions replaced(Extensions(), target.GetKey());
    EXPECT_EQ(replaced.GetName(), u"tfrenamed");
    // The target's own set stays at the front and the document's two follow in their order. The
    // name, by contrast, is overwritten.
    EXPECT_EQ(replaced.GetPrivilegeSetList(),
              (std::vector<HBAbstractKey>{DBPrivileges::kDataEntryOnly, clerks, DBPrivileges::kFullAccess}));
}

TEST_F(ExtendedPrivilegeTransferTest, OnlyWhoManagesThemPastesThem) {
    const std::string document = Copy({AddReports()});
    const auto clerk = AddAccount(destination.File(), u"Clerk", DBPrivileges::kDataEntryOnly);
    // Counted before the switch to the clerk and again after the switch back, so both counts are
    // taken under the same account and a difference could not come from what the clerk may see.
    const size_t before = Pasted().GetMemberCount();
    destination.Reopen(clerk);
    Paste(document, ObjectTransferProcessingMode::kAddonUpdate);
    EXPECT_TRUE(pasted.empty());
    destination.Reopen();
    EXPECT_EQ(Pasted().GetMemberCount(), before);
}

}  // namespace
}  // namespace Zelto::Test
