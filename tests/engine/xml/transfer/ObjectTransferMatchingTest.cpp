/*
 * Checks how a reference from a transfer document is matched to a catalog member by id, name, UUID
 * and owner. ObjectTransfer_FindMatchingCatalogMemberUUID makes one match,
 * ObjectTransfer_MemberUUIDIndex can serve it for the UUID part, and both must give the same
 * answer and follow later changes to the catalog. The fixture's three value lists share UUIDs on
 * purpose, so that the result depends on which rule comes first. The closing tests turn to
 * ObjectTransfer_ReferenceMapper, which saves and loads the ids a document refers to, and to the
 * making of unused names.
 */
#include "basekit/core/ByteBuffer.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransfer_ReferenceMapper.h"
#include "support/datacore/NoteCatalog.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

#include "TransferRender.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

// Ids in the XML are the decimal text of a key's serial number, so expected ids are built the same
// way.
unistring Id(const HBAbstractKey& key) { return unistring::NumToString(key.GetSerialKeyValue()); }

/// Value lists with known identities: "Tea" and "Milk" were both copied from one source; "Jam" from "Tea".
struct ObjectTransferMatchingTest : testing::Test, EngineDatabase {
    // The order of adding matters: where two members share a source UUID the later one wins, which
    // is why the tests expect Milk and not Tea for source.
    ObjectTransferMatchingTest() {
        tea = Add(u"Tea", own[0], source, owners[0]);
        jam = Add(u"Jam", own[1], own[0], owners[1]);
        milk = Add(u"Milk", own[2], source, owners[1]);
    }

    HBAbstractKey Add(const unistring& name, const UUniqueID& uuid, const UUniqueID& from, const unistring& owner) {
        const HBAbstractKey key = AddValueList(File(), name, u"a");
        DBValueList list(Lists(), key);
        // True sets the own UUID and false the source UUID. The list is not opened, so these
        // setters take effect at once and need no commit.
        list.SetUUID(uuid, true);
        list.SetUUID(from, false);
        list.SetOwnerID(owner);
        return key;
    }

    DBValueListCatalog& Lists() const { return File().GetValueListCatalog(); }

    // Matches against the catalog without an index. An empty uuid or owner means that the
    // reference carries none, and then that rule plays no part.
    HBAbstractKey Match(const unistring& id, const unistring& name, const unistring& uuid = {},
                        const unistring& owner = {}, IObjectTransfer* transfer = nullptr) {
        return ObjectTransfer_FindMatchingCatalogMemberUUID(&Lists(), id, name, uuid, owner, transfer);
    }

    // Member initializers run before the constructor body, so these values are ready when the
    // lists are added, although they are declared below it.
    const UUniqueID own[3] = {UUniqueID::Generate(), UUniqueID::Generate(), UUniqueID::Generate()};
    const UUniqueID source = UUniqueID::Generate();
    const unistring owners[2] = {UUniqueID::GenerateAsHex(), UUniqueID::GenerateAsHex()};
    HBAbstractKey tea, jam, milk;
};

