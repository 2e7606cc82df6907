#pragma once

#include "engine/layout/paste/PasteStyleStrategy.h"

namespace Zelto {

/// Pastes onto shapes; a line and an oval have one border rather than four.
class ShapePasteStyleStrategy : public PasteStyleStrategy {
public:
    void BeforeSanitize(BaseStyle& pasted, const TFStyle::ObjectType* sourceType, LayoutObject& target,
                        const TFStyle::State* state, const StateList& states) override;
};

}  // namespace Zelto
