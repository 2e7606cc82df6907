// Makes a file whose customers reach the last of a chain of tables through one relationship to each next one, for the
// command line's measure of a read across many relationships: make_chain COUNT PATH. Each table "T1" to "TCOUNT" has
// a number "ID" and a text "Value", and one record with the ID 1 and the value "T" and its number; the customers'
// "Link" is 1 and relates to T1's ID, and each table's ID to the next one's.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto {
namespace {

void Fill(Test::SmallSolution& solution, size_t count) {
    DBFileUser& file = solution.File();
    const DBFieldSpec link = Test::AddField(file, solution.customers.occurrence, u"Link", DBDataType::kNumber);
    std::vector<std::pair<DBFieldSpec, DBFieldSpec>> tables;
    for (size_t table = 1; table <= count; ++table) {
        const HBAbstractKey occurrence = Test::AddTable(file, u"T" + unistring::NumToString(int64_t(table)));
        tables.emplace_back(Test::AddField(file, occurrence, u"ID", DBDataType::kNumber),
                            Test::AddField(file, occurrence, u"Value"));
    }
    // The relationships come after the tables and the records after them, so that the graph is made once.
    DBFieldSpec previous = link;
    for (const auto& [id, value] : tables) previous = (Test::Relate(file, previous, id), id);
    Test::AddRecord(file, {{solution.customers.name, "Ada"}, {link, "1"}});
    for (size_t table = 1; table <= count; ++table) {
        Test::AddRecord(file,
                        {{tables[table - 1].first, "1"}, {tables[table - 1].second, "T" + std::to_string(table)}});
    }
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
