/*
 * Covers sort specifications, catalog orderings, find requests and privilege set references, and
 * the renumbering of a custom list for a new file. RoundTrip sends a sort through rendered text
 * and leaves the written tree in place, so a test can look at both the result and the markup.
 * Where the reader must accept more than the writer produces, the elements are built by hand and
 * read from the live tree. Renumbering is a plain calculation on keys and uses no tree at all.
 */
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/TransferFixture.h"

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;
using Entry = DBSortSpec::Entry;
using SortOrder = Entry::SortOrder;
using Keys = std::vector<HBAbstractKey>;

struct SortAndFindTransferTest : TransferFixture {
    // Whatever the writer leaves out is lost here, since the reader sees the parsed text and not
    // the sort. Each call adds another specification below root, so a test calls it once per tree.
    DBSortSpec RoundTrip(const DBSortSpec& sort) {
        EXPECT_TRUE(OTU::EmbedSortSpecification(transfer.get(), *tree, root, sort, File()));
        const auto pasted = Parse(Document());
        return OTU::ExtractSortSpecification(transfer.get(), *pasted, pasted->GetNextPeer(nullptr), invoices.occurrence,
                                             File(), {});
    }
};

TEST_F(SortAndFindTransferTest, ASortSpecificationComesBackEntryByEntry) {
    // Each entry carries something the others lack: a value list in the first, a descending order
    // and a language in the second, a summary field in the third.
    DBSortSpec sort{Entry(invoices.item, SortOrder::kByValueList), Entry(invoices.amount, SortOrder::kDescending),
                    Entry(invoices.item)};
    sort[0].valueList = AddValueList(File(), u"Items", u"Tea\rJam");
    sort[1].language = LocaleType::kGerman;
    sort[2].summaryField = invoices.total;
    // Both flags are set against the values an empty sort is written with, maintain True and
    // blanksLast False. A reader that fell back on those would fail the comparison.
    sort.SetMaintain(false);
    sort.SetBlanksLast(true);
    EXPECT_EQ(RoundTrip(sort), sort);
    const TF_XML_Result* specification = tree->GetFirstChild(root);
    EXPECT_EQ(tree->GetAttribute(u"maintain", specification), u"False");
    EXPECT_EQ(tree->GetAttribute(u"blanksLast", specification), u"True");
    const TF_XML_Result* list = tree->GetFirstChild(specification);
    EXPECT_EQ(tree->GetAttribute(u"membercount", list), u"3");
    // kByValueList is spelled Custom in the document, and the field of an entry stands in a
    // PrimaryField child.
    EXPECT_EQ(tree->GetAttribute(u"type", tree->GetFirstChild(list)), u"Custom");
    EXPECT_EQ(tree->GetFirstChild(tree->GetFirstChild(list))->name, u"PrimaryField");
}

TEST_F(SortAndFindTransferTest, TheFlagsOfASortAreReadAsTheyAreSpelled) {
    // A sort without entries is still written, marked by value False and without a SortList, and
    // reads back as a default sort.
    EXPECT_EQ(RoundTrip({}), DBSortSpec());
    EXPECT_EQ(Document(),
              "<Root><SortSpecification value=\"False\" blanksLast=\"False\" maintain=\"True\">"
              "</SortSpecification></Root>");
    // A flag is accepted in lower case as well. A missing maintain reads as false, although a
    // default sort has it on.
    const struct {
        const char16_t* maintain;
        const char16_t* count;
        bool maintained;
        size_t entries;
    } cases[] = {
        {u"true", u"1", true, 1},
        {nullptr, u"1", false, 1},
        // Every entry that stands in the list is read, whatever its count says.
        {u"True", u"0", true, 1},
    };
    for (const auto& c : cases) {
        // The Step keeps this specification apart from the one that the round trip left directly
        // below root.
        TF_XML_Result* specification = tree->AddChild(u"SortSpecification", {}, tree->AddChild(u"Step", {}, root));
        if (c.maintain) tree->SetAttribute(u"maintain", c.maintain, specification);
        tree->SetAttribute(u"value", u"True", specification);
        TF_XML_Result* list = tree->AddChild(u"SortList", {}, specification);
        tree->SetAttribute(u"membercount", c.count, list);
        // The type is in lower case and must still mean descending. This Sort names no field, and
        // it counts as an entry all the same.
        tree->SetAttribute(u"type", u"descending", tree->AddChild(u"Sort", {}, list));
        const DBSortSpec read = OTU::ExtractSortSpecification(transfer.get(), *tree, specification->parent,
                                                              invoices.occurrence, File(), {});
        EXPECT_EQ(read.GetMaintain(), c.maintained);
        ASSERT_EQ(read.size(), c.entries);
        if (c.entries) {
            EXPECT_TRUE(read[0].IsDescending());
        }
    }
}

