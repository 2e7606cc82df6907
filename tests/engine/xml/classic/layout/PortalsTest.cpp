/*
 * Checks that a portal keeps its related table, rows, sort order, filter and member fields when it
 * is pasted into another file. One test makes the full trip between two files, one pastes
 * handwritten documents to fix how sort entries and flags are read, and one looks only at the text
 * written for an unsorted portal. Since keys differ between files, sort orders are turned into
 * lines of names and numbers before they are compared.
 */
#include "LayoutClipboardFixture.h"
#include "basekit/locale/Locale.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto::Test {
namespace {

struct PortalsTest : LayoutClipboardFixture {
    /// The sort's entries by name, as both files can compare them.
    static std::vector<std::string> Entries(const DBFileUser& file, const DBSortSpec* sort) {
        // No sort and a sort without entries both give an empty list, so tests that care about the
        // difference check the pointer itself.
        std::vector<std::string> entries;
        if (!sort) return entries;
        for (const DBSortSpec::Entry& entry : *sort) {
            // A line holds the field name, order and language, then the optional parts. A
            // descending sort by amount starts "Invoices::Amount 1", and a value list adds " in
            // Items".
            std::string line = entry.field.GetName(file).ToUTF8() + " " + std::to_string(int(entry.order)) + " " +
                               std::to_string(int(entry.language));
            // The two optional parts mark absence differently: an unset summary field has the
            // unknown key, an unset value list the null key.
            if (entry.summaryField.GetFieldKey() != KUnknown)
                line += " by " + entry.summaryField.GetName(file).ToUTF8();
            if (entry.valueList != KNull) line += " in " + DBValueList(file, entry.valueList).GetName().ToUTF8();
            entries.push_back(line);
        }
        return entries;
    }

    PortalLayoutObject& PastedPortal(const std::string& document, const HBAbstractKey& occurrence) {
        const HBAbstractKey key = Paste(second.File(), occurrence, document);
        // The fixture keeps the layout, so the returned portal lives until the next call replaces
        // it. The occurrence passed in is the one the pasted layout is based on, which decides
        // whether the portal shows related records or the layout's own.
        layout = std::make_unique<TFLayout>(second->GetLayoutCatalog(), key);
        auto* portal = dynamic_cast<PortalLayoutObject*>(*layout->GetObjectStore().GetRoot().begin());
        EXPECT_TRUE(portal);
        return *portal;
    }

