// The kind of account of Add Account, the dialog of Insert File and the options of Insert from Device.

#include <string>

#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/FileFilterSpec.h"

#include "StepXMLFixture.h"

namespace Zelto::Test {
namespace {

using S = StepId;
namespace Device = StepSlot::InsertFromDevice;
namespace Kind = StepChoice::Device;

TEST_F(StepXMLTest, AnAccountKeepsItsKindByName) {
    ScriptStep& add = AddStep(S::kAddAccount, false);
    // With no kind stored the writer still names a default one. That differs from a stored kind
    // without a word, such as 5 below, which gives an empty element.
    EXPECT_EQ(ElementOf(Write(add), "AddAccount"), "<AddAccount><AccountType>Tessaform</AccountType></AddAccount>");
    // The account writer also asks for an insert-file dialog, which Add Account does not have.
    EXPECT_EQ(Write(add).find("DialogOptions"), std::string::npos);

    struct Case {
        int32_t kind;
        const char* word;
        int32_t read;
    };
    // The third column is what a paste stores. Kinds 26 and 67 have words and survive; 5 has none,
    // so it is written empty and comes back as 0.
    for (const Case& c : {Case{26, "Google", 26}, Case{67, "CustomOauthGroup", 67}, Case{5, "", 0}}) {
        add.SetListValue(*mList, StepSlot::Account::kType, c.kind);
        const std::string written = Write(add);
        EXPECT_NE(written.find(std::string("<AccountType>") + c.word + "</AccountType>"), std::string::npos) << written;
        EXPECT_EQ(StoredPasted(Read(written)).listValues.at(StepSlot::Account::kType), c.read) << written;
    }
    DBError error;
    // Words are matched by case: "google" is not "Google", so the kind falls to 0, and no error is
    // reported.
    const ScriptStep& lower = Read(StepWith(134, "<AddAccount><AccountType>google</AccountType></AddAccount>"), &error);
    EXPECT_EQ(StoredPasted(lower).listValues.at(StepSlot::Account::kType), 0);
    EXPECT_EQ(error.GetNumber(), 0);
}

TEST_F(StepXMLTest, TheDialogOfInsertFileKeepsItsFiltersInOrder) {
    ScriptStep& insert = AddStep(S::kInsertFile, false);
    FileFilterSpec spec;
    // Reset loads the spec from the step and Save puts it back, so the edits have to stand between
    // the two calls.
    ASSERT_TRUE(spec.Reset(insert, *mList));
    // The setter returns something that is false on success, unlike Reset and Save, which return
    // true. The inner quotes belong to the value, because the title is a formula.
    ASSERT_FALSE(spec.SetDialogTitle(Text(u"\"Pick one\"")));
    spec.SetStorageSetting(FileFilterSpec::Storage::kInsert);
    spec.SetCompressSetting(FileFilterSpec::Compress::kNever);
    spec.AppendFilter(Text(u"\"Images\""), u"png jpg");
    // The nameless filter sits in the middle so that a reader or writer that dropped it would
    // shift the one after it.
    spec.AppendFilter(Text(), u"txt");
    spec.AppendFilter(Text(u"\"Sheets\""), u"csv");
    ASSERT_TRUE(spec.Save(insert, *mList));
    // Saving the spec is not relied on to mark the dialog options as in use; the flag is set by
    // itself.
    insert.SetFlag(StepFlag::InsertFile::kDialogOptions, true);
    const std::string written = Write(insert);
    // The id is the filter's position counted from 0, and an empty name is written without a
    // Calculation inside.
    EXPECT_NE(written.find("<Filter id=\"1\"><name></name><List>txt</List></Filter>"), std::string::npos) << written;
    EXPECT_NE(written.find("<Storage type=\"InsertOnly\"></Storage><Compress type=\"Never\"></Compress>"),
              std::string::npos)
        << written;

    const ScriptStep& pasted = Read(written);
    EXPECT_TRUE(pasted.Has(StepFlag::InsertFile::kDialogOptions));
    FileFilterSpec read;
    ASSERT_TRUE(read.Reset(pasted, Pasted()));
    EXPECT_EQ(read.GetDialogTitleText().GetString(), u"\"Pick one\"");
    EXPECT_EQ(read.GetStorageSetting(), FileFilterSpec::Storage::kInsert);
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(read.GetFilterListSize(), 3u);
    EXPECT_EQ(read.GetFilterName(0), u"\"Images\"");
    EXPECT_EQ(read.GetFilterName(1), u"");
    EXPECT_EQ(read.GetFilterExtensions(2), u"csv");
    EXPECT_EQ(WritePasted(pasted), written);

    // Filters are taken in the document's order, whatever their ids; a digit stands for its choice, and a choice
    // outside the table is the user's.
    const ScriptStep& reordered =
        Read(StepWith(131,
                      "<DialogOptions asFile=\"False\"><Storage type=\"1\"/><Compress type=\"5\"/><FilterList>"
                      "<Filter id=\"2\"><name><Calculation>\"C\"</Calculation></name><List>c</List></Filter>"
                      "<Filter id=\"0\"><name><Calculation>\"A\"</Calculation></name><List>a</List></Filter>"
                      "</FilterList></DialogOptions>"));
    // Without "enable" the flag keeps its value.
    EXPECT_FALSE(reordered.Has(StepFlag::InsertFile::kDialogOptions));
    // The same spec object is loaded again, and Reset replaces its filters: two are found below,
    // not the earlier three plus two.
    ASSERT_TRUE(read.Reset(reordered, Pasted()));
    EXPECT_EQ(read.GetStorageSetting(), FileFilterSpec::Storage::kReference);
    // A reference is never compressed.
    EXPECT_EQ(read.GetCompressSetting(), FileFilterSpec::Compress::kNever);
    EXPECT_EQ(read.GetDisplaySetting(), FileFilterSpec::Display::kContent);
    ASSERT_EQ(read.GetFilterListSize(), 2u);
    // The filter with id 2 comes first in the document, so it takes position 0.
    EXPECT_EQ(read.GetFilterExtensions(0), u"c");
    const ScriptStep& inserted =
        Read(StepWith(131, "<DialogOptions><Storage type=\"2\"/><Compress type=\"5\"/></DialogOptions>"));
    ASSERT_TRUE(read.Reset(inserted, Pasted()));
    EXPECT_EQ(read.GetStorageSetting(), FileFilterSpec::Storage::kInsert);
    // The same Compress value 5 gave kNever above. There the storage was a reference, which
    // overrides the choice; here the file is inserted, so the fallback to the user's choice shows.
    EXPECT_EQ(read.GetCompressSetting(), FileFilterSpec::Compress::kUserChoice);
}

TEST_F(StepXMLTest, TheOptionsOfEachDeviceKind) {
    ScriptStep& device = AddStep(S::kInsertFromDevice, false);
    // The slot comes first here, and the value is fixed as int32_t. The lambda holds a reference
    // to the step, so it serves only until another step is added to mList.
    const auto set = [&](int16_t slot, int32_t value) { device.SetNumericData<int32_t>(*mList, value, slot); };
    device.SetExternalID(Kind::kPhotoLibrary);
    // A photo library has no options, so the whole element is left out instead of being written
    // empty.
    EXPECT_EQ(Write(device).find("DeviceOptions"), std::string::npos);

    // A camera's choices, a recording's limit and start; the back camera is kept as 0, as the listing names it.
    device.SetExternalID(Kind::kVideoCamera);
    set(Device::kCamera, 0);
    set(Device::kResolution, 3);
    set(Device::kLightMode, 2);
    set(Device::kStartImmediately, 1);
    SetFormula(device, Device::kMaxDuration, u"30");
    const std::string video = Write(device);
    // Each number becomes a word from its own table: camera 0 is Back, resolution 3 is Small and
    // light mode 2 is Off. The limit's state is True because a formula is present.
    EXPECT_NE(video.find("<Camera choice=\"Back\"></Camera><Resolution choice=\"Small\"></Resolution><LightMode "
                         "choice=\"Off\"></LightMode><MaxDuration state=\"True\">"),
              std::string::npos)
        << video;
    const ScriptStep& pasted = Read(video);
    // Comparing everything stored covers what the text check above stops short of: the formula of
    // the limit and the immediate start.
    EXPECT_EQ(StoredPasted(pasted), Stored(device)) << video;

    // Without a limit the duration is only switched off.
    device.SetExternalID(Kind::kMicrophone);
    // The same step goes on from kind to kind and keeps its other slots, so the limit has to be
    // cleared by hand.
    device.ClearCalculation(*mList, Device::kMaxDuration);
    EXPECT_NE(Write(device).find("<MaxDuration state=\"False\"></MaxDuration>"), std::string::npos);

    // Bar codes from the camera, then from a variable.
    device.SetExternalID(Kind::kBarcode);
    set(Device::kBarcodeTypes, 0);
    // Small and Off are left over from the video camera, as nothing has reset those slots. No
    // source has been set yet, and that is written as Camera.
    EXPECT_EQ(ElementOf(Write(device), "DeviceOptions"),
              "<DeviceOptions><ScanFrom type=\"Camera\"></ScanFrom><Camera choice=\"Back\"></Camera><Resolution "
              "choice=\"Small\"></Resolution><LightMode choice=\"Off\"></LightMode><Barcodes types=\"0\"></Barcodes>"
              "</DeviceOptions>");
    set(Device::kBarcodeSource, 1);
    set(Device::kBarcodeTypes, 0x3FFFFF);
    // A variable target takes two parts: a field spec that only says "variable", and the name,
    // kept as text in the slot for target variables.
    device.SetFieldSpec(*mList, DBFieldSpec::Variable(), Device::kScanField);
    device.SetTextData(*mList, u"$code", ScriptStep::kTargetVariableSlot);
    const std::string scanned = Write(device);
    // Barcodes follows ScanFrom directly, so the camera's choices are dropped once the source is a
    // field. The types are written in decimal: 0x3FFFFF has 22 bits set, which is 4194303.
    EXPECT_NE(scanned.find("<ScanFrom type=\"Field\"><Field>$code</Field></ScanFrom><Barcodes types=\"4194303\">"),
              std::string::npos)
        << scanned;
    const ScriptStep& barcode = Read(scanned);
    EXPECT_EQ(barcode.GetFieldSpec(Pasted(), Device::kScanField), DBFieldSpec::Variable());
    EXPECT_EQ(StoredPasted(barcode).numbers.at(Device::kBarcodeTypes), 0x3FFFFF);

    // A signature writes its texts even when they are empty.
    ScriptStep& signature = AddStep(S::kInsertFromDevice, false);
    signature.SetExternalID(Kind::kSignature);
    // The presentation was never set, and it is written as Full Screen.
    EXPECT_EQ(ElementOf(Write(signature), "DeviceOptions"),
              "<DeviceOptions><Title></Title><Message></Message><Prompt></Prompt><Presentation choice=\"Full "
              "Screen\"></Presentation></DeviceOptions>");
    // A camera choice is read whatever the kind.
    const ScriptStep& odd = Read(
        StepWith(161, "<DeviceOptions><Camera choice=\"Back\"/><Presentation choice=\"Overlay\"/></DeviceOptions>"));
    // Back is read as a present value, yet the stored form has no entry for it, so its presence
    // can be checked only on the step itself.
    EXPECT_TRUE(odd.HasNumericData(Pasted(), Device::kCamera));
    EXPECT_FALSE(StoredPasted(odd).numbers.contains(Device::kCamera));
    EXPECT_EQ(StoredPasted(odd).numbers.at(Device::kPresentation), 1);
}

}  // namespace
}  // namespace Zelto::Test