TEST_F(SortAndFindTransferTest, CatalogsKeepTheirOrderingAndCustomOrder) {
    TFScriptCatalog& scripts = File().GetScriptCatalog();
    const HBAbstractKey second = AddScript(File(), u"Second");
    Must(scripts.SetCustomList(Keys{second, script}));
    ASSERT_TRUE(OTU::EmbedCustomList(transfer.get(), *tree, root, scripts));
    // Holds the serial of the key that leads the custom list, which belongs to the script named
    // Second.
    const unistring first = unistring::NumToString(second.GetSerialKeyValue());
    EXPECT_EQ(tree->GetFirstChild(tree->GetFirstChild(root))->value, first);
    EXPECT_EQ(OTU::ExtractCustomList(transfer.get(), *tree, root, scripts), (Keys{second, script}));

    File().GetPreferences().fieldOrdering = 3;
    // The preference fieldOrdering supplies the number that is written for a field catalog. The
    // read goes through the script catalog and still gives 3, because the number comes from the
    // element.
    OTU::EmbedSortOrder(transfer.get(), *tree, root, File().GetFieldCatalog(customers.occurrence));
    EXPECT_EQ(OTU::ExtractSortOrder(transfer.get(), *tree, root, scripts), 3U);
    // The element is sought by name because the custom list also stands below root. An emptied
    // SortOrder reads as 1, not 0.
    tree->GetNextChildByName(u"SortOrder", root)->value.clear();
    EXPECT_EQ(OTU::ExtractSortOrder(transfer.get(), *tree, root, scripts), 1U);
}

TEST_F(SortAndFindTransferTest, MembersMadeAnewGetTheKeysThatFollowInOrder) {
    const Keys keys{HBAbstractKey::FromSerial(7), HBAbstractKey::FromSerial(3), HBAbstractKey::FromSerial(5)};
    // The keys are numbered by rank and keep their places in the list. In ascending order 3, 5 and
    // 7 take 101, 102 and 103, the numbers after 100, so the list 7, 3, 5 becomes 103, 101, 102.
    const Keys renumbered{HBAbstractKey::FromSerial(103), HBAbstractKey::FromSerial(101),
                          HBAbstractKey::FromSerial(102)};
    const HBAbstractKey base = HBAbstractKey::FromSerial(100);
    EXPECT_EQ(OTU::GetCustomListForNewFile(keys, ObjectTransferProcessingMode::kAddonInstall, base, KBegin),
              renumbered);
    // An install counts from the third argument and an update from the fourth. Counting from 1 by
    // mistake would give 4, 2, 3 here.
    EXPECT_EQ(OTU::GetCustomListForNewFile(keys, ObjectTransferProcessingMode::kAddonUpdate,
                                           HBAbstractKey::FromSerial(1), base),
              renumbered);
    EXPECT_EQ(OTU::GetCustomListForNewFile(keys, ObjectTransferProcessingMode::kCopyPaste, base, KBegin), keys);
}