    SmallSolution source;
    SmallSolution second;
    std::unique_ptr<TFLayout> layout;
};

TEST_F(PortalsTest, APortalComesBackWithItsSortFilterAndMembers) {
    AddValueList(source.File(), u"Items", u"b\ra");
    // The extra list comes first in the second file, so "Items" does not hold the same place in
    // both files. The pasted sort must find its list by name.
    AddValueList(second.File(), u"Other", u"x");
    AddValueList(second.File(), u"Items", u"b\ra");
    LayoutBuilder builder(source.File(), u"Portal", source.customers.occurrence);
    PortalLayoutObject& portal =
        builder.AddPortal(source.invoices.occurrence, {source.invoices.item, source.invoices.amount}, 5);
    portal.SetObjectName(u"invoices");
    portal.SetInitialRow(2);
    DBSortSpec sort;
    sort.AddEntry(DBSortSpec::Entry(source.invoices.amount, DBSortSpec::Entry::SortOrder::kDescending));
    // Between them the three entries cover a descending order, a value list with a language of its
    // own, and a summary field.
    DBSortSpec::Entry custom(source.invoices.item);
    custom.valueList = source->GetValueListCatalog().GetKeyByName(u"Items");
    custom.language = LocaleType::kCzech;
    sort.AddEntry(custom);
    DBSortSpec::Entry bySummary(source.invoices.item);
    bySummary.summaryField = source.invoices.total;
    sort.AddEntry(bySummary);
    portal.SetSortSpec(sort, true);
    Must(portal.SetFilterCalcText(source.invoices.occurrence, Text(u"Invoices::Amount > 10"),
                                  Locale(LocaleType::kSystem), true));
    const HBAbstractKey layoutKey = builder.Commit();

    const std::string document = Copy(source.File(), layoutKey);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    EXPECT_NE(document.find("<Sort type=\"Custom\">"), std::string::npos) << document;
    uint32_t count = 0;
    const HBAbstractKey pastedKey = Paste(second.File(), second.customers.occurrence, document, &count);
    // The count includes the portal's members: one portal and two fields.
    EXPECT_EQ(count, 3u);

    TFFileUser& reopened = second.Reopen();
    TFLayout original(source->GetLayoutCatalog(), layoutKey);
    TFLayout pasted(reopened.GetLayoutCatalog(), pastedKey);
    auto* from = static_cast<PortalLayoutObject*>(Named(original, u"invoices"));
    auto* to = dynamic_cast<PortalLayoutObject*>(Named(pasted, u"invoices"));
    ASSERT_TRUE(to);
    // The expected key is the second file's. The source's key would be wrong here even where the
    // numbers happened to agree.
    EXPECT_EQ(to->GetTableAliasKey(), second.invoices.occurrence);
    EXPECT_EQ(to->GetPortalFlags(), from->GetPortalFlags());
    EXPECT_EQ(to->GetRowCount(), from->GetRowCount());
    EXPECT_EQ(to->GetInitialRow(), 2);
    EXPECT_EQ(Entries(reopened, to->GetSortSpec(false)), Entries(source.File(), from->GetSortSpec(false)));
    // Two missing sorts would compare as equal above, so the number of entries is checked as well.
    EXPECT_EQ(Entries(reopened, to->GetSortSpec(false)).size(), 3u);
    HBAbstractKey context;
    Text filter;
    Locale locale(LocaleType::kSystem);
    Must(to->GetFilterCalcText(context, filter, locale));
    EXPECT_EQ(filter.GetString(), u"Invoices::Amount > 10");
    ASSERT_EQ(to->Size(), 2u);
    for (LayoutObject* member : *to) {
        auto* field = dynamic_cast<FieldLayoutObject*>(member);
        ASSERT_TRUE(field);
        // Each member must point at the second file's occurrence too, not only the portal that
        // holds it.
        EXPECT_EQ(field->GetFieldSpec().GetTableKey(), second.invoices.occurrence);
    }
}

TEST_F(PortalsTest, TheSortListIsReadAsTheClipboardGrammarSaysAndTheFlagsHaveTheLastWord) {
    const std::string bounds = "<Bounds top=\"0\" left=\"0\" bottom=\"100\" right=\"100\"/>";
    // Only the flags and the sort entries vary. The portal always names Invoices and asks for row
    // 3, so the same document can be tried with other flags or pasted into a layout of another
    // table.
    const auto portal = [&](const std::string& flags, const std::string& sorts) {
        return ClipboardDocument("<Object type=\"Portal\" key=\"1\">" + bounds + "<PortalObj portalFlags=\"" + flags +
                                 "\" numOfRows=\"4\" initialRow=\"3\"><TableAliasKey>Invoices</TableAliasKey>"
                                 "<SortList>" +
                                 sorts + "</SortList></PortalObj></Object>");
    };
    // The first entry shows that an element name in capitals is accepted. The last one names a
    // value list that the file lacks; the entry stays, but with order 0 and no list.
    const std::string sorts =
        "<Sort type=\"Descending\"><NAME>Invoices::Amount</NAME><OverrideLanguage>Czech</OverrideLanguage></Sort>"
        "<Note/>"
        "<Sort type=\"Custom\"><Name>Invoices::Item</Name><ValueList>Nowhere</ValueList></Sort>";
    PortalLayoutObject& sorted = PastedPortal(portal("8", sorts), second.customers.occurrence);
    EXPECT_EQ(sorted.GetTableAliasKey(), second.invoices.occurrence);
    EXPECT_EQ(sorted.GetInitialRow(), 3);
    const std::vector<std::string> expected = {
        "Invoices::Amount 1 " + std::to_string(int(Locale::GetTypeFromNonLocalizedName(u"Czech"))),
        // Another element still takes its place in the list, with no field.
        std::string(DBFieldSpec().GetName(second.File()).ToUTF8()) + " 0 0",
        "Invoices::Item 0 0",
    };
    EXPECT_EQ(Entries(second.File(), sorted.GetSortSpec(false)), expected);
    // Without the sorted flag the portal reports no sort.
    EXPECT_EQ(PastedPortal(portal("0", sorts), second.customers.occurrence).GetSortSpec(false), nullptr);
    // A portal of the layout's own records is neither sorted nor filtered, and starts from the first.
    PortalLayoutObject& own = PastedPortal(portal("8", sorts), second.invoices.occurrence);
    // The flags still say sorted and the document still asks for row 3, but here the layout itself
    // is based on Invoices, and that overrides both.
    EXPECT_EQ(own.GetSortSpec(false), nullptr);
    EXPECT_EQ(own.GetInitialRow(), 1);
}

TEST_F(PortalsTest, AnUnsortedPortalWritesAnEmptySortList) {
    LayoutBuilder builder(source.File(), u"Portal", source.customers.occurrence);
    builder.AddPortal(source.invoices.occurrence, {}, 2);
    const std::string document = Copy(source.File(), builder.Commit());
    // The match pins the line breaks as well: the empty list directly follows the table name, and
    // the styles come after a blank line.
    EXPECT_NE(document.find("<TableAliasKey>Invoices</TableAliasKey>\n<SortList>\n</SortList>\n\n<Styles"),
              std::string::npos)
        << document;
}

}  // namespace
}  // namespace Zelto::Test
