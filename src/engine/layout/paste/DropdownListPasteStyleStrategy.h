#pragma once

#include "engine/layout/paste/FieldPasteStyleStrategy.h"

namespace Zelto {

/// Pastes onto drop-down lists and calendars.
class DropdownListPasteStyleStrategy : public FieldPasteStyleStrategy {
public:
    void BeforeSanitize(BaseStyle& pasted, const TFStyle::ObjectType* sourceType, LayoutObject& target,
                        const TFStyle::State* state, const StateList& states) override;
};

}  // namespace Zelto
