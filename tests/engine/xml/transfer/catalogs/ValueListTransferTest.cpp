/*
 * Takes value lists through an XML document into a second file and checks that source, fields,
 * options and calculation survive, and that taken ids and names are refused. The fixture makes one
 * list each from typed values, from fields and from a calculation; Copy writes them and Paste
 * reads them in copy-and-paste mode, under a grammar version that a test may choose. `pasted`
 * isn't cleared between pastes, so the sizes the tests expect are running totals. The last two
 * tests work on lists already pasted: Replace rewrites a list, and the options pass updates the
 * source alone.
 */
#include "basekit/text/Text.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CopiedSchema.h"
#include "engine/xml/transfer/catalogs/ObjectTransferValueLists.h"
#include "engine/xml/transfer/catalogs/ObjectTransferValueListsOptions.h"

namespace Zelto::Test {
namespace {

using ListType = DBValueList::ValueListType;

unistring CustomValues(const DBValueList& list) {
    Text values;
    // The result is dropped, so a list without typed values simply gives the text as it stands,
    // which the Odd list below expects to be empty.
    static_cast<void>(list.GetCustomListData(values));
    return values.GetString();
}

unistring Calculation(const DBValueList& list) {
    Text text;
    // The call gives back an error, which counts as true when the list has no calculation. The
    // marker "(none)" keeps that case apart from a calculation whose text is empty.
    if (list.GetValuesCalculation(text)) return u"(none)";
    return text.GetString();
}

LocaleType SortLanguage(const DBValueList& list) {
    const DBSortSpec sort = list.GetSortSpec();
    // The empty check has to come first, because sort[0] doesn't exist for a list without a sort
    // order. Just the first entry's language is looked at.
    return sort.empty() ? LocaleType::kNone : sort[0].language;
}

struct ValueListTransferTest : CatalogTransferFixture {
    ValueListTransferTest() {
        TFFileUser& file = File();
        colors = AddValueList(file, u"Colors", u"Red\rGreen\rBlue");
        // Stores a calculation under a list that uses typed values. The list's type stays custom,
        // so this calculation is dormant; it is there to show what writing and reading do with it.
        Edit(colors, [](DBValueList& list) { Must(list.SetValuesCalculation(Text(u"\"Kept\""))); });
        names = Make(u"Names", [&](DBValueList& list) {
            list.SetType(ListType::kField);
            list.SetPrimaryFieldSpec(customers.id);
            list.SetSecondaryFieldSpec(customers.name);
            // These three options are all that the round trip compares for this list, and the
            // replace test later relies on kShowSecondField being set here.
            list.SetOptions(DBValueList::kRelatedOnly | DBValueList::kSortBySecondField |
                            DBValueList::kShowSecondField);
            list.SetStartTable(customers.occurrence);
            DBSortSpec::Entry language;
            language.language = LocaleType::kGerman;
            list.SetSortSpec({language});
        });
        // Made last, because Bare counts its ids on from this list's.
        computed = Make(u"Computed", [](DBValueList& list) {
            list.SetType(ListType::kCalculation);
            Must(list.SetValuesCalculation(Text(u"\"a\"")));
        });
    }
    DBValueListCatalog& Lists() const { return File().GetValueListCatalog(); }
    DBValueListCatalog& Pasted() const { return destination->GetValueListCatalog(); }
    // Changes a list that exists: Open before the change and Commit after it, where Make goes
    // through Create for a new one.
    void Edit(const HBAbstractKey& key, const std::function<void(DBValueList&)>& change) {
        DBValueList list(File(), key);
        Must(list.Open());
        change(list);
        Must(list.Commit());
    }
    HBAbstractKey Make(const unistring& name, const std::function<void(DBValueList&)>& configure) {
        DBValueList list(Lists());
        Must(list.Create());
        // The name is set before `configure` runs and Commit comes last, so the callback works on
        // a list that has been created but not yet stored.
        Must(list.SetName(name));
        configure(list);
        Must(list.Commit());
        return list.GetKey();
    }
    std::string Copy(const std::vector<HBAbstractKey>& keys) {
        const auto transfer = MakeTransfer(kObjectTransferType_ValueLists, Lists());
        return WriteMembers(*transfer, Lists(), keys, u"ValueListCatalog");
    }
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document,
                                              const ObjectTransferXMLVersion& version = kCurrentXMLVersion) {
        auto transfer = MakeTransfer(kObjectTransferType_ValueLists, Pasted(), nullptr, version);
        SetMode(*transfer, ObjectTransferProcessingMode::kCopyPaste);
        transfer->SetKeys(&pasted);
        ReadMembers(*transfer, Pasted(), document);
        return transfer;
    }
    /// A document with one list under an id that no other one has.
    std::string Bare(const std::string& name, const std::string& content) {
        // The counter is raised before use, so the first document has the id of `computed` plus 1,
        // the next plus 2. Name and content go in unescaped and must already be valid XML text.
        return "<R version=\"2.3.0.0\"><ValueListCatalog><ValueList id=\"" +
               std::to_string(computed.GetSerialKeyValue() + ++bareLists) + "\" name=\"" + name + "\">" + content +
               "</ValueList></ValueListCatalog></R>";
    }

