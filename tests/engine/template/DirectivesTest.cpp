/*
 * Saves a file's structure as a template document, checks the directives written with it, and then
 * applies such documents to windows and checks the objects and relationships that result. What to
 * write is read from names: marked layouts, and buttons, fields and groups on them whose names
 * carry a placement, a key or a side of a relationship. The processing mode must be set before
 * each run; portal setups use 5, add-ons are saved in 7 and placed in 10. Saved documents go
 * through a file on disk, because the placing calls take a path or a folder.
 */
#include "basekit/io/Directory.h"
#include "basekit/text/DBObjectTags.h"
#include "basekit/text/Text.h"
#include "datacore/schema/DBRelation.h"
#include "datacore/schema/DBRelationCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/LayoutPartList.h"
#include "engine/layout/LayoutPartListIter.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/session/TFWindowModel.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace Zelto::Test {
namespace {

using Director = DynamicTemplateXML_Director;
using Component = DynamicTemplateXML_DirectorInterface::Component;

/// The director with the helpers of its directives within reach.
struct OpenDirector : Director {
    using Director::CreateDirectivesXML_SetupPortal_DetermineButtonPlacement;
};

// Joins a session, which supplies the file, its tables and a window, with one director. Tests
// build layouts through LayoutBuilder, save with Save and search the text from Render.
struct DirectivesTest : testing::Test, SessionFixture {
    DirectivesTest() { director.SetXMLSupport(&xml); }

    /// The structure of the file and its directives, in the processing mode.
    Director::Document Save(uint32_t mode) {
        Director::Document document = MakeRefCounted<TF_XML_Results>();
        director.SetProcessingMode(mode);
        // A false result means success. This is an EXPECT because the ASSERT macros return without
        // a value and cannot be used in a function that returns one.
        EXPECT_FALSE(director.SerializeFileIntoXML(File(), document, Component::kAllButRecords, false, false));
        return document;
    }
    std::string Render(const Director::Document& document) const {
        Text text;
        EXPECT_FALSE(xml.WriteBuffer(document, text));
        return text.GetString().ToUTF8();
    }
    /// A layout on the customers that names an add-on: its group, and a relationship to the invoices.
    void AddAddonLayout(const unistring& language) {
        // The language is the end of the layout's name, and the director takes it from there: "de"
        // comes back as the locale's ISO639_1 attribute.
        LayoutBuilder form(File(), unistring(Director::kAddonLayoutPrefix) + language, customers.occurrence);
        auto& widget = form.Add<GroupLayoutObject>({200, 60});
        widget.SetObjectName(u"Widget");
        // Passing the group as parent puts the field inside it, so it is written as part of the
        // widget.
        form.AddField(customers.name, &widget);
        auto& relation = form.Add<GroupLayoutObject>({200, 30});
        relation.SetObjectName(unistring(Director::kAddonLayoutRelationGroupPrefix) + u"Orders");
        // The part before the bar repeats the relationship group's name, and the part after it
        // names the side. "RightTable" becomes an element of that name in the document.
        form.AddField(invoices.customerID, &relation).SetObjectName(u"Orders|RightTable");
        // A side the director does not know, which must leave no element behind.
        form.AddField(invoices.item, &relation).SetObjectName(u"Orders|Elsewhere");
        // A second ordinary group, there to show that the first one is taken as the add-on.
        form.Add<GroupLayoutObject>({200, 30}).SetObjectName(u"Ignored");
        form.Commit();
    }
    size_t RelationCount() const { return File().GetRelationCatalog().GetMemberKeys().size(); }

