/*
 * Checks how a value list, or an item in a catalog item list, carries its UUID, its source UUID
 * and its owner id through transfer XML. The tests write with the Embed functions, read with the
 * Extract functions, often into a second object, and then compare the identities. Reading turns
 * the UUID found in an element into the source UUID of the receiving object and leaves that
 * object's own UUID alone. One transfer, one processing info and one tree are shared within a
 * test, and the mode in the processing info decides whether an account name is written.
 */
#include "basekit/core/ByteBuffer.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

#include "TransferRender.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;
using Mode = ObjectTransferProcessingMode;

struct ObjectTransferIdentityTest : testing::Test, EngineDatabase {
    // Hands over the address of info, so a later change to info.processingMode is seen by the next
    // call through the transfer; the test of the modes relies on this. Member initializers have
    // run by now, so info exists although it is declared further down.
    ObjectTransferIdentityTest() { transfer->SetProcessingInfo(&info); }

    // AddValueList makes the member and gives its key, and the returned object is bound to that
    // key in the file's catalog.
    DBValueList NewList(const unistring& name) {
        return DBValueList(File().GetValueListCatalog(), AddValueList(File(), name, u"a"));
    }

    std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_ValueLists, kCurrentXMLVersion, nullptr);
    DynTempXML_ProcessingInfo info;
    TF_XML_Results xml;
};

TEST_F(ObjectTransferIdentityTest, OwnerIdsTravelOnlyWhenThereIsOne) {
    DBValueList list = NewList(u"Tea");
    TF_XML_Result* element = xml.AddPeer(u"ValueList", {});
    // Without an owner nothing is written, not even an empty OwnerID, so the element stays
    // childless.
    EXPECT_EQ(OTU::EmbedOwnerID(transfer.get(), xml, element, list, {}), nullptr);
    EXPECT_EQ(element->FirstChild(), nullptr);

    const unistring owner = UUniqueID::GenerateAsHex();
    list.SetOwnerID(owner);
    const TF_XML_Result* written = OTU::EmbedOwnerID(transfer.get(), xml, element, list, {});
    EXPECT_EQ(Render(written), "<OwnerID>" + owner.ToUTF8() + "</OwnerID>");

    DBValueList pasted = NewList(u"Jam");
    // Reads the element written just above, so the owner on pasted has made the full trip through
    // the XML.
    EXPECT_TRUE(OTU::ExtractAndSetOwnerID(transfer.get(), xml, element, pasted));
    EXPECT_EQ(pasted.GetOwnerID(), owner);

    TF_XML_Result* bad = xml.AddPeer(u"ValueList", {});
    xml.AddChild(kXMLEngine_OwnerID_Tag, u"no uuid", bad);
    // Text that is no UUID is refused before anything is set, so pasted keeps the owner it got
    // from the good element.
    EXPECT_FALSE(OTU::ExtractAndSetOwnerID(transfer.get(), xml, bad, pasted));
    EXPECT_EQ(pasted.GetOwnerID(), owner);
    EXPECT_FALSE(OTU::ExtractAndSetOwnerID(transfer.get(), xml, nullptr, pasted));
}

TEST_F(ObjectTransferIdentityTest, APastedMemberKeepsItsUUIDAsItsSource) {
    DBValueList list = NewList(u"Tea");
    TF_XML_Result* element = xml.AddPeer(u"ValueList", {});
    // With both flags false the own UUID is not asked for, and as this list has no source UUID
    // either, there is nothing to write and null comes back.
    EXPECT_EQ(OTU::EmbedUUID(transfer.get(), xml, element, list, false, false), nullptr);
    const TF_XML_Result* uuid = OTU::EmbedUUID(transfer.get(), xml, element, list, true, true);
    EXPECT_EQ(uuid->value, list.GetUUID().ConvertToHex());

    const DBModInfo modInfo = list.GetModInfo();
    // The attribute holds the serial value of the modification count as decimal text, which
    // ExtractUUID below turns back into a key.
    EXPECT_EQ(xml.GetAttribute(kXMLEngine_modifications_Attribute, uuid),
              unistring::NumToString(list.GetModCount().GetSerialKeyValue()));
    EXPECT_EQ(xml.GetAttribute(kXMLEngine_timestamp_Attribute, uuid), modInfo.timestamp);
    EXPECT_EQ(xml.GetAttribute(kXMLEngine_accountname_Attribute, uuid), modInfo.accountName);
    EXPECT_EQ(xml.GetAttribute(kXMLEngine_username_Attribute, uuid), modInfo.userName);

    DBValueList pasted = NewList(u"Jam");
    EXPECT_TRUE(OTU::ExtractUUIDAndSetSourceUUID(transfer.get(), xml, element, pasted));
    // GetUUID(false) gives the source UUID and GetUUID() the own one: pasted points back to Tea
    // but remains a separate member.
    EXPECT_EQ(pasted.GetUUID(false), list.GetUUID());
    EXPECT_NE(pasted.GetUUID(), list.GetUUID());

    UUniqueID read;
    // Starts with a value of its own, so that the comparison below shows it was replaced by the
    // count from the XML.
    HBAbstractKey count = HBAbstractKey(5);
    EXPECT_TRUE(OTU::ExtractUUID(transfer.get(), xml, element, read, count, true));
    EXPECT_EQ(count, list.GetModCount());
    // False asks for the source UUID, and the element has none because Tea had no source when it
    // was written.
    EXPECT_FALSE(OTU::ExtractUUID(transfer.get(), xml, element, read, count, false));

    // Now that it has a source, it writes one.
    TF_XML_Result* again = xml.AddPeer(u"ValueList", {});
    EXPECT_EQ(Render(OTU::EmbedUUID(transfer.get(), xml, again, pasted, false, false)),
              "<SourceUUID>" + list.GetUUID().ConvertToHex().ToUTF8() + "</SourceUUID>");
}

