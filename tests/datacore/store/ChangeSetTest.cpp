#include "datacore/store/KeyTree.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace Zelto::Test {
namespace {

using Rows = std::map<std::string, std::string>;

void EraseSubtree(Rows& rows, const std::string& path) {
    auto row = rows.lower_bound(path);
    while (row != rows.end() && row->first.starts_with(path)) row = rows.erase(row);
}

/// What `changes` make of `base`: its erased subtrees go, then its rows are written.
Rows ApplyTo(Rows base, const ChangeSet& changes) {
    for (const std::string& path : changes.GetErased()) EraseSubtree(base, path);
    for (const auto& [path, value] : changes.GetRows()) base[path] = value ? *value : "";
    return base;
}

TreeValue Value(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

// Members are appended one after another, each with rows at a few places of a large set (a list of names, the members
// themselves, the catalog's own rows), as commits of many fields do; now and then one erases what others wrote, or a
// set is copied or moved on. The large set must come to what the small ones make in turn, whether it copies their rows
// or takes them.
TEST(ChangeSetTest, AppendedMembersComeToWhatEachMakesInTurn) {
    std::mt19937 random(7);
    Rows base;
    for (int row = 0; row < 200; ++row) base["m" + std::to_string(random() % 1000)] = "old";
    for (int round = 0; round < 4; ++round) {
        ChangeSet all;
        Rows model = base;
        for (int member = 0; member < 3000; ++member) {
            ChangeSet changes;
            const std::string key = std::to_string(100000 + member * 3 + round);
            const std::string name = "n" + std::to_string(random() % 2 == 0 ? member : random() % 5000);
            if (random() % 4 != 0) changes.Erase("m" + key);
            changes.Put("m" + key, nullptr);
            for (const char* part : {"/a", "/b", "/c"}) changes.Put("m" + key + part, Value(name));
            changes.Erase(name + "/" + key);
            changes.Put(name + "/" + key, Value(key));
            changes.Put("z/count", Value(std::to_string(member)));
            if (random() % 50 == 0) changes.Erase("m" + std::to_string(100000 + random() % (member * 3 + 1)));
            if (random() % 200 == 0) changes.Erase("n" + std::to_string(random() % 10));
            if (random() % 500 == 0) changes.Erase("m");

            model = ApplyTo(std::move(model), changes);
            // Every other round takes the members' rows rather than copying them.
            if (round % 2 == 0) {
                all.Append(changes);
            } else {
                all.Append(std::move(changes));
                ASSERT_TRUE(changes.IsEmpty());
            }
            if (member % 700 == 699) all = ChangeSet(all);
            if (member % 1100 == 1099) {
                ChangeSet moved(std::move(all));
                all = std::move(moved);
            }
        }
        ASSERT_TRUE(ApplyTo(base, all) == model) << round;
        const auto& erased = all.GetErased();
        for (auto path = erased.begin(); path != erased.end() && std::next(path) != erased.end(); ++path) {
            EXPECT_FALSE(std::next(path)->starts_with(*path)) << *path << " holds " << *std::next(path);
        }
    }
}

}  // namespace
}  // namespace Zelto::Test
