/*
 * Declares the paste onto portals, which extends the cleanup of the pasted style and replaces the
 * padding step by one that writes nothing.
 */
#pragma once

#include "engine/layout/paste/PasteStyleStrategy.h"

namespace Zelto {

/// Pastes onto portals, which have no padding.
class PortalPasteStyleStrategy : public PasteStyleStrategy {
public:
    void BeforeSanitize(BaseStyle& pasted, const TFStyle::ObjectType* sourceType, LayoutObject& target,
                        const TFStyle::State* state, const StateList& states) override;
    void TranslatePadding(const CopiedObjectStyle&, LayoutObject&, const TFStyle::State*) override {}
};

}  // namespace Zelto