    // Declared before the director, which holds a pointer to it. Members are destroyed in reverse
    // order, so the XML support outlives its user.
    TF_XML xml;
    OpenDirector director;
};

TEST_F(DirectivesTest, PortalSetupDirectivesNameThePlacementTheKeyAndThePrimaryTable) {
    // The tag used as the layout's name is what makes it a portal setup layout.
    LayoutBuilder setup(File(), unistring(DBObjectTags::kAutoCreatedObjectTag), customers.occurrence);
    setup.AddPortal(invoices.occurrence, {invoices.item});
    // The button's name doubles as its placement: corner TR with offsets 10 and 5.
    setup.AddButton(u"Open", script).SetObjectName(u"TR 10x5");
    // This name marks the field as the key that the ForeignKeyField element refers to.
    setup.AddField(invoices.customerID).SetObjectName(u"Foreign key");
    const HBAbstractKey layout = setup.Commit();

    const std::string written = Render(Save(5));
    // Goes from the occurrence to its base table, since the metadata holds the UUID of the table
    // and not of the occurrence.
    const HBAbstractKey invoicesTable = DBTableAlias(File(), invoices.occurrence).GetBaseTableKey();
    const std::string uuid = DBTable(File(), invoicesTable).GetUUID().ConvertToHex().ToUTF8();
    // Each fragment is looked up by itself, so the test fixes what is written but not the order of
    // the parts.
    for (const std::string& part :
         {std::string("<Directives membercount=\"2\">"), std::string("<Location>TR 10x5</Location>"),
          std::string("<ForeignKeyField><FieldReference id=\"1\" name=\"CustomerID\""),
          "<Metadata><primary>" + uuid + "</primary></Metadata>", std::string("type=\"Portal\""),
          std::string("type=\"Button\"")}) {
        EXPECT_NE(written.find(part), std::string::npos) << part;
    }
    // "Multiple" stands in for the field reference when the key field has the many-to-many mark,
    // so it must not appear for a plain foreign key.
    EXPECT_EQ(written.find("Multiple"), std::string::npos);
    // Saving also leaves the UUID in the director's own setup info, where it can be read without
    // parsing the document.
    EXPECT_EQ(director.GetPortalSetupInfo().primaryTableUUID, unistring::FromUTF8(uuid));
    // The button keeps its name, which the document carries as the placement only.
    TFLayout stored(Layouts(), layout);
    EXPECT_NE(stored.GetObjectStore().FindObjectByName(u"TR 10x5"), nullptr);

    // Outside portal setups no directives are written.
    EXPECT_EQ(Render(Save(12)).find("<Directives"), std::string::npos);
}

TEST_F(DirectivesTest, AManyToManyMarkAndAButtonInAGroupChangeWhatIsWritten) {
    // Only the later of two portal setup layouts counts.
    LayoutBuilder earlier(File(), unistring(DBObjectTags::kAutoCreatedObjectTag), customers.occurrence);
    // If this layout were used, its button would show up as the location "TL 1x1", which the check
    // for "<Location>" below would catch.
    earlier.AddButton(u"Earlier", script).SetObjectName(u"TL 1x1");
    earlier.Commit();
    LayoutBuilder setup(File(), unistring(DBObjectTags::kAutoCreatedObjectTag), customers.occurrence);
    auto& group = setup.Add<GroupLayoutObject>({200, 40});
    // The name is a valid placement, but the button lies inside a group, so it must not be taken
    // for the setup's button.
    setup.Add<ScriptStepButtonLayoutObject>({80, 20}, &group).SetObjectName(u"TR 9x9");
    // With this name the field yields the word "Multiple" in place of a field reference.
    setup.AddField(invoices.customerID).SetObjectName(u"Many to many left");
    setup.Commit();
    const std::string written = Render(Save(5));
    EXPECT_EQ(written.find("<Location>"), std::string::npos) << "neither button is the setup's";
    EXPECT_NE(written.find("<ForeignKeyField>Multiple</ForeignKeyField>"), std::string::npos);
    EXPECT_NE(written.find("<primary></primary>"), std::string::npos) << "no template table is marked";
    EXPECT_EQ(written.find("<AdditionalField>"), std::string::npos);
}

// Saves a setup layout to disk, then applies it to a placeholder portal twice, once directly on a
// layout and once inside a group. Both passes run on the same file, so the second starts with the
// objects and the relationship the first one made.
TEST_F(DirectivesTest, APortalSetupMakesThePortalItsButtonAndTheRelationship) {
    LayoutBuilder setup(File(), unistring(DBObjectTags::kAutoCreatedObjectTag), customers.occurrence);
    setup.AddPortal(invoices.occurrence, {invoices.item});
    setup.AddButton(u"Open", script);
    setup.AddField(invoices.customerID).SetObjectName(u"Foreign key");
    setup.Commit();
    const Directory folder = Directory::GetTemporaryDirectory().GetChild(u"portal");
    ASSERT_FALSE(folder.CreateAll());
    UniversalPath path = folder.MakeUniversalPath(u"template.xml");
    // The setup is read back by path, so the document has to be on disk before the loop starts.
    ASSERT_FALSE(xml.WriteFile_UTF8(Save(5), path, {}, false));

    // The user has drawn a placeholder on the customers layout, or inside a group of another one.
    LayoutBuilder grouped(File(), u"Grouped", customers.occurrence);
    auto& group = grouped.Add<GroupLayoutObject>({300, 140});
    group.SetObjectName(u"Box");
    auto& drawn = grouped.Add<PortalLayoutObject>({280, 90}, &group);
    // The placeholder's position inside the group differs from that of a portal at the origin, so
    // a created portal that ignored it would fail the check on the left edge.
    drawn.SetBounds({{40, 50}, {280, 90}});
    drawn.SetTableAliasKey(invoices.occurrence);
    drawn.SetObjectName(u"invoices");
    const HBAbstractKey groupedLayout = grouped.Commit();

    for (const bool inGroup : {false, true}) {
        SCOPED_TRACE(inGroup ? "in a group" : "on the layout");
        TFWindowModel& window = inGroup ? OpenWindow(groupedLayout) : Window();
        TFLayout& layout = window.GetLayout();
        // The cast gives null both when no object has the name and when it is of another kind, and
        // the assertion below covers both.
        auto* placeholder = dynamic_cast<PortalLayoutObject*>(layout.GetObjectStore().FindObjectByName(u"invoices"));
        ASSERT_NE(placeholder, nullptr);
        // An object directly on the layout has the root as its parent, which reports the type
        // kNone.
        ASSERT_EQ(placeholder->GetParent()->GetType(), inGroup ? LayoutObjectType::kGroup : LayoutObjectType::kNone);
        // Applying the document rereads the layout's objects, the placeholder among them.
        const HBAbstractKey placeholderKey = placeholder->GetKey();
        const HBAbstractKey parentKey = placeholder->GetParent()->GetKey();
        const Coord left = placeholder->GetBounds().left;
        // Counted afresh in each pass. If the file starts with n relationships, the first pass
        // must end with n + 1 and the second with n + 2.
        const size_t relations = RelationCount();
        const size_t objects = layout.GetObjectStore().GetObjectCount();
        // A director of its own for each setup, as a host would have.
        OpenDirector setupDirector;
        setupDirector.SetXMLSupport(&xml);
        Director::Document document;
        setupDirector.SetProcessingMode(5);
        // Reads the template and fills the document, which is still empty here. It also notes the
        // placeholder, so it must come before ModifyFileWithXML.
        setupDirector.PrepModifyWithDynamicTemplateXML(&window, path, *placeholder, document);
        ASSERT_TRUE(document);
        EXPECT_TRUE(setupDirector.GetPortalSetupInfo().setupRequested);
        // Applying the metadata alone is enough to make the portal, the button and the
        // relationship.
        ASSERT_FALSE(setupDirector.ModifyFileWithXML(File(), document, Component::kMetadata, false));

        const DynTempXML_PortalSetupInfo& info = setupDirector.GetPortalSetupInfo();
        const LayoutObjectStore& store = layout.GetObjectStore();
        // The setup info must point at the object the store holds now and not at the one from
        // before the reread, so the key is looked up again.
        EXPECT_EQ(info.placeholderPortal, store.Get(placeholderKey));
        ASSERT_NE(info.createdPortal, nullptr);
        ASSERT_NE(info.createdButton, nullptr);
        EXPECT_GT(store.GetObjectCount(), objects);
        // Both go where the placeholder is.
        EXPECT_EQ(info.createdPortal->GetParent()->GetKey(), parentKey);
        EXPECT_EQ(info.createdButton->GetParent()->GetKey(), parentKey);
        if (inGroup) {
            // Comparing with the object found by name rules out a parent that has the same key but
            // is no longer in the store.
            EXPECT_EQ(info.createdPortal->GetParent(), store.FindObjectByName(u"Box"));
        }
        const CoordRect portal = info.createdPortal->GetBounds();
        const CoordRect button = info.createdButton->GetBounds();
        EXPECT_EQ(portal.left, left);
        // Below the portal, at its right edge.
        EXPECT_EQ(button.top, portal.top + portal.height);
        EXPECT_EQ(button.left + button.width, portal.left + portal.width);
        EXPECT_EQ(RelationCount(), relations + 1);
        // The button's script is told the record by the window table's key.
        unistring parameter;
        // The cast to a reference throws if the created button is not a script step button, which
        // fails the test.
        auto& step = dynamic_cast<ScriptStepButtonLayoutObject&>(*info.createdButton).GetScriptStep();
        EXPECT_FALSE(step.GetCalculationString(store, parameter, 0));
        // The quotation marks belong to the calculation, so the parameter is a text literal
        // holding the field's name and not the field's value.
        EXPECT_EQ(parameter, u"\"Customers::ID\"");
    }
}

// The text is a corner of two letters, then optionally a space and two offsets joined by "x".
TEST_F(DirectivesTest, TheButtonPlacementIsACornerAndOffsets) {
    struct Case {
        const char16_t* text;
        const char16_t* placement;
        double x;
        double y;
    };
    // "bl -2x7" shows that case is ignored and offsets may be negative. "TL" has no offsets and
    // gives 0 and 0. An unknown corner such as "zz" becomes BR but keeps its offsets 3 and 4, and
    // empty text gives BR with no offsets.
    for (const Case& c : {Case{u"TR 10x5", u"TR", 10, 5}, Case{u"bl -2x7", u"BL", -2, 7}, Case{u"TL", u"TL", 0, 0},
                          Case{u"zz 3x4", u"BR", 3, 4}, Case{u"", u"BR", 0, 0}}) {
        // One director parses all the cases, so each call must overwrite the last result. "TL"
        // comes after "bl -2x7" and would keep -2 and 7 otherwise.
        director.CreateDirectivesXML_SetupPortal_DetermineButtonPlacement(c.text);
        const DynTempXML_PortalSetupInfo& info = director.GetPortalSetupInfo();
        EXPECT_EQ(info.placement, unistring(c.placement)) << unistring(c.text);
        EXPECT_EQ(info.placementOffset.x, c.x) << unistring(c.text);
        EXPECT_EQ(info.placementOffset.y, c.y) << unistring(c.text);
    }
}

TEST_F(DirectivesTest, AddonDirectivesCarryTheFirstGroupAndTheRelationships) {
    AddAddonLayout(u"de");
    Director::Document document = Save(7);
    const std::string written = Render(document);
    EXPECT_NE(written.find("<ByLocalesList><locale ISO639_1=\"de\"><LayoutObject"), std::string::npos) << written;
    EXPECT_EQ(written.find("name=\"Ignored\""), std::string::npos);
    // Searching from one character after the first match finds a second locale if there is one.
    // One layout was added, so there must be just one.
    EXPECT_EQ(written.find("<locale", written.find("<locale") + 1), std::string::npos);
    TF_XML_Results& tree = *document;
    TF_XML_Result* list = tree.GetNextByName(u"RelationshipList");
    ASSERT_NE(list, nullptr);
    TF_XML_Result* relationship = tree.GetFirstChild(list);
    ASSERT_NE(relationship, nullptr);
    // A UUID in text form has 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(tree.GetAttribute(u"UUID", relationship).size(), 36u);
    TF_XML_Result* right = tree.GetNextChildByName(u"RightTable", relationship);
    ASSERT_NE(right, nullptr);
    EXPECT_NE(tree.GetNextChildByName(u"FieldReference", right), nullptr);
    EXPECT_NE(tree.GetNextChildByName(u"TableOccurrenceReference", right), nullptr);
    // The relationship's first child has no sibling, so the field marked "Elsewhere" left nothing
    // in the document.
    EXPECT_EQ(tree.GetFirstChild(relationship)->next, nullptr) << "only the marked side is written";

    CoordRect bounds;
    unsigned long long flags = 0;
    // Reads the placement data back out of the document just saved. The width of 200 is that of
    // the "Widget" group.
    director.ExtractFromDirectives_forAddons(document, bounds, flags);
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ(bounds.width, 200);
}

// Saves an English add-on once per test and leaves it in a folder as "template.xml", the file that
// the placing call reads. Tests may edit that file or point the folder elsewhere before they call
// Place.
struct AddonPlacementTest : DirectivesTest {
    static constexpr char16_t kInstance[] = u"3F2504E0-4F89-11D3-9A0C-0305E82C3301";

