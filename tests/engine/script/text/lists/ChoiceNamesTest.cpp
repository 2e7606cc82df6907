/*
 * Checks the fixed lookups behind script step lists: which step numbers have a parameter list,
 * which resource text names a stored choice or a window style, and which default prompts exist for
 * a model provider. The tests pass plain values to static functions, so no script or step has to
 * be built. Expected texts are given as resource numbers and read through Text, so rewording a
 * resource doesn't break a comparison.
 */
#include <gtest/gtest.h>

#include <set>

#include "datacore/llm/TFLLMHelper.h"
#include "engine/script/text/lists/ParameterListFactory.h"

namespace Zelto {
namespace {

using Factory = ParameterListFactory;

const unistring& Text(int id) { return DBResource::GetResourceString(StringTable::kGeneral, id); }

TEST(StepListTableTest, OnlyTheStepsWithoutParametersHaveNoList) {
    const std::set<int> withoutParameters = {2,   4,   5,   7,   8,   19,  20,  21,  23,  24,  25,  27,  32,  38,  44,
                                             50,  52,  53,  54,  58,  59,  69,  70,  73,  78,  79,  82,  88,  90,  93,
                                             98,  100, 101, 102, 105, 106, 107, 108, 109, 110, 112, 113, 114, 118, 129,
                                             133, 140, 149, 151, 153, 156, 162, 163, 165, 169, 170, 171, 172, 173, 183,
                                             184, 198, 204, 206, 229, 230, 231, 232, 233, 234, 235, 236, 237, 247};
    // A set drops duplicates, so a number typed twice above would leave fewer than 74 entries and
    // fail here.
    EXPECT_EQ(withoutParameters.size(), 74u);
    for (int id = 0; id <= 300; ++id) {
        // Numbers 0 and 247 to 300 lie outside the table and must give null, as must the listed
        // ones. 247 is ruled out by both the range and the set, so 73 of the 246 numbers in range
        // have no list and 173 have one.
        const bool expected = id >= 1 && id <= 246 && !withoutParameters.contains(id);
        EXPECT_EQ(Factory::FindStepList(static_cast<StepId>(id)) != nullptr, expected) << id;
    }
}

TEST(StepListTableTest, EveryLabelOfTheStepsHasAText) {
    for (const int id : DBResource::GetStringIds(StringTable::kGeneral)) {
        EXPECT_FALSE(Text(id).empty()) << id;
    }
}

// Apart from kSaveACopyAs, a value has a name here only if a flag says that it is in use:
// kGoToRecord with 1 gives text 462 under kChoice and nothing without it. The PDF rows show that
// the flag can also pick the text: 2 gives 700 under kRestore, 699 under kPath and nothing under
// neither, while 7 under kRestore gives 699.
TEST(MenuSelectionValueTest, NamesTheStoredChoiceOfAStep) {
    constexpr uint32_t kChoice = StepFlag::kChoice;
    const struct {
        StepId id;
        uint16_t value;
        uint32_t flags;
        int text;  // 0 for none
    } cases[] = {
        {StepId::kSaveACopyAs, 1, 0, 417},  // needs no flag
        {StepId::kSaveACopyAs, 4, 0, 420},
        {StepId::kGoToRecord, 1, kChoice, 462},
        {StepId::kGoToRecord, 5, kChoice, 0},  // by calculation
        {StepId::kGoToRecord, 1, 0, 0},
        {StepId::kGoToPortalRow, 4, kChoice, 465},
        {StepId::kToggleMenubar, 3, kChoice, 382},
        {StepId::kViewAs, 4, kChoice, 375},
        {StepId::kAdjustWindow, 5, kChoice, 390},
        {StepId::kScrollWindow, 5, kChoice, 408},
        {StepId::kSetMultiUser, 2, kChoice, 366},
        {StepId::kSetZoomLevel, 10, kChoice, 434},
        {StepId::kSetZoomLevel, 11, kChoice, 0},
        {StepId::kArrangeAllWindows, 4, kChoice, 371},
        {StepId::kSaveAsReferenceFile, 2, kChoice, 940},
        {StepId::kSortRecordsByField, 3, kChoice, 411},
        {StepId::kFindMatchingRecords, 2, kChoice, 413},
        {StepId::kToggleTouchKeyboard, 1, kChoice, 365},
        {StepId::kToggleTouchKeyboard, 2, kChoice, 367},
        {StepId::kToggleTouchKeyboard, 7, kChoice, 382},
        {StepId::kSetDictionary, 13, kChoice, 403},
        {StepId::kPerformScriptOnServerWithCallback, 0, kChoice, 1692},
        {StepId::kSetLLMAccount, 20, kChoice, 1761},
        {StepId::kSetLLMAccount, 3, kChoice, 1755},
        {StepId::kLLMTrain, 3, kChoice, 1801},
        {StepId::kSaveRecordsAsPDF, 7, StepFlag::kRestore, 699},
        {StepId::kSaveRecordsAsPDF, 2, StepFlag::kRestore, 700},
        {StepId::kSaveRecordsAsPDF, 6, StepFlag::kRestore, 704},
        {StepId::kSaveRecordsAsPDF, 2, StepFlag::kPath, 699},
        {StepId::kSaveRecordsAsPDF, 2, 0, 0},
        {StepId::kSaveRecordsAsExcel, 2, StepFlag::kRestore, 940},
        {StepId::kSaveRecordsAsExcel, 3, StepFlag::kRestore, 0},
        {StepId::kSaveRecordsAsExcel, 2, StepFlag::kPath, 939},
        {StepId::kOpenFile, 1, kChoice, 0},  // no choices
    };
    for (const auto& c : cases) {
        const unistring expected = c.text ? Text(c.text) : unistring();
        EXPECT_EQ(Factory::GetMenuSelectionValue(c.id, c.value, c.flags, false), expected)
            << static_cast<int>(c.id) << " " << c.value;
    }
    // The last argument puts text 517 and a colon ahead of the choice; without it the same value 2
    // gives the choice alone.
    EXPECT_EQ(Factory::GetMenuSelectionValue(StepId::kInsertFromDevice, 2, kChoice, true),
              Text(517) + u": " + Text(511));
    EXPECT_EQ(Factory::GetMenuSelectionValue(StepId::kInsertFromDevice, 2, kChoice, false), Text(511));
}

// The lowest set bit alone doesn't settle the name: 0x10 gives 270 but 0x110 gives 271. Bit 0x2
// prevails over the others in 0x112, and 0x4 over 0x10 in 0x14. A style of 0 gets the same name as
// one with 0x2.
TEST(MenuSelectionValueTest, NamesTheStyleOfAWindowByItsFirstBit) {
    const struct {
        uint32_t style;
        int name;
    } cases[] = {{0x112, 268}, {0x110, 271}, {0x14, 269}, {0x10, 270}, {0, 268}, {0x370602, 268}};
    for (const auto& c : cases) {
        EXPECT_EQ(Factory::GetWindowStyleString(c.style), (ResourceId{StringTable::kGeneral, uint32_t(c.name)}))
            << std::hex << c.style;
    }
}

TEST(ModelPromptDefaultsTest, EveryProviderHasAPromptOfEachKindWithoutAnAccount) {
    using TFLLM::CustomTemplateType;
    using TFLLM::LLMType;
    for (const auto provider :
         {LLMType::kOpenAI, LLMType::kAnthropic, LLMType::kCohere, LLMType::kAFM, LLMType::kGoogle, LLMType::kOther}) {
        // The set is new for each provider, so the four prompts must differ within one provider,
        // though two providers may share a prompt.
        std::set<unistring> prompts;
        for (const auto kind : {CustomTemplateType::kQuery, CustomTemplateType::kNaturalLanguage,
                                CustomTemplateType::kCreateFind, CustomTemplateType::kRetrieval}) {
            const unistring prompt = TFLLM::TFLLMHelper::GetModelPromptDefaults(provider, kind);
            EXPECT_FALSE(prompt.empty());
            // Line breaks are carriage returns, and nothing needs a backslash to become a text constant.
            EXPECT_EQ(prompt.find(u'\n'), unistring::npos);
            EXPECT_EQ(prompt.find(u'\\'), unistring::npos);
            prompts.insert(prompt);
        }
        EXPECT_EQ(prompts.size(), 4u);
    }
}

}  // namespace
}  // namespace Zelto
