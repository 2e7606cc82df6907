// Writing a layout as object-transfer XML and reading it back over itself, which both grow linearly with the number
// of its objects.

#include <benchmark/benchmark.h>

#include <memory>

#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto {
namespace {

/// A layout whose objects stand half at the top level and half in groups and on tab panels.
struct FilledLayout {
    explicit FilledLayout(int64_t count) {
        Test::LayoutBuilder builder(solution.File(), u"Many", solution.customers.occurrence);
        LayoutObjectStore& store = builder.Layout().GetObjectStore();
        ContainerLayoutObject& root = store.GetRoot();
        // Each round adds a rectangle, a group of a text and a field, and a tab object whose one
        // panel holds a field. The store is asked for its count only between rounds, so the layout
        // can end a few objects above `count`.
        while (static_cast<int64_t>(store.GetObjectCount()) < count) {
            root.AddNew<ShapeLayoutObject>(LayoutObjectType::kRect);
            auto* group = root.AddNew<GroupLayoutObject>();
            group->AddNew<TextLayoutObject>();
            group->AddNew<FieldLayoutObject>()->SetFieldSpec(solution.customers.name);
            auto* tabs = root.AddNew<TabLayoutObject>();
            tabs->CreatePanel()->AddNew<FieldLayoutObject>()->SetFieldSpec(solution.customers.city);
        }
        key = builder.Commit();
    }

    // Serves both directions: Write uses the transfer to serialize and ReplaceLayout to read. It
    // is given the addresses of catalogs that belong to `solution`, so it must not be used after
    // this object is gone.
    std::unique_ptr<ObjectTransferBase> MakeTransfer() const {
        auto transfer = ObjectTransferServicesBase::CREATE(kObjectTransferType_Layouts, kCurrentXMLVersion, nullptr);
        transfer->SetCatalogs(&solution.Layouts(), &solution.File().GetTableAliasCatalog());
        return transfer;
    }

    /// The layout as a document; `layoutElement` receives its element.
    RefCountedObjPtr<TF_XML_Results> Write(TF_XML_Result** layoutElement = nullptr) const {
        auto tree = MakeRefCounted<TF_XML_Results>();
        TF_XML_Result* root = tree->AddPeer(u"TFObjectTransfer", {});
        // The same version that MakeTransfer creates its transfer with; the two must stay in step,
        // or the document would state another version than the one it was written for.
        tree->SetAttribute(u"version", kCurrentXMLVersion.GetAsString(), root);
        TF_XML_Result* catalog = tree->AddChild(u"LayoutCatalog", {}, root);
        const auto transfer = MakeTransfer();
        transfer->SetCatalogMemberKey(&key);
        solution.Layouts().MakeMember(key)->CallSerializeToXML(*tree, catalog, transfer.get());
        // The catalog element was empty until the layout serialized itself under it, so its first
        // child is the layout's element. The pointer leads into the tree and holds only as long as
        // the caller keeps the returned tree.
        if (layoutElement) *layoutElement = tree->GetFirstChild(catalog);
        return tree;
    }

    Test::SmallSolution solution;
    HBAbstractKey key;
};

void WriteLayout(benchmark::State& state) {
    const FilledLayout filled(state.range(0));
    // Each pass makes a whole tree and releases it, and both are measured.
    for (auto _ : state) benchmark::DoNotOptimize(filled.Write());
    state.SetComplexityN(state.range(0));
}

void ReplaceLayout(benchmark::State& state) {
    const FilledLayout filled(state.range(0));
    TF_XML_Result* element = nullptr;
    // Written once, outside the timing. `element` points into this document, so the document has
    // to stay alive through the loop.
    const RefCountedObjPtr<TF_XML_Results> document = filled.Write(&element);
    for (auto _ : state) {
        const auto transfer = filled.MakeTransfer();
        // Aims at the key that the document was written from. Each pass therefore puts the same
        // content over the same layout, which does not grow from one pass to the next.
        transfer->SetReplacementMode(nullptr, &filled.key);
        benchmark::DoNotOptimize(transfer->Replace(*document, element));
    }
    // N is the number asked for, which the real count of objects can pass by part of a round; at
    // these sizes that hardly moves the fit.
    state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("objects")->Arg(100)->Arg(500)->Arg(1000)->Arg(2500)->Arg(5000);
    benchmark->Unit(benchmark::kMillisecond)->Complexity();
}

BENCHMARK(WriteLayout)->Apply(Sizes);
BENCHMARK(ReplaceLayout)->Apply(Sizes);

}  // namespace
}  // namespace Zelto