    AddonPlacementTest() {
        AddAddonLayout(u"en");
        folder = Directory::GetTemporaryDirectory().GetChild(u"addon");
        // These are EXPECTs because the ASSERT macros contain a return statement that a
        // constructor cannot use.
        EXPECT_FALSE(folder.CreateAll());
        EXPECT_FALSE(xml.WriteFile_UTF8(Save(7), folder.MakeUniversalPath(u"template.xml"), {}, false));
    }
    /// Places the add-on in the window as the add-on manager does.
    LayoutObject* Place(TFWindowModel& window, Error& error) {
        // The mode, window and owner have to be set before the objects are generated. The owner is
        // empty again after a successful placement, so it is set on every call.
        director.SetProcessingMode(10);
        director.SetWindowContext(&window);
        director.SetOwnerContext(kInstance);
        DBError result;
        // Returns the placed group, or null with the reason in the result. The language picks the
        // locale's objects from the document.
        LayoutObject* group = director.GenerateAddonLayoutObjects(folder, {20, 400}, u"en", &result);
        error = result;
        return group;
    }

    Directory folder;
};

TEST_F(AddonPlacementTest, TheGroupIsPlacedAndTheRelationshipMade) {
    const size_t relations = RelationCount();
    Error error;
    LayoutObject* group = Place(Window(), error);
    EXPECT_FALSE(error);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetBounds().top, 400);
    EXPECT_TRUE(director.GetOwnerContext().empty());
    // The group and what it holds belong to the installation that placed them.
    const LayoutObjectStore& store = Window().GetLayout().GetObjectStore();
    ILayoutObjectList::Objects members = dynamic_cast<ContainerLayoutObject&>(*group).GetPreorderList();
    // With no members the loop below would look at the group alone and prove nothing about its
    // contents.
    ASSERT_FALSE(members.empty());
    // The group is added to the list so that its own owner is checked together with those of its
    // members.
    members.push_back(group);
    for (const LayoutObject* object : members) {
        EXPECT_EQ(store.GetOwnerID(object->GetKey()), kInstance);
    }
    // The body grew to hold the group.
    LayoutPartListIter parts = Window().GetLayout().GetPartList();
    // A group placed at 400 and 60 high ends at 460, so the part has to reach at least that far.
    EXPECT_GE(parts[0].GetBottom(), group->GetBounds().Bottom());
    ASSERT_EQ(RelationCount(), relations + 1);
}

