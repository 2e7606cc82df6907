#pragma once

#include "engine/layout/paste/PasteStyleStrategy.h"

namespace Zelto {

/// Pastes onto a tab panel, and the text look onto its tab control, which draws the labels.
class TabPasteStyleStrategy : public PasteStyleStrategy {
public:
    void BeforeSanitize(BaseStyle& pasted, const TFStyle::ObjectType* sourceType, LayoutObject& target,
                        const TFStyle::State* state, const StateList& states) override;
    void TranslatePadding(const CopiedObjectStyle& copied, LayoutObject& target, const TFStyle::State* state) override;
};

}  // namespace Zelto
