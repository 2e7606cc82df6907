// The expected bytes are worked out by hand from the field numbers, which files depend on.

#include <gtest/gtest.h>

#include "basekit/crypto/ConversionUtils.h"
#include "engine/Zelto/TFLayout/ProtoBuf/TFLayout.pb.h"
#include "engine/style/properties/PropertyTable.h"

namespace TFStyle {
namespace {

using Zelto::PropertyValue;

std::string Hex(const google::protobuf::Message& message) {
    return Zelto::ConversionUtils::ConvertToHex(message.SerializeAsString());
}

std::string Packed(std::string hex) {
    std::erase(hex, ' ');
    return hex;
}

std::string Stored(const Property& property, const PropertyValue& value) {
    TFLayoutPB::Property message;
    message.set_propertyid(property.GetId());
    EXPECT_TRUE(property.SerializeValue(value, message));
    return Hex(message);
}

PropertyValue Loaded(const Property& property, const std::string& hex) {
    std::string bytes;
    TFLayoutPB::Property message;
    EXPECT_TRUE(Zelto::ConversionUtils::ConvertFromHex(Packed(hex), bytes) && message.ParseFromString(bytes)) << hex;
    PropertyValue value = property.GetDefaultValue();
    property.DeserializeValue(message, value);
    return value;
}

TEST(StoredMessagesTest, PropertiesHaveTheirBytes) {
    EXPECT_EQ(Stored(kRotation, PropertyValue(-1)), Packed("08E504 18FFFFFFFFFFFFFFFFFF01"));
    EXPECT_EQ(Stored(kBorderTopStyle, PropertyValue(BorderStyleValue::kSolid)), Packed("0818 1805"));
    EXPECT_EQ(Stored(kColor, PropertyValue(Color(1, 0, 0.5f, 1))),
              Packed("0846 2A14 0D0000803F 1500000000 1D0000003F 250000803F"));
    EXPECT_EQ(Stored(kFontSize, kFontSize.GetDefaultValue()), Packed("0845 320D 090000000000002840 1006 1800"));
    EXPECT_EQ(Stored(kBackgroundClip, Loaded(kBackgroundClip, "8A0102 0102 880103")),
              Packed("0806 880101 880102 880103"));
    EXPECT_EQ(Stored(kBorderImageSource, Loaded(kBorderImageSource, "6205 0802 18AC02")),
              Packed("0824 6205 0802 18AC02"));
    EXPECT_EQ(Stored(kBorderImageSlice, Loaded(kBorderImageSlice, "5202 0805")), Packed("0825 5202 0801"));
    EXPECT_EQ(Stored(kBorderImageWidth, Loaded(kBorderImageWidth, "5202 0805")), Packed("0826 5200"));
    EXPECT_EQ(Stored(kColor, Loaded(kColor, "1001 2A00")), Packed("0846 1001"));
    // A number without a keyword is kept.
    EXPECT_EQ(Stored(kFillEffect, Loaded(kFillEffect, "1803")), Packed("08DA04 1803"));
}

TEST(StoredMessagesTest, RecordsHaveTheirBytes) {
    TFLayoutPB::LayoutObjectStore store;
    store.add_rootchildkey(7);
    TFLayoutPB::LayoutObject* object = store.add_objectdef();
    object->set_type(9);
    object->mutable_style()->set_objecttypeid(83);
    object->add_childkey(8);
    object->add_childkey(9);
    object->mutable_portalobj()->set_initialrow(1);
    object->set_labelkey(3);
    EXPECT_EQ(Hex(store), Packed("0807 1211 0809 2A021853 3008 3009 7A022801 980303"));

    TFLayoutPB::LayoutDef layout;
    layout.set_tablealiaskey(1);
    layout.set_layoutclienttype(2);
    EXPECT_EQ(Hex(layout), Packed("1001 880102"));

    TFLayoutPB::PartDef part;
    part.set_type(4);
    part.mutable_altstyle()->mutable_localstyles()->add_cs_propset()->set_stateid(2);
    EXPECT_EQ(Hex(part), Packed("0804 5A06 0A04 0A02 1002"));

    TFLayoutPB::ThemeStyles styles;
    styles.add_deletedcustomstylesets()->set_name("A");
    styles.mutable_deletedcustomstylesets(0)->add_objtypeids(61);
    EXPECT_EQ(Hex(styles), Packed("1A05 0A0141 183D"));
}

TEST(StoredMessagesTest, AMessageWithoutItsValueFieldIsNoValue) {
    for (const Property* property : Property::GetAll()) {
        EXPECT_EQ(Loaded(*property, "1000 3A00").IsEmpty(), property != &kParaStyleTabInfo) << property->GetName();
    }
}

TEST(StoredMessagesTest, IncompleteValuesAreDroppedOrCompleted) {
    const std::tuple<const Property*, const char*, const char*> cases[] = {
        {&kTategaki, "1805", "true"},
        {&kColor, "2A05 0D0000803F", "rgba(100%,0%,0%,0)"},
        {&kOutlineColor, "1801", "(no value)"},
        {&kVerticalAlign, "1808", "(no value)"},
        {&kBorderTopLeftRadius, "6A02 0A00", "(no value)"},
        {&kBorderImageRepeat, "5A02 0802", "round stretch"},
        {&kBorderImageSource, "6200", "(no value)"},
        {&kBackgroundImage, "920102 0800 920100", "(no value)"},
        {&kBackgroundPosition, "7206 0A040A001200 7208 0A040A001200 1009", "center center"},
        {&kBackgroundSize, "7A06 0A020A00 1003", ""},
        {&kBoxShadow, "9A0102 0801", "0pt 0pt 0pt 0pt rgba(0%,0%,0%,1)"},
        {&kParaStyleTabInfo, "4A02 1001 4A0D 0D00001042 1003 18C18004 2000", "36 right 'A'"},
    };
    for (const auto& [property, hex, css] : cases) {
        const PropertyValue value = Loaded(*property, hex);
        EXPECT_EQ(value.IsEmpty() ? "(no value)" : property->SerializeToCSS(value, nullptr), css)
            << property->GetName();
    }
}

}  // namespace
}  // namespace TFStyle
