/*
 * Writes sort specifications as classic XML and reads them back, checking that entries, flags and
 * languages survive and that bad input is logged without stopping the read. Most tests go through
 * the fixture: Write puts a sort list under a new Root element, tests may then alter that list,
 * and Read turns it into a DBSortSpec using a reader that looks fields up by name. Logged faults
 * pile up in the reader's string. The last test uses a reader of its own that finds neither fields
 * nor value lists.
 */
#include "engine/xml/classic/XMLSortSpec.h"

#include "datacore/calc/DBData.h"
#include "engine/xml/classic/XMLSortSpecReader.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

using SortOrder = DBSortSpec::Entry::SortOrder;

// Gathers faults as "where number what; " in one string, so a single comparison covers their
// order, their number and their wording.
struct Reader : XMLNameBasedSortSpecReader {
    using XMLNameBasedSortSpecReader::XMLNameBasedSortSpecReader;
    void LogError(const unistring& where, const DBError& error, const unistring& what) override {
        log += where.ToUTF8() + ' ' + std::to_string(error.GetNumber()) + ' ' + what.ToUTF8() + "; ";
    }
    std::string log;
};

struct XMLSortSpecTest : testing::Test, SmallSolution {
    TF_XML_Result* Write(const DBSortSpec& sort) {
        return XMLSortSpec::GenerateSort(tree, tree->AddPeer(u"Root", {}), File(), sort, true, false);
    }
    DBSortSpec Read(const TF_XML_Result* list) {
        DBSortSpec sort;
        reader.GetSortSpec(list, sort);
        return sort;
    }

    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>();
    // Built from `tree`, so it has to be declared after it. Its log is not cleared between reads
    // within a test.
    Reader reader{tree, File()};
};

TEST_F(XMLSortSpecTest, EveryKindOfEntryIsReadBackByName) {
    // One entry for each thing an entry can carry: a value list, a language together with
    // descending order, and a summary field.
    DBSortSpec sort{DBSortSpec::Entry(invoices.item, SortOrder::kByValueList),
                    DBSortSpec::Entry(customers.name, SortOrder::kDescending), DBSortSpec::Entry(invoices.amount)};
    sort[0].valueList = AddValueList(File(), u"Items", u"Tea\rJam");
    sort[1].language = LocaleType::kSwedish;
    sort[2].summaryField = invoices.total;
    // The opposite of what a list without usable flags reads as (maintained, blanks not last), so
    // both values must really travel through the XML.
    sort.SetMaintain(false);
    sort.SetBlanksLast(true);

    const TF_XML_Result* list = Write(sort);
    EXPECT_EQ(tree->GetAttribute(u"value", list), u"True");
    EXPECT_EQ(tree->GetAttribute(u"type", list->FirstChild()), u"Custom");
    // Steps down from the sort list: its first entry, that entry's first child, and the field
    // element inside it, which names the table.
    EXPECT_EQ(tree->GetAttribute(u"table", list->FirstChild()->FirstChild()->FirstChild()), u"Invoices");
    EXPECT_EQ(Read(list), sort);
    EXPECT_EQ(reader.log, "");
    // An empty specification still produces a list element, marked "False" where a filled one says
    // "True".
    EXPECT_EQ(tree->GetAttribute(u"value", Write({})), u"False");
}

TEST_F(XMLSortSpecTest, FaultsAreReportedAndReadingGoesOn) {
    TF_XML_Result* list = Write({DBSortSpec::Entry(invoices.item)});
    // The lower-case word is not recognised. It is logged with its text, and the entry stays in
    // the result with the order kByValueList, as the expectation below shows.
    tree->SetAttribute(u"type", u"descending", list->FirstChild());
    tree->AppendChild(u"Shuffle", {}, list);
    // This second Sort has no type attribute. It is logged as error 10 and adds no entry, whereas
    // unknown content such as Shuffle is logged as 11.
    tree->AppendChild(u"PrimaryField", {}, tree->AppendChild(u"Sort", {}, list));
    EXPECT_EQ(Read(list), DBSortSpec{DBSortSpec::Entry(invoices.item, SortOrder::kByValueList)});
    EXPECT_EQ(reader.log, "type 11 descending; SortList 11 Shuffle; Sort 10 type; ");
}

