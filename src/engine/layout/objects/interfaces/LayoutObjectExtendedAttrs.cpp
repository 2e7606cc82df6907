/*
 * Moves formats and style between an object and an attribute bag, with the style handled
 * separately from the base attributes.
 */
#include "engine/layout/objects/interfaces/LayoutObjectExtendedAttrs.h"

#include <utility>

#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/LayoutObject.h"

namespace Zelto {

bool LayoutObjectExtendedAttrs::GetExtendedAttrs(TLayoutObjectAttrs& attrs) const {
    attrs = mOwner.GetBaseExtendedAttrs();
    attrs.style = mOwner.GetStyle();
    return attrs.attributeState != TLayoutBaseObjectAttrs::kUnreadable;
}

void LayoutObjectExtendedAttrs::SetExtendedAttrs(TLayoutObjectAttrs& attrs) {
    mOwner.SetBaseExtendedAttrs(attrs);
    ObjectStyle& style = mOwner.GetStyle();
    style = attrs.style;
    style.UpdateFromObject(mOwner);
    // Normalizing is done only for a style marked as changed. The exchange clears the mark, so
    // passing the same bag again does not repeat it.
    if (std::exchange(attrs.styleChanged, false)) style.NormalizeLocalCharacterAndParagraphStyles();
}

}  // namespace Zelto
