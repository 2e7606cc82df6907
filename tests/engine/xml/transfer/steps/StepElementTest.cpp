/*
 * Checks the XML element of a single step: which serializer a version gets, the identity, switches
 * and options word it carries, how odd ids and words read, and how an element replaces a step in a
 * list. Many tests use the fixture's Write, Read and RoundTrip on the shared list, where a read
 * appends a step. The tests of versions and of buttons call ScriptStepXML::CREATE themselves.
 * Where the older and the newer form must agree, a loop opens a document of each version with
 * NewDocument before anything is written to it.
 */
#include <functional>
#include <string_view>
#include <vector>

#include "StepXMLFixture.h"
#include "datacore/resource/DBResource.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/PassedOverAttributes.h"
#include "engine/xml/transfer/steps/ScriptStepXML.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto::Test {
namespace {

using StepElementTest = StepXMLFixture;
using enum StepId;

// Looks a label up by its id in the general string table, so that the list test compares entries
// with the resource and not with fixed wording.
const unistring& Label(int64_t id) { return DBResource::GetResourceString(StringTable::kGeneral, id); }

/// The element at or below `element` whose attribute is `value`, depth first.
TF_XML_Result* FindByAttribute(const TF_XML_Results& xml, TF_XML_Result* element, std::u16string_view attribute,
                               std::u16string_view value) {
    // Covers a null start, so the result of a failed write can be passed in directly.
    if (!element) return nullptr;
    // The element is tested before its children, so with nested matches the outer one wins.
    if (xml.GetAttribute(attribute, element).view() == value) return element;
    // Walks only what lies below the element. Its own siblings are never visited, so a search from
    // one step cannot stray into the next.
    for (TF_XML_Result* child = xml.GetFirstChild(element); child; child = child->next) {
        if (TF_XML_Result* found = FindByAttribute(xml, child, attribute, value)) return found;
    }
    return nullptr;
}

TEST_F(StepElementTest, TheDocumentVersionChoosesTheForm) {
    ScriptStep& step = AddStep(kNewRecord);
    NewDocument(u"1");
    const struct {
        ObjectTransferXMLVersion version;
        bool newer;
    } cases[] = {
        {ObjectTransferXMLVersion(u"1"), false},       {ObjectTransferXMLVersion(u"1.9.9.9"), false},
        {ObjectTransferXMLVersion(u"2.0.0.0"), true},  {ObjectTransferXMLVersion(u"2.3"), true},
        {ObjectTransferXMLVersion(u"0.0.0.0"), false},
    };
    for (const auto& c : cases) {
        const auto serializer = ScriptStepXML::CREATE(&step, mList, c.version, mXML, mRoot);
        ASSERT_TRUE(serializer) << c.version;
        // The cast is non-null only for the newer serializer, so an older version is recognised by
        // the cast failing.
        EXPECT_EQ(dynamic_cast<V2_ScriptStepXML*>(serializer.get()) != nullptr, c.newer) << c.version;
        EXPECT_EQ(serializer->GetVersion(), c.version);
    }
    const ObjectTransferXMLVersion version = kCurrentXMLVersion;
    // Each call leaves out one of the four pointers and keeps the other three good, so every check
    // in CREATE is met on its own. A refusal is an empty pointer.
    EXPECT_FALSE(ScriptStepXML::CREATE(nullptr, mList, version, mXML, mRoot));
    EXPECT_FALSE(ScriptStepXML::CREATE(&step, nullptr, version, mXML, mRoot));
    EXPECT_FALSE(ScriptStepXML::CREATE(&step, mList, version, nullptr, mRoot));
    EXPECT_FALSE(ScriptStepXML::CREATE(&step, mList, version, mXML, nullptr));
}

// The identity is split in the file: id holds the bare number and enable the switch, while the
// step in memory holds both in one signed id.
TEST_F(StepElementTest, AStepCarriesItsIdentitySwitchesAndOptionsWord) {
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        NewDocument(version);
        ScriptStep& step = AddStep(kDeleteRecord);
        step.SetStepEnabled(false);
        step.SetFlag(StepFlag::kBreakpoint | StepFlag::kNoInteract, true);
        const TF_XML_Result* element = Write(mList->GetCount() - 1);
        ASSERT_TRUE(element);
        EXPECT_EQ(Attribute(element, u"enable"), "False");
        EXPECT_EQ(Attribute(element, u"breakpoint"), "True");
        // The step is disabled, so its signed id is -9, yet the file shows 9.
        EXPECT_EQ(Attribute(element, u"id"), "9");
        EXPECT_EQ(Attribute(element, u"index"), std::to_string(mList->GetCount() - 1));
        EXPECT_EQ(mXML->GetAttribute(u"name", element), step.GetName());
        // The options word is the complete flag value as a decimal number, and its text may be
        // wrapped in CDATA.
        EXPECT_EQ(mXML->GetNodeValueWithoutCDATAIfPresent(Child(element, u"Options")).ToUTF8(),
                  std::to_string(step.GetFlags()));
        EXPECT_FALSE(Attribute(element, u"hash").empty());

        // Copied before the read, because reading appends to the list and may move the step that
        // the reference points to.
        const uint32_t flags = step.GetFlags();
        const ScriptStep& copy = Read(const_cast<TF_XML_Result*>(element));
        // A negative signed id means disabled: 9 with enable False becomes -9 again.
        EXPECT_EQ(copy.GetSignedID(), -static_cast<int>(kDeleteRecord));
        EXPECT_EQ(copy.GetFlags(), flags) << unistring(version).ToUTF8();
    }
    NewDocument(kNewerVersion);
    AddStep(kDeleteRecord);
    // The breakpoint attribute appears only when the flag is set. A plain step gives an empty
    // value and not False.
    EXPECT_EQ(Attribute(Write(mList->GetCount() - 1), u"breakpoint"), "");
}

