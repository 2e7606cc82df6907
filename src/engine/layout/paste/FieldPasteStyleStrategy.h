#pragma once

#include "engine/layout/paste/PasteStyleStrategy.h"

namespace Zelto {

/// Pastes onto fields, which keep their padding in the margins of their text.
class FieldPasteStyleStrategy : public PasteStyleStrategy {
public:
    void BeforeSanitize(BaseStyle& pasted, const TFStyle::ObjectType* sourceType, LayoutObject& target,
                        const TFStyle::State* state, const StateList& states) override;
    void TranslatePadding(const CopiedObjectStyle& copied, LayoutObject& target, const TFStyle::State* state) override;

protected:
    /// Leaves the target the place, size and corners of its own icon.
    static void ClearIconShape(BaseStyle& style, const StateList& states);
    static void CopyCheckIcon(const BaseStyle& from, BaseStyle& to);
    /// Gives a set of boxes or buttons the icon borders and the check mark of the copy.
    static void PasteSetIcon(const CopiedObjectStyle& copied, LayoutObject& target, const TFStyle::State* state);
};

}  // namespace Zelto
