#include <gmock/gmock.h>

#include "basekit/text/unistring.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/ObjectType.h"
#include "engine/style/vocabulary/State.h"

namespace TFStyle {
namespace {

using testing::ElementsAre;
using testing::Key;
using testing::Pair;

template <class Kind>
void ExpectDistinctTerms(std::size_t count) {
    EXPECT_EQ(Kind::GetAll().size(), count);
    for (const Kind* term : Kind::GetAll()) EXPECT_EQ(Kind::LookupID(term->GetName()), term->GetId());
}

TEST(VocabularyTest, EveryTermHasItsOwnIdAndName) {
    ExpectDistinctTerms<ObjectType>(84);
    ExpectDistinctTerms<Component>(27);
    ExpectDistinctTerms<State>(19);
    ExpectDistinctTerms<Property>(107);
}

TEST(VocabularyTest, LookupsAreExactAndMissQuietly) {
    EXPECT_EQ(ObjectType::LookupInstance(0), &kUnknown);
    EXPECT_EQ(ObjectType::LookupName(68), "text_area");
    EXPECT_EQ(Component::LookupID("row_alt"), 13);
    EXPECT_EQ(Property::LookupID("-tf-rotation"), 613);

    EXPECT_EQ(ObjectType::LookupInstance(36), nullptr);
    EXPECT_EQ(ObjectType::LookupInstance("Edit_Box"), nullptr);
    EXPECT_EQ(Component::LookupName(11), "");
    EXPECT_EQ(Property::LookupID(""), -1);
}

TEST(VocabularyTest, ASecondTermNeverDisplacesTheFirst) {
    {
        const State twin(2, "hover");
        const State extra(99, "extra");
        EXPECT_EQ(State::LookupInstance(99), &extra);
        EXPECT_FALSE(twin.IsHover());
    }
    EXPECT_EQ(State::LookupInstance("hover"), &kHover);
    EXPECT_EQ(State::LookupInstance(99), nullptr);
}

TEST(VocabularyTest, BrowserNamesFallBackOnCSSNames) {
    EXPECT_EQ(ObjectType::LookupXWPName(80), "xwps_button");
    EXPECT_EQ(Component::LookupDefaultTFWCName(3), "text");
    EXPECT_EQ(Component::LookupDefaultTFWCName(27), "v-tabsheet-tabcontainer");
    EXPECT_EQ(State::LookupXWPName(2), "hover");
    EXPECT_EQ(State::LookupXWPName(19), "placeholder:hover");
    EXPECT_EQ(Property::LookupXWPName(7), "background-color");
    EXPECT_EQ(Property::LookupXWPName(612), "writing-mode");
    EXPECT_EQ(Property::LookupXWPName(9999), "");
}

TEST(ObjectTypeTest, TypesFormATreeAndBorrowStyles) {
    EXPECT_TRUE(kLeadingSubSummaryPart5.HasBaseType(kPart));
    EXPECT_TRUE(kLine.HasBaseType(kLayoutObject));
    EXPECT_FALSE(kGroup.HasBaseType(kLayoutObject));
    EXPECT_EQ(kShapeRectangle.GetStylableType(), &kShape);
    EXPECT_EQ(kLine.GetStylableType(), &kLine);
    EXPECT_EQ(kFieldTextArea.GetDisplayName(), u"Edit Box");
    EXPECT_EQ(kBodyPartAlt.GetDisplayName(), u"Object");
}

TEST(ObjectTypeTest, OnlySubSummariesHaveLevels) {
    EXPECT_EQ(ObjectType::GetObjectTypeByLevel(kTrailingSubSummaryPart, 16)->GetId(), 216);
    for (int level : {0, 17, -1})
        EXPECT_EQ(ObjectType::GetObjectTypeByLevel(kLeadingSubSummaryPart, level)->GetId(), 100);
    EXPECT_EQ(ObjectType::GetObjectTypeByLevel(kBodyPart, 3), &kBodyPart);
}

TEST(SubObjectTypesTest, ListsSubObjectsByPosition) {
    SubObjectTypes::DisplayStrings list;
    kFieldDropDownList.GetSubObjectTypes().GetSubObjectDisplayStrings(list, false);
    EXPECT_THAT(list, ElementsAre(Pair(21, u"Drop-down List"), Key(37), Key(36)));
    kFieldDropDownList.GetSubObjectTypes().GetSubObjectDisplayStrings(list, true);
    EXPECT_THAT(list, ElementsAre(Key(21)));

    EXPECT_EQ(kPortal.GetSubObjectTypes().GetSubObjectStates(1), 0x76);
    EXPECT_EQ(kPortal.GetSubObjectTypes().GetSubObjectStates(2), 0);
    EXPECT_EQ(kButtonBar.GetSubObjectTypes().GetSubObjectStates(3), 0xCE);
}

TEST(SubObjectTypesTest, OffersStatesInMenuOrder) {
    SubObjectTypes::DisplayStrings list;
    SubObjectTypes::GetSubObjectStatesDisplayStrings(list, 0x10F, false, nullptr);
    EXPECT_THAT(list, ElementsAre(Key(1), Key(2), Key(4), Key(8), Pair(512, u"-"), Key(256)));
    SubObjectTypes::GetSubObjectStatesDisplayStrings(list, 0xC3, true, nullptr);
    EXPECT_THAT(list, ElementsAre(Pair(64, u"Active"), Pair(64, u"Current"), Key(2)));
    SubObjectTypes::GetSubObjectStatesDisplayStrings(list, 0x40, false, &kFieldCheckboxSet);
    EXPECT_THAT(list, ElementsAre(Pair(64, u"Normal")));
}

TEST(StateTest, ActiveIsAnotherWordForChecked) {
    EXPECT_EQ(State::LookupID("active"), 7);
    EXPECT_EQ(State::LookupInstance("activehover"), &kCheckedHover);
    EXPECT_EQ(State::LookupInstance("inactive"), nullptr);
}

TEST(StateTest, CombinedStatesAnswerForTheirConditions) {
    EXPECT_TRUE(kIndeterminateHover.IsHover());
    EXPECT_TRUE(kPressedFocus.IsPressed() && kPressedFocus.IsFocus());
    EXPECT_FALSE(kIndeterminatePressed.IsPressed());
    EXPECT_FALSE(kPressed.IsChecked());
}

TEST(StateTest, ConditionsCombineIntoOneState) {
    const std::pair<std::vector<const State*>, const State*> cases[] = {
        {{}, &kNormal},
        {{&kHover, &kChecked}, &kCheckedHover},
        {{&kHover, &kChecked, &kFocus}, &kCheckedFocus},
        {{&kChecked, &kNormal}, &kNormal},
        {{&kPlaceholderHover}, &kHover},
        {{&kHover, &kEnabled}, &kNormal},
        {{&kHover, &kPressed}, &kPressed},
        {{&kHover, &kPressed, &kFocus}, &kPressedFocus},
        {{&kDropTarget, &kPlaceholder, &kHover}, &kDropTarget},
        {{&kDropTarget, &kPlaceholder}, &kPlaceholder},
    };
    for (const auto& [added, expected] : cases) {
        State::Transition transition;
        for (const State* state : added) transition.AddState(*state);
        EXPECT_EQ(transition.GetState()->GetName(), expected->GetName());
    }
}

TEST(StateTest, SettingAConditionTellsWhetherTheStateChanged) {
    State::Transition transition;
    EXPECT_TRUE(transition.SetState(kCheckedFocus, true));
    EXPECT_FALSE(transition.SetState(kHover, true));
    EXPECT_TRUE(transition.SetState(kCheckedHover, false));
    EXPECT_EQ(transition.GetState(), &kFocus);
    EXPECT_TRUE(transition.IsStateSet(kFocusHover));
    EXPECT_FALSE(transition.IsStateSet(kNormal));
}

}  // namespace
}  // namespace TFStyle
