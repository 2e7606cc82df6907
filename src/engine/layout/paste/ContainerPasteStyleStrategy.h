#pragma once

#include "engine/layout/paste/FieldPasteStyleStrategy.h"

namespace Zelto {

/// Pastes onto container fields, which keep their padding as other objects do.
class ContainerPasteStyleStrategy : public FieldPasteStyleStrategy {
public:
    void TranslatePadding(const CopiedObjectStyle& copied, LayoutObject& target, const TFStyle::State* state) override;
};

}  // namespace Zelto