TEST_F(ObjectTransferMatchingTest, ReferencesMatchByIdAndNameThenByUUIDOrByName) {
    // A well-formed UUID that no member holds, so a miss with it is not due to its form.
    const unistring absent = UUniqueID::GenerateAsHex();
    // The identities overlap: hex[0] is Tea's own UUID and also Jam's source UUID, and sourceHex
    // is the source UUID of both Tea and Milk.
    const unistring hex[3] = {own[0].ConvertToHex(), own[1].ConvertToHex(), own[2].ConvertToHex()};
    const unistring sourceHex = source.ConvertToHex();
    // Without a UUID, id and name must fit the same member, or else the name alone decides: Jam's
    // id with the name Tea gives tea. With a UUID, that member must also hold it as own or source
    // UUID, or have the given owner. If it does not, members are searched by UUID and the name is
    // not tried again, so Tea's id and name with hex[1] give jam.
    const struct {
        const char* what;
        unistring id;
        unistring name;
        unistring uuid;
        unistring owner;
        HBAbstractKey expected;
    } cases[] = {
        {"id and name, ignoring case", Id(tea), u"TEA", {}, {}, tea},
        {"a name that the id does not have goes by name", Id(jam), u"Tea", {}, {}, tea},
        {"an unknown id goes by name", u"999", u"milk", {}, {}, milk},
        {"id -1 is serial number 0", u"-1", u"Jam", {}, {}, jam},
        {"nothing without a name or UUID", Id(tea), {}, {}, {}, KUnknown},
        {"no such name", u"999", u"Bread", {}, {}, KUnknown},
        {"id and name with the own UUID", Id(tea), u"Tea", hex[0], {}, tea},
        {"id and name with the source UUID", Id(tea), u"Tea", sourceHex, {}, tea},
        {"id and name with another UUID never fall back to the name", Id(tea), u"Tea", absent, {}, KUnknown},
        {"id and name with another UUID, held by the owner", Id(tea), u"Tea", absent, owners[0], tea},
        {"an owner id that the member lacks", Id(tea), u"Tea", absent, owners[1], KUnknown},
        {"the own UUID of another member", Id(tea), u"Tea", hex[1], {}, jam},
        {"an own UUID beats a later source UUID", u"999", u"x", hex[0], {}, tea},
        {"of two source UUIDs the last member's", u"999", u"x", sourceHex, {}, milk},
        {"the owner narrows the walk", u"999", u"x", sourceHex, owners[0], tea},
        {"the owner hides the member", u"999", u"x", hex[1], owners[0], KUnknown},
        {"text that is no UUID", Id(tea), u"Tea", u"not a uuid", {}, KUnknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Match(c.id, c.name, c.uuid, c.owner), c.expected) << c.what;
        // The owner is fixed when the index is made, as Find takes only a UUID, so each row needs
        // an index of its own.
        ObjectTransfer_MemberUUIDIndex index(Lists(), c.owner);
        EXPECT_EQ(
            ObjectTransfer_FindMatchingCatalogMemberUUID(&Lists(), c.id, c.name, c.uuid, c.owner, nullptr, &index),
            c.expected)
            << c.what << ", through an index";
    }

    // A null catalog is allowed and matches nothing.
    EXPECT_EQ(ObjectTransfer_FindMatchingCatalogMemberUUID(nullptr, Id(tea), u"Tea", {}, {}, nullptr), KUnknown);
}

TEST_F(ObjectTransferMatchingTest, AMatchByUUIDSeesTheCatalogAsItIsNow) {
    const UUniqueID later = UUniqueID::Generate();
    const unistring laterHex = later.ConvertToHex();
    const unistring teaHex = own[0].ConvertToHex();
    // These two matches come before the change, so anything remembered from them is out of date
    // when the same UUIDs are asked for again.
    EXPECT_EQ(Match(u"999", u"x", laterHex), KUnknown);
    EXPECT_EQ(Match(u"999", u"x", teaHex), tea);

    // A member that is not open takes another UUID at once, without a commit.
    DBValueList(Lists(), tea).SetUUID(later, true);
    // Tea no longer holds this UUID, but Jam still has it as its source UUID and is found instead.
    EXPECT_EQ(Match(u"999", u"x", teaHex), jam);
    EXPECT_EQ(Match(u"999", u"x", laterHex), tea);

    // Bread gets the UUID that Tea now holds as its own, and of two own UUIDs the later member's
    // is taken.
    const HBAbstractKey bread = Add(u"Bread", later, {}, owners[0]);
    EXPECT_EQ(Match(u"999", u"x", laterHex), bread);
    // Both holders of the UUID, Tea and Bread, belong to owners[0], so a search narrowed to
    // owners[1] finds neither.
    EXPECT_EQ(Match(u"999", u"x", laterHex, owners[1]), KUnknown);
    {
        // This change goes through Open and Commit, unlike the direct setter above, and the search
        // by owner has to notice it as well.
        DBValueList list(Lists(), bread);
        ASSERT_EQ(list.Open(), Error::kNone);
        list.SetOwnerID(owners[1]);
        ASSERT_EQ(list.Commit(), Error::kNone);
    }
    EXPECT_EQ(Match(u"999", u"x", laterHex, owners[1]), bread);
    // With Bread deleted the UUID leads back to Tea, which has held it since the first change.
    ASSERT_EQ(DBValueList(Lists(), bread).Delete(), Error::kNone);
    EXPECT_EQ(Match(u"999", u"x", laterHex), tea);
}

