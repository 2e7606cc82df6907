#include <string>
#include <vector>

#include "engine/template/TemplateFixture.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto::Test {
namespace {

/// Notes which reader the modify run hands each element to, and reads nothing.
struct ListeningDirector : DynamicTemplateXML_Director {
    using Document = DynamicTemplateXML_Director::Document;

    uint32_t Note(const char* reader, const TF_XML_Result* element) {
        heard.push_back(std::string(reader) + ":" + element->name.ToUTF8());
        return 0;
    }
    uint32_t ProcessValueListsXML(DBFileUser*, Document&, TF_XML_Result* element) override {
        return Note("add", element);
    }
    uint32_t ProcessCustomMenusXML(DBFileUser*, Document&, TF_XML_Result* element) override {
        return Note("add", element);
    }
    uint32_t ProcessThemesXML(DBFileUser*, Document&, TF_XML_Result* element) override { return Note("add", element); }
    uint32_t ProcessLayoutObjectXML(DBFileUser*, Document&, TF_XML_Result* element) override {
        return Note("add", element);
    }
    uint32_t ProcessTablesXML(DBFileUser*, DBSchema&, Document&, TF_XML_Result* element) override {
        return Note("add", element);
    }
    void ProcessReplaceValueListsXML(DBFileUser&, DBSchema&, Document&, TF_XML_Result* element) override {
        Note("replace", element);
    }
    void ProcessReplaceCustomMenusXML(DBFileUser&, DBSchema&, Document&, TF_XML_Result* element) override {
        Note("replace", element);
    }
    uint32_t ProcessModifyLayoutsXML(DBFileUser*, Document&, TF_XML_Result* element) override {
        return Note("modify", element);
    }
    uint32_t ProcessModifyFieldsXML(DBFileUser*, DBSchema&, Document&, TF_XML_Result* element) override {
        return Note("modify", element);
    }
    uint32_t ProcessDeleteActions(DBFileUser&, DBSchema&, Document&, TF_XML_Result* action) override {
        return Note("delete", action);
    }
    uint32_t ProcessReplaceActions(DBFileUser&, DBSchema&, Document&, TF_XML_Result* action) override {
        return Note("replaceAction", action);
    }
    uint32_t ProcessRecordsXML(DBFileUser*, DBSchema&, Document&, TF_XML_Result* element) override {
        return Note("records", element);
    }
    Error ProcessMetadataXML(DBFileUser*, Document&, TF_XML_Result* action) override {
        Note("metadata", action);
        return {};
    }

    std::vector<std::string> heard;
};

struct ModifyRunTest : TemplateFixture {
    ModifyRunTest() { listening.SetXMLSupport(&xml); }

    std::vector<std::string> Run(const std::string& body, const char* version = "2.3.0.0",
                                 Director::DatabaseComponentFlags mask = Component::kAll, uint32_t mode = 4) {
        const std::string root = mode == 9 ? "TFAdd_on" : "TFDynamicTemplate";
        Document document = Load("<" + root + " version=\"" + version + "\">" + body + "</" + root + ">");
        EXPECT_TRUE(loaded);
        listening.heard.clear();
        listening.SetProcessingMode(mode);
        EXPECT_FALSE(listening.DeserializeFileFromXML(destination.File(), document, mask, false));
        return listening.heard;
    }
    using Heard = std::vector<std::string>;

    ListeningDirector listening;
};

TEST_F(ModifyRunTest, ReplacePassesFollowTheAddPassForNewerDocuments) {
    const std::string lists = "<Structure><AddAction><ValueListCatalog/><CustomMenuCatalog/></AddAction></Structure>";
    EXPECT_EQ(Run(lists, "2.2.3.2"), (Heard{"add:ValueListCatalog", "add:CustomMenuCatalog", "replace:ValueListCatalog",
                                            "replace:CustomMenuCatalog"}));
    EXPECT_EQ(Run(lists, "2.2.3.1"),
              (Heard{"add:ValueListCatalog", "add:CustomMenuCatalog", "replace:CustomMenuCatalog"}));
    EXPECT_EQ(Run(lists, "2.3.0.0", Component::kCustomMenus),
              (Heard{"add:CustomMenuCatalog", "replace:CustomMenuCatalog"}));
}

TEST_F(ModifyRunTest, EachActionAndSectionGoesToItsReader) {
    const std::string body =
        "<Structure>"
        "<DeleteAction><x/></DeleteAction>"
        "<AddAction><Layout/><Unknown/><BaseTableCatalog/></AddAction>"
        "<ModifyAction><Layout/><LayoutCatalog/><FieldsForTables/><ThemeCatalog/></ModifyAction>"
        "<ReplaceAction><x/></ReplaceAction>"
        "</Structure>"
        "<Data><AddAction><Records/><Other/></AddAction></Data>"
        "<Metadata><AddAction><Text/></AddAction><ModifyAction/></Metadata>"
        "<Directives/><Elsewhere/>";
    // An add action's catalogs are read in the order of a saved file's document, whatever their order here.
    EXPECT_EQ(Run(body), (Heard{"delete:DeleteAction", "add:BaseTableCatalog", "add:Layout", "modify:LayoutCatalog",
                                "modify:FieldsForTables", "replaceAction:ReplaceAction", "records:Records",
                                "metadata:AddAction"}));
    // Without their bits: layouts, records and metadata; the modify actions take no mask.
    const auto mask = Component::kAll & ~(Component::kLayouts | Component::kRecords | Component::kMetadata);
    EXPECT_EQ(Run(body, "2.3.0.0", mask), (Heard{"delete:DeleteAction", "add:BaseTableCatalog", "modify:LayoutCatalog",
                                                 "modify:FieldsForTables", "replaceAction:ReplaceAction"}));
}

TEST_F(ModifyRunTest, AnAddOnInstallationReadsNoMetadataAndWritesNoLog) {
    const std::string body =
        "<Metadata><AddAction><Text/></AddAction></Metadata>"
        "<Structure><AddAction><ThemeCatalog/></AddAction></Structure>";
    EXPECT_EQ(Run(body, "2.3.0.0", Component::kAll, 9), Heard{"add:ThemeCatalog"});
    UniversalPath log = destination.Path();
    log.SetName(u"Transfer.log");
    EXPECT_FALSE(log.Exists());
    EXPECT_EQ(Run(body, "2.3.0.0", Component::kAll, 4), (Heard{"metadata:AddAction", "add:ThemeCatalog"}));
    EXPECT_TRUE(log.Exists());
}

TEST_F(ModifyRunTest, ADocumentWithoutTheModesRootIsRefused) {
    Document document = Load("<TFSaveAsXML version=\"2.3.0.0\"><Structure/></TFSaveAsXML>");
    listening.SetProcessingMode(4);
    EXPECT_EQ(listening.DeserializeFileFromXML(destination.File(), document, Component::kAll, false),
              Error::kDataMissing);
    // Only the engine's own files take a template.
    TempDatabase plain;
    Document good = Load("<TFDynamicTemplate version=\"2.3.0.0\"/>");
    EXPECT_EQ(listening.DeserializeFileFromXML(plain.File(), good, Component::kAll, false), Error::kInvalidFileTarget);
}

}  // namespace
}  // namespace Zelto::Test