TEST_F(SortAndFindTransferTest, FindRequestsComeBackInOrderWithTheirCriteria) {
    const std::shared_ptr<DBRequestSet> requests = DBRequestSet::Create(File());
    requests->AddRequest({{{customers.name, u"Ada"}, {customers.city, u"Paris"}}, false});
    // The true flag makes this a request that omits its matches, and it is written as the action
    // omit.
    requests->AddRequest({{{customers.city, u"=London"}}, true});
    ASSERT_TRUE(OTU::EmbedFindRequest(transfer.get(), *tree, root, requests));
    const TF_XML_Result* set = tree->GetFirstChild(root);
    EXPECT_EQ(tree->GetAttribute(u"membercount", set), u"2");
    // The written index starts at 1, not 0.
    EXPECT_EQ(tree->GetAttribute(u"index", tree->GetFirstChild(set)), u"1");
    EXPECT_EQ(tree->GetAttribute(u"action", tree->GetFirstChild(set)->next), u"omit");

    const auto pasted = Parse(Document());
    // This reader takes the element of the request set itself, the first child of Root, whereas
    // the sort reader takes the parent.
    const std::shared_ptr<DBRequestSet> read = OTU::ExtractFindRequest(
        transfer.get(), *pasted, pasted->GetFirstChild(pasted->GetNextPeer(nullptr)), File(), {});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetRequests(), requests->GetRequests());

    EXPECT_FALSE(OTU::EmbedFindRequest(transfer.get(), *tree, root, DBRequestSet::Create(File())));
    // Root is not a request set, and the reader answers with an empty set instead of null, which
    // is why the result can be used at once.
    EXPECT_TRUE(OTU::ExtractFindRequest(transfer.get(), *tree, root, File(), {})->GetRequests().empty());
}

TEST_F(SortAndFindTransferTest, PrivilegeSetsOfEveryFileGoByIdAndOthersByName) {
    const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks");
    for (const HBAbstractKey& key : {KIndex, KType, KCatalog, clerks}) {
        TF_XML_Result* step = tree->AddChild(u"Step", {}, root);
        ASSERT_TRUE(OTU::EmbedPrivilegeSetReference(transfer.get(), *tree, step, key, File()));
        EXPECT_EQ(OTU::ExtractPrivilegeSetReference(transfer.get(), *tree, step, File(), nullptr), key);
    }
    // AddChild puts a new element ahead of its siblings, so the first child of root is the step
    // made last, the one for clerks.
    TF_XML_Result* reference = tree->GetFirstChild(tree->GetFirstChild(root));
    EXPECT_EQ(tree->GetAttribute(u"name", reference), u"Clerks");
    tree->SetAttribute(u"name", u"Clerks (old)", reference);
    // The reference can be handed over directly as the last argument, and then no parent is
    // needed. Since the loop read it as clerks, just its name has changed, and that is enough to
    // lose the set.
    EXPECT_EQ(OTU::ExtractPrivilegeSetReference(transfer.get(), *tree, nullptr, File(), reference), KUnknown);
    // A built-in set's id stands for that set only under its own name, or none; under another name the reference
    // goes by that name, so that a document never reaches a set that it did not name.
    TF_XML_Result* dataEntry = tree->AddChild(u"PrivilegeSetReference", {}, root);
    tree->SetAttribute(u"id", u"2", dataEntry);
    const struct {
        const char16_t* name;
        HBAbstractKey expected;
    } kCases[] = {{u"[Data Entry Only]", KType}, {u"", KType}, {u"Clerks", clerks}, {u"Anything", KUnknown}};
    // The id stays 2 throughout. With the name Clerks the result is the key of that set, and with
    // a name that no set has it is KUnknown, not KType.
    for (const auto& entry : kCases) {
        tree->SetAttribute(u"name", entry.name, dataEntry);
        EXPECT_EQ(OTU::ExtractPrivilegeSetReference(transfer.get(), *tree, root, File(), nullptr), entry.expected)
            << unistring(entry.name);
    }
    // The name is read from the element that the call returns, since root already holds the
    // reference used by the cases above.
    EXPECT_EQ(tree->GetAttribute(u"name", OTU::EmbedPrivilegeSetReference(transfer.get(), *tree, root, KIndex, File())),
              u"[Full Access]");
}

}  // namespace
}  // namespace Zelto::Test