// Changes the saved document so that one side of the relationship names an occurrence the file
// does not have, then places the add-on as usual.
TEST_F(AddonPlacementTest, ARelationshipToAMissingOccurrenceIsNotStored) {
    const UniversalPath path = folder.MakeUniversalPath(u"template.xml");
    std::ifstream in(path.GetPosixPath());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The pattern uses [\s\S] because a dot does not match line breaks in this regular expression
    // syntax, and the element may span lines.
    text = std::regex_replace(text, std::regex("<RightTable>[\\s\\S]*</RightTable>"),
                              "<RightTable><FieldReference id=\"1\" name=\"Nothing\"><TableOccurrenceReference "
                              "id=\"999\" name=\"Nowhere\"/></FieldReference><TableOccurrenceReference id=\"999\" "
                              "name=\"Nowhere\"/></RightTable>");
    // The temporary stream is closed at the end of this statement, so the new text is on disk
    // before Place reads it.
    std::ofstream(path.GetPosixPath()) << text;
    const size_t relations = RelationCount();
    Error error;
    // The relationship that cannot be made does not stop the group from being placed.
    EXPECT_NE(Place(Window(), error), nullptr);
    EXPECT_EQ(RelationCount(), relations);
}

TEST_F(AddonPlacementTest, ALayoutWithoutPartsGetsNoGroupAndSaysSo) {
    LayoutBuilder bare(File(), u"Bare", customers.occurrence);
    // Takes away the part the builder's layout starts with, so there is no body to hold the group.
    bare->GetPartList()->RemovePart(0);
    TFWindowModel& window = OpenWindow(bare.Commit());
    Error error;
    EXPECT_EQ(Place(window, error), nullptr);
    EXPECT_EQ(error.GetNumber(), 100);

    // A document without the add-on's group is not placed either.
    Error missing;
    // Place reads this member, so pointing it at a folder that was never filled is enough to leave
    // it without a template.
    folder = Directory::GetTemporaryDirectory().GetChild(u"nowhere");
    EXPECT_EQ(Place(Window(), missing), nullptr);
    EXPECT_EQ(missing.GetNumber(), 100);
}

}  // namespace
}  // namespace Zelto::Test
