#pragma once

#include "engine/layout/paste/PasteStyleStrategy.h"

namespace Zelto {

/// Pastes onto text objects, whose text box sizes itself.
class TextLayoutPasteStyleStrategy : public PasteStyleStrategy {
public:
    void BeforeSanitize(BaseStyle& pasted, const TFStyle::ObjectType* sourceType, LayoutObject& target,
                        const TFStyle::State* state, const StateList& states) override;
    void TranslatePadding(const CopiedObjectStyle& copied, LayoutObject& target, const TFStyle::State* state) override;
};

}  // namespace Zelto
