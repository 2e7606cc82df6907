/*
 * Checks that a position in the key tree reads, writes, walks, copies and deletes rows as a sorted
 * map would. The first tests pin single rules on small trees; the later ones make the same edits
 * to the tree and to a Model and compare the two. Collect is what joins them: it walks a subtree
 * in either direction and rebuilds the map from what it meets. Many checks read through Reopen,
 * and some edits go to an OverlayTree, which leaves the file alone until its changes are
 * committed.
 */
#include "datacore/file/DBFile.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "datacore/store/OverlayTree.h"
#include "datacore/store/SqlTransaction.h"
#include "support/datacore/TempDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace Zelto::Test {
namespace {

constexpr HBAbstractKey kTop{120};
constexpr HBAbstractKey kOne{1}, kTwo{2}, kThree{3};

TEST(HBPositionTest, ANodeExistsThroughItsValueItsChildrenOrItself) {
    TempDatabase database;
    HBPosition top = database->GetMainFilePos().At(kTop);
    // An empty value is still a value: kOne must exist and open as a good stream, unlike kTwo,
    // which has only a child.
    top.Put(kOne, "");
    top.Put(kTwo + KName, u"child");
    top.PutNode(kThree);

    top = database.Reopen().GetMainFilePos().At(kTop);
    EXPECT_TRUE(top.HasValue(kOne) && !top.HasChildren(kOne));
    EXPECT_TRUE(!top.HasValue(kTwo) && top.HasChildren(kTwo));
    EXPECT_TRUE(top.Exists(kThree) && !top.HasValue(kThree));
    EXPECT_TRUE(HBCharIStream(top, kOne).IsGood());
    EXPECT_FALSE(HBCharIStream(top, kTwo).IsGood());
    // The failed move must leave the position at kTop, because the next move to kTwo starts from
    // there.
    EXPECT_FALSE(top.GetAnchor(KName));

    ASSERT_TRUE(top.GetAnchor(kTwo));
    // Going back up keeps kTwo as the place in the walk, so GetNext yields kThree and does not
    // start over at kOne.
    ASSERT_TRUE(top.HoistAnchor());
    ASSERT_TRUE(top.GetNext());
    EXPECT_EQ(top.GetKey(), kThree);
}

TEST(HBPositionTest, ANodeExistsThroughAnOverlayWhileItsErasesLeaveARowInIt) {
    TempDatabase database;
    HBPosition stored = database->GetMainFilePos().At(kTop);
    stored.Put(kOne + kOne, "a");
    stored.Put(kOne + kTwo, "b");
    const auto overlay = std::make_shared<OverlayTree>(database.Reopen().GetTree());
    HBPosition top(overlay, kTop);

    ASSERT_EQ(top.Delete(kOne + kOne), Error::kNone);
    EXPECT_TRUE(top.Exists(kOne));
    ASSERT_EQ(top.Delete(kOne + kTwo), Error::kNone);
    // Both stored rows are still in the file, so the overlay has to find that its erases cover
    // every one of them.
    EXPECT_FALSE(top.Exists(kOne));
    ASSERT_EQ(top.Put(kOne + kThree, "c"), Error::kNone);
    EXPECT_TRUE(top.Exists(kOne));
    EXPECT_FALSE(top.Exists(kOne + kTwo));
    // This one delete has to drop the overlay's own row "c" and go on hiding the two rows of the
    // file.
    ASSERT_EQ(top.Delete(kOne), Error::kNone);
    EXPECT_FALSE(top.Exists(kOne));
    EXPECT_FALSE(top.Exists(kOne + kThree));
    // The file keeps what the overlay erased.
    EXPECT_TRUE(database->GetMainFilePos().At(kTop).Exists(kOne + kTwo));
}

TEST(HBPositionTest, AStreamReplacesTheValueUnlessItHasFailed) {
    TempDatabase database;
    const std::string large(5'000'000, 'x');
    // The temporary stream ends with this statement, so its value is complete before the failing
    // stream opens on the same key.
    HBCharOStream(database->GetMainFilePos(), kTop).WriteBlock(large) << uint16_t{7};
    {
        HBCharOStream failed(database->GetMainFilePos(), kTop);
        (failed << uint16_t{8}).SetFailed();
    }
    HBCharIStream in(database.Reopen().GetMainFilePos(), kTop);
    EXPECT_TRUE(in.ReadBlock() == BlobProxy(large));
    // Reading 7 and then the end shows that the failed stream neither replaced the value nor added
    // its 8.
    EXPECT_EQ(in.Read<uint16_t>(), 7);
    EXPECT_TRUE(in.IsGood() && in.AtEnd());
}

TEST(HBPositionTest, CopiesMayOverlapAndMayHaveNoSource) {
    HBTempPosition root;
    root.PutSwapped(kOne + KCount, uint8_t{5});
    root.CopyFrom(root, kOne);
    // The target lies inside the source. The copy must not pick up its own output, or kOne + kTwo
    // + kTwo would appear.
    root.CopyFrom(kOne + kTwo, root, kOne);
    int count = 0;
    // The count was stored as one byte and is read into a wider int.
    EXPECT_TRUE(root.GetSwapped(kOne + kTwo + KCount, count));
    EXPECT_EQ(count, 5);
    EXPECT_FALSE(root.Exists(kOne + kTwo + kTwo));
    // With no source at kThree, the copy still replaces its target, which therefore ends up empty.
    root.CopyFrom(kOne + kTwo, root, kThree);
    EXPECT_FALSE(root.Exists(kOne + kTwo));
    EXPECT_TRUE(root.Exists(kOne + KCount));
}

TEST(HBPositionTest, ARolledBackWriteLeavesTheCacheToo) {
    TempDatabase database;
    HBPosition root = database->GetMainFilePos();
    SqlTransaction outer(database->GetFile()->GetDatabase());
    root.Put(kTop + kOne, "kept");
    {
        const SqlTransaction inner(database->GetFile()->GetDatabase());
        // This moves root itself to kTop, and the rollback does not move it back. The checks below
        // thus look for kTop + kOne and kTop + kTwo.
        root.PutAnchor(kTop);
        root.Put(kTwo, "undone");
    }
    ASSERT_EQ(outer.Commit(), Error::kNone);
    EXPECT_TRUE(root.Exists(kOne));
    EXPECT_FALSE(root.Exists(kTwo));
}

using Model = std::map<HBAbstractKey, std::string>;

// Adds the value of the node under its full path, then recurses into the children. The node is
// taken by value, so the walk inside a child does not disturb the caller's place. A path that is
// met twice fails the emplace.
void Collect(HBPosition node, const HBAbstractKey& path, bool forward, Model& found) {
    if (std::string value; node.Get(KNull, value)) {
        EXPECT_TRUE(found.emplace(path, value).second);
    }
    forward ? node.GetBegin() : node.GetEnd();
    for (HBAbstractKey key, last; forward ? node.GetNext(key) : node.GetPrev(key); last = key) {
        // Walking backward from 5 to 3, last < key is false and equals forward. The first step has
        // no last key to compare with.
        EXPECT_TRUE(last.empty() || (last < key) == forward);
        EXPECT_TRUE(node.HasValue(key) || node.HasChildren(key));
        Collect(node.At(key), path + key, forward, found);
    }
}

TEST(HBPositionTest, RandomEditsThroughAnOverlayAgreeWithAMap) {
    TempDatabase database;
    // The fixed seed gives the same edits on each run, so a failure can be repeated.
    std::mt19937 random(1);
    // The keys run from 122 to 133 and so cross from one-byte serials to two-byte ones at 128. One
    // in eight is KUnknown, so a path can hold the same key more than once.
    const auto makePath = [&](size_t depth) {
        HBAbstractKey path;
        while (depth--) path.Concat(random() % 8 == 0 ? KUnknown : HBAbstractKey(122 + random() % 12));
        return path;
    };
    Model stored;
    for (int round = 0; round < 8; ++round) {
        const auto overlay = std::make_shared<OverlayTree>(database.Reopen().GetTree());
        HBPosition top(overlay, kTop);
        Model model = stored;
        for (int edit = 0; edit < 400; ++edit) {
            // A single key, one time in twenty, reaches a whole subtree; the other paths have two
            // or three keys.
            const HBAbstractKey path = makePath(random() % 20 == 0 ? 1 : 2 + random() % 2);
            std::string value;
            EXPECT_EQ(top.Get(path, value), model.contains(path));
            // A subtree exists while any row lies in it, through erased subtrees above it and within it.
            const bool inSubtree =
                std::ranges::any_of(model, [&](const auto& row) { return row.first.StartsWith(path); });
            EXPECT_EQ(top.Exists(path), inSubtree);
            if (random() % 10 == 0) {
                top.Delete(path);
                std::erase_if(model, [&](const auto& entry) { return entry.first.StartsWith(path); });
            } else {
                // The assignment to the model is the argument of Put, so both sides get the same
                // value: 0 to 8 bytes, or 2000 one time in twenty.
                top.Put(path, model[path] = std::string(random() % 20 == 0 ? 2000 : random() % 9, 'a' + edit % 26));
            }
        }
        // Rounds 2 and 5 are not committed. Their edits must show through the overlay but not in
        // the file, and the next round starts again from stored.
        const bool commit = round % 3 != 2;
        if (commit) {
            ASSERT_EQ(database->CommitChanges(overlay->GetChanges(), {}), Error::kNone);
            stored = model;
        }
        Model pending, committed;
        // The two walks go in opposite directions and swap them each round, so both the overlay
        // and the file are walked both ways.
        Collect(top, KNull, round % 2 == 0, pending);
        Collect(database->GetMainFilePos().At(kTop), KNull, round % 2 != 0, committed);
        ASSERT_TRUE(pending == model) << round;
        ASSERT_TRUE(committed == stored) << round;
    }
}

TEST(HBPositionTest, WalksThatSkimAndWalksThatReadWholeSubtreesAgreeWithAMap) {
    TempDatabase database;
    Model model;
    {
        HBPosition top = database->GetMainFilePos().At(kTop);
        for (int child = 1; child <= 300; ++child) {
            for (int row = 1; row <= 40; ++row) {
                const HBAbstractKey path = HBAbstractKey(child) + HBAbstractKey(row);
                top.Put(path, model[path] = std::string(row % 7, char('a' + child % 26)));
            }
        }
    }
    // Reading the last row of each child skips most of every subtree; reading every row then fills the gaps.
    for (const bool forward : {true, false}) {
        HBPosition top = database.Reopen().GetMainFilePos().At(kTop);
        forward ? top.GetBegin() : top.GetEnd();
        int children = 0;
        for (HBAbstractKey key; forward ? top.GetNext(key) : top.GetPrev(key); ++children) {
            std::string value;
            // This read inside the child must not disturb the walk of its parent, which is still
            // under way.
            EXPECT_TRUE(top.At(key).Get(HBAbstractKey(40), value));
            EXPECT_EQ(value, model[key + HBAbstractKey(40)]);
        }
        EXPECT_EQ(children, 300);
        Model found;
        Collect(top, KNull, forward, found);
        ASSERT_TRUE(found == model) << forward;
    }
}

TEST(HBPositionTest, WritesWalksAndDeletesPastTheCachesBoundAgreeWithAMap) {
    TempDatabase database;
    std::mt19937 random(3);
    Model model;
    HBPosition top = database->GetMainFilePos().At(kTop);
    // Some 50 MB of values in all, so that the cache passes its bound while it knows ranges that were read, written,
    // walked over and deleted from at different times.
    const std::string large(60'000, 'x');
    constexpr int kChildren = 850;
    for (int child = 1; child <= kChildren; ++child) {
        const HBAbstractKey key(child);
        top.Put(key + kOne, model[key + kOne] = std::to_string(child));
        top.Put(key + kTwo, model[key + kTwo] = large);
        if (child % 10 != 0) continue;
        // The pick runs from 1 to child, so it may be the child just written or one deleted
        // before, which must then be missing.
        const HBAbstractKey earlier(1 + random() % child);
        std::string value;
        EXPECT_EQ(top.Get(earlier + kOne, value), model.contains(earlier + kOne)) << child;
        if (random() % 4 == 0) {
            top.Delete(earlier);
            std::erase_if(model, [&](const auto& entry) { return entry.first.StartsWith(earlier); });
        }
        if (child % 200 == 0) {
            Model walked;
            // The walks at 400 and 800 go forward, those at 200 and 600 backward.
            Collect(top, KNull, child % 400 == 0, walked);
            ASSERT_TRUE(walked == model) << child;
        }
    }
    for (const bool forward : {true, false}) {
        Model found;
        Collect(top, KNull, forward, found);
        ASSERT_TRUE(found == model) << forward;
    }
    // The last comparison reads through Reopen, so the file itself must hold the result and not
    // just the position that made the edits.
    Model reopened;
    Collect(database.Reopen().GetMainFilePos().At(kTop), KNull, true, reopened);
    EXPECT_TRUE(reopened == model);
}

}  // namespace
}  // namespace Zelto::Test
