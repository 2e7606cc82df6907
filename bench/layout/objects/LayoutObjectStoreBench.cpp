// Loading and saving the objects of a layout, which both grow linearly with their number.

#include <benchmark/benchmark.h>

#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto {
namespace {

/// An open layout on which half of the objects stand at the top level and half in groups.
struct FilledLayout {
    // Each pass adds four objects: a rectangle and a group at the top level, then a text and a
    // field inside the group. The count is looked at only between passes, so the layout may end
    // slightly above the number asked for.
    explicit FilledLayout(int64_t count) {
        const DBFieldSpec field = Test::AddField(db.File(), Test::kFirstOccurrence, u"Name");
        Test::Must(layout.Create(u"Many", Test::kFirstOccurrence));
        ContainerLayoutObject& root = Store().GetRoot();
        while (static_cast<int64_t>(Store().GetObjectCount()) < count) {
            root.AddNew<ShapeLayoutObject>(LayoutObjectType::kRect);
            auto* group = root.AddNew<GroupLayoutObject>();
            group->AddNew<TextLayoutObject>();
            group->AddNew<FieldLayoutObject>()->SetFieldSpec(field);
        }
        // LoadObjects reads back what is saved here, so the record must be written before the
        // constructor ends.
        Test::Must(Store().Save(record, KList));
    }
    LayoutObjectStore& Store() const { return layout.GetObjectStore(true); }

    Test::EngineDatabase db;
    // Built from the catalog of `db`, so it must stay declared after it; it is then also destroyed
    // first.
    TFLayout layout{db->GetLayoutCatalog()};
    HBTempPosition record;
};

void LoadObjects(benchmark::State& state) {
    FilledLayout filled(state.range(0));
    for (auto _ : state) {
        // Empties the store so that objects do not pile up from one round to the next. The removal
        // is inside the loop and counts towards the measured time.
        filled.Store().RemoveAll(false);
        filled.Store().Load(filled.record, KList);
    }
    state.SetComplexityN(state.range(0));
}

void SaveObjects(benchmark::State& state) {
    FilledLayout filled(state.range(0));
    for (auto _ : state) Test::Must(filled.Store().Save(filled.record, KList, true));
    state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    // Complexity without an argument lets the library choose the curve that fits best, so growth
    // worse than linear shows up in the report by name.
    benchmark->ArgName("objects")->Arg(500)->Arg(1000)->Arg(2500)->Arg(5000);
    benchmark->Unit(benchmark::kMillisecond)->Complexity();
}

BENCHMARK(LoadObjects)->Apply(Sizes);
BENCHMARK(SaveObjects)->Apply(Sizes);

}  // namespace
}  // namespace Zelto
