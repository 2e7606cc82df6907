// The browser client asks for a layout's style sheet whenever it opens the layout, so writing one should take well
// under a millisecond: that of the default theme for every kind of object, and that of a form with a few hundred
// objects.

#include <benchmark/benchmark.h>

#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/web/css/LayoutStyleSheet.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

void ThemeStyleSheet(benchmark::State& state) {
    EngineDatabase db;
    TFThemeCatalog& catalog = db->GetThemeCatalog();
    const TFTheme theme(catalog, catalog.GetDefaultThemeKey());
    std::set<int> types;
    for (const TFStyle::ObjectType* type : TFStyle::ObjectType::GetAll()) types.insert(type->GetId());
    std::size_t size = 0;
    for (auto _ : state) {
        WCStyleParams params;
        const std::string css = ThemeDef::GetXWPCSS(theme.GetStyles(), nullptr, params, types);
        size = css.size();
        benchmark::DoNotOptimize(css);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(ThemeStyleSheet)->Unit(benchmark::kMillisecond);

/// A form of labelled fields, half of them with styles of their own.
void LayoutStyleSheet(benchmark::State& state) {
    EngineDatabase db;
    TFLayout layout(db->GetLayoutCatalog());
    Must(layout.Create(u"Form", kFirstOccurrence));
    layout.SetThemeKey(db->GetThemeCatalog().GetDefaultThemeKey());
    layout.AddDefaultParts(400);
    const DBFieldSpec text = AddField(db.File(), kFirstOccurrence, u"Text");
    ContainerLayoutObject& root = layout.GetObjectStore().GetRoot();
    for (int64_t index = 0; index < state.range(0) / 2; ++index) {
        root.AddNew<TextLayoutObject>();
        auto& field = *root.AddNew<FieldLayoutObject>();
        field.SetFieldSpec(text);
        field.SetDisplayType(static_cast<FieldDisplayType>(index % 8));
        if (index % 2)
            field.GetStyle().SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kFontSize,
                                      TFStyle::Length::Points(14));
    }
    for (auto _ : state) benchmark::DoNotOptimize(GetLayoutXWPCSS(layout, {}));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LayoutStyleSheet)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Zelto::Test
