// Makes a file whose one layout "Many" holds a given number of objects, for the command line's measures of a large
// layout: make_many_objects COUNT PATH. Half of the objects stand at the top level, half in groups and on tab panels.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto {
namespace {

void Fill(Test::SmallSolution& solution, size_t count) {
    Test::LayoutBuilder builder(solution.File(), u"Many", solution.customers.occurrence);
    LayoutObjectStore& store = builder.Layout().GetObjectStore();
    ContainerLayoutObject& root = store.GetRoot();
    while (store.GetObjectCount() < count) {
        root.AddNew<ShapeLayoutObject>(LayoutObjectType::kRect);
        auto* group = root.AddNew<GroupLayoutObject>();
        group->AddNew<TextLayoutObject>();
        group->AddNew<FieldLayoutObject>()->SetFieldSpec(solution.customers.name);
        auto* tabs = root.AddNew<TabLayoutObject>();
        tabs->CreatePanel()->AddNew<FieldLayoutObject>()->SetFieldSpec(solution.customers.city);
    }
    builder.Commit();
}

}  // namespace
}  // namespace Zelto

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s COUNT PATH\n", argv[0]);
        return 2;
    }
    const auto count = static_cast<size_t>(std::strtoull(argv[1], nullptr, 10));
    const std::filesystem::path target = argv[2];
    try {
        Zelto::Test::SmallSolution solution;
        Zelto::Fill(solution, count);
        const std::string made = solution.Path().GetPosixPath();
        solution.Close();
        std::filesystem::copy_file(made, target, std::filesystem::copy_options::overwrite_existing);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