TEST_F(XMLSortSpecTest, FlagsTakeOnlyTheirExactWords) {
    // Attribute names match in any case but values must be exact. MAINTAIN="False" turns
    // maintaining off, while maintain="false" is ignored and leaves it on. Likewise "True" puts
    // blanks last, and "true" and "TRUE" do not.
    const std::tuple<const char16_t*, const char16_t*, const char16_t*, bool, bool> cases[] = {
        {u"Maintain", u"False", u"True", false, true},
        {u"maintain", u"false", u"true", true, false},
        {u"MAINTAIN", u"False", u"TRUE", false, false},
    };
    for (const auto& [name, maintain, blanksLast, isMaintained, blanksAreLast] : cases) {
        TF_XML_Result* list = tree->AddPeer(u"SortList", {});
        tree->SetAttribute(name, maintain, list);
        tree->SetAttribute(u"BlanksLast", blanksLast, list);
        const DBSortSpec sort = Read(list);
        EXPECT_EQ(sort.GetMaintain(), isMaintained) << unistring(name) << ' ' << unistring(maintain);
        EXPECT_EQ(sort.GetBlanksLast(), blanksAreLast) << unistring(blanksLast);
    }
}

TEST_F(XMLSortSpecTest, AContainerSortsInNoLanguage) {
    DBSortSpec sort{DBSortSpec::Entry(AddField(File(), invoices.occurrence, u"Photo", DBDataType::kContainer)),
                    DBSortSpec::Entry(invoices.item)};
    // Both entries get the same language, so the only difference between them is the data type of
    // the field.
    sort[0].language = sort[1].language = LocaleType::kSwedish;
    const TF_XML_Result* list = Write(sort);
    EXPECT_FALSE(tree->GetNextChildByName(u"OverrideLanguage", list->FirstChild()));
    EXPECT_TRUE(tree->GetNextChildByName(u"OverrideLanguage", list->FirstChild()->next));
}

TEST_F(XMLSortSpecTest, APredefinedEntryWithoutAFieldTakesTheReadersOrder) {
    // Holds a table occurrence but a null field key, so there is no field for a reader to find.
    DBSortSpec::Entry predefined({invoices.occurrence, KNull}, SortOrder::kPredefined);
    const TF_XML_Result* list = Write({predefined});
    EXPECT_EQ(tree->GetAttribute(u"type", list->FirstChild()), u"Predefined");

    const DBData order = DBData::FromText(u"3\r1\r");
    struct OrderedReader : XMLSortSpecReader {
        using XMLSortSpecReader::XMLSortSpecReader;
        // Finding neither a field nor a value list leaves the reader only the order handed to its
        // constructor.
        bool GetSortEntryFieldSpec(const TF_XML_Result*, DBFieldSpec&) override { return false; }
        bool GetSortEntryValueListKey(const TF_XML_Result*, HBAbstractKey&) override { return false; }
    };
    DBSortSpec withOrder;
    // The result carries the occurrence given here, customers, and not the invoices occurrence
    // that was written.
    OrderedReader(tree, &order, customers.occurrence).GetSortSpec(list, withOrder);
    DBSortSpec::Entry expected({customers.occurrence, KNull}, SortOrder::kPredefined);
    expected.values = u"3\r1\r";
    EXPECT_EQ(withOrder, DBSortSpec{expected});

    DBSortSpec withoutOrder;
    OrderedReader(tree).GetSortSpec(list, withoutOrder);
    // Without an order to fall back on, the entry is dropped and not kept half filled.
    EXPECT_TRUE(withoutOrder.empty());
}

}  // namespace
}  // namespace Zelto::Test
