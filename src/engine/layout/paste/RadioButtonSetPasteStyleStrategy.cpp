/*
 * Adapts the field paste to radio button sets: BeforeSanitize drops the line height and the icon
 * shape from the pasted style, and AfterPaste then works on the target's own style. Both run the
 * field version first and build on its result.
 */
#include "engine/layout/paste/RadioButtonSetPasteStyleStrategy.h"

#include "engine/layout/objects/LayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

void RadioButtonSetPasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType* sourceType,
                                                      LayoutObject& target, const State* state,
                                                      const StateList& states) {
    FieldPasteStyleStrategy::BeforeSanitize(pasted, sourceType, target, state, states);
    pasted.Clear(kSelf, kNormal, kLineHeight);
    ClearIconShape(pasted, states);
}

void RadioButtonSetPasteStyleStrategy::AfterPaste(const CopiedObjectStyle& copied, LayoutObject& target,
                                                  const State* state, const BaseStyle& pasted) {
    FieldPasteStyleStrategy::AfterPaste(copied, target, state, pasted);
    ObjectStyle& style = target.GetStyle();
    // The flag is read from the target after the field step, so it reflects what the paste has
    // left there.
    if (style.GetValue(kIcon, kNormal, kUseDefaultAppearance)) {
        for (const BorderRadiusProperty* corner :
             {&kBorderTopLeftRadius, &kBorderTopRightRadius, &kBorderBottomLeftRadius, &kBorderBottomRightRadius}) {
            // Half the width and half the height make a square icon a circle: a box of 16 by 16
            // gets corners of 8 by 8.
            style.SetValue(kIcon, kNormal, *corner, Coordinate::Percent(50, 50));
        }
    }
    PasteSetIcon(copied, target, state);
}

}  // namespace Zelto
