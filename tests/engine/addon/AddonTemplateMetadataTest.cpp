#include <gtest/gtest.h>

#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/schema/DBField.h"
#include "engine/addon/AddonTemplateMetadata.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

/// A file with the add-on metadata table, whose fields are named in another case than the reader's table.
struct AddonTemplateMetadataTest : testing::Test {
    AddonTemplateMetadataTest() {
        table = AddTable(database.File(), u"__tfaddontemplate_metadata");
        guid = AddField(database.File(), table, u"__TFAddonTemplate_GUID");
        other = AddField(database.File(), table, u"Notes");
        title = AddField(database.File(), table, u"__TFADDONTEMPLATE_TITLE", DBDataType::kText,
                         [](DBField& field) { field.SetMaxRepetitions(11); });
        version = AddField(database.File(), table, u"__TFAddonTemplate_Version", DBDataType::kNumber);
    }
    static DBFieldSpec Repetition(DBFieldSpec field, int16_t repetition) {
        field.SetRepetition(repetition);
        return field;
    }

    EngineDatabase database;
    HBAbstractKey table;
    DBFieldSpec guid;
    DBFieldSpec other;
    DBFieldSpec title;
    DBFieldSpec version;
};

TEST_F(AddonTemplateMetadataTest, TheFirstRecordGivesThePropertiesByLanguage) {
    AddRecord(database.File(), {{guid, "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
                                {other, "passed over"},
                                {Repetition(title, 1), "Tasks"},
                                {Repetition(title, 3), "Aufgaben"},
                                {version, "2.9"}});
    AddRecord(database.File(), {{guid, "second"}, {version, "7"}});
    const std::unique_ptr<AddonTemplateMetadata> metadata = AddonTemplateMetadata::GET_ADDON_METADATA(&database.File());
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->mError, Error::kNone);
    EXPECT_EQ(metadata->GetValue(u"GUID"), u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(metadata->GetValue(u"Version"), u"2");
    EXPECT_EQ(metadata->GetValue(u"Notes"), u"");
    EXPECT_EQ(metadata->GetValue(u"Title"), u"") << "a localised property has no plain value";
    EXPECT_EQ(metadata->GetLocalizedValue(u"Title", 0), u"Tasks");
    EXPECT_EQ(metadata->GetLocalizedValue(u"Title", 1), u"");
    EXPECT_EQ(metadata->GetLocalizedValue(u"Title", 2), u"Aufgaben");
    EXPECT_EQ(metadata->GetLocalizedValue(u"Title", 11), u"");
    DBBinaryData image;
    EXPECT_FALSE(metadata->GetImageValue(u"icon", image));
}

TEST_F(AddonTemplateMetadataTest, NegativeVersionsAreTruncatedTowardZero) {
    AddRecord(database.File(), {{version, "-2.9"}});
    const auto metadata = AddonTemplateMetadata::GET_ADDON_METADATA(&database.File());
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->GetValue(u"version"), u"-2");
}

TEST_F(AddonTemplateMetadataTest, WithoutATableOrARecordThereIsNoReader) {
    EXPECT_FALSE(AddonTemplateMetadata::GET_ADDON_METADATA(&database.File())) << "no record";
    EXPECT_FALSE(AddonTemplateMetadata::GET_ADDON_METADATA(nullptr));
    const AddonTemplateMetadata direct(nullptr, DBRecordSet::Create(database.File(), table));
    EXPECT_EQ(direct.mError, Error::kFileMissing);
    EngineDatabase plain;
    AddTable(plain.File(), u"Tasks");
    EXPECT_FALSE(AddonTemplateMetadata::GET_ADDON_METADATA(&plain.File()));
    bool isText = false, isImage = false, fourth = false, localized = false;
    EXPECT_EQ(
        AddonTemplateMetadata::FieldToProperty(u"__TFAddonTemplate_PreviewImage", isText, isImage, fourth, localized),
        u"preview");
    EXPECT_TRUE(isImage && fourth && !isText && !localized);
}

}  // namespace
}  // namespace Zelto::Test
