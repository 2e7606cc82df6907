/*
 * Drives the undo manager with small commands that edit a string, then reads the outcome off that
 * string. Append takes a copy of the text when it is built and returns to it on Undo, Revert or
 * Redo, and Snapshots hands the manager such objects on request. Document also counts live
 * commands, so one that is not released shows up in TearDown. The last test uses a real window and
 * a library picture to check when a layout's stacks and picture references are dropped.
 */
#include "datacore/library/DBLibraryMember.h"
#include "engine/session/undo/LayoutCommandManager.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

struct Document {
    std::string text;
    bool modified = false;
    // Goes up in Append's constructor and down in Release, so zero means that the commands handed
    // to the manager have all been given back.
    int liveCommands = 0;
};

/// Appends a letter; "!" fails.
class Append : public IUndoCommand {
public:
    // The text is captured here and not in Execute, so a command must be built right before it is
    // done. In Do("ab") the second command is built after the first has run and therefore holds
    // "a".
    Append(Document& document, char letter, uint32_t type = 1, uint32_t time = 1,
           SnapshotMode mode = SnapshotMode::kNormal)
        : mDocument(document), mBefore(document.text), mLetter(letter), mType(type), mTime(time), mMode(mode) {
        ++document.liveCommands;
    }
    DBError Execute() override {
        // Refuses before the text is touched, so a failed command leaves nothing to revert.
        if (mLetter == '!') return Error::kNoPrivilege;
        mDocument.text += mLetter;
        return {};
    }
    DBError Undo() override {
        Revert();
        return {};
    }
    // Goes back to mBefore just as Undo does, so it redoes only on an object built while the later
    // text was in place. One built at "ab", before an undo to "a", brings "ab" back.
    DBError Redo(IUndoCommand&) override { return Undo(); }
    void Revert() override { mDocument.text = mBefore; }
    void SetPointID(uint32_t id) override { mPoint = id; }
    uint32_t GetPointID() const override { return mPoint; }
    void DiscardPoint(uint32_t) override {}
    void SetFollowsCommand(bool) override {}
    uint32_t GetCommandType() const override { return mType; }
    SnapshotMode GetSnapshotMode() const override { return mMode; }
    void SetModified(bool modified) override { mDocument.modified = modified; }
    Tick GetTimeStamp() const override { return mTime; }
    void Release() override {
        // The count goes down first because mDocument is out of reach once the object has deleted
        // itself.
        --mDocument.liveCommands;
        delete this;
    }

private:
    Document& mDocument;
    std::string mBefore;
    char mLetter;
    uint32_t mType;
    Tick mTime;
    SnapshotMode mMode;
    uint32_t mPoint = 0;
};

// The Append made here is wanted for the text it captures. Its blank letter would reach the
// document only through Execute.
struct Snapshots : IUndoCommmandFactory {
    explicit Snapshots(Document& captured) : document(captured) {}
    IUndoCommand* CreateCommand(uint32_t type, uint32_t) override { return new Append(document, ' ', type); }
    Document& document;
};

struct CommandManagerTest : testing::Test {
    CommandManagerTest() { manager.SetUndoCommandFactory(std::make_unique<Snapshots>(document)); }
    void TearDown() override {
        // The manager must let go of its commands before the count is read. Commands that were
        // refused, merged or pushed past the limit have to be released too, or the count stays
        // above zero.
        manager.Clear(false);
        EXPECT_EQ(document.liveCommands, 0);
    }
    void Do(std::string_view letters) {
        for (const char letter : letters) Must(manager.DoCommand(new Append(document, letter)));
    }
    /// The text after each undo.
    std::string UndoAll() {
        // A failing Undo ends the loop, so an error appears as missing states and not as an
        // endless loop.
        std::string states;
        while (manager.CanUndo() && !manager.Undo()) states += "[" + document.text + "]";
        return states;
    }

    Document document;
    CommandManagerBase manager{3};
};

