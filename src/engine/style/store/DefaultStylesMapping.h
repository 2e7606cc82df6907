#pragma once

#include <map>

#include "engine/style/store/BaseStyle.h"

namespace Zelto {

/// For one state, the default style of each object type: which properties its components carry, each with the
/// property's own default value. It never changes once it is made, so any thread may read it.
class DefaultStylesMapping {
public:
    /// `state` is never null.
    explicit DefaultStylesMapping(const TFStyle::State* state);

    /// An empty style for a type without defaults. All parts but the body share one style.
    const BaseStyle& GetDefaultStyles(const TFStyle::ObjectType& type) const;
    bool IsInDefaultStyles(const TFStyle::ObjectType& type, const TFStyle::Component& component,
                           const TFStyle::Property& property) const;

private:
    std::map<const TFStyle::ObjectType*, BaseStyle> mStyles;
    const TFStyle::State* mState;
};

}  // namespace Zelto