// The options word holds flags that no parameter carries; a step read from a step list keeps them.
TEST_F(StepElementTest, AListedStepTakesItsFlagsFromTheOptionsWord) {
    constexpr uint32_t kUnwritten = StepFlag::kRestore | StepFlag::kGoesToTarget;
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        NewDocument(version);
        ScriptStep& step = AddStep(kDeleteRecord);
        step.SetFlag(kUnwritten, true);
        // Taken by value for the same reason as the expected values elsewhere: the round trip
        // appends to the list, after which the reference may no longer hold.
        const uint32_t flags = step.GetFlags();
        EXPECT_EQ(RoundTrip(mList->GetCount() - 1).GetFlags(), flags) << unistring(version).ToUTF8();
    }
}

// Elements that are written whether their bit is on or not leave the bit as the options word has it, so a step read
// back writes the same word again.
TEST_F(StepElementTest, ParametersWrittenWithoutTheirBitKeepTheOptionsWord) {
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        NewDocument(version);
        for (const StepId id : {kPrint, kLoop, kToggleTouchKeyboard}) {
            AddStep(id);
            // The reference stays good for the rest of the pass, as only a write follows and a
            // write appends nothing.
            ScriptStep& copy = RoundTrip(mList->GetCount() - 1);
            EXPECT_EQ(copy.GetFlags(), 0u) << unistring(version).ToUTF8() << " " << static_cast<int>(id);
            // The last step is now the copy, so this writes what was read. A reader that switched
            // on a bit because its element was present would give a word other than 0.
            EXPECT_EQ(Child(Write(mList->GetCount() - 1), u"Options")->value, u"0") << static_cast<int>(id);
            // A print step read without print options still keeps the default print settings.
            if (id == kPrint) {
                EXPECT_TRUE(copy.GetDataNode(*mList).Exists(KPrintSettings));
            }
        }
    }
}

TEST_F(StepElementTest, TheHashFollowsValuesAndNotNames) {
    NewDocument(kNewerVersion);
    ScriptStep& step = AddStep(kCommitRecord);
    // Both calls write the same step, but each returns an element of its own, so the first hash is
    // still there to compare after the flag changes.
    TF_XML_Result* first = Write(0);
    step.SetFlag(StepFlag::Commit::kSkipValidation, true);
    TF_XML_Result* second = Write(0);
    EXPECT_NE(Attribute(first, u"hash"), Attribute(second, u"hash"));

    const unistring before = mXML->GetNodeAllDataAsHash(second);
    // Only the element's name changes between the two hash calls, so an equal result shows that
    // names do not enter the hash.
    Child(second, u"Options")->name = u"Renamed";
    EXPECT_EQ(mXML->GetNodeAllDataAsHash(second), before);
}

