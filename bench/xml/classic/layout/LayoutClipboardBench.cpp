// Copying the objects of a layout as a layout clipboard document and pasting it into a layout, which both grow
// linearly with the number of objects.

#include <benchmark/benchmark.h>

#include <string>

#include "basekit/core/ByteBuffer.h"
#include "datacore/library/DBFontCatalog.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto {
namespace {

/// A layout of rectangles and ovals, each with its style.
struct FilledLayout {
    explicit FilledLayout(int64_t count) {
        Test::LayoutBuilder builder(solution.File(), u"Many", solution.customers.occurrence);
        ContainerLayoutObject& root = builder.Layout().GetObjectStore().GetRoot();
        for (int64_t i = 0; i < count; ++i) {
            // Even numbers become rectangles and odd ones ovals, all directly under the root,
            // which is the level that Copy walks.
            auto* shape = root.AddNew<ShapeLayoutObject>(i % 2 ? LayoutObjectType::kOval : LayoutObjectType::kRect);
            // Lays the shapes out fifty to a row: number 123 gets {230, 20, 8, 8}. The division i
            // / 50 must stay in integers, before the cast, or each shape would slip a little from
            // its row.
            shape->SetBounds({static_cast<double>(i % 50) * 10, static_cast<double>(i / 50) * 10, 8, 8});
        }
        key = builder.Commit();
    }

    // Opens the layout anew from its key, so that cost is in the copying time too. The list is
    // begun once, each top-level object is saved into it, and the bytes are taken only after the
    // list has been ended.
    std::string Copy() const {
        TFLayout layout(solution.File().GetLayoutCatalog(), key);
        TF_XML xml;
        ByteBuffer bytes;
        XMLOStreamLayout writer(&xml, layout, solution.File().GetFontCatalog(), bytes, false, false);
        writer.BeginListForClipboardXML({});
        for (LayoutObject* object : layout.GetObjectStore().GetRoot()) writer.SaveLayoutObjects(*object, true, false);
        writer.EndListForClipboardXML();
        return std::string(bytes.AsStringView());
    }

    Test::SmallSolution solution;
    HBAbstractKey key;
};

void CopyLayoutObjects(benchmark::State& state) {
    const FilledLayout filled(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(filled.Copy());
    state.SetComplexityN(state.range(0));
}

void PasteLayoutObjects(benchmark::State& state) {
    const FilledLayout filled(state.range(0));
    // Copied once, outside the timing, and kept for the whole loop, because each reader is given a
    // pointer into it and a length.
    const std::string document = filled.Copy();
    TF_XML xml;
    for (auto _ : state) {
        // Never committed: each paste goes into a layout of its own.
        Test::LayoutBuilder target(filled.solution.File(), u"Pasted", filled.solution.customers.occurrence);
        // Appends to the target's layout, so it is declared after the target and destroyed before
        // it. Making the empty target is part of each timed pass.
        XMLIStreamLayout reader(&xml, target.Layout(), filled.solution.File().GetFontCatalog(), document.data(),
                                static_cast<unsigned>(document.size()), nullptr);
        benchmark::DoNotOptimize(reader.AppendLayoutObjects());
    }
    state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    // The sizes span a factor of fifty, which gives the fitted order of growth something to show.
    benchmark->ArgName("objects")->Arg(100)->Arg(500)->Arg(1000)->Arg(2500)->Arg(5000);
    benchmark->Unit(benchmark::kMillisecond)->Complexity();
}

BENCHMARK(CopyLayoutObjects)->Apply(Sizes);
BENCHMARK(PasteLayoutObjects)->Apply(Sizes);

}  // namespace
}  // namespace Zelto
