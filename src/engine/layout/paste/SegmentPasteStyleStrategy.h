#pragma once

#include "engine/layout/paste/ButtonPasteStyleStrategy.h"

namespace Zelto {

/// Pastes onto all segments of a button bar at once.
class SegmentPasteStyleStrategy : public ButtonPasteStyleStrategy {
public:
    void PasteStyle(ImageMemoryManager& images, const DBFileUser& file, const CopiedObjectStyle& copied,
                    LayoutObject& target, const TFStyle::State* state) override;
    void BeforeSanitize(BaseStyle& pasted, const TFStyle::ObjectType* sourceType, LayoutObject& target,
                        const TFStyle::State* state, const StateList& states) override;
};

}  // namespace Zelto
