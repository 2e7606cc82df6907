// Theme CSS: parsed on its own, into a theme, and as the style of one object.

#include <memory>

#include "FuzzSupport.h"
#include "engine/style/css/CSSParser.h"
#include "engine/style/css/CSSSyntax.h"
#include "engine/style/store/BaseStyle.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/ImageMemoryManager.h"
#include "support/engine/EngineDatabase.h"

namespace {

// The order of the members matters: `images` is built from the database's file, so `database` must
// come first, and it is then destroyed last.
struct Styles {
    Zelto::Test::EngineDatabase database;
    Zelto::ImageMemoryManager images{database.File()};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    // Built on the first input and kept for all later ones, while the theme and the style below
    // are new each time.
    static const auto styles = std::make_unique<Styles>();
    TFFileUser& file = styles->database.File();
    const std::string_view css(reinterpret_cast<const char*>(data), size);

    parseCSS(css);
    ThemeDef theme(file);
    CSSParser(file, styles->images, nullptr, {}).PopulateThemeFromCSS(theme, css);
    // Runs whatever the parsing made of the input, so a partly filled theme is written out as
    // well.
    theme.GetCSS();
    BaseStyle style;
    style.DeserializeFromCSS(styles->images, file, css);
    return 0;
}
