#pragma once

#include <vector>

namespace TFStyle {
class Component;
class ObjectType;
class Property;
class State;
}  // namespace TFStyle

namespace Zelto {

class BaseStyle;
class CopiedObjectStyle;
class DBFileUser;
class ImageMemoryManager;
class LayoutObject;
class LayoutPart;

/// Applies a copied style to an object or a part, leaving out what the target's kind cannot carry. Each kind of object
/// supplies its own strategy, which overrides the steps of this one. A null state stands for all states.
class PasteStyleStrategy {
public:
    using StateList = std::vector<const TFStyle::State*>;
    using PropertyList = std::vector<const TFStyle::Property*>;

    /// Pictures of the copy are stored in `file` through `images`, the manager of the target's layout.
    virtual void PasteStyle(ImageMemoryManager& images, const DBFileUser& file, const CopiedObjectStyle& copied,
                            LayoutObject& target, const TFStyle::State* state);
    virtual ~PasteStyleStrategy() = default;

    void PasteStyleToParts(ImageMemoryManager& images, const DBFileUser& file, const CopiedObjectStyle& copied,
                           LayoutPart& part, const TFStyle::State* state, bool toAlternate);

    // The steps of a paste onto an object. `pasted` is what is merged into the target's style, and `states` are those
    // that it has values for.

    virtual void AfterPaste(const CopiedObjectStyle& copied, LayoutObject& target, const TFStyle::State* state,
                            const BaseStyle& pasted);
    virtual void BeforeSanitize(BaseStyle& pasted, const TFStyle::ObjectType* sourceType, LayoutObject& target,
                                const TFStyle::State* state, const StateList& states);
    virtual void Sanitize(BaseStyle& pasted, const TFStyle::ObjectType* sourceType, LayoutObject& target,
                          const TFStyle::State* state, const StateList& states);
    /// Gives the target the padding of a source of another kind.
    virtual void TranslatePadding(const CopiedObjectStyle& copied, LayoutObject& target, const TFStyle::State* state);

    /// The values of state `from` as those of state `to`. Without `from`, those of `to` over the normal ones.
    static BaseStyle ConvertStyle(const BaseStyle& style, const TFStyle::State* from, const TFStyle::State* to);
    static StateList GetLocalStates(const BaseStyle& style);
    /// The font, the face and the colour of text.
    static const PropertyList& GetTextLookProperties();
    /// Gives all four sides the first border style that is not "none".
    static void EnsureBorder(BaseStyle& style);

    static void ClearProperties(BaseStyle& style, const TFStyle::Component& component, const StateList& states,
                                const PropertyList& properties);
    static void ClearMargin(BaseStyle& style, const TFStyle::Component& component, const StateList& states);
    static void ClearPadding(BaseStyle& style, const TFStyle::Component& component, const StateList& states);
    static void ClearTextAlignment(BaseStyle& style, const TFStyle::Component& component, const StateList& states);
    static void ClearPosition(BaseStyle& style, const TFStyle::Component& component, const StateList& states);
    static void ClearBorderRadius(BaseStyle& style, const TFStyle::Component& component, const StateList& states);

    // These do nothing when the value is not set.

    static void ShiftStyle(BaseStyle& style, const TFStyle::Component& fromComponent, const TFStyle::State& fromState,
                           const TFStyle::Property& fromProperty, const TFStyle::Component& toComponent,
                           const TFStyle::State& toState, const TFStyle::Property& toProperty);
    /// In the normal state.
    static void ShiftStyle(BaseStyle& style, const TFStyle::Component& fromComponent,
                           const TFStyle::Property& fromProperty, const TFStyle::Component& toComponent,
                           const TFStyle::Property& toProperty);
    static void CopyProperty(const BaseStyle& from, BaseStyle& to, const TFStyle::Component& component,
                             const TFStyle::State& state, const TFStyle::Property& property);

protected:
    static const TFStyle::State& OrNormal(const TFStyle::State* state);
    /// Charts, portals and web viewers have a text alignment that nobody chose; this clears it.
    static void ClearUnchosenAlignment(BaseStyle& pasted, const TFStyle::ObjectType* sourceType,
                                       const StateList& states);
    /// Makes the copy's padding, if it has one, that of a component of the target.
    static void PastePadding(const CopiedObjectStyle& copied, LayoutObject& target, const TFStyle::Component& component,
                             const TFStyle::State* state);
};

}  // namespace Zelto