TEST_F(ObjectTransferMatchingTest, AMatchByNameSeesTheCatalogAsItIsNow) {
    const auto rename = [&](const HBAbstractKey& key, const unistring& name) {
        DBValueList list(Lists(), key);
        Must(list.Open());
        Must(list.SetName(name));
        Must(list.Commit());
    };
    // Matches the old name once before renaming, so that a remembered answer would be caught by
    // the next check.
    EXPECT_EQ(Match(u"999", u"tea"), tea);
    rename(tea, u"Green Tea");
    // The old name has to stop matching, not just the new one start.
    EXPECT_EQ(Match(u"999", u"tea"), KUnknown);
    EXPECT_EQ(Match(u"999", u"GREEN TEA"), tea);
    Must(DBValueList(Lists(), milk).Delete());
    EXPECT_EQ(Match(u"999", u"milk"), KUnknown);
    const HBAbstractKey bread = Add(u"Bread", UUniqueID::Generate(), {}, {});
    EXPECT_EQ(Match(u"999", u"bread"), bread);

    // What a schema holds and has not yet written, and what it dropped.
    DBSchema schema(File());
    // This catalog belongs to the schema object, so it holds members that the schema has not yet
    // written.
    NoteCatalog& notes = schema.GetCatalog<NoteCatalog>(NoteCatalog::kPath, NoteCatalog::kPath);
    const auto match = [&](const unistring& name) {
        return ObjectTransfer_FindMatchingCatalogMemberUUID(&notes, u"999", name, {}, {}, nullptr);
    };
    DBCatalogMember note(notes);
    Must(note.Create());
    Must(note.SetName(u"Pending"));
    Must(note.Commit());
    // The note is committed but the schema is not, and the name is found already, ignoring case.
    EXPECT_EQ(match(u"pending"), note.GetKey());
    // Abort drops the note that was never written, so the same name must now miss.
    schema.Abort();
    EXPECT_EQ(match(u"pending"), KUnknown);
}

TEST_F(ObjectTransferMatchingTest, AMatchByUUIDSeesWhatASchemaDropped) {
    DBSchema schema(File());
    NoteCatalog& notes = schema.GetCatalog<NoteCatalog>(NoteCatalog::kPath, NoteCatalog::kPath);
    const auto add = [&](const unistring& name, const UUniqueID& uuid) {
        DBCatalogMember note(notes);
        EXPECT_EQ(note.Create(), Error::kNone);
        EXPECT_EQ(note.SetName(name), Error::kNone);
        note.SetUUID(uuid, true);
        EXPECT_EQ(note.Commit(), Error::kNone);
        return note.GetKey();
    };
    const auto match = [&](const UUniqueID& uuid) {
        return ObjectTransfer_FindMatchingCatalogMemberUUID(&notes, u"999", u"x", uuid.ConvertToHex(), {}, nullptr);
    };
    // One note is committed together with the schema, so the later Abort goes back to a catalog
    // that already has a member.
    add(u"Kept", UUniqueID::Generate());
    ASSERT_EQ(schema.Commit(), Error::kNone);

    const UUniqueID dropped = UUniqueID::Generate();
    const UUniqueID made = UUniqueID::Generate();
    const HBAbstractKey first = add(u"Dropped", dropped);
    EXPECT_EQ(match(dropped), first);
    // The next member takes the dropped one's key, and the catalog its modification count.
    schema.Abort();
    const HBAbstractKey second = add(u"Made", made);
    // Neither the key nor the modification count shows that the catalog has changed, so an answer
    // remembered under them would wrongly return the new note for the dropped UUID.
    EXPECT_EQ(match(dropped), KUnknown);
    EXPECT_EQ(match(made), second);
}

TEST_F(ObjectTransferMatchingTest, InstallingAnAddOnTellsNothingByOwner) {
    const auto transfer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_ValueLists, kCurrentXMLVersion, nullptr);
    DynTempXML_ProcessingInfo info;
    transfer->SetProcessingInfo(&info);
    // Id and name fit Tea but this UUID does not, so the owner alone can decide the match.
    const unistring absent = UUniqueID::GenerateAsHex();
    info.processingMode = ObjectTransferProcessingMode::kAddon;
    EXPECT_EQ(Match(Id(tea), u"Tea", absent, owners[0], transfer.get()), tea);
    // In this mode the owner no longer confirms a member: the same call now misses, and Tea is
    // found only when its own UUID is given.
    info.processingMode = ObjectTransferProcessingMode::kAddonInstall;
    EXPECT_EQ(Match(Id(tea), u"Tea", absent, owners[0], transfer.get()), KUnknown);
    EXPECT_EQ(Match(Id(tea), u"Tea", own[0].ConvertToHex(), owners[0], transfer.get()), tea);
}

