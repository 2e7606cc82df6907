// Makes a file whose table "Chain" holds a number field "a" and a chain of calculations on it, c1 = a + 1 and
// ck = c(k-1) + 1, stored or unstored, with a layout "Chain" that shows "a" and the last of them:
// make_calc_chain COUNT PATH [unstored].

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "datacore/schema/DBFieldDefinition.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto {
namespace {

void Fill(TFFileUser& file, size_t count, bool unstored) {
    const HBAbstractKey chain = Test::AddTable(file, u"Chain");
    const DBFieldSpec a = Test::AddField(file, chain, u"a", DBDataType::kNumber);
    DBFieldSpec last = a;
    unistring previous = u"a";
    const uint32_t options = unstored ? uint32_t{DBFieldDefinition::kUnstored} : 0;
    for (size_t k = 1; k <= count; ++k) {
        const unistring name = u"c" + unistring::NumToString(static_cast<int64_t>(k));
        last = Test::AddCalculatedField(file, chain, name, DBDataType::kNumber, previous + u" + 1", options);
        previous = name;
    }
    Test::AddLayout(file, u"Chain", chain, {a, last});
}

}  // namespace
}  // namespace Zelto

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "unstored") == 0)) {
        std::fprintf(stderr, "usage: %s COUNT PATH [unstored]\n", argv[0]);
        return 2;
    }
    const auto count = static_cast<size_t>(std::strtoull(argv[1], nullptr, 10));
    const std::filesystem::path target = argv[2];
    try {
        Zelto::Test::EngineDatabase database;
        Zelto::Fill(database.File(), count, argc == 4);
        const std::string made = database.Path().GetPosixPath();
        database.Close();
        std::filesystem::copy_file(made, target, std::filesystem::copy_options::overwrite_existing);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
