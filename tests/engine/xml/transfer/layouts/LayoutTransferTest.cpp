/*
 * Builds layouts in one file, writes them as XML documents and reads those into the same or
 * another file, then checks both the text and the layouts that result. A typical test builds a
 * layout, turns it into text with Copy, edits that text with regular expressions where a case
 * needs it, and hands it to Paste or to a transfer's Replace. Keys of pasted layouts collect in
 * the fixture's `pasted`, so a test clears it before counting when an earlier paste has left keys
 * there. Reopening a file before the checks makes them see what was stored. The last tests make
 * the file refuse writes midway and expect the old layout to survive.
 */
#include <regex>

#include "basekit/core/QuadChar.h"
#include "datacore/file/DBFile.h"
#include "datacore/store/SqlDatabase.h"

#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/layout/LayoutFlag.h"
#include "engine/layout/LayoutPart.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/layouts/LayoutTransferFixture.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto::Test {
namespace {

// What two layouts' parts are compared by. The defaulted equality lets whole vectors of it go into
// EXPECT_EQ, which then checks number, order, type and size at once.
struct PartShape {
    PartType type;
    int size;
    bool operator==(const PartShape&) const = default;
};

/// A layout's trigger on entering a record.
constexpr uint16_t kTriggerEvent = 1;

struct LayoutTransferTest : LayoutTransferFixture {
    /// A layout of the source's customers with a header, the body, a sub-summary by city and a footer, no objects.
    HBAbstractKey AddPartsLayout(const unistring& name = u"Parts") {
        // The builder supplies the body by itself, so the three parts added below make a layout of
        // four.
        LayoutBuilder builder(File(), name, customers.occurrence);
        builder.AddPart(PartType::kHeader);
        builder.AddPart(PartType::kLeadingSubSummary, customers.city);
        builder.AddPart(PartType::kFooter);
        TFLayout& layout = builder.Layout();
        // The flags are added to those the layout already has, so the builder's defaults stay set.
        layout.SetLayoutFlags(layout.GetLayoutFlags() | LayoutFlag::kFixedMargins | LayoutFlag::kPrintInColumns);
        // Position and size have fractions on purpose. Each edge is cut to a whole number: left
        // 10.7 to 10, top 20.2 to 20, right 10.7 + 100.9 = 111.6 to 111, bottom 20.2 + 50.5 = 70.7
        // to 70. The copy is therefore 111 - 10 = 101 wide, more than the 100.9 given here, and 70
        // - 20 = 50 high.
        layout.SetFixedMargins(CoordRect(10.7, 20.2, 100.9, 50.5));
        layout.SetColumnCount(3);
        // The fraction is there to be lost: the pasted layout has a width of 640.
        layout.SetBaseWidth(640.8);
        layout.SetScriptTrigger(MakeTrigger(kTriggerEvent, script, u"\"go\""));
        // The layout's background and the header's differ in colour, so that a style read into the
        // wrong place shows up in the comparison.
        layout.BackgroundStyle().SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kBackgroundColor,
                                          TFStyle::Color(0.25f, 0.5f, 0.75f, 1));
        layout.GetPartList()[0].GetStyle().SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kBackgroundColor,
                                                    TFStyle::Color(1, 0, 0, 1));
        layout.AddTag(u"crm");
        layout.SetMemberFlags(layout.GetMemberFlags() | DBCatalogMember::kHidden);
        // Everything set through the reference above belongs to the builder's layout and is stored
        // only here, so further settings must come before this line.
        return builder.Commit();
    }

    // Reduces a layout to its parts in list order, for comparison across files.
    static std::vector<PartShape> Parts(const TFLayout& layout) {
        std::vector<PartShape> shapes;
        for (const LayoutPart& part : layout.GetPartList()->GetParts()) {
            // The cast drops fractions, so sizes of 40 and 40.9 would compare as equal.
            shapes.push_back({part.GetType(), static_cast<int>(part.GetSize().AsDouble())});
        }
        return shapes;
    }
};

