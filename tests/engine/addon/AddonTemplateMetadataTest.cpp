#include <gtest/gtest.h>

#include "datacore/calc/DBData.h"
#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/schema/DBField.h"
#include "engine/addon/AddonTemplateMetadata.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

/// A PNG picture of 3 by 2 pixels.
const std::string kPicture(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x02\x00\x00"
    "\x00\x12\x16\xf1\x4d\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x41\x30\xfa\x3f\x03\x00\x3e\xd5"
    "\x05\xfb\xa8\x2e\x2f\x4d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    74);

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

TEST_F(AddonTemplateMetadataTest, ContainerFieldsGiveTheImages) {
    const DBFieldSpec icon = AddField(database.File(), table, u"__TFAddonTemplate_Icon", DBDataType::kContainer);
    TempFolder temp;
    WriteFile(temp / "icon.png", kPicture);
    DBBinaryData picture;
    ASSERT_EQ(picture.LoadImageFromFile(UniversalPath::FromPosixPath((temp / "icon.png").string())), Error::kNone);
    DBTransaction transaction;
    DBRecordCursor cursor(database.File(), table);
    Must(cursor.Create(transaction));
    DBData value;
    value.SetBinaryData(picture);
    Must(cursor.PutData(transaction, value, icon));
    Must(transaction.Commit(nullptr, false));

    const auto metadata = AddonTemplateMetadata::GET_ADDON_METADATA(&database.File());
    ASSERT_TRUE(metadata);
    DBBinaryData image;
    ASSERT_TRUE(metadata->GetImageValue(u"icon", image));
    EXPECT_EQ(image, picture);
    EXPECT_FALSE(metadata->GetImageValue(u"preview", image));
    EXPECT_TRUE(image.IsEmpty());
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