TEST_F(CommandManagerTest, UndoesAndRedoesTheNewestSteps) {
    Do("abcd");
    EXPECT_EQ(manager.DoCommand(new Append(document, '!')), Error::kNoPrivilege);
    // Four letters were done but the manager was made with a limit of three, so undoing stops at
    // "a" and not at the empty text. The refused "!" takes up no step.
    EXPECT_EQ(UndoAll(), "[abc][ab][a]");
    for (const char* expected : {"ab", "abc", "abcd"}) {
        Must(manager.Redo());
        EXPECT_EQ(document.text, expected);
    }
    EXPECT_EQ(manager.GetLastRedoCommand(), nullptr);
}

TEST_F(CommandManagerTest, MergesCommandsThatFollowClosely) {
    constexpr uint32_t kMerging = IUndoCommand::kMergingType;
    // This time lies 256 ms before a 32-bit clock wraps, so the next command at 44 comes 256 + 44
    // = 300 ms later and still joins this step.
    manager.DoCommand(new Append(document, 'a', kMerging, 0xFFFFFF00));
    manager.DoCommand(new Append(document, 'b', kMerging, 44));  // 300 ms later, across the wrap
    // 345 - 44 = 301 ms, one more than the gap that merged above, so a new step starts here.
    manager.DoCommand(new Append(document, 'c', kMerging, 345));
    // With kNever the command gets no step of its own: undoing c takes d along, from "abcd"
    // straight to "ab".
    manager.DoCommand(new Append(document, 'd', 1, 346, IUndoCommand::SnapshotMode::kNever));
    // e comes only 2 ms after c, so time alone would not part them; the forced step gives e an
    // undo of its own.
    manager.ForceStep();
    manager.DoCommand(new Append(document, 'e', kMerging, 347));
    EXPECT_EQ(UndoAll(), "[abcd][ab][]");
}

TEST_F(CommandManagerTest, DeletingAStepBringsBackWhatCouldBeRedone) {
    Do("ab");
    manager.Undo();
    Do("x");
    EXPECT_FALSE(manager.CanRedo());
    // Taking x back turns "ax" into "a" and also restores the redo of b, which doing x had put out
    // of reach.
    manager.DeleteLastCommand(true, true);
    EXPECT_EQ(document.text, "a");
    manager.Redo();
    EXPECT_EQ(document.text, "ab");
}

TEST_F(CommandManagerTest, KnowsTheSavedPoint) {
    Do("a");
    manager.UpdateSavePointID();
    Do("b");
    EXPECT_FALSE(manager.StackAtSavedPoint());
    // This undo lands on the saved text "a". The next one goes past it, and the document counts as
    // modified again although nothing was added.
    manager.Undo();
    EXPECT_FALSE(document.modified);
    manager.Undo();
    EXPECT_TRUE(document.modified);
}

TEST(LayoutCommandManagerTest, KeepsItsStacksAndPicturesUntilTheLayoutChanges) {
    // Append holds a reference to this object, so it is declared before the fixture whose window
    // keeps the command, and is destroyed after it.
    Document document;
    SessionFixture solution;
    DBLibraryMember picture(solution.File().GetLibraryCatalog());
    Must(picture.Create());
    picture.AdjustReferenceCount(1);
    Must(picture.Commit());

    LayoutCommandManager& manager = solution.Window().GetLayoutCommandManager();
    manager.DoCommand(new Append(document, 'a'));
    manager.AddLibraryReference(picture.GetKey());
    // Adding the same key twice counts once: the reference count goes from 1 to 2, not 3.
    manager.AddLibraryReference(picture.GetKey());
    manager.Clear(true);
    EXPECT_TRUE(manager.CanUndo());
    EXPECT_EQ(picture.GetReferenceCount(), 2);

    Must(solution.Window().GotoLayout(solution.invoices.layout));
    // The same call that changed nothing above now empties the stacks and gives the picture
    // reference back, because the window has moved to another layout.
    manager.Clear(true);
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_EQ(picture.GetReferenceCount(), 1);
}

}  // namespace
}  // namespace Zelto::Test