TEST_F(LayoutTransferTest, ALayoutWithPartsComesBackInAnotherFileAndIsWrittenAlike) {
    const HBAbstractKey key = AddPartsLayout();
    const std::string document = Copy(key);
    const auto transfer = Paste(document, second.File());
    // The id is free in the second file, so the layout arrives under the very key it has in the
    // source; the lookups below rely on that.
    EXPECT_EQ(pasted, std::vector<HBAbstractKey>{key});
    EXPECT_EQ(transfer->GetCreatedCount(), 1u);

    // From here on the copy is read from the store, not from what the paste left in memory.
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
    // The argument picks the UUID: true gives a layout's own, false the one of the layout it came
    // from. The copy thus remembers the source's own UUID.
    EXPECT_EQ(copy.GetUUID(false), source.GetUUID(true));
    EXPECT_EQ(Parts(copy), Parts(source));
    // Two empty lists would also have compared as equal above, and the next checks index the first
    // two parts.
    ASSERT_EQ(Parts(copy).size(), 4u);
    // Index 1 is the sub-summary, right after the header; its break field must resolve to the
    // second file's City.
    EXPECT_EQ(copy.GetPartList()[1].GetDefinition().breakFieldKey, customers.city.GetFieldSpecKey());
    // Each style is turned into CSS with its own file, and the texts are compared instead of the
    // style objects.
    EXPECT_EQ(copy.GetPartList()[0].GetStyle().SerializeToCSS(&second.File(), nullptr, {}),
              source.GetPartList()[0].GetStyle().SerializeToCSS(&File(), nullptr, {}));
    EXPECT_EQ(copy.GetBackgroundStyle().SerializeToCSS(&second.File(), nullptr, {}),
              source.GetBackgroundStyle().SerializeToCSS(&File(), nullptr, {}));
    // Rules out that the comparison before passed only because both texts were empty.
    EXPECT_NE(copy.GetBackgroundStyle().SerializeToCSS(&second.File(), nullptr, {}), "");
    // An assertion, because the next line dereferences the trigger.
    ASSERT_TRUE(copy.GetScriptTrigger(kTriggerEvent, true));
    EXPECT_EQ(copy.GetScriptTrigger(kTriggerEvent, true)->GetScriptKey(), script);
    EXPECT_EQ(copy.GetTagListString(), u"crm");
    EXPECT_TRUE(copy.GetMemberFlags() & DBCatalogMember::kHidden);

    // The second trip: the copy, written from the second file, must give the first document again.
    // UUIDs differ by nature between the files and are taken out of both texts first.
    EXPECT_EQ(WithoutIdentity(Copy(key, &second.File())), WithoutIdentity(document));
}

