#include <regex>

#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/layout/LayoutFlag.h"
#include "engine/layout/LayoutPart.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto::Test {
namespace {

struct PartShape {
    PartType type;
    int size;
    bool operator==(const PartShape&) const = default;
};

struct LayoutTransferTest : CatalogTransferFixture {
    /// The second file's occurrences and fields stand for the source's, as if its schema had been pasted from there.
    LayoutTransferTest() {
        for (const HBAbstractKey& key : {customers.occurrence, invoices.occurrence}) {
            DBTableAlias(second->GetTableAliasCatalog(), key)
                .SetUUID(DBTableAlias(File().GetTableAliasCatalog(), key).GetUUID(true), false);
        }
        for (const DBFieldSpec& field : {customers.id, customers.name, customers.city, invoices.customerID,
                                         invoices.item, invoices.amount, invoices.total}) {
            DBField(second.File(), field).SetUUID(DBField(File(), field).GetUUID(true), false);
        }
    }

    /// A layout of the source's customers with a header, the body, a sub-summary by city and a footer, no objects.
    HBAbstractKey AddPartsLayout(const unistring& name = u"Parts") {
        LayoutBuilder builder(File(), name, customers.occurrence);
        builder.AddPart(PartType::kHeader);
        builder.AddPart(PartType::kLeadingSubSummary, customers.city);
        builder.AddPart(PartType::kFooter);
        TFLayout& layout = builder.Layout();
        layout.SetLayoutFlags(layout.GetLayoutFlags() | LayoutFlag::kFixedMargins | LayoutFlag::kPrintInColumns);
        layout.SetFixedMargins(CoordRect(10.7, 20.2, 100.9, 50.5));
        layout.SetColumnCount(3);
        layout.SetBaseWidth(640.8);
        return builder.Commit();
    }

    std::unique_ptr<ObjectTransferBase> MakeLayoutTransfer(
        TFFileUser& file, const ObjectTransferXMLVersion& version = kCurrentXMLVersion) {
        return MakeTransfer(kObjectTransferType_Layouts, file.GetLayoutCatalog(), &file.GetTableAliasCatalog(),
                            version);
    }
    std::string Copy(const HBAbstractKey& key, TFFileUser* file = nullptr) {
        TFFileUser& from = file ? *file : File();
        const auto transfer = MakeLayoutTransfer(from);
        return WriteMembers(*transfer, from.GetLayoutCatalog(), {key}, u"LayoutCatalog");
    }
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document, TFFileUser& into,
                                              const std::function<void(ObjectTransferBase&)>& configure = {}) {
        auto transfer = MakeLayoutTransfer(into);
        transfer->SetKeys(&pasted);
        if (configure) configure(*transfer);
        ReadMembers(*transfer, into.GetLayoutCatalog(), document);
        return transfer;
    }

    static std::vector<PartShape> Parts(const TFLayout& layout) {
        std::vector<PartShape> shapes;
        for (const LayoutPart& part : layout.GetPartList()->GetParts()) {
            shapes.push_back({part.GetType(), static_cast<int>(part.GetSize().AsDouble())});
        }
        return shapes;
    }
    /// The document without what differs between two files: UUIDs, those of references included, and the source
    /// UUID of a pasted member.
    static std::string WithoutIdentity(const std::string& document) {
        static const std::regex source("<SourceUUID>[^<]*</SourceUUID>");
        static const std::regex reference(" UUID=\"[^\"]*\"");
        return std::regex_replace(std::regex_replace(WithoutUUIDs(document), source, ""), reference, "");
    }

    /// A file with the same schema and layouts, into which the source's new layouts go under their own ids.
    SmallSolution second;
    std::vector<HBAbstractKey> pasted;
};

TEST_F(LayoutTransferTest, ALayoutWithPartsComesBackInAnotherFileAndIsWrittenAlike) {
    const HBAbstractKey key = AddPartsLayout();
    const std::string document = Copy(key);
    const auto transfer = Paste(document, second.File());
    EXPECT_EQ(pasted, std::vector<HBAbstractKey>{key});
    EXPECT_EQ(transfer->GetCreatedCount(), 1u);

    second.Reopen();
    const TFLayout source(Layouts(), key);
    const TFLayout copy(second.Layouts(), key);
    ASSERT_TRUE(copy.Exists());
    EXPECT_EQ(copy.GetName(), u"Parts");
    EXPECT_EQ(copy.GetTableAliasKey(), customers.occurrence);
    EXPECT_EQ(copy.GetLayoutFlags(), source.GetLayoutFlags());
    EXPECT_EQ(copy.GetLayoutDef().printColumnCount, 3);
    EXPECT_EQ(copy.GetLayoutDef().baseWidth.AsDouble(), 640);
    // Margins travel as whole edges.
    EXPECT_EQ(copy.GetLayoutDef().customMargins, CoordRect(10, 20, 101, 50));
    EXPECT_EQ(copy.GetUUID(false), source.GetUUID(true));
    EXPECT_EQ(Parts(copy), Parts(source));
    ASSERT_EQ(Parts(copy).size(), 4u);
    EXPECT_EQ(copy.GetPartList()[1].GetDefinition().breakFieldKey, customers.city.GetFieldSpecKey());

    EXPECT_EQ(WithoutIdentity(Copy(key, &second.File())), WithoutIdentity(document));
}

TEST_F(LayoutTransferTest, APartIsWrittenWithItsDefinition) {
    const std::string document = Copy(AddPartsLayout());
    // The sub-summary carries its display name; every part its type name and number, size and offset.
    EXPECT_NE(document.find("<Part type=\"Leading Sub-summary\" kind=\"3\" name=\"Sub-summary by City (Leading)\">"
                            "<Definition type=\"Leading Sub-summary\" kind=\"3\" size=\"40\" absolute=\"40\" "
                            "Options=\"0\"><FieldReference id=\"3\" name=\"City\""),
              std::string::npos)
        << document;
    EXPECT_NE(document.find("<PartsList membercount=\"4\"><Part type=\"Header\" kind=\"1\">"), std::string::npos)
        << document;
    EXPECT_NE(document.find("<FixedMargins top=\"20\" left=\"10\" bottom=\"70\" right=\"111\"></FixedMargins>"),
              std::string::npos)
        << document;
}

}  // namespace
}  // namespace Zelto::Test
