#pragma once

#include <gmock/gmock.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/style/css/CSSParser.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/BaseStyle.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/theme/ImageMemoryManager.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/web/css/WCStyleParams.h"
#include "engine/web/css/XWPObjectStyleHelper.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {

/// A file with an empty layout on its default theme, and the ways to style objects on it and write their CSS.
class WebCSSTest : public testing::Test {
protected:
    WebCSSTest() {
        Must(layout.Create(u"Form", kFirstOccurrence));
        layout.SetThemeKey(db->GetThemeCatalog().GetDefaultThemeKey());
        layout.AddDefaultParts(400);
    }

    /// Replaces a style's local values with those of theme CSS, whose selectors begin with "self".
    void Style(BaseStyle& style, std::string_view css) {
        style.ClearAllLocalProperties();
        CSSParser(db.File(), images, nullptr, {}).PopulateIStyleFromCSS(style, css);
    }

    template <class T, class... Args>
    T& Add(std::string_view css = {}, Args... args) {
        T& object = *layout.GetObjectStore().GetRoot().AddNew<T>(args...);
        if (!css.empty()) Style(object.GetStyle(), css);
        return object;
    }

    /// The CSS of an object's own style, as the browser client asks for it.
    std::string ObjectCSS(const LayoutObject& object) {
        params.perObject = true;
        const ObjectTypePath path{ObjectStyle::GetObjectType(object).GetId()};
        return object.GetStyle().SerializeToXWPCSS(db.File(), params, &path, &object);
    }

    /// The CSS of a theme's style for one object type.
    std::string TypeCSS(const BaseStyle& style, const TFStyle::ObjectType& type) {
        const ObjectTypePath path{type.GetId()};
        return style.SerializeToXWPCSS(db.File(), params, &path, nullptr);
    }

    /// A helper for one pass over `style`, with the selector "S".
    TFStyle::XWPObjectStyleHelper Helper(const BaseStyle& style, const TFStyle::ObjectType* type,
                                         const LayoutObject* object = nullptr) {
        return TFStyle::XWPObjectStyleHelper(db.File(), params, style, type, selector, object);
    }

    /// What one step of the helper writes for an object's own style, whose object selector is "O".
    template <class Step>
    std::string Rules(const LayoutObject& object, Step step) {
        params.perObject = true;
        selector = "O";
        const TFStyle::XWPObjectStyleHelper helper =
            Helper(object.GetStyle(), &ObjectStyle::GetObjectType(object), &object);
        std::string rules;
        step(helper, rules);
        return rules;
    }

    /// `text` with each "@1" to "@9" replaced by the serial key of that object, and "@" by that of the first.
    static std::string Keyed(std::string text, std::initializer_list<const LayoutObject*> objects) {
        std::vector<std::string> keys;
        for (const LayoutObject* object : objects) keys.push_back(std::to_string(object->GetKey().GetSerialKeyValue()));
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
            const bool numbered = at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9';
            const std::string& key = keys.at(numbered ? text[at + 1] - '1' : 0);
            text.replace(at, numbered ? 2 : 1, key);
            at += key.size();
        }
        return text;
    }

    EngineDatabase db;
    TFLayout layout{db->GetLayoutCatalog()};
    ImageMemoryManager images{db.File()};
    WCStyleParams params;
    std::string selector = "S";
};

}  // namespace Zelto::Test