TEST_F(ObjectTransferIdentityTest, DocumentsThatLeaveTheFileNameNoUser) {
    DBValueList list = NewList(u"Tea");
    // Four of the seven modes drop the account name. kAddonInstall keeps it although kAddon does
    // not, so the two add-on modes must not be treated alike here.
    const struct {
        uint32_t mode;
        bool named;
    } cases[] = {{Mode::kCopyPaste, true}, {Mode::kDefaultFields, false}, {Mode::kDynamicTemplate, false},
                 {Mode::kAddon, false},    {Mode::kSnippetOther, false},  {Mode::kAddonInstall, true},
                 {Mode::kSaveAsXML, true}};
    const DBModInfo modInfo = list.GetModInfo();
    // If the list had no account name, rows with and without a name would look the same, so the
    // test stops.
    ASSERT_FALSE(modInfo.accountName.empty());
    for (const auto& c : cases) {
        info.processingMode = c.mode;
        const TF_XML_Result* uuid =
            OTU::EmbedUUID(transfer.get(), xml, xml.AddPeer(u"ValueList", {}), list, true, true);
        EXPECT_EQ(xml.GetAttribute(kXMLEngine_accountname_Attribute, uuid), c.named ? modInfo.accountName : unistring())
            << c.mode;
        // Only the presence of the user name attribute is checked, not its value, while the
        // timestamp has to keep its value in each listed mode.
        EXPECT_NE(xml.FindAttribute(kXMLEngine_username_Attribute, uuid), nullptr) << c.mode;
        EXPECT_EQ(xml.GetAttribute(kXMLEngine_timestamp_Attribute, uuid), modInfo.timestamp) << c.mode;
    }
}

TEST_F(ObjectTransferIdentityTest, ItemsCarryTheirOwnIdentities) {
    DBValueList list = NewList(u"Tea");
    DBCatalogItemList items(list);
    HBAbstractKey item;
    // Fills item with the key of a new entry, which has neither a UUID nor an owner at this point.
    items.MakeDataKey(item);
    TF_XML_Result* element = xml.AddPeer(u"Step", {});
    EXPECT_EQ(OTU::EmbedOwnerID(transfer.get(), xml, element, items, item, {}), nullptr);
    // An own UUID that is asked for is written even when it is missing, as an empty element. A
    // missing owner or source UUID leaves no element at all.
    EXPECT_EQ(Render(OTU::EmbedUUID(transfer.get(), xml, element, items, item, true)), "<UUID></UUID>");
    EXPECT_EQ(OTU::EmbedUUID(transfer.get(), xml, element, items, item, false), nullptr);

    items.GenerateUUID(item, false);
    const unistring owner = UUniqueID::GenerateAsHex();
    items.SetOwnerID(item, owner);
    TF_XML_Result* written = xml.AddPeer(u"Step", {});
    OTU::EmbedUUID(transfer.get(), xml, written, items, item, true);
    OTU::EmbedOwnerID(transfer.get(), xml, written, items, item, {});

    HBAbstractKey pasted;
    items.MakeDataKey(pasted);
    EXPECT_TRUE(OTU::ExtractAndSetOwnerID(transfer.get(), xml, written, items, pasted));
    EXPECT_TRUE(OTU::ExtractUUIDAndSetSourceUUID(transfer.get(), xml, written, items, pasted));
    EXPECT_EQ(items.GetOwnerID(pasted), owner);
    // The item's own UUID has become the source UUID of pasted, and pasted still has no UUID of
    // its own: reading does not generate one.
    EXPECT_EQ(items.GetUUID(pasted, false), items.GetUUID(item));
    EXPECT_FALSE(items.HasUUID(pasted, true));
}

TEST_F(ObjectTransferIdentityTest, UUIDsWithModificationTexts) {
    const UUniqueID uuid = UUniqueID::Generate();
    TF_XML_Result* element = xml.AddPeer(u"Theme", {});
    // Here the modification count is passed as text and written as given, so 12 goes in and the
    // text 12 comes out again.
    const TF_XML_Result* written = OTU::EmbedUUniqueID(transfer.get(), xml, element, uuid, u"12");
    EXPECT_EQ(Render(written), "<UUID modifications=\"12\">" + uuid.ConvertToHex().ToUTF8() + "</UUID>");
    EXPECT_EQ(OTU::GetStandardUUID(xml, element), uuid.ConvertToHex());

    UUniqueID read;
    unistring modifications;
    EXPECT_TRUE(OTU::ExtractUUniqueID(transfer.get(), xml, element, read, modifications));
    EXPECT_EQ(read, uuid);
    EXPECT_EQ(modifications, u"12");

    TF_XML_Result* plain = xml.AddPeer(u"Theme", {});
    // Empty modification text leaves the attribute out instead of writing it empty; FindAttribute
    // is used below because it tells the two apart.
    OTU::EmbedUUniqueID(transfer.get(), xml, plain, uuid, {});
    EXPECT_EQ(xml.FindAttribute(kXMLEngine_modifications_Attribute, plain->FirstChild()), nullptr);
    EXPECT_EQ(OTU::GetStandardUUID(xml, xml.AddPeer(u"Theme", {})), u"");
}

}  // namespace
}  // namespace Zelto::Test
