// The kinds and elements of the layout clipboard grammar whose writers and readers are still to come. Each leaves its
// element out of a copy or a paste and says so; none of them reports success.

#include "engine/xml/classic/layout/KindsNotBuilt.h"

#include <cstdio>

#include "engine/layout/objects/LayoutObject.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"

namespace Zelto {

void LayoutXMLNotBuilt(const char* operation) {
    std::fprintf(stderr, "TODO(xml/classic/layout): %s is not built; its element is left out\n", operation);
}

// TODO(xml/classic/layout): script triggers ("ScriptTriggers").

void XMLOStreamLayout::SaveObjectScriptTriggers(LayoutObject& object) {
    if (object.HasScriptTrigger()) LayoutXMLNotBuilt("XMLOStreamLayout::SaveObjectScriptTriggers");
}
void XMLIStreamLayout::SetScriptTriggers(LayoutObject&, const Node*) {
    LayoutXMLNotBuilt("XMLIStreamLayout::SetScriptTriggers");
}

// TODO(xml/classic/layout): the writers of fields, portals, groups, tab and slide controls and their panels, buttons,
// popover buttons, button bars, web viewers and charts.

// TODO(xml/classic/layout): the readers of the same kinds. Each pastes nothing and counts 0.

}  // namespace Zelto
