/*
 * Gives the style tests a database file and short ways from CSS text to a BaseStyle or a ThemeDef,
 * and from a style back to text that can be compared.
 */
#pragma once

#include <gmock/gmock.h>

#include "engine/style/css/CSSParser.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/ImageMemoryManager.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {

/// A file, and styles written as CSS.
class StyleFixture : public testing::Test {
protected:
    BaseStyle StyleOf(std::string_view css) {
        BaseStyle style;
        style.DeserializeFromCSS(images, db.File(), css);
        return style;
    }

    // Messages from the parser go to the logger, if the caller passes one.
    ThemeDef ThemeOf(std::string_view css, DBLogger* logger = nullptr) {
        ThemeDef theme(db.File());
        CSSParser(db.File(), images, logger, {}).PopulateThemeFromCSS(theme, css);
        return theme;
    }

    /// The local values, each as "component:state name=value;".
    static std::string Values(const BaseStyle& style) {
        return TFStyle::JoinCSS(style.ListOfAllDefinedProperties(), " ", [&style](const SpecificProperty& set) {
            // The list names properties that are set locally, so the pointer can be followed.
            // Without a file, a font family is written as an empty string.
            const PropertyValue& value = *style.FindLocalValue(*set.component, *set.state, *set.property);
            return set.component->GetName() + ':' + set.state->GetName() + ' ' + set.property->GetName() + '=' +
                   set.property->SerializeToCSS(value, nullptr) + ';';
        });
    }

    static TFStyle::Image Picture() { return {.type = TFStyle::ImageType::kPicture}; }

    EngineDatabase db;
    // Needs the file of the database and therefore has to come after it.
    ImageMemoryManager images{db.File()};
};

}  // namespace Zelto::Test