    HBAbstractKey colors, names, computed;
    uint64_t bareLists = 0;
};

TEST_F(ValueListTransferTest, ListsOfEverySourceComeBackWithTheirFieldsAndOptions) {
    // The list `names` refers to two fields and a table occurrence by key. The destination needs
    // the same schema before the paste, or those references would have nothing to point to.
    CopySchema(*this);
    const std::vector<HBAbstractKey> keys{colors, names, computed};
    Paste(Copy(keys));
    EXPECT_EQ(pasted, keys);

    destination.Reopen();
    for (const HBAbstractKey& key : keys) {
        const DBValueList source(File(), key);
        const DBValueList copy(destination.File(), key);
        ASSERT_TRUE(copy.Exists());
        EXPECT_EQ(copy.GetName(), source.GetName());
        EXPECT_EQ(copy.GetType(), source.GetType());
        EXPECT_EQ(copy.GetOptions(), source.GetOptions());
        // The copy's `false` identity is the one from the document, equal to the source's own.
        EXPECT_EQ(copy.GetUUID(false), source.GetUUID(true));
    }
    const DBValueList custom(destination.File(), colors);
    EXPECT_EQ(CustomValues(custom), u"Red\rGreen\rBlue");
    // A calculation stored under typed values is written, but not read back.
    EXPECT_EQ(Calculation(custom), u"(none)");

    const DBValueList fields(destination.File(), names);
    EXPECT_EQ(fields.GetPrimaryFieldSpec(), customers.id);
    EXPECT_EQ(fields.GetSecondaryFieldSpec(), customers.name);
    EXPECT_EQ(fields.GetStartTable(), customers.occurrence);
    EXPECT_EQ(SortLanguage(fields), LocaleType::kGerman);

    const DBValueList calculated(destination.File(), computed);
    EXPECT_EQ(calculated.GetType(), ListType::kCalculation);
    EXPECT_EQ(Calculation(calculated), u"\"a\"");
}

TEST_F(ValueListTransferTest, AListIsWrittenAsItsElement) {
    const std::string id = std::to_string(colors.GetSerialKeyValue());
    // The typed values are separated by carriage returns, written as &#13; because an XML parser
    // turns a bare carriage return into a line feed. The dormant calculation is written too,
    // marked enabled="False", with its quotation marks kept as they are in a CDATA section.
    EXPECT_EQ(WithoutUUIDs(Copy({colors})),
              "<TFObjectTransfer version=\"2.3.0.0\"><ValueListCatalog><ValueList id=\"" + id +
                  "\" name=\"Colors\"><Source value=\"Custom\"></Source>"
                  "<FromCalculation enabled=\"False\"><Calculation><Text><![CDATA[\"Kept\"]]></Text></Calculation>"
                  "</FromCalculation>"
                  "<CustomValues><Text>Red&#13;Green&#13;Blue</Text></CustomValues><UUID/><TagList></TagList>"
                  "</ValueList></ValueListCatalog></TFObjectTransfer>");
}

TEST_F(ValueListTransferTest, SourcesReadAndWriteByTheirNames) {
    using Transfer = ObjectTransferValueLists;
    EXPECT_EQ(Transfer::GetValueListTypeString(ListType::kCustom), u"Custom");
    EXPECT_EQ(Transfer::GetValueListTypeString(ListType::kField), u"FromField");
    EXPECT_EQ(Transfer::GetValueListTypeString(ListType::kExternal), u"External");
    EXPECT_EQ(Transfer::GetValueListTypeString(ListType::kCalculation), u"FromCalculation");
    // A value without a name gives an empty string.
    EXPECT_EQ(Transfer::GetValueListTypeString(static_cast<ListType>(4)), u"");
    // Reading ignores letter case. It also isn't the reverse of writing: kCalculation is written
    // as FromCalculation, but that word reads as kCustom, just like an unknown one.
    EXPECT_EQ(Transfer::GetValueListType(u"fromfield"), ListType::kField);
    EXPECT_EQ(Transfer::GetValueListType(u"EXTERNAL"), ListType::kExternal);
    // Its own element makes a calculation of it.
    EXPECT_EQ(Transfer::GetValueListType(u"FromCalculation"), ListType::kCustom);
    EXPECT_EQ(Transfer::GetValueListType(u"Unknown"), ListType::kCustom);
}

TEST_F(ValueListTransferTest, FieldOptionsAreOnlyAddedAndOddSourcesGiveBareLists) {
    const auto field = [&](const char* element, const char* show, const char* sort) {
        return std::string("<") + element + " show=\"" + show + "\" sort=\"" + sort + "\"/>";
    };
    // An unknown source still makes a list, of the custom type, but its typed values are not read:
    // the document gives "x" and the list stays empty.
    const auto transfer = Paste(Bare("Odd", "<Source value=\"Unknown\"/><CustomValues><Text>x</Text></CustomValues>"));
    ASSERT_EQ(pasted.size(), 1u);
    const DBValueList odd(destination.File(), pasted.back());
    EXPECT_EQ(odd.GetName(), u"Odd");
    EXPECT_EQ(odd.GetType(), ListType::kCustom);
    EXPECT_EQ(CustomValues(odd), u"");

    // The primary field's "False" and the secondary field's "True" each set the option.
    Paste(Bare("Shown", "<Source value=\"FromField\"/><Field>" + field("PrimaryField", "False", "True") +
                            field("SecondaryField", "False", "True") + "<ShowRelated value=\"True\"/></Field>"));
    ASSERT_EQ(pasted.size(), 2u);
    // Traced through the document: the primary field's show="False" sets kShowSecondField, and the
    // secondary field's show="False" doesn't take it away. The secondary field's sort="True" sets
    // kSortBySecondField, and the primary field's sort="True" doesn't clear it. ShowRelated adds
    // kRelatedOnly.
    EXPECT_EQ(DBValueList(destination.File(), pasted.back()).GetOptions(),
              DBValueList::kShowSecondField | DBValueList::kSortBySecondField | DBValueList::kRelatedOnly);

    // No source, or another file's list in the first grammar: nothing is made.
    Paste(Bare("None", "<Source value=\"\"/>"));
    // The same kind of list is refused under this version and made under the next one, so the
    // total goes from 2 to 2 to 3. The name can be used twice because the first attempt leaves no
    // list behind.
    Paste(Bare("Elsewhere", "<Source value=\"External\"/>"), kTamrinXMLVersion);
    EXPECT_EQ(pasted.size(), 2u);
    Paste(Bare("Elsewhere", "<Source value=\"External\"/>"), kVelmarXMLVersion);
    EXPECT_EQ(pasted.size(), 3u);
}

TEST_F(ValueListTransferTest, TakenIdsAndNamesAreRefused) {
    const std::string document = Copy({colors});
    Paste(document);
    auto transfer = Paste(document);
    // One key from the first paste; the refused list adds none. The single log entry also belongs
    // to the second paste, since the first had no clash.
    EXPECT_EQ(pasted.size(), 1u);
    EXPECT_EQ(transfer->GetClashCount(), 1u);
    ASSERT_EQ(logger->entries.size(), 1u);
    EXPECT_EQ(logger->entries[0].message, (ResourceId{165, 6}));

    // Without a logger or processing information the document's id is tried all the same, and the clash counted.
    transfer = ObjectTransferServicesBase::CREATE(kObjectTransferType_ValueLists, kCurrentXMLVersion, nullptr, nullptr);
    // This transfer is created directly and not by Paste, so it gets no mode and no key vector,
    // and `pasted` can't change here. Being new, it starts its own clash count, which is why 1 is
    // expected and not 2.
    transfer->SetCatalogs(&Pasted(), nullptr);
    ReadMembers(*transfer, Pasted(), document);
    EXPECT_EQ(transfer->GetClashCount(), 1u);

    // The name is kept as it comes, so a taken one refuses the list.
    Paste(Bare("Colors", "<Source value=\"Custom\"/>"));
    // Bare gives an id that is free, so the name alone is the reason for the refusal. List and key
    // counts both stay at one.
    EXPECT_EQ(pasted.size(), 1u);
    EXPECT_EQ(Pasted().GetMemberKeys().size(), 1u);
}

TEST_F(ValueListTransferTest, ReplaceFailsWhenTheNameIsRefusedAndLeavesTheListAsItWas) {
    Paste(Copy({colors, names}));
    auto parsed = FirstMember(Copy({computed}));
    ObjectTransferValueLists replacer;
    replacer.SetCatalogs(&Pasted(), nullptr);
    replacer.SetReplacementMode(nullptr, &names);
    // The destination already has a list called Colors, so this name is refused for the list
    // `names`.
    parsed.tree->SetAttribute(u"name", u"Colors", parsed.element);
    EXPECT_EQ(replacer.Replace(*parsed.tree, parsed.element).GetNumber(), -1);
    EXPECT_EQ(DBValueList(destination.File(), names).GetName(), u"Names");
    // The document describes a calculation. That the type is still kField shows that the failed
    // Replace changed nothing before it gave up.
    EXPECT_EQ(DBValueList(destination.File(), names).GetType(), ListType::kField);

    // `computed` was not pasted, so its name is free in the destination and the same replacer now
    // succeeds.
    parsed.tree->SetAttribute(u"name", u"Computed", parsed.element);
    EXPECT_TRUE(replacer.Replace(*parsed.tree, parsed.element).IsOK());
    destination.Reopen();
    const DBValueList replaced(destination.File(), names);
    EXPECT_EQ(replaced.GetName(), u"Computed");
    EXPECT_EQ(replaced.GetType(), ListType::kCalculation);
    EXPECT_EQ(Calculation(replaced), u"\"a\"");
    // What the document does not say of the options stays.
    EXPECT_TRUE(replaced.HasOption(DBValueList::kShowSecondField));
}

TEST_F(ValueListTransferTest, TheOptionsPassReadsOnlyTheSourceIntoAListThatExists) {
    Paste(Copy({colors}));
    auto parsed = FirstMember(Copy({colors}));
    parsed.tree->SetAttribute(u"name", u"Other", parsed.element);
    // The inner call finds CustomValues in the list's element, the outer one then finds Text
    // inside it. The document thus differs from the pasted list in two places, name and values,
    // and the checks below show which of them the pass takes over.
    TF_XML_Result* text =
        parsed.tree->GetNextChildByName(u"Text", parsed.tree->GetNextChildByName(u"CustomValues", parsed.element));
    parsed.tree->SetValueAsCDATA(text, u"Cyan");

    ObjectTransferValueListsOptions options;
    options.SetCatalogs(&Pasted(), nullptr);
    options.SetKeys(&pasted);
    // The target is given by this key, not by the id or name in the document.
    options.SetCatalogMemberKey(&colors);
    EXPECT_TRUE(options.CallDeserializeFromXML(*parsed.tree, parsed.element, nullptr));
    EXPECT_EQ(CustomValues(DBValueList(destination.File(), colors)), u"Cyan");
    EXPECT_EQ(DBValueList(destination.File(), colors).GetName(), u"Colors");
    // One key from Paste and one more added by the options pass, though no new list was made.
    EXPECT_EQ(pasted.size(), 2u);

    // The destination holds just `colors`, so a key 50 further on belongs to no list. The pass
    // still reports success, but it creates nothing and adds no key, and the total stays at 2.
    const HBAbstractKey missing = HBAbstractKey::FromSerial(colors.GetSerialKeyValue() + 50);
    options.SetCatalogMemberKey(&missing);
    EXPECT_TRUE(options.CallDeserializeFromXML(*parsed.tree, parsed.element, nullptr));
    EXPECT_FALSE(DBValueList(destination.File(), missing).Exists());
    EXPECT_EQ(pasted.size(), 2u);
}

}  // namespace
}  // namespace Zelto::Test
