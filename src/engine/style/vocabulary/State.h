#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/style/vocabulary/Term.h"

namespace TFStyle {

/// The condition under which a component is drawn: normal, hovered over, pressed and so on, and the combinations that
/// have styles of their own.
class State : public Term<State> {
public:
    /// A set of independent conditions, and the one state whose style applies to it. Its bits are never stored.
    class Transition {
    public:
        /// The condition bits of a built-in state; 0 for the normal state.
        static std::uint32_t GetStateValue(const State& state);

        /// Adding the normal state empties the set.
        void AddState(const State& state);
        void ClearState(const State& state);

        /// Adds or clears; true when that changed the answer of `GetState`.
        bool SetState(const State& state, bool on);

        /// Whether any condition of `state` is in the set.
        bool IsStateSet(const State& state) const;

        /// Never null.
        const State* GetState() const;

    private:
        std::uint32_t m_conditions = 0;
    };

    State(int id, std::string name, std::string xwpName = {});

    using Term::LookupInstance;

    /// In a name, "active" is another word for "checked".
    static const State* LookupInstance(std::string_view name);

    /// The state's word in the browser client's selectors; the lookup answers an empty text for an unknown id.
    const std::string& GetXWPName() const;
    static std::string LookupXWPName(int id);

    bool IsNormal() const;
    bool IsHover() const;
    /// False for "indeterminatepressed".
    bool IsPressed() const;
    bool IsFocus() const;
    bool IsChecked() const;
    bool IsPlaceholder() const;
    bool IsDropTarget() const;

private:
    std::string m_xwpName;
};

extern template class Term<State>;

extern const State kNormal;
extern const State kHover;
extern const State kPressed;
extern const State kFocus;
extern const State kEnabled;
extern const State kDisabled;
extern const State kChecked;
extern const State kIndeterminate;
extern const State kFocusHover;
extern const State kCheckedHover;
extern const State kCheckedPressed;
extern const State kIndeterminateHover;
extern const State kIndeterminatePressed;
extern const State kLoading;
extern const State kDropTarget;
extern const State kCheckedFocus;
extern const State kPressedFocus;
extern const State kPlaceholder;
extern const State kPlaceholderHover;

}  // namespace TFStyle
