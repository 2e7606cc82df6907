/*
 * Builds one CSS string in two passes over the same layout. The kinds on show are gathered first,
 * since they narrow the shared pass over named styles; the second pass then writes each part and
 * object by itself, behind the shared rules in the string.
 */
#include "engine/web/css/LayoutStyleSheet.h"

#include <set>

#include "engine/layout/LayoutPart.h"
#include "engine/layout/LayoutPartListIter.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"

namespace Zelto {

std::string GetLayoutXWPCSS(const TFLayout& layout, WCStyleParams params) {
    const DBFileUser& file = layout.GetFileUser();
    const TFTheme* theme = layout.GetTheme();
    // A name from the caller wins. A classic theme goes by the fixed word, not by its display
    // name, because the writers compare with that word.
    if (params.themeName.empty() && theme) {
        params.themeName = theme->IsClassicTheme() ? unistring(u"classic") : theme->GetDisplayName();
    }

    const LayoutPartListIter parts = layout.GetPartList();
    ContainerLayoutObject& root = layout.GetObjectStore().GetRoot();
    std::set<int> types{TFStyle::kLayoutBackground.GetId()};
    for (int index = 0; index < parts.GetCount(); ++index)
        types.insert(parts[index].GetStyle().GetObjectType().GetId());
    root.TraversePreorder([&types](LayoutObject& object) { types.insert(ObjectStyle::GetObjectType(object).GetId()); });

    params.perObject = false;
    std::string css = ThemeDef::GetXWPCSS(layout.GetLocalStyles(), theme ? theme->GetStyles() : nullptr, params, types);

    // The shared pass sets the name of the style that it writes; cleared here, it can't mark the
    // rules of single objects.
    params.perObject = true;
    params.customStyleName.clear();
    for (int index = 0; index < parts.GetCount(); ++index) {
        const ObjectStyle& style = parts[index].GetStyle();
        const ObjectTypePath path{style.GetObjectType().GetId()};
        css += style.SerializeToXWPCSS(file, params, &path, nullptr);
    }
    root.TraversePreorder([&](LayoutObject& object) {
        const ObjectTypePath path{ObjectStyle::GetObjectType(object).GetId()};
        css += object.GetStyle().SerializeToXWPCSS(file, params, &path, &object);
    });
    return css;
}

}  // namespace Zelto