TEST_F(LayoutTransferTest, APartIsWrittenWithItsDefinition) {
    // The header above the sub-summary is 40 high, so the offset in `absolute` is 40, which here
    // happens to equal the sub-summary's own size.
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

TEST_F(LayoutTransferTest, OlderDocumentsNameThePartTypeAttributesOtherwise) {
    const HBAbstractKey key = AddPartsLayout();
    // The version goes in twice: to the transfer, which picks the attribute names by it, and as
    // text to WriteMembers for the document.
    const auto writer = MakeLayoutTransfer(File(), kTamrinXMLVersion);
    const std::string document = WriteMembers(*writer, Layouts(), {key}, u"LayoutCatalog", u"1.0.0.0");
    // The sub-summary's name gives way to its type name.
    EXPECT_NE(document.find("<Part type=\"3\" name=\"Leading Sub-summary\"><Definition name=\"Leading Sub-summary\" "
                            "type=\"3\" size=\"40\""),
              std::string::npos)
        << document;
    // Paste would make a transfer of the current version. The reader needs the older one, since
    // `type` holds the number 3 in these documents, whereas in current ones it holds the type name
    // and `kind` the number.
    auto reader = MakeLayoutTransfer(second.File(), kTamrinXMLVersion);
    reader->SetKeys(&pasted);
    ReadMembers(*reader, second.Layouts(), document);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(Parts(TFLayout(second.Layouts(), key)), Parts(TFLayout(Layouts(), key)));
}

TEST_F(LayoutTransferTest, FoldersMarkersAndSeparatorsAreToldByNameAndMark) {
    // Makes a layout of nothing but a name and flags, without occurrence or parts, and returns its
    // key once it is stored.
    const auto addMember = [&](const unistring& name, uint64_t flags) {
        TFLayout member(Layouts());
        Must(member.Create());
        Must(member.SetName(name));
        member.SetMemberFlags(flags);
        Must(member.Commit());
        return member.GetKey();
    };
    const HBAbstractKey folder = addMember(u"Reports", DBCatalogMember::kFolderStart);
    const HBAbstractKey marker = addMember(u"--", DBCatalogMember::kFolderEnd);
    // No flag is set here: the name "-" alone makes the document call this member a separator.
    const HBAbstractKey separator = addMember(u"-", 0);
    const std::string document = Copy(folder);
    // The whole text is compared, so any element added to or dropped from what is written for a
    // folder shows here. A folder has neither a width nor a parts list.
    EXPECT_EQ(WithoutUUIDs(document),
              "<TFObjectTransfer version=\"2.3.0.0\"><LayoutCatalog><Layout id=\"" +
                  std::to_string(folder.GetSerialKeyValue()) +
                  "\" name=\"Reports\" isFolder=\"True\"><UUID/><TagList></TagList><GridStyle><Color red=\"0.500000\" "
                  "green=\"0.500000\" blue=\"0.500000\" alpha=\"1.000000\"></Color><Style>5</Style></GridStyle>"
                  "<ClientType>0</ClientType><Options hidden=\"False\">64440436737</Options><MenuSet>"
                  "<CustomMenuSetReference id=\"0\" name=\"&lt;No menu set&gt;\" UUID=\"\"></CustomMenuSetReference>"
                  "</MenuSet></Layout></LayoutCatalog></TFObjectTransfer>");
    EXPECT_NE(Copy(marker).find("name=\"--\" isFolder=\"Marker\">"), std::string::npos);
    EXPECT_NE(Copy(separator).find("name=\"-\" width=\"1024\" isSeparatorItem=\"True\">"), std::string::npos);

    // The ids are free in the second file, so the three can be looked up there by their source
    // keys.
    for (const HBAbstractKey& key : {folder, marker, separator}) Paste(Copy(key), second.File());
    second.Reopen();
    EXPECT_EQ(TFLayout(second.Layouts(), folder).GetFolderState(), DBCatalogMember::kFolderStart);
    EXPECT_EQ(TFLayout(second.Layouts(), marker).GetFolderState(), DBCatalogMember::kFolderEnd);
    EXPECT_EQ(TFLayout(second.Layouts(), separator).GetFolderState(), DBCatalogMember::kSeparator);
    EXPECT_EQ(TFLayout(second.Layouts(), folder).GetPartList().GetCount(), 0);

    // "--" is a marker only as one; "Marker" only for that name.
    const std::string layout = Copy(AddPartsLayout(u"Plain"));
    // Each pair has only one half of a marker: the name "--" with another mark, or the mark
    // "Marker" with another name. Both must come in as ordinary layouts.
    for (const auto& [name, folderMark] : {std::pair{"--", "True2"}, std::pair{"Plain2", "Marker"}}) {
        std::string changed = std::regex_replace(layout, std::regex("name=\"Plain\""),
                                                 std::string("name=\"") + name + "\" isFolder=\"" + folderMark + "\"");
        // Gives the layout an id that the second file does not use, since a taken one would be
        // refused. The pattern also changes the ids of all references within the layout.
        changed = std::regex_replace(changed, std::regex(" id=\"\\d+\""), " id=\"500\"");
        // The three pastes before the loop, and each earlier pass, have left keys here.
        pasted.clear();
        Paste(changed, second.File());
        ASSERT_EQ(pasted.size(), 1u) << name;
        const uint64_t marks = DBCatalogMember::kFolderMarker | DBCatalogMember::kSeparator;
        EXPECT_EQ(TFLayout(second.Layouts(), pasted[0]).GetMemberFlags() & marks, 0u) << name;
        // Both passes use id 500, so the first layout has to go before the second can take it.
        Must(TFLayout(second.Layouts(), pasted[0]).Delete());
    }
}

TEST_F(LayoutTransferTest, ALayoutWhoseIdIsTakenIsRefusedAndLoggedUnlessAddOnsMakeNewKeys) {
    const HBAbstractKey key = AddPartsLayout();
    const std::string document = Copy(key);
    const size_t layouts = Layouts().GetMemberCount();
    // Pasting into the file the document came from guarantees the clash. The refusal is counted
    // and logged, and the catalog keeps its size.
    auto transfer = Paste(document, File());
    EXPECT_EQ(transfer->GetClashCount(), 1u);
    EXPECT_EQ(transfer->GetCreatedCount(), 0u);
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(Layouts().GetMemberCount(), layouts);
    ASSERT_EQ(logger->entries.size(), 1u);
    const auto& entry = logger->entries[0];
    EXPECT_EQ(entry.message, (ResourceId{165, 7}));
    EXPECT_EQ(entry.code, 10016);
    const unistring uuid = TFLayout(Layouts(), key).GetUUID(true).ConvertToHex();
    const unistring named = u"\"Parts\" (UUID " + uuid + u')';
    // The layout clashes with itself, so both parameters carry the same name and UUID.
    EXPECT_EQ(entry.parameters, (std::vector<unistring>{named, named}));

    // The mode is set in the callback, which Paste runs before it reads the document. The refused
    // paste left `pasted` empty, so one key is expected without clearing it.
    Paste(document, File(), [&](ObjectTransferBase& t) { SetMode(t, ObjectTransferProcessingMode::kAddonInstall); });
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_NE(pasted[0], key);
    EXPECT_EQ(Parts(TFLayout(Layouts(), pasted[0])), Parts(TFLayout(Layouts(), key)));
}

TEST_F(LayoutTransferTest, AWholeLayoutReplaceLeavesOnlyTheDocumentsPartsAndTriggers) {
    const HBAbstractKey key = AddPartsLayout();
    {
        // Gives the replace a trigger to remove: the document made below has none.
        LayoutBuilder builder(File(), key);
        builder->SetScriptTrigger(MakeTrigger(1, script));
        builder.Commit();
    }
    ASSERT_EQ(Parts(TFLayout(Layouts(), key)).size(), 4u);
    // The same layout in the other file, with a header and a body only.
    LayoutBuilder other(second.File(), u"Parts", customers.occurrence);
    // With the builder's own body this makes two parts, against the four of the layout to be
    // replaced.
    other.AddPart(PartType::kHeader);
    const std::string twoParts = Copy(other.Commit(), &second.File());

    // Each call uses a transfer of its own, so no state of the first replace reaches the second.
    const auto replace = [&](const std::string& document) {
        auto transfer = MakeLayoutTransfer(File());
        transfer->SetCatalogMemberKey(&key);
        // A null first key with the layout's key second asks for the whole layout. To replace one
        // object, the layout's key comes first and the object's second.
        transfer->SetReplacementMode(nullptr, &key);
        // Holds the parsed tree that the element belongs to, so it has to live until Replace
        // returns.
        const ParsedMember member = FirstMember(document);
        return transfer->Replace(*member.tree, member.element);
    };
    EXPECT_EQ(replace(twoParts), Error::kNone);
    EXPECT_EQ(Parts(TFLayout(Layouts(), key)),
              (std::vector<PartShape>{{PartType::kHeader, 40}, {PartType::kBody, 40}}));
    EXPECT_EQ(TFLayout(Layouts(), key).HasScriptTrigger(), 0u);

    // Without parts in the document the old ones go all the same: they lost their flags when they were marked.
    const std::string noParts = std::regex_replace(twoParts, std::regex("<PartsList.*</PartsList>"), "");
    EXPECT_EQ(replace(noParts), Error::kNone);
    Reopen();
    EXPECT_TRUE(Parts(TFLayout(Layouts(), key)).empty());

    // This transfer was given neither a member key nor a replacement mode, so it has no target and
    // must report an error.
    auto transfer = MakeLayoutTransfer(File());
    const ParsedMember member = FirstMember(twoParts);
    EXPECT_EQ(transfer->Replace(*member.tree, member.element), Error::kUnknown);
}

TEST_F(LayoutTransferTest, BadElementsLeaveTheDestinationAsItWas) {
    const std::string document = Copy(AddPartsLayout());
    // Counted beforehand because the second file already has layouts of its own.
    const size_t layouts = second.Layouts().GetMemberCount();
    // Another element, and a layout of another catalog element, give nothing.
    Paste(std::regex_replace(document, std::regex("<(/?)Layout([ >])"), "<$1Layot$2"), second.File());
    EXPECT_EQ(second.Layouts().GetMemberCount(), layouts);

    // Objects of kinds that do not exist and an occurrence that the file lacks: the layout comes without them, and a
    // popover without its button within a button of its own.
    std::string broken = std::regex_replace(
        document, std::regex("<Part type=\"Body\" kind=\"4\">"),
        "<Part type=\"Body\" kind=\"4\"><ObjectList membercount=\"4\"><LayoutObject kind=\"0\"/>"
        "<LayoutObject kind=\"19\"/><LayoutObject kind=\"15\"/><LayoutObject kind=\"abc\"/></ObjectList>");
    // From here on the references are spoiled one way after another. A changed name is not enough
    // while a UUID could still lead to the right occurrence or theme, so those attributes are
    // removed as well.
    broken = std::regex_replace(broken, std::regex("name=\"Customers\""), "name=\"Nobody\"");
    broken = std::regex_replace(broken, std::regex("name=\"com.tessaform.theme.harbor\""), "name=\"No theme\"");
    broken = std::regex_replace(broken, std::regex(" (UUID|Base)=\"[^\"]*\""), "");
    broken =
        std::regex_replace(broken, std::regex("<LayoutThemeReference id=\"1\""), "<LayoutThemeReference id=\"77\"");
    // Of the four parts the footer becomes one of a kind that is not read, which leaves three.
    broken = std::regex_replace(broken, std::regex("<Part type=\"Footer\" kind=\"7\">"), "<Part kind=\"10\">");
    Paste(broken, second.File());
    // Nothing of the above is reason to refuse the layout itself.
    ASSERT_EQ(pasted.size(), 1u);
    second.Reopen();
    const TFLayout copy(second.Layouts(), pasted[0]);
    EXPECT_EQ(copy.GetTableAliasKey(), KUnknown);
    // Only the popover comes, within a button of its own.
    EXPECT_EQ(copy.GetObjectStore().GetObjectCount(), 2u);
    // The part of kind 10 is skipped.
    EXPECT_EQ(Parts(copy).size(), 3u);
}

TEST_F(LayoutTransferTest, ColumnsAreOrderedByTheFieldsTheDocumentNamesByTheirOwnUUID) {
    TFLayout layout(Layouts(), customers.layout);
    Must(layout.Open());
    auto transfer = MakeLayoutTransfer(File());
    // The table view methods called here are not part of the base type that the fixture returns.
    auto& layouts = static_cast<ObjectTransferLayouts&>(*transfer);
    auto tree = MakeRefCounted<TF_XML_Results>();
    // The serializer fills an element it is given, so the test has to provide the enclosing one.
    TF_XML_Result* element = tree->AddPeer(u"Layout", {});
    ASSERT_TRUE(layouts.XMLSerialize_TableView_LayoutObject(*tree, element, layout));
    const std::string written = Render(tree);
    EXPECT_NE(written.find("<TableViewLayoutObject hidden=\"False\" id=\"1\" name=\"ID\" width=\"75\">"
                           "<FieldReference id=\"1\" name=\"ID\""),
              std::string::npos)
        << written;

    // In this file the fields have no source UUID: the document names them by their own, City first and hidden.
    const auto uuid = [&](const DBFieldSpec& field) { return DBField(File(), field).GetUUID(true).ConvertToHex(); };
    std::string columns;
    // The customers' Name column is left out on purpose, to see where a column goes that the
    // document does not mention. The two spellings "true" and "False" show that the capital letter
    // the writer uses is not required for a hidden column.
    for (const auto& [field, hidden] : {std::pair{customers.city, "true"}, std::pair{customers.id, "False"}}) {
        // The reference has no id and no name, so only the UUID can lead to the field.
        columns += "<TableViewLayoutObject hidden=\"" + std::string(hidden) +
                   "\" width=\"77\"><FieldReference UUID=\"" + uuid(field).ToUTF8() + "\"/></TableViewLayoutObject>";
    }
    const auto document = Parse("<Layout><TableView><ObjectList>" + columns + "</ObjectList></TableView></Layout>");
    ObjectTransferLayouts::XMLDeserialize_TableView_LayoutObject(*document, document->GetNextPeer(nullptr), layout);
    std::vector<std::pair<HBAbstractKey, bool>> order;
    // The order of the columns is the order of the objects in the root, so the walk collects table
    // columns as it meets them and passes over everything else.
    for (const LayoutObject* object : layout.GetObjectStore().GetRoot()) {
        if (const auto* field = object->As<FieldLayoutObject>(); field && object->HasFlag(ObjectFlag::kTableColumn)) {
            order.emplace_back(field->GetFieldSpec().GetFieldKey(), field->IsHiddenColumn());
            // At two entries the column at hand is the second, ID. It was written with a width of
            // 75 above and must now have the document's 77.
            if (order.size() == 2) {
                EXPECT_EQ(field->GetBounds().width.AsDouble(), 77);
            }
        }
    }
    // At least City, ID and Name, which also makes the three indexed checks below valid. Name,
    // absent from the document, follows the two that it lists.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], std::pair(customers.city.GetFieldKey(), true));
    EXPECT_EQ(order[1], std::pair(customers.id.GetFieldKey(), false));
    EXPECT_EQ(order[2].first, customers.name.GetFieldKey());
}

TEST_F(LayoutTransferTest, APastedLayoutKeepsItsOptionsWhetherOrNotItsColumnsWereArranged) {
    // Reading the table view rebuilds it, which must not mark columns arranged that followed the tab order.
    for (const uint64_t arranged : {uint64_t{0}, uint64_t{LayoutFlag::kColumnsArranged}}) {
        SCOPED_TRACE(arranged);
        {
            // The block ends the edit and its layout object before the layout is copied.
            TFLayout layout(Layouts(), customers.layout);
            Must(layout.Open());
            // The arranged flag is first taken out of the defaults and then put back only in the
            // second pass. Widening it to 64 bits before the complement keeps the upper half of
            // the mask set; the complement of a narrower unsigned value would clear every flag up
            // there.
            layout.SetLayoutFlags((LayoutFlag::kDefaults & ~uint64_t{LayoutFlag::kColumnsArranged}) | arranged |
                                  LayoutFlag::kAskBeforeSaving);
            Must(layout.Commit());
        }
        const std::string document = Copy(customers.layout);
        // Without a table view in the document nothing would be rebuilt on reading, and the test
        // would prove nothing.
        ASSERT_NE(document.find("<TableView>"), std::string::npos);
        pasted.clear();
        // The second file has a layout under this id already, so an ordinary paste would be
        // refused; this mode gives the copy a new key.
        Paste(document, second.File(),
              [&](ObjectTransferBase& t) { SetMode(t, ObjectTransferProcessingMode::kAddonInstall); });
        ASSERT_EQ(pasted.size(), 1u);
        second.Reopen();
        const TFLayout source(Layouts(), customers.layout);
        const TFLayout copy(second.Layouts(), pasted[0]);
        EXPECT_EQ(copy.GetLayoutFlags(), source.GetLayoutFlags());
        const std::regex options("<Options hidden=\"[A-Za-z]+\">[0-9]+</Options>");
        const std::string again = Copy(pasted[0], &second.File());
        // The matches point into `document` and `again`, so both strings must outlive them.
        std::smatch written, rewritten;
        ASSERT_TRUE(std::regex_search(document, written, options)) << document;
        ASSERT_TRUE(std::regex_search(again, rewritten, options)) << again;
        EXPECT_EQ(rewritten.str(), written.str());
    }
}

TEST_F(LayoutTransferTest, ModifyActionsOfOneLayoutShareTheirPartAndAddsNeedThePart) {
    const HBAbstractKey key = AddPartsLayout();
    TFLayout layout(Layouts(), key);
    Must(layout.Open());
    auto transfer = MakeLayoutTransfer(File());
    auto& layouts = static_cast<ObjectTransferLayouts&>(*transfer);
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = tree->AddPeer(u"TFDynamicTemplate", {});
    // The root has no Structure element yet, so there is no place for the part and the result is
    // null.
    EXPECT_FALSE(layouts.XMLSerialize_ModifyAction_Part(*tree, layout));

    tree->AddChild(u"Structure", {}, root);
    TF_XML_Result* part = layouts.XMLSerialize_ModifyAction_Part(*tree, layout);
    ASSERT_TRUE(part);
    // The same pointer, not merely an equal element: later actions on this layout go into the part
    // that the first call made.
    EXPECT_EQ(layouts.XMLSerialize_ModifyAction_Part(*tree, layout), part);
    const std::string document = WithoutUUIDs(Render(tree));
    EXPECT_NE(document.find("<ModifyAction><LayoutCatalog membercount=\"1\"><Layout><LayoutReference id=\"" +
                            std::to_string(key.GetSerialKeyValue()) + "\" name=\"Parts\""),
              std::string::npos)
        << document;
    // A reference that carries the strings manager's prefix names the layout as well.
    const auto prefixed =
        Parse(std::regex_replace(Render(tree), std::regex("name=\"Parts\""), "name=\"Layout.Parts\""));
    // The element for this layout is in the parsed tree already, under the name "Layout.Parts".
    // Were it not recognised, a second one would be added.
    ASSERT_TRUE(layouts.XMLSerialize_ModifyAction_Part(*prefixed, layout));
    const std::string again = Render(prefixed);
    // First and last occurrence coincide as long as no second reference has been added.
    EXPECT_EQ(again.find("<LayoutReference"), again.rfind("<LayoutReference")) << again;

    // No object exists of kind 0, so the calls below test how the part is handled without putting
    // anything into the layout.
    const auto object = Parse("<LayoutObject kind=\"0\"/>");
    // Only an empty part text is an error. With a part given, an object that cannot be made is
    // passed over and still counts as success, which the final count of zero confirms.
    EXPECT_EQ(layouts.Add_LayoutObject(*object, object->GetNextPeer(nullptr), u"", layout), Error::kUnknown);
    EXPECT_EQ(layouts.Add_LayoutObject(*object, object->GetNextPeer(nullptr), u"12", layout), Error::kNone);
    EXPECT_EQ(layouts.Add_LayoutObject(*object, object->GetNextPeer(nullptr), u"4", layout), Error::kNone);
    EXPECT_EQ(layout.GetObjectStore().GetObjectCount(), 0u);
}

TEST_F(LayoutTransferTest, AnObjectReplaceOfAnObjectTheLayoutLacksChangesNothing) {
    const HBAbstractKey key = customers.layout;
    const size_t objects = TFLayout(Layouts(), key).GetObjectStore().GetObjectCount();
    // A key that no object of this layout has.
    const HBAbstractKey missing = HBAbstractKey::FromSerial(999);
    auto transfer = MakeLayoutTransfer(File());
    transfer->SetCatalogMemberKey(&key);
    transfer->SetReplacementMode(&key, &missing);
    const auto element = Parse("<LayoutObject kind=\"5\" name=\"new\"/>");
    // A missing target is not an error: the call succeeds, and the new object is not added in its
    // place.
    EXPECT_EQ(transfer->Replace(*element, element->GetNextPeer(nullptr)), Error::kNone);
    Reopen();
    EXPECT_EQ(TFLayout(Layouts(), key).GetObjectStore().GetObjectCount(), objects);
}

/// The file that takes no more writes from the moment its store is told of damage; reopened, it is sound again.
void RefuseWrites(DBFileUser& file) { file.GetFile()->GetDatabase().NoteDamage(); }

/// A layout transfer whose file refuses every write once a layout has been read, before the layout's commit.
struct RefusingLayouts : ObjectTransferLayouts {
    // The base class finishes its cleanup first, while the file can still be written; the refusal
    // then hits the commit that follows.
    void PostCatalogMemberCleanup(DBCatalogMember& member) override {
        ObjectTransferLayouts::PostCatalogMemberCleanup(member);
        RefuseWrites(member.GetFileUser());
    }
};

TEST_F(LayoutTransferTest, AWholeLayoutReplaceThatCannotBeStoredLeavesTheLayoutAndSaysSo) {
    const HBAbstractKey key = AddPartsLayout();
    // The first copy stores the table view that the layout did not have yet.
    Copy(key);
    // Taken from the second copy, so that the table view stored by the first one does not count as
    // a difference at the end.
    const std::string before = Copy(key);
    // No part is added, so the replacement has only the body and no trigger. Any trace of it in
    // the stored layout would show in the checks below.
    LayoutBuilder other(second.File(), u"Parts", customers.occurrence);
    const std::string replacement = Copy(other.Commit(), &second.File());

    // Built directly, because the fixture's factory would return the ordinary transfer; the
    // catalogs therefore have to be set by hand.
    RefusingLayouts transfer;
    transfer.SetCatalogs(&Layouts(), &File().GetTableAliasCatalog());
    transfer.SetCatalogMemberKey(&key);
    transfer.SetReplacementMode(nullptr, &key);
    const ParsedMember member = FirstMember(replacement);
    EXPECT_EQ(transfer.Replace(*member.tree, member.element), Error::kXMLInsufficient);

    // Its triggers and tab order went with the commit that failed: nothing of the layout changed.
    Reopen();
    const TFLayout layout(Layouts(), key);
    // The replacement would have left no trigger and a single part, so one trigger and four parts
    // mean that the old layout is still there.
    EXPECT_EQ(layout.HasScriptTrigger(), 1u);
    EXPECT_EQ(Parts(layout).size(), 4u);
    EXPECT_EQ(Copy(key), before);
}

/// The file whose chart hook refuses every write while an object is read.
DBFileUser* sRefusingFile = nullptr;

TEST_F(LayoutTransferTest, AnObjectReplaceThatCannotBeStoredLeavesTheLayoutAndSaysSo) {
    const HBAbstractKey key = customers.layout;
    Copy(key);
    const std::string before = Copy(key);
    const TFLayout customersLayout(Layouts(), key);
    const LayoutObject* city = customersLayout.GetObjectStore().FindObjectByName(u"city");
    ASSERT_TRUE(city);
    const HBAbstractKey object = city->GetKey();

    // The hook is not told which file is being read and takes it from this variable, so it must be
    // set before the hook can run.
    sRefusingFile = &File();
    // Runs while the chart is being read, so the object is already in work when the file begins to
    // refuse writes.
    gLoadFromXML = [](TF_XML_Results&, TF_XML_Result*, LayoutObject&) { RefuseWrites(*sRefusingFile); };
    // The external type has to be that of a chart for its content to reach the hook.
    const std::string chart = "<LayoutObject kind=\"13\" name=\"chart\"><External type=\"" +
                              QuadChar::kObjType_Chart.GetQuadAsText().ToUTF8() +
                              "\"><Chart/></External></LayoutObject>";
    auto transfer = MakeLayoutTransfer(File());
    transfer->SetCatalogMemberKey(&key);
    // Layout first, object second: only the field "city" is to be replaced, and the rest of the
    // layout stays.
    transfer->SetReplacementMode(&key, &object);
    const auto element = Parse(chart);
    const Error error = transfer->Replace(*element, element->GetNextPeer(nullptr));
    // Taken out right after the call, before any check, so that no later reading of a chart makes
    // a file refuse its writes.
    gLoadFromXML = nullptr;
    EXPECT_NE(error, Error::kNone);
    uint64_t created = 0;
    uint64_t changed = 0;
    uint64_t replaced = 0;
    transfer->GetActionCounts(created, changed, replaced);
    // The count goes up although the replace fails as a whole. It proves that the failure came
    // after the object had been exchanged, not from a target that was never found.
    EXPECT_EQ(replaced, 1u) << "the chart was read over the field";

    Reopen();
    // The exchange happened only in memory; the reopened file still has the field, and the whole
    // layout is written exactly as before.
    EXPECT_TRUE(TFLayout(Layouts(), key).GetObjectStore().FindObjectByName(u"city"));
    EXPECT_EQ(Copy(key), before);
}

}  // namespace
}  // namespace Zelto::Test
