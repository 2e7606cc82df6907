// Delete actions remove whole catalogs named by their own UUID, or single members named by theirs.

#include "basekit/crypto/UUniqueID.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "support/datacore/SchemaBuilder.h"

#include "TemplateFixture.h"

namespace Zelto::Test {
namespace {

using Info = DynTempXML_ProcessingInfo;

// Gives each test two value lists, so a deletion can be judged by what it leaves as well as by
// what it takes.
struct DeleteActionsTest : TemplateFixture {
    DeleteActionsTest() {
        colors = AddValueList(File(), u"Colors", u"Red\rGreen");
        sizes = AddValueList(File(), u"Sizes", u"S\rM");
    }

    // Returns the UUID as hex text, the form in which Apply's actions carry it in their UUID
    // attributes.
    std::string UUIDOf(const HBAbstractKey& list) const {
        return DBValueList(File().GetValueListCatalog(), list).GetUUID(true).ConvertToHex().ToUTF8();
    }
    // Wraps the action in a minimal document and applies it to the fixture's file in mode 5. The
    // processing info is returned by value, so the counts a test holds do not change when it calls
    // Apply again.
    Info Apply(const std::string& action) {
        Document document = Load("<TFDynamicTemplate version=\"2.3.0.0\"><Structure><DeleteAction>" + action +
                                 "</DeleteAction></Structure></TFDynamicTemplate>");
        EXPECT_TRUE(loaded);
        director.SetProcessingMode(5);
        // A false result means no error. References that match nothing must also pass here,
        // because several tests send them on purpose.
        EXPECT_FALSE(director.ModifyFileWithXML(File(), document, Component::kAll, false));
        return *director.GetProcessingInfo();
    }

    HBAbstractKey colors;
    HBAbstractKey sizes;
};

TEST_F(DeleteActionsTest, AnItemReferenceDeletesTheMemberOfThatUUIDAndCountsIt) {
    // Of the three children, one names an existing list, one a freshly generated UUID and one is
    // an unknown element. The count must therefore be 1.
    const Info info = Apply("<ItemReference type=\"ValueListReference\" UUID=\"" + UUIDOf(sizes) +
                            "\"/><ItemReference type=\"ValueListReference\" UUID=\"" +
                            UUniqueID::GenerateAsHex().ToUTF8() + "\"/><Other/>");
    EXPECT_EQ(info.deletedCounts[Info::kValueLists], 1U);
    EXPECT_TRUE(File().GetValueListCatalog().MemberExists(colors));
    EXPECT_FALSE(File().GetValueListCatalog().MemberExists(sizes));
    EXPECT_FALSE(File().GetValueListCatalog().IsOpen());
    // Reading the file again shows that the deletion was stored and did not just change the
    // catalog in memory.
    EXPECT_FALSE(Reopen().GetValueListCatalog().MemberExists(sizes));
}

TEST_F(DeleteActionsTest, ACatalogReferenceEmptiesOnlyTheCatalogOfItsOwnUUID) {
    uint64_t generated = 0;
    ASSERT_TRUE(File().GetValueListCatalog().GenerateUUIDs(nullptr, generated, false));
    const std::string own = File().GetValueListCatalog().GetUUID(true).ConvertToHex().ToUTF8();
    // Each reference is half right: the first has the catalog's name with a member's UUID, the
    // second has the catalog's UUID under another catalog's name. Both lists must survive.
    Info info = Apply("<CatalogReference catalogName=\"ValueListCatalog\" UUID=\"" + UUIDOf(colors) + "\"/>" +
                      "<CatalogReference catalogName=\"AccountsCatalog\" UUID=\"" + own + "\"/>");
    EXPECT_EQ(File().GetValueListCatalog().GetMemberCount(), 2U);
    // The name is in lower case here, so the match on catalog names must ignore case.
    info = Apply("<CatalogReference catalogName=\"valuelistcatalog\" UUID=\"" + own + "\"/>");
    // The count is of members, so emptying one catalog with two lists gives 2.
    EXPECT_EQ(info.deletedCounts[Info::kValueLists], 2U);
    EXPECT_EQ(Reopen().GetValueListCatalog().GetMemberCount(), 0U);
}

TEST_F(DeleteActionsTest, ALayoutObjectGoesByItsOwnUUIDOnly) {
    TFLayoutCatalog& layouts = Layouts();
    // Opens the layout anew on each call, so the count comes from what is stored at that moment.
    auto objectCount = [&] {
        TFLayout layout(layouts, customers.layout);
        return layout.GetObjectStore().GetRoot().GetPreorderList().size();
    };
    const size_t before = objectCount();
    std::string uuid;
    {
        TFLayout layout(layouts, customers.layout);
        LayoutObjectStore& store = layout.GetObjectStore();
        LayoutObject* first = store.GetRoot().GetPreorderList().front();
        uuid = store.GetUUID(first->GetKey(), true).ConvertToHex().ToUTF8();
    }
    ASSERT_FALSE(uuid.empty());
    const std::string layoutName = layouts.GetMemberName(customers.layout).ToUTF8();
    const std::string reference = "<LayoutReference id=\"" + std::to_string(customers.layout.GetSerialKeyValue()) +
                                  "\" name=\"" + layoutName + "\"/>";
    // The layout reference is valid and the object UUID is new, so naming the right layout must
    // not be enough to delete anything.
    Apply("<ItemReference type=\"LayoutObjectReference\" UUID=\"" + UUniqueID::GenerateAsHex().ToUTF8() + "\">" +
          reference + "</ItemReference>");
    EXPECT_EQ(objectCount(), before);
    const Info info =
        Apply("<ItemReference type=\"LayoutObjectReference\" UUID=\"" + uuid + "\">" + reference + "</ItemReference>");
    EXPECT_EQ(info.deletedCounts[Info::kLayoutObjects], 1U);
    // One deletion is counted, but an object may take others it contains with it, so the test asks
    // for fewer objects and not for exactly one fewer.
    EXPECT_LT(objectCount(), before);
}

TEST_F(DeleteActionsTest, TheActionCountsAllItsChildren) {
    Document document = Load(
        "<DeleteAction><ItemReference/><ItemReference type=\"Nothing\" UUID=\"1\"/><Other/>"
        "</DeleteAction>");
    DBSchema schema(File());
    TF_XML_Result* action = document->GetNextByName(u"DeleteAction");
    // The return value counts the children seen, here an empty reference, an unknown type and an
    // unknown element. It is 3 although none of them names anything to delete, unlike
    // deletedCounts, which counts removed members.
    EXPECT_EQ(director.ProcessDeleteActions(File(), schema, document, action), 3U);
}

}  // namespace
}  // namespace Zelto::Test