TEST_F(ObjectTransferMatchingTest, AnIndexByUUIDFollowsMembersAddedAndDeletedAfterIt) {
    // An empty owner leaves the index open to members of any owner.
    ObjectTransfer_MemberUUIDIndex index(Lists(), {});
    EXPECT_EQ(index.Find(source), milk);
    EXPECT_EQ(index.Find(UUniqueID()), KUnknown);
    const HBAbstractKey bread = Add(u"Bread", UUniqueID::Generate(), source, owners[0]);
    // Bread is now the last member with this source UUID and takes over from Milk, without the
    // index being made again.
    EXPECT_EQ(index.Find(source), bread);
    EXPECT_EQ(index.Find(own[0]), tea);
    // One in the middle, then the last.
    Must(DBValueList(Lists(), jam).Delete());
    // No other member has Jam's UUID as its source, so a miss shows that the entry is gone.
    EXPECT_EQ(index.Find(own[1]), KUnknown);
    Must(DBValueList(Lists(), bread).Delete());
    // Forgetting Bread is not enough: the index has to come back to Milk, the holder that Bread
    // had displaced.
    EXPECT_EQ(index.Find(source), milk);
    // With Bread deleted, Tea is the only member left with this owner, so Milk's UUIDs are hidden
    // from this index.
    ObjectTransfer_MemberUUIDIndex owned(Lists(), owners[0]);
    EXPECT_EQ(owned.Find(source), tea);
    EXPECT_EQ(owned.Find(own[2]), KUnknown);
}

TEST_F(ObjectTransferMatchingTest, TheIndexListsIdsInTextOrderAndResolvesWhatItDoesNotHold) {
    ObjectTransfer_ReferenceMapper mapper(&Lists());
    mapper.AddReference(u"Nine", u"9");
    mapper.AddReference(u"Ten", u"10");
    // References are kept by id, so a second name for id 10 adds no entry, and three calls leave
    // two references.
    mapper.AddReference(u"Ten again", u"10");
    EXPECT_EQ(mapper.GetReferences().size(), 2u);

    TF_XML_Results xml;
    TF_XML_Result* root = xml.AddPeer(u"TFObjectTransfer", {});
    mapper.SaveReferences(xml, root);
    // Ids sort as text, which puts 10 before 9. The names passed to AddReference are not written.
    EXPECT_EQ(Render(root), R"(<TFObjectTransfer><PasteIndexList membercount="2"><Object id="10"></Object>)"
                            R"(<Object id="9"></Object></PasteIndexList></TFObjectTransfer>)");

    // Adds three entries by hand: a lower case object with id 12, an element of another name with
    // id 13, and an Object without an id.
    TF_XML_Result* index = root->FirstChild();
    xml.SetAttribute(u"id", u"12", xml.AppendChild(u"object", {}, index));
    xml.SetAttribute(u"id", u"13", xml.AppendChild(u"Other", {}, index));
    xml.AppendChild(u"Object", {}, index);
    ObjectTransfer_ReferenceMapper pasted(&Lists());
    pasted.LoadReferences(xml, root);
    std::vector<unistring> ids;
    for (const auto& [id, serial] : pasted.GetReferences()) ids.push_back(id);
    // Id 12 is in and 13 is not, so tag names are compared ignoring case and other elements are
    // skipped. The Object without an id is listed under empty text.
    EXPECT_EQ(ids, (std::vector<unistring>{u"", u"10", u"12", u"9"}));

    // Indexed ids that were not made yet name nothing; others are matched in the catalog.
    EXPECT_EQ(pasted.GetReferenceKey(u"Tea", u"10"), KUnknown);
    EXPECT_EQ(pasted.GetReferenceKey(u"tea", Id(tea)), tea);
    // Id 777 is not in the loaded list, so the catalog is asked, and there the name leads to Milk.
    EXPECT_EQ(pasted.GetReferenceKey(u"Milk", u"777"), milk);
}

TEST_F(ObjectTransferMatchingTest, NamesAreMadeUniqueAmongOtherMembers) {
    EXPECT_EQ(ObjectTransfer_MakeNameUnique(u"Bread", KNull, Lists()), u"Bread");
    // The key names a member to leave out of the comparison, so Tea may keep its own name; KNull
    // above leaves out none.
    EXPECT_EQ(ObjectTransfer_MakeNameUnique(u"Tea", tea, Lists()), u"Tea");
    // Lower case tea clashes with Tea, so case is ignored. The checks ask only for a different,
    // unused name and leave its form open.
    const unistring renamed = ObjectTransfer_MakeNameUnique(u"tea", KNull, Lists());
    EXPECT_NE(renamed, u"tea");
    EXPECT_TRUE(Lists().GetKeyByName(renamed) == KUnknown) << renamed;
}

}  // namespace
}  // namespace Zelto::Test
