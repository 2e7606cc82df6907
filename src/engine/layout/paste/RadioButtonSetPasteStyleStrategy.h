#pragma once

#include "engine/layout/paste/FieldPasteStyleStrategy.h"

namespace Zelto {

/// Pastes onto radio button sets, whose default icon stays round.
class RadioButtonSetPasteStyleStrategy : public FieldPasteStyleStrategy {
public:
    void AfterPaste(const CopiedObjectStyle& copied, LayoutObject& target, const TFStyle::State* state,
                    const BaseStyle& pasted) override;
    void BeforeSanitize(BaseStyle& pasted, const TFStyle::ObjectType* sourceType, LayoutObject& target,
                        const TFStyle::State* state, const StateList& states) override;
};

}  // namespace Zelto