// A button's step stands outside any step list. It is written under an action element and read
// into a step that the caller owns.
TEST_F(StepElementTest, AButtonsActionSetsIdSwitchAndFlags) {
    NewDocument(kNewerVersion);
    ScriptStep& source = AddStep(kCommitRecord);
    source.SetStepEnabled(false);
    source.SetFlag(StepFlag::Commit::kESSForceCommit | StepFlag::kRestore, true);
    TF_XML_Result* action = mXML->AddChild(u"action", {}, mRoot);
    ASSERT_TRUE(ScriptStepXML::CREATE(&source, mList, kCurrentXMLVersion, mXML, action)->SerializeScriptStep(0));

    // The target is not in the list, but the list is still passed along, because CREATE refuses a
    // null one.
    ScriptStep target;
    ScriptStepXML::CREATE(&target, mList, kCurrentXMLVersion, mXML, action)->DeserializeScriptStep();
    // The source is disabled, so equal signed ids prove both the id and the switch.
    EXPECT_EQ(target.GetSignedID(), source.GetSignedID());
    EXPECT_EQ(target.GetFlags(), source.GetFlags());
    EXPECT_TRUE(target.HasState(ScriptStep::kChanged));
}

// Separates two answers to a bad id: the number a step is given when it is read anyway, and the
// error with which a list of steps refuses the element.
TEST_F(StepElementTest, StepIdsBeyondTheKnownOnesReadAsUnknownSteps) {
    NewDocument(kNewerVersion);
    const struct {
        const char16_t* id;
        const char16_t* enable;
        // The size comes from id and the sign from enable: -9 with true is stored as 9, and 7 with
        // FALSE as -7. Sizes above 32767 are held at that limit. Cut to 16 bits, 65537 would
        // become 1 and pass for another step.
        int16_t stored;
        // Independent of the stored number: 300 fits and is stored as it is, yet is refused. An
        // empty id and abc are both stored as 0, but the first is missing data and the second is
        // out of range.
        Error::Code refused;  // by a list of steps
    } cases[] = {
        {u"300", u"True", 300, Error::kOutOfRange},
        {u"-9", u"true", 9, Error::kNone},
        {u"65537", u"True", INT16_MAX, Error::kOutOfRange},
        {u"7", u"FALSE", -7, Error::kNone},
        {u"", u"True", 0, Error::kDataMissing},
        {u"abc", u"False", 0, Error::kOutOfRange},
        // The lowest 64-bit id has no positive twin, and those below it read as it.
        {u"-9223372036854775808", u"True", INT16_MAX, Error::kOutOfRange},
        {u"-99999999999999999999", u"False", -INT16_MAX, Error::kOutOfRange},
        {u"9223372036854775807", u"True", INT16_MAX, Error::kOutOfRange},
    };
    for (const auto& c : cases) {
        TF_XML_Result* element = mXML->AddChild(u"Step", {}, mRoot);
        mXML->SetAttribute(u"id", c.id, element);
        mXML->SetAttribute(u"enable", c.enable, element);
        TF_XML_Result* parameters = mXML->AddChild(u"ParameterValues", {}, element);
        mXML->SetAttribute(u"value", u"True", mXML->AddChild(u"Boolean", {}, parameters));
        EXPECT_EQ(Read(element).GetSignedID(), c.stored) << unistring(c.id).ToUTF8();
        // Works the id out from the element alone, without a step, and has to agree with what
        // reading stores.
        EXPECT_EQ(ScriptStepXML::GetListedStepID(*mXML, element), c.stored) << unistring(c.id).ToUTF8();
        EXPECT_EQ(ScriptStepXML::RefuseUnlistedStep(*mXML, element, 0, u"Script").GetCode(), c.refused)
            << unistring(c.id).ToUTF8();
    }
    // The step of a button takes the id as it stands, within 16 bits.
    TF_XML_Result* action = mXML->AddChild(u"action", {}, mRoot);
    TF_XML_Result* button = mXML->AddChild(u"Step", {}, action);
    // This element has no enable attribute. The size is held at 32767 as in a list, and the number
    // stored is its negative.
    mXML->SetAttribute(u"id", u"65537", button);
    ScriptStep target;
    ScriptStepXML::CREATE(&target, mList, kCurrentXMLVersion, mXML, action)->DeserializeScriptStep();
    EXPECT_EQ(target.GetSignedID(), -INT16_MAX);
    // The step exists all the same, so IsStepIDValid is what tells a caller that the id is of no
    // use.
    EXPECT_FALSE(target.IsStepIDValid());

    // A Script element with nothing in it is no step. Reading it into the list answers -1, and
    // replacing with it answers false.
    EXPECT_EQ(mList->DeserializeFromXML(mXML, mXML->AddChild(u"Script", {}, mRoot), nullptr), -1);
    EXPECT_FALSE(mList->ReplaceFromXML(0, mXML, mXML->AddChild(u"Script", {}, mRoot), nullptr));
}

