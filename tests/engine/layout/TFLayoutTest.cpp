/*
 * Checks the life of a single layout: creation with default parts, opening, committing, aborting,
 * stopping and recovery, along with its theme, styles, pictures, triggers and stretching. Changes
 * are made on an opened TFLayout and stay with it until Commit stores them or Abort drops them.
 * Tests therefore judge the result through a fresh TFLayout, often after the file was reopened, so
 * that state left in the first object cannot hide a missing write. The tests about stopping and
 * threads also depend on which thread frees objects, and wait for BackgroundRelease to be idle
 * before they look.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Text.h"
#include "basekit/thread/BackgroundRelease.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/hosting/RCConnection.h"
#include "datacore/library/DBLibraryMember.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/store/StoppableCommits.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/LayoutObjectStoreManager.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto::Test {
namespace {

using TFStyle::kBackgroundColor;
using TFStyle::kNormal;
using TFStyle::kSelf;
using Parts = std::vector<std::pair<PartType, Coord>>;

constexpr TFStyle::Color kRed(1, 0, 0, 1);

// Sizes are listed instead of offsets, so that a wrong part does not change the entries of those
// below it.
Parts ListParts(const TFLayout& layout) {
    Parts parts;
    for (const LayoutPart& part : layout.GetPartList()->GetParts()) parts.emplace_back(part.GetType(), part.GetSize());
    return parts;
}

/// Tells on which thread it is destroyed.
template <class Kind>
class EndTelling : public Kind {
public:
    using End = std::shared_ptr<std::atomic<std::thread::id>>;
    // The result is shared with the test, because the object that writes it is gone when the test
    // reads it. Until then it holds the id that stands for no thread.
    explicit EndTelling(End end) : mEnd(std::move(end)) {}
    ~EndTelling() override { *mEnd = std::this_thread::get_id(); }

private:
    End mEnd;
};

class TFLayoutTest : public testing::Test, protected SmallSolution {
protected:
    // A new object for each call, so that a test sees what the catalog holds and not what an
    // earlier object remembers.
    TFLayout Customers() const { return TFLayout(Layouts(), customers.layout); }

    HBAbstractKey AddPicture() const {
        DBLibraryMember picture(File().GetLibraryCatalog());
        Must(picture.Create());
        // This reference stands for the first use of the picture: the graphic object that gets the
        // key afterwards does not raise the count again.
        picture.AdjustReferenceCount(1);
        Must(picture.Commit());
        return picture.GetKey();
    }
    int64_t CountReferences(const HBAbstractKey& picture) const {
        // The member is looked up anew each time, as the count changes while the test runs.
        return DBLibraryMember(File().GetLibraryCatalog(), picture).GetReferenceCount();
    }
};

// A host may load its first layouts on several threads at once, before any thread of it has read an object: each
// reads what the stored message holds beside the fields that it knows, which for most is nothing.
TEST(LayoutObjectThreadsTest, ObjectsAreReadOnManyThreadsAtOnce) {
    TextLayoutObject stored;
    stored.SetBounds(CoordRect(10, 20, 30, 40));
    SwapOStream out;
    ASSERT_TRUE(stored.Write(out));
    const ByteBuffer bytes = out.TakeBytes();

    constexpr int kThreads = 16;
    std::atomic<int> waiting = kThreads;
    std::atomic<int> read = 0;
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index) {
        threads.emplace_back([&] {
            // Each thread counts itself in and waits until all 16 have started. Without this the
            // first could be done before the last begins, and the reads would not overlap.
            for (--waiting; waiting > 0;) std::this_thread::yield();
            TextLayoutObject copy;
            SwapIStream in{BlobProxy(bytes)};
            if (copy.Read(in) && copy.GetBounds() == stored.GetBounds()) ++read;
        });
    }
    // The threads use the bytes and the counters by reference, so they must end before these
    // locals do and before the count is compared.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(read, kThreads);
}

// The theme of a new file asks for 48 points of navigation, a header of 56, a body and a footer of 32, and 16 of
// padding.
TEST(NewLayoutTest, GetsTheThemeAndThePartsOfItsTypeAndViews) {
    using enum PartType;
    using namespace LayoutFlag;
    using Type = TFLayout::LayoutType;
    constexpr uint64_t kList = kFormViewDisabled | kTableViewDisabled | kDefaultViewList;
    constexpr uint64_t kTable = kFormViewDisabled | kListViewDisabled | kDefaultViewTable;
    // Some sizes can be followed from the theme. A wanted height of 20 gives a body of 20 + 2 * 16
    // = 52 in the list view. A total of 600 leaves 600 - 2 * 48 = 504 for the body of the computer
    // layout between its two navigation parts.
    const struct {
        Type type;
        uint64_t flags;
        Coord height, width;
        Parts parts;
    } cases[] = {
        {Type::kUnspecified, 0, 0, 1024, {{kTopNavigation, 48}, {kBody, 712}}},
        {Type::kUnspecified, kList, 20, 1024, {{kTopNavigation, 48}, {kBody, 52}, {kFooter, 32}}},
        {Type::kComputer, 0, 600, 1024, {{kTopNavigation, 48}, {kBody, 504}, {kBottomNavigation, 48}}},
        {Type::kComputer, kList, 0, 1024, {{kTopNavigation, 48}, {kHeader, 56}, {kBody, 32}, {kBottomNavigation, 48}}},
        {Type::kPhone, 0, 0, 375, {{kTopNavigation, 48}, {kBody, 680}}},
        {Type::kCustomSize, 0, 0, 500, {{kTopNavigation, 48}, {kBody, 0}}},
        {Type::kTablet,
         kTable,
         0,
         768,
         {{kTopNavigation, 48}, {kHeader, 56}, {kBody, 820}, {kFooter, 32}, {kBottomNavigation, 48}}},
    };

    EngineDatabase database;
    std::vector<HBAbstractKey> keys;
    for (const auto& wanted : cases) {
        TFLayout layout(database->GetLayoutCatalog());
        ASSERT_EQ(layout.Create(layout.GenerateNewName(), kFirstOccurrence), Error::kNone);
        // The type and the view flags must be set first, since the width and the parts are chosen
        // by them.
        layout.SetLayoutType(wanted.type);
        layout.SetLayoutFlags(wanted.flags);
        // The rectangle matters only for the custom size, which takes its width of 500. The other
        // types have widths of their own.
        layout.CalculateDefaultBaseWidth({0, 0, 500, 300});
        layout.AddDefaultParts(wanted.height);
        // The second call must add nothing, because the layout already has its parts.
        layout.AddDefaultParts(wanted.height);
        // The commit comes before the next name is generated, so that the layouts are numbered
        // from 1 on without a gap.
        ASSERT_EQ(layout.Commit(), Error::kNone);
        keys.push_back(layout.GetKey());
    }

    database.Reopen();
    for (size_t index = 0; index < keys.size(); ++index) {
        const TFLayout layout(database->GetLayoutCatalog(), keys[index]);
        EXPECT_EQ(layout.GetName(), u"Layout #" + unistring::NumToString(index + 1));
        EXPECT_EQ(ListParts(layout), cases[index].parts) << index;
        EXPECT_EQ(layout.GetLayoutWidth(), cases[index].width) << index;
        ASSERT_NE(layout.GetTheme(), nullptr);
        EXPECT_EQ(layout.GetTheme()->GetName(), kTFLAYOUT_DESKTOP_THEME_ID);
    }
}

TEST_F(TFLayoutTest, AbortLeavesNothingForTheNextCommit) {
    HBAbstractKey classic;
    Must(File().GetThemeCatalog().GetClassicThemeKey(classic));
    {
        TFLayout layout = Customers();
        Must(layout.Open());
        // From here on one change of each kind is made: settings, background, guides, triggers,
        // styles, theme and objects. Each is kept in a different place, and Abort has to reset
        // them all.
        layout.SetBaseWidth(300);
        layout.BackgroundStyle().SetValue(kSelf, kNormal, kBackgroundColor, kRed);
        layout.GetGuideList().Add({});
        layout.SetScriptTrigger(MakeTrigger(TriggerEvent::kOnLayoutLoad, script));
        unistring key;
        Must(layout.CreateNewStyle(u"Alarm", layout.BackgroundStyle(), key));
        layout.SetThemeKey(classic);
        EXPECT_TRUE(layout.IsClassicTheme());
        layout.GetObjectStore().RemoveAll(true);

        layout.Abort();
        EXPECT_FALSE(layout.IsClassicTheme());
        Must(layout.Open());
        // A small change that is committed after the abort. Anything that Abort had left behind
        // would be written along with it, and the checks after the reopening would find it.
        layout.SetMaxWidth(2000);
        Must(layout.Commit());
    }
    Reopen();
    const TFLayout layout = Customers();
    EXPECT_EQ(layout.GetLayoutDef().maxWidth, 2000);
    EXPECT_EQ(layout.GetLayoutWidth(), 1024);
    EXPECT_EQ(layout.GetBackgroundStyle().CountAllProperties(), 0u);
    EXPECT_FALSE(layout.HasThemeChanges());
    EXPECT_EQ(layout.GetGuideList().GetCount(), 0);
    EXPECT_EQ(layout.HasScriptTrigger(), 0u);
    // The six are the five fields and the portal that holds two of them.
    EXPECT_EQ(layout.GetObjectStore().GetObjectCount(), 6u);
}

// A layout whose theme was deleted has none while it is closed; within a lookup scope it does not look again, until it
// is given one.
TEST_F(TFLayoutTest, ALookupScopeKeepsTheAnswerOfNoThemeUntilTheLayoutGetsOne) {
    HBAbstractKey classic;
    Must(File().GetThemeCatalog().GetClassicThemeKey(classic));
    TFTheme copy(File().GetThemeCatalog());
    // The layout gets a copy of the classic theme, so that the copy can be deleted while the
    // classic one stays for use further down.
    Must(copy.Duplicate(TFTheme(File().GetThemeCatalog(), classic)));
    Must(copy.Commit());
    {
        TFLayout layout = Customers();
        Must(layout.Open());
        layout.SetThemeKey(copy.GetKey());
        Must(layout.Commit());
    }
    // The delete follows the layout's commit, which leaves the layout with the key of a theme that
    // no longer exists.
    Must(copy.Delete());

    TFLayout layout = Customers();
    {
        const TFLayout::ThemeLookupScope scope(layout);
        EXPECT_EQ(layout.GetTheme(), nullptr);
        // The second call is answered from what the scope remembers.
        EXPECT_EQ(layout.GetTheme(), nullptr);
        Must(layout.Open());
        // Giving the layout a theme must drop the remembered answer, or the next call would still
        // return null.
        layout.SetThemeKey(classic);
        ASSERT_NE(layout.GetTheme(), nullptr);
        EXPECT_EQ(layout.GetTheme()->GetKey(), classic);
        layout.Abort();
    }
    // Open again, the layout takes the file's first theme in place of the deleted one.
    Must(layout.Open());
    EXPECT_NE(layout.GetTheme(), nullptr);
    layout.Abort();
}

TEST_F(TFLayoutTest, AStoppedCommitOfManyObjectsWritesNothingAndCanBeMadeAgain) {
    const size_t before = Layouts().GetMemberCount();
    TaskHandler stopped;
    // The handler is cancelled from the start, so a commit is stopped as soon as it first asks.
    stopped.SetCancelled(true);
    {
        LayoutBuilder builder(File(), u"Wide", customers.occurrence);
        // The objects are there so that the commit has enough to write to come to a point where it
        // asks whether to stop.
        for (int object = 0; object < 3000; ++object) builder.AddField(customers.name);
        const ScopedTaskHandler scope(&stopped);
        // Only where it is asked for.
        const StoppableCommits stoppable;
        // The arrow reaches the layout's own Commit, which returns the error. At the end of the
        // block the handler scope ends before the builder, which was declared first.
        EXPECT_EQ(builder->Commit(), Error::kUserCanceled);
    }
    {
        // A store of very many objects is saved in a message of its own, which the stop lets go elsewhere.
        LayoutBuilder builder(File(), u"Wide", customers.occurrence);
        ContainerLayoutObject& root = builder->GetObjectStore().GetRoot();
        // This many objects take the other way of saving, so that both ways are stopped once.
        for (int object = 0; object < LayoutObjectStoreManager::kMostPooledObjects; ++object) {
            root.AddNew<TextLayoutObject>()->GetBounds() = {0, 0, 20, 100};
        }
        const ScopedTaskHandler scope(&stopped);
        const StoppableCommits stoppable;
        EXPECT_EQ(builder->Commit(), Error::kUserCanceled);
    }
    while (!BackgroundRelease::IsIdle()) std::this_thread::yield();
    // Neither of the stopped commits may leave a member in the catalog.
    EXPECT_EQ(Layouts().GetMemberCount(), before);
    // With no stop in force the same name can be used again, and the layout holds just its one
    // field.
    LayoutBuilder builder(File(), u"Wide", customers.occurrence);
    builder.AddField(customers.name);
    TFLayout layout(Layouts(), builder.Commit());
    EXPECT_EQ(layout.GetObjectStore().GetObjectCount(), 1u);
}

TEST_F(TFLayoutTest, AStopLeavesTheObjectsOfALayoutOfVeryManyToBeFreedElsewhereWhereTheirKindsAllowIt) {
    const size_t before = Layouts().GetMemberCount();
    TaskHandler stopped;
    stopped.SetCancelled(true);
    // The first round without a stop is the comparison: there the text object is freed on this
    // thread as well.
    for (const bool stop : {false, true}) {
        const auto groupEnd = std::make_shared<std::atomic<std::thread::id>>();
        const auto textEnd = std::make_shared<std::atomic<std::thread::id>>();
        {
            LayoutBuilder builder(File(), u"Wide", customers.occurrence);
            ContainerLayoutObject& root = builder->GetObjectStore().GetRoot();
            // A group holds more than its own, and goes here; its member goes elsewhere all the same.
            root.AddNew<EndTelling<GroupLayoutObject>>(groupEnd)->AddNew<EndTelling<TextLayoutObject>>(textEnd);
            // These fill the layout up to the number from which objects are handed over to be
            // freed elsewhere.
            for (size_t count = 0; count < BackgroundRelease::kManyElements; ++count) {
                root.AddNew<TextLayoutObject>()->GetBounds() = {0, 0, 20, 100};
            }
            // A null handler stands for a round in which nothing is cancelled.
            const ScopedTaskHandler scope(stop ? &stopped : nullptr);
            const StoppableCommits stoppable;
            builder->Abort();
            EXPECT_FALSE(builder->IsLoaded()) << stop;
            // The group can be checked right after the abort, because it is freed on this thread
            // in both rounds.
            EXPECT_EQ(groupEnd->load(), std::this_thread::get_id()) << stop;
        }
        while (!BackgroundRelease::IsIdle()) std::this_thread::yield();
        // This check has to wait for the background work, since before that the text object may
        // not have been freed yet.
        EXPECT_EQ(textEnd->load() != std::this_thread::get_id(), stop);
    }
    EXPECT_EQ(Layouts().GetMemberCount(), before);
}

TEST_F(TFLayoutTest, OneUserEditsAtATimeAndKeepsWhatTheOtherCommitted) {
    TFLayout theirs(OpenInNewSession().GetLayoutCatalog(), customers.layout);
    // This call makes the other session read the layout before it is changed, so that it holds an
    // old state later on.
    EXPECT_FALSE(theirs.HasThemeChanges());

    TFLayout mine = Customers();
    Must(mine.Open());
    // The lock lasts from Open to Commit and keeps the other session from deleting as well as from
    // editing.
    EXPECT_EQ(theirs.Open(), Error::kLayoutLocked);
    EXPECT_EQ(theirs.Delete(), Error::kLayoutLocked);
    unistring key;
    Must(mine.CreateNewStyle(u"Mine", mine.BoxStyle(), key));
    Must(mine.Commit());

    // Open must read the layout again here. If it kept the old state, the commit of the column
    // count would write the theme back without the style "Mine".
    Must(theirs.Open());
    theirs.SetColumnCount(3);
    Must(theirs.Commit());
    EXPECT_EQ(Customers().GetKeyForNamedStyle(u"Mine"), key);
    EXPECT_EQ(TFLayout(Layouts(), HBAbstractKey(99)).Open(), Error::kLayoutMissing);
}

TEST_F(TFLayoutTest, CommitStampsAClientTypeThatIsNotSetExceptOnACopy) {
    TFLayout layout = Customers();
    Must(layout.Open());
    // This makes the commit leave the client type unset, which gives the test a layout to copy in
    // that state.
    layout.mClearClientTypeOnCommit = true;
    Must(layout.Commit());
    EXPECT_TRUE(layout.IsLayoutClientTypeNotSet());

    TFLayout copy(Layouts());
    Must(copy.Duplicate(layout));
    Must(copy.Commit());
    // The first commit of a copy takes the unset type over as it is.
    EXPECT_TRUE(copy.IsLayoutClientTypeNotSet());
    // Opened this way, the same copy does get its type with the next commit.
    Must(copy.OpenResponsive());
    Must(copy.Commit());
    EXPECT_TRUE(copy.IsResponsiveLayout());
}

TEST_F(TFLayoutTest, PicturesAreCountedThroughCopiesAbortsAndDeletes) {
    const HBAbstractKey logo = AddPicture();
    const HBAbstractKey backdrop = AddPicture();
    LayoutBuilder builder(File(), customers.layout);
    builder.Add<GraphicLayoutObject>().SetLibraryKey(logo);
    TFStyle::Image image;
    image.type = TFStyle::ImageType::kPicture;
    image.libraryKey = backdrop;
    builder->BackgroundStyle().SetValue(kSelf, kNormal, TFStyle::kBackgroundImage, TFStyle::PropertyValueList(image));
    builder->SetLoadTableLayout(true);
    builder.Commit();
    const auto counts = [&] { return std::pair(CountReferences(logo), CountReferences(backdrop)); };
    using Counts = std::pair<int64_t, int64_t>;
    EXPECT_EQ(counts(), Counts(1, 2));

    TFLayout copy(Layouts());
    Must(copy.Duplicate(Customers()));
    // The copy's uses count as soon as it is made, before any commit: 1 and 2 become 2 and 3.
    // Abort has to take them back, as Delete does for a committed copy.
    EXPECT_EQ(counts(), Counts(2, 3));
    copy.Abort();
    EXPECT_EQ(counts(), Counts(1, 2));

    Must(copy.Duplicate(Customers()));
    Must(copy.Commit());
    EXPECT_EQ(counts(), Counts(2, 3));
    Must(copy.Delete());
    EXPECT_EQ(counts(), Counts(1, 2));
}

TEST_F(TFLayoutTest, TriggersKeepTheirParametersWhenAnotherIsRemoved) {
    {
        TFLayout layout = Customers();
        // The layout is not open yet, so the trigger is not taken and the count stays 0.
        layout.SetScriptTrigger(MakeTrigger(TriggerEvent::kOnLayoutExit, script));
        EXPECT_EQ(layout.HasScriptTrigger(), 0u);
        Must(layout.Open());
        layout.SetScriptTrigger(MakeTrigger(TriggerEvent::kOnRecordLoad, script, u"Customers::Name"));
        layout.SetScriptTrigger(MakeTrigger(TriggerEvent::kOnModeEnter, script));
        layout.SetScriptTrigger(MakeTrigger(TriggerEvent::kOnLayoutLoad, script));
        Must(layout.Commit());

        Must(layout.Open());
        EXPECT_EQ(layout.HasScriptTrigger(), 3u);
        // The trigger that was added last is removed in a second round, when the others already
        // come from the stored layout.
        layout.RemoveScriptTrigger(TriggerEvent::kOnLayoutLoad);
        Must(layout.Commit());
    }
    Reopen();
    const TFLayout layout = Customers();
    std::vector<uint16_t> events;
    layout.GetScriptTriggerIDs(events);
    EXPECT_EQ(events, (std::vector<uint16_t>{TriggerEvent::kOnRecordLoad, TriggerEvent::kOnModeEnter}));
    EXPECT_EQ(Layouts().GetMemberScriptTriggerCount(customers.layout), 2u);
    const ScriptTrigger& trigger = *layout.GetScriptTrigger(TriggerEvent::kOnRecordLoad, true);
    EXPECT_EQ(trigger.GetScriptKey(), script);
    // The parameter must still belong to the record trigger after the list was written again with
    // one entry fewer.
    EXPECT_EQ(trigger.GetParamText()->GetString(), u"Customers::Name");
    EXPECT_NE(trigger.GetParamFormula(), nullptr);
    EXPECT_EQ(layout.GetScriptTrigger(TriggerEvent::kOnModeEnter)->GetFlags(), ScriptTrigger::kAllModes);
}

TEST_F(TFLayoutTest, NamedStylesAreMadeRenamedRedefinedAndMovedIntoTheTheme) {
    TFLayout layout = Customers();
    Must(layout.Open());
    ObjectStyle& name = layout.GetObjectStore().FindObjectByName(u"name")->GetStyle();
    ObjectStyle& city = layout.GetObjectStore().FindObjectByName(u"city")->GetStyle();
    // A style without a custom name has nothing to redefine.
    EXPECT_FALSE(layout.RedefineStyle(city));

    name.SetValue(kSelf, kNormal, kBackgroundColor, kRed);
    unistring alarm;
    unistring other;
    ASSERT_EQ(layout.CreateNewStyle(u"Alarm", name, alarm), Error::kNone);
    EXPECT_TRUE(alarm.starts_with(u"TF-"));
    // Style names are unique without regard to case, but a style may change the case of its own
    // name, as the last rename shows.
    EXPECT_EQ(layout.CreateNewStyle(u"ALARM", name, other), Error::kNameExists);
    EXPECT_EQ(layout.CreateNewStyle(u" ", name, other), Error::kInvalidName);
    ASSERT_EQ(layout.CreateNewStyle(u"Other", name, other), Error::kNone);
    EXPECT_EQ(layout.RenameStyle(other, u"alarm"), Error::kNameExists);
    EXPECT_EQ(layout.RenameStyle(alarm, u"ALARM"), Error::kNone);

    city.SetCustomStyleName(alarm);
    EXPECT_EQ(city.GetValue(kSelf, kNormal, kBackgroundColor), kRed);
    name.SetCustomStyleName(alarm);
    name.SetValue(kSelf, kNormal, kBackgroundColor, TFStyle::kBlackColor);
    // Redefining moves the local black of this object into the named style, so city, which only
    // refers to the style, turns from red to black.
    EXPECT_TRUE(layout.RedefineStyle(name));
    EXPECT_EQ(city.GetValue(kSelf, kNormal, kBackgroundColor), TFStyle::kBlackColor);

    // The style exists only among the layout's own changes so far. It can be applied by this check
    // once it was saved into the theme.
    EXPECT_FALSE(layout.CanApplyStyle(alarm, city.GetObjectType()));
    EXPECT_EQ(layout.SaveTheme(nullptr), Error::kThemeMissing);
    ASSERT_EQ(layout.SaveTheme(layout.GetTheme()), Error::kNone);
    // SaveTheme only puts the changes into the theme object, which needs a commit of its own.
    // After that another layout with the theme knows the style by the same key.
    Must(layout.GetTheme()->Commit());
    EXPECT_FALSE(layout.HasThemeChanges());
    EXPECT_TRUE(layout.CanApplyStyle(alarm, city.GetObjectType()));
    EXPECT_EQ(TFLayout(Layouts(), invoices.layout).GetDisplayNameForNamedStyle(alarm), u"ALARM");
}

TEST_F(TFLayoutTest, StretchingPartsShareTheExtraHeightOfAView) {
    LayoutBuilder builder(File(), u"Fitted", customers.occurrence);
    // The part is looked up again by its type, because adding a header moves the body from index 0
    // to 1.
    const auto addTo = [&](LayoutPart& part, Coord size, uint32_t anchors) {
        FieldLayoutObject& field = builder.AddField(customers.name);
        field.SetFlag(anchors, true);
        // The size is set after the field was added, so that the final heights are the exact 50,
        // 150 and 40 that the sums below rely on.
        builder->GetPartList()->ResizePart(builder->GetPartList().FindPart(part.GetType()), size, true, true);
        return field.GetKey();
    };
    const auto inBody = addTo(builder->GetPartList()[0], 150, ObjectFlag::kAllAnchors);
    addTo(builder.AddPart(PartType::kHeader), 50, ObjectFlag::kAnchorBottom);
    const auto inFooter = addTo(builder.AddPart(PartType::kFooter), 40, 0);
    TFLayout layout(Layouts(), builder.Commit());

    using enum TFLayout::AutoresizeResult;
    EXPECT_EQ(layout.SetAutoresizeViewSize({}, 1), kUnchanged);
    // The parts are 240 high, so the view has 340 - 240 = 100 to spare. The header and the body
    // share it by size, 50 to 150, which gives 25 and 75. The footer has no anchored object and
    // gets nothing.
    EXPECT_EQ(layout.SetAutoresizeViewSize({1054, 340}, 1), kChanged);
    EXPECT_EQ(layout.SetAutoresizeViewSize({1054, 340}, 2), kUnchanged);
    // The view size must outlast the unloading, so that the parts and objects are stretched when
    // they are loaded again.
    layout.UnloadLayout();
    const LayoutPart& body = layout.GetPartList()[1];
    EXPECT_EQ(body.GetDisplayTopShift(), 25);
    EXPECT_EQ(body.GetDisplayGrowth(), 75);
    const LayoutObjectStore& store = layout.GetObjectStore();
    // The top moves by the header's 25, from 60 to 85, and the height grows by the body's 75, from
    // 20 to 95. The width gains the 30 by which the view exceeds the 1024 of the layout.
    EXPECT_EQ(store.Get(inBody)->GetBounds(), CoordRect(10, 85, 180, 95));
    EXPECT_EQ(store.Get(inFooter)->GetBounds(), CoordRect(10, 310, 150, 20));

    // With both stretching parts at size 0 there is nothing to share the extra height by. The
    // footer's field goes back from 310 to its unstretched top of 210.
    for (const int16_t part : {0, 1}) layout.GetPartList()->ResizePart(part, 0, false, false);
    layout.RecalcDisplayBounds(1);
    EXPECT_EQ(store.Get(inFooter)->GetBounds().top, 210);
    // An empty view size ends the stretching and gives the stored bounds back.
    layout.SetAutoresizeViewSize({}, 1);
    EXPECT_EQ(store.Get(inBody)->GetBounds(), CoordRect(10, 60, 150, 20));
}

TEST_F(TFLayoutTest, TellsWhichFieldsItShows) {
    LayoutBuilder builder(File(), customers.layout);
    builder.AddText(u"<<City>>");
    // The list below does not contain this field, though its object is on the layout.
    builder.AddField(DBFieldSpec(customers.occurrence, HBAbstractKey(77)));
    builder.Commit();

    std::vector<DBFieldSpec> fields;
    Customers().AppendToFieldList(fields, false);
    // Fields inside the portal are included, and the city comes twice, once for its field object
    // and once for the merge text.
    EXPECT_EQ(fields, (std::vector{customers.id, customers.name, customers.city, invoices.item, invoices.amount,
                                   customers.city}));
    EXPECT_TRUE(Customers().HasFieldsEnabledForQuickFind());

    // Only a host can sort, and not by a summary field.
    const TFLayout layout = Customers();
    EXPECT_FALSE(layout.CanRemoteSort());
    // A minimal connection that only claims to be connected, which is enough for the file to count
    // as hosted.
    struct Host : RCConnection {
        unistring GetHostName() const override { return u"host"; }
        bool IsConnected() const override { return true; }
    };
    File().SetConnection(std::make_shared<Host>());
    EXPECT_TRUE(layout.CanRemoteSort());
    EXPECT_FALSE(TFLayout(Layouts(), invoices.layout).CanRemoteSort());
    // Taken away again, so that the fixture ends with the file in the state in which it was set
    // up.
    File().SetConnection(nullptr);
}

TEST_F(TFLayoutTest, RecoveryRemovesADamagedPartAndTheTableView) {
    HBPosition node;
    ASSERT_TRUE(TFLayout(Layouts(), invoices.layout).GrabLayoutPos(node, true));
    // The damage is written straight into the stored positions, past the layout classes, which
    // would not produce such a record.
    Layouts().GetMemberPos(invoices.layout).Put(KCustomList + HBAbstractKey(2) + KType, BlobProxy("\xFF\xFF", 2));
    Layouts().GetDataPos().Delete(KList);

    DBLogger log;
    RecoverInfo info(log);
    Task task;
    ASSERT_EQ(Layouts().Recover(task, info), Error::kNone);
    EXPECT_EQ(info.repairedCount, 1u);
    const TFLayout layout(Layouts(), invoices.layout);
    EXPECT_EQ(layout.GetName(), u"Invoices");
    // Only the damaged part is lost: the body keeps its size of 100 and the layout its name.
    EXPECT_EQ(ListParts(layout), (Parts{{PartType::kBody, 100}}));
    EXPECT_FALSE(layout.HasTableLayout());
    EXPECT_EQ(layout.GetObjectStore().GetObjectCount(), 4u);
}

}  // namespace
}  // namespace Zelto::Test
