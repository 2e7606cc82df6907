/*
 * Defines the states a styled item can be in and works out which one applies when several
 * conditions hold at once. A state stands for a set of condition bits, and a Transition collects
 * such bits as states are added and cleared. GetState turns the collected set back into one state,
 * first by an exact match and then by precedence. States are recognized by address, so the
 * constants themselves must be passed, not copies.
 */
#include "engine/style/vocabulary/State.h"

#include <utility>

#include "engine/style/vocabulary/TermRegistry.h"

namespace TFStyle {

template class Term<State>;

// Id, CSS name, name in the browser client.
TF_TERM State kNormal(1, "normal");
TF_TERM State kHover(2, "hover");
// In the browser client "active" also stands for kChecked and kCheckedPressed, so that name does
// not identify a state.
TF_TERM State kPressed(3, "pressed", "active");
TF_TERM State kFocus(4, "focus");
TF_TERM State kEnabled(5, "enabled");
TF_TERM State kDisabled(6, "disabled");
TF_TERM State kChecked(7, "checked", "active");
TF_TERM State kIndeterminate(8, "indeterminate");
TF_TERM State kFocusHover(9, "focushover", "focus:hover");
TF_TERM State kCheckedHover(10, "checkedhover", "active:hover");
TF_TERM State kCheckedPressed(11, "checkedpressed", "active");
TF_TERM State kIndeterminateHover(12, "indeterminatehover");
TF_TERM State kIndeterminatePressed(13, "indeterminatepressed");
TF_TERM State kLoading(14, "loading");
TF_TERM State kDropTarget(15, "droptarget");
TF_TERM State kCheckedFocus(16, "checkedfocus");
TF_TERM State kPressedFocus(17, "pressedfocus");
TF_TERM State kPlaceholder(18, "placeholder");
TF_TERM State kPlaceholderHover(19, "placeholderhover", "placeholder:hover");

namespace {

enum Condition : std::uint32_t {
    kNoCondition = 0,
    kHoverBit = 1,
    kPressedBit = 2,
    kFocusBit = 4,
    kEnabledBit = 8,
    kDisabledBit = 16,
    kCheckedBit = 32,
    kIndeterminateBit = 64,
    kLoadingBit = 128,
    kDropTargetBit = 256,
    kPlaceholderBit = 512,
};

struct StateConditions {
    const State* state;
    std::uint32_t conditions;
};

// Holds addresses only, so it can be built at compile time, before the states are constructed. The
// sets must stay distinct, since GetState takes the first equal row.
constexpr StateConditions kStateConditions[] = {
    {&kNormal, kNoCondition},
    {&kHover, kHoverBit},
    {&kPressed, kPressedBit},
    {&kFocus, kFocusBit},
    {&kEnabled, kEnabledBit},
    {&kDisabled, kDisabledBit},
    {&kChecked, kCheckedBit},
    {&kIndeterminate, kIndeterminateBit},
    {&kFocusHover, kFocusBit | kHoverBit},
    {&kCheckedHover, kCheckedBit | kHoverBit},
    {&kCheckedPressed, kCheckedBit | kPressedBit},
    {&kIndeterminateHover, kIndeterminateBit | kHoverBit},
    {&kIndeterminatePressed, kIndeterminateBit | kPressedBit},
    {&kLoading, kLoadingBit},
    {&kDropTarget, kDropTargetBit},
    {&kCheckedFocus, kCheckedBit | kFocusBit},
    {&kPressedFocus, kPressedBit | kFocusBit},
    {&kPlaceholder, kPlaceholderBit},
    {&kPlaceholderHover, kPlaceholderBit | kHoverBit},
};

// For a set that is no state's own, the first row whose conditions are all in it decides.
constexpr StateConditions kPrecedence[] = {
    {&kCheckedFocus, kCheckedBit | kFocusBit},
    {&kPressedFocus, kPressedBit | kFocusBit},
    {&kCheckedPressed, kCheckedBit | kPressedBit},
    {&kCheckedHover, kCheckedBit | kHoverBit},
    {&kChecked, kCheckedBit},
    {&kPressed, kPressedBit},
    {&kFocusHover, kFocusBit | kHoverBit},
    {&kFocus, kFocusBit},
    {&kDropTarget, kDropTargetBit | kHoverBit},
    {&kPlaceholder, kPlaceholderBit},
};

bool HasCondition(const State& state, Condition condition) {
    return State::Transition::GetStateValue(state) & condition;
}

}  // namespace

State::State(int id, std::string name, std::string xwpName)
    : Term(id, std::move(name)), m_xwpName(std::move(xwpName)) {}

// Reads "active" as "checked", so "activehover" finds kCheckedHover. The name is copied because a
// view cannot be edited.
const State* State::LookupInstance(std::string_view name) {
    constexpr std::string_view kAlias = "active";
    const std::size_t alias = name.find(kAlias);
    if (alias == std::string_view::npos) return Term::LookupInstance(name);
    return Term::LookupInstance(std::string(name).replace(alias, kAlias.size(), kChecked.GetName()));
}

const std::string& State::GetXWPName() const { return m_xwpName.empty() ? GetName() : m_xwpName; }

std::string State::LookupXWPName(int id) {
    const State* state = LookupInstance(id);
    return state ? state->GetXWPName() : std::string();
}

bool State::IsNormal() const { return this == &kNormal; }
bool State::IsHover() const { return HasCondition(*this, kHoverBit); }
// kIndeterminatePressed carries the pressed bit but is deliberately left out here.
bool State::IsPressed() const { return this != &kIndeterminatePressed && HasCondition(*this, kPressedBit); }
bool State::IsFocus() const { return HasCondition(*this, kFocusBit); }
bool State::IsChecked() const { return HasCondition(*this, kCheckedBit); }
bool State::IsPlaceholder() const { return this == &kPlaceholder || this == &kPlaceholderHover; }
bool State::IsDropTarget() const { return this == &kDropTarget; }

// Zero means either kNormal or a state without a row, so a new state needs a row in the table.
std::uint32_t State::Transition::GetStateValue(const State& state) {
    for (const StateConditions& row : kStateConditions) {
        if (row.state == &state) return row.conditions;
    }
    return kNoCondition;
}

// Adding kNormal, which has no bits, resets the whole set instead of leaving it as it was.
void State::Transition::AddState(const State& state) {
    const std::uint32_t added = GetStateValue(state);
    m_conditions = added == kNoCondition ? added : m_conditions | added;
}

// Drops all bits of a combined state; clearing kNormal changes nothing.
void State::Transition::ClearState(const State& state) { m_conditions &= ~GetStateValue(state); }

// Reports a change of the resulting state, not of the bits. Adding kEnabled to kPressed stores 2 |
// 8 = 10, which still resolves to kPressed, so the answer is false.
bool State::Transition::SetState(const State& state, bool on) {
    const State* before = GetState();
    on ? AddState(state) : ClearState(state);
    return GetState() != before;
}

// Always false for kNormal, which has no bit to test.
bool State::Transition::IsStateSet(const State& state) const { return m_conditions & GetStateValue(state); }

const State* State::Transition::GetState() const {
    for (const auto& [state, conditions] : kStateConditions) {
        // A field that shows its placeholder is hovered over like any other.
        if (conditions == m_conditions) return state == &kPlaceholderHover ? &kHover : state;
    }
    // Row order decides: checked, focus and hover together (37) match no state exactly, and
    // kCheckedFocus comes before kCheckedHover.
    for (const auto& [state, conditions] : kPrecedence) {
        if ((m_conditions & conditions) == conditions) return state;
    }
    return &kNormal;
}

}  // namespace TFStyle