TEST_F(StepElementTest, ReplacingTakesTheElementsStepInPlace) {
    NewDocument(kOlderVersion);
    AddStep(kNewRecord);
    ScriptStep& source = AddStep(kEnterPreviewMode);
    source.SetFlag(StepFlag::kPause, true);
    // Index 1 is the Enter Preview Mode step. Its element is then put over the New Record step at
    // index 0.
    TF_XML_Result* element = Write(1);
    ASSERT_TRUE(mList->ReplaceFromXML(0, mXML, element, nullptr));
    // The step is fetched from the list anew, so the check sees what now stands at that place.
    EXPECT_EQ((*mList)[0].Id(), kEnterPreviewMode);
    EXPECT_TRUE((*mList)[0].Has(StepFlag::kPause));
    // Index 5 lies beyond the two steps and is refused. The count below also shows that neither
    // call appended anything, unlike a read.
    EXPECT_FALSE(mList->ReplaceFromXML(5, mXML, element, nullptr));
    EXPECT_EQ(mList->GetCount(), 2);
}

// The lists do not share a first index: the paused list has a label at 0, while the save-as and
// show-hide lists give an empty text there. Past its end a list also gives an empty text, as zoom
// level 12 does after 11.
TEST_F(StepElementTest, FixedListsNameTheirValuesAndNothingOutside) {
    EXPECT_EQ(ScriptStepXML::GetZoomLevelList(11), Label(435));
    EXPECT_EQ(ScriptStepXML::GetZoomLevelList(12), u"");
    EXPECT_EQ(ScriptStepXML::GetSaveAsReferenceFileList(0), u"");
    EXPECT_EQ(ScriptStepXML::GetSaveAsReferenceFileList(2), Label(940));
    EXPECT_EQ(ScriptStepXML::GetSaveAsReferenceFileList(3), u"");
    EXPECT_EQ(ScriptStepXML::GetPausedPlayingStoppedList(0), Label(587));
    EXPECT_EQ(ScriptStepXML::GetOnOffToggleList(2), Label(367));
    EXPECT_EQ(ScriptStepXML::GetSetMultiUserList(2), Label(366));
    EXPECT_EQ(ScriptStepXML::GetViewAsList(4), Label(375));
    EXPECT_EQ(ScriptStepXML::GetArrangeAllWindowsList(1), Label(368));
    EXPECT_EQ(ScriptStepXML::GetShowHideToggleList(0), u"");
    // Takes a flag and not a position: kByName selects one label and 0 the other.
    EXPECT_EQ(ScriptStepXML::GetFromListByNameList(StepFlag::PerformScript::kByName), Label(1685));
    EXPECT_EQ(ScriptStepXML::GetFromListByNameList(0), Label(1684));
}

// A switch of a step that is given a word that it does not take reads as it would without the attribute, and the word
// is named with the words that it takes; a switch that takes its words only as written names "true" too. What the
// writers write is named nowhere.
TEST_F(StepElementTest, ASwitchGivenAWordThatItDoesNotTakeIsNamed) {
    // One row of the table: make prepares the step, attribute and written locate the switch in the
    // output, word replaces its value, and asIfMissing tells whether the step then reads as though
    // the attribute were absent.
    struct Case {
        const char16_t* version;
        std::function<void(ScriptStep&)> make;
        StepId id;
        std::u16string_view attribute;
        std::u16string_view written;
        std::u16string_view word;
        std::function<bool(const ScriptStep&)> asIfMissing;
    };
    // Reads the options into a fresh object on each call, so a row never sees values left by
    // another.
    const auto exportOptions = [&](const ScriptStep& step) {
        TFExportOptions options;
        step.GetExportSpec(*mList, options);
        return options;
    };
    // Import options are built on the database file, which is why this cannot be a plain
    // default-made object like the export options.
    const auto importOptions = [&](const ScriptStep& step) {
        TFImportOptions options(mDatabase.File());
        step.GetImportSpec(*mList, options);
        return options;
    };
    // The words fail in two ways. Flase, Ture and no are not switch words at all, while true for
    // Formatting and false for the recording differ from the accepted word only in case.
    const Case cases[] = {
        // A step's own switch: without it the step is enabled.
        {kOlderVersion, [](ScriptStep&) {}, kDeleteRecord, u"enable", u"True", u"Flase",
         [](const ScriptStep& step) { return step.GetSignedID() > 0; }},
        {kNewerVersion, [](ScriptStep&) {}, kDeleteRecord, u"enable", u"True", u"no",
         [](const ScriptStep& step) { return step.GetSignedID() > 0; }},
        // Without it a URL is encoded.
        {kOlderVersion,
         [&](ScriptStep& step) {
             SetFormula(step, 0, u"\"https://example.org\"");
             // The flag is the reverse of the attribute: setting it writes autoEncode as False.
             // Once the word is misspelt the flag must be clear again, so the fallback is visible.
             step.SetFlag(StepFlag::InsertFromURL::kDontEncodeURL, true);
         },
         kOpenURL, u"autoEncode", u"False", u"Flase",
         [](const ScriptStep& step) { return !step.Has(StepFlag::InsertFromURL::kDontEncodeURL); }},
        {kNewerVersion,
         [&](ScriptStep& step) {
             step.SetFlag(StepFlag::kRestore, true);
             TFExportOptions options;
             // Switched on so that True is written. A word that is not understood has to leave it
             // off.
             options.options.formatUsingLayout = true;
             step.SetExportSpec(*mList, options);
         },
         kExportRecords, u"Formatting", u"True", u"true",
         [&](const ScriptStep& step) { return !exportOptions(step).options.formatUsingLayout; }},
        {kNewerVersion,
         [&](ScriptStep& step) {
             step.SetFlag(StepFlag::kRestore | StepFlag::kSpecification, true);
             TFImportOptions options(mDatabase.File());
             // Set for the same effect: addasnew is written as True, and with Ture the flag has to
             // be gone.
             options.SetFlag(TImportFlags::kAddRemainingRecords, true);
             step.SetImportSpec(*mList, options);
         },
         kImportRecords, u"addasnew", u"True", u"Ture",
         [&](const ScriptStep& step) { return !importOptions(step).HasFlag(TImportFlags::kAddRemainingRecords); }},
        // Without its word a recording starts at once.
        {kNewerVersion,
         [&](ScriptStep& step) {
             step.SetExternalID(4);
             // Zero writes False. With the word not taken the slot has to read 1, so the result
             // differs from what was stored.
             step.SetNumericData<int32_t>(*mList, 0, StepSlot::InsertFromDevice::kStartImmediately);
             SetFormula(step, StepSlot::InsertFromDevice::kMaxDuration, u"30");
         },
         kInsertFromDevice, u"value", u"False", u"false",
         [&](const ScriptStep& step) {
             return step.GetNumericData<int32_t>(*mList, StepSlot::InsertFromDevice::kStartImmediately) == 1;
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(unistring(each.attribute).ToUTF8() + "=" + unistring(each.word).ToUTF8());
        each.make(AddStep(each.id, true));
        NewDocument(each.version);
        TF_XML_Result* written = Write(mList->GetCount() - 1);
        // Searches for the written value too, so the assertion also proves that the writer spelt
        // the switch as the row expects.
        TF_XML_Result* element = FindByAttribute(*mXML, written, each.attribute, each.written);
        ASSERT_TRUE(element) << Render(written);
        Read(written);
        // The control: the element as written must give no notes, otherwise a note found below
        // could not be put down to the changed word.
        EXPECT_EQ(mXML->FindUnread(mRoot, 20, &kPassedOverAttributes).notes, std::vector<unistring>{});

        // Changes the same element in place, so the two reads differ in this one word only.
        mXML->SetAttribute(each.attribute, each.word, element);
        const ScriptStep& read = Read(written);
        EXPECT_TRUE(each.asIfMissing(read));
        const unistring taken =
            u"\"" + unistring(each.word) + u"\" is not a word that it takes; it takes True or False";
        const std::vector<unistring> notes = mXML->FindUnread(mRoot, 20, &kPassedOverAttributes).notes;
        // Exactly one note is expected for the whole document, and the index accesses below rely
        // on it.
        ASSERT_EQ(notes.size(), 1u);
        // A note names the attribute and its place and closes with the sentence built above, for
        // example "Flase" is not a word that it takes; it takes True or False. The place itself is
        // left open.
        EXPECT_NE(notes[0].view().find(u"\"" + unistring(each.attribute) + u"\" at "), std::u16string_view::npos)
            << notes[0].ToUTF8();
        EXPECT_TRUE(notes[0].view().ends_with(taken.view())) << notes[0].ToUTF8();
    }
}

}  // namespace
}  // namespace Zelto::Test
