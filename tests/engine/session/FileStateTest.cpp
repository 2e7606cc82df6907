/*
 * Checks which state of a file outlives the session that made it, from found sets and window
 * settings to unsaved edits, recovered records and runtime settings. Most tests put a window into
 * a recognisable state, end it with Reopen() or Close(), and then ask the new File() and Session()
 * what is left. Windows from before that point are gone, so each test fetches its window anew. The
 * last test needs no session and reads a window record back from its bytes.
 */
#include "basekit/stream/SwapIStream.h"
#include "basekit/thread/Task.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFDevToolNode.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

class FileStateTest : public testing::Test, protected SessionFixture {
protected:
    FileStateTest() { AddSampleRecords(); }

    /// Leaves Linus and Ada, in that order, with Ada current.
    void Narrow(TFWindowModel& window) {
        // Records 1 and 3 are Ada and Linus. The descending sort puts Ada in row 2, so the row is
        // selected after sorting.
        Must(window.GetFoundSet()->SetRecords({1, 3}));
        const DBSortSpec order{DBSortSpec::Entry(customers.name, DBSortSpec::Entry::SortOrder::kDescending)};
        Must(window.GetDataEntryModel().SortRecords(false, &order));
        Must(window.GetDataEntryModel().SelectRow(2));
    }
};

TEST_F(FileStateTest, FoundSetsAndWindowStateSurviveEveryReopening) {
    Narrow(Window());
    Window().GetFindRequests()->AddRequest(MakeRequest({{customers.city, "London"}}));
    Must(Window().GotoLayout(invoices.layout));
    Window().SetStatusArea(false, false);
    Window().SetZoomLock(true);
    Window().SetMinorGridSteps(5);

    // The second round shows that restored state is saved again in its turn. Each round ends on
    // the invoices layout because the next one expects to open there.
    for (int round = 0; round < 2; ++round) {
        Reopen();
        TFWindowModel& window = *Session().OpenWindow(File());
        EXPECT_EQ(window.GetLayout().GetKey(), invoices.layout);
        EXPECT_FALSE(window.IsStatusAreaVisible());
        // The zoom lock was set before closing but is not carried over, unlike the status area and
        // the grid steps.
        EXPECT_FALSE(window.IsZoomLocked());
        EXPECT_EQ(window.GetMinorGridSteps(), 5);
        Must(window.GotoLayout(customers.layout));
        EXPECT_EQ(GetColumn(window.GetFoundSet(), customers.name), (Texts{"Linus", "Ada"}));
        EXPECT_EQ(Evaluate(u"Name & Get(RequestCount)"), "Ada1");
        Must(window.GotoLayout(invoices.layout));
    }
}

TEST_F(FileStateTest, HibernationKeepsWindowsCardsAndPendingEdits) {
    TFWindowModel& parent = Window();
    Narrow(parent);
    const uint32_t parentID = parent.GetWindowID();
    // Typing the name leaves the city field, so the stream has to carry a finished edit in the
    // city as well as text still in the active name field.
    Type(parent, customers.city, u"Bath");
    Type(parent, customers.name, u"Augusta");
    Session().OpenWindow(File(), nullptr, nullptr, nullptr, false, true, &invoices.layout, WindowStyle::kCard, &parent);
    SwapOStream out;
    Must(Session().SaveForHibernation(out));
    Close();

    SwapIStream in(out.GetBytes());
    Must(Session().RestoreFromHibernation(in));
    // The window keeps its ID through the stream and is found by it, as parent refers to a window
    // that Close() ended.
    TFWindowModel* window = Session().FindWindowByID(parentID);
    ASSERT_TRUE(window && window->GetChildCardWindow());
    EXPECT_EQ(window->GetChildCardWindow()->GetCardWindowParent(), window);
    EXPECT_EQ(window->GetChildCardWindow()->GetLayout().GetKey(), invoices.layout);
    EXPECT_EQ(Evaluate(u"Name & City & Get(RecordNumber) & Get(FoundCount)", window), "AugustaBath22");
    // Exit(true) has to commit the record, since Reopen() drops edits that are still pending.
    Must(window->GetActive().Exit(true));
    EXPECT_EQ(GetColumn(Reopen(), customers.name).front(), "Augusta");
    EXPECT_EQ(GetColumn(File(), customers.city).front(), "Bath");
}

TEST_F(FileStateTest, AWindowSurvivesAHibernationStreamThatBreaksOff) {
    TFWindowModel& parent = Window();
    Session().OpenWindow(File(), &parent, nullptr, nullptr, false, true, nullptr, WindowStyle::kCard);
    SwapOStream out;
    parent.SaveForHibernation(out);
    Must(Session().CloseWindow(parent, false));
    // The lengths 0, 3, 6 and so on begin with an empty stream, and as 3 is odd the cuts also fall
    // inside values of two or more bytes.
    for (size_t size = 0; size <= out.GetBytes().size(); size += 3) {
        SwapIStream in(out.GetBytes().data(), size);
        Session().OpenWindowFromHibernation(File(), u"Cut", customers.layout, in);
        TFWindowModel& window = Window();
        EXPECT_EQ(window.GetChildCardWindow(), nullptr);
        EXPECT_EQ(window.GetCursor().GetRowCount(), 3) << size;
        Must(Session().CloseWindow(window, false));
    }
}

TEST_F(FileStateTest, RecoveryKeepsWhatWasSoundAndDropsTheUsersState) {
    Narrow(Window());
    Reopen();
    // Only the invoices layout is damaged, so the customers layout and the script must come
    // through.
    Must(File().GetMainFilePos().Put(KLayoutDefs + KItems + invoices.layout + KMasterList,
                                     BlobProxy("\xFF\xFF\xFF", 3)));
    Close();

    const UniversalPath target = UniversalPath::FromUserEntryFormat(Path().GetUserEntryFormat() + u".mended.tfp12");
    DBLogger log;
    RecoverInfo info(log);
    Task task;
    Must(Session().RecoverFile(Path(), target, task, info));
    DBSession::FileUserPtr opened;
    Must(Session().OpenFileUser(target, opened));
    auto& mended = static_cast<TFFileUser&>(*opened);
    TFWindowModel& window = OpenWindow(customers.layout, WindowStyle::kDefault, &mended);
    // All three records in their original order: neither the found set of two nor the descending
    // sort was taken over.
    EXPECT_EQ(GetColumn(window.GetFoundSet(), customers.name), (Texts{"Ada", "Grace", "Linus"}));
    EXPECT_TRUE(window.GetLayout().GetObjectStore().FindObjectByName(u"amount"));
    EXPECT_EQ(mended.GetScriptCatalog().GetKeyByName(u"Greet"), script);
    EXPECT_FALSE(window.GotoLayout(invoices.layout));
}

TEST_F(FileStateTest, RuntimeSettingsCountOnlyWithAValidChecksum) {
    TFDevToolNode node(&File());
    EXPECT_EQ(node.Read(), Error::kDataMissing);
    node.SetBindingKey(u"solution");
    node.SetKioskMode(true);
    node.SetPrimaryFile(true);
    node.SetCloseSplash(false, 0);
    node.SpecifyAboutScript(HBAbstractKey(200));
    Must(node.Write(false));
    EXPECT_EQ(node.storedChecksum, 0xC80060u);
    EXPECT_TRUE(Reopen().GetRuntimeSettings().isKiosk);
    EXPECT_TRUE(File().GetRuntimeSettings().isPrimaryFile);

    std::string bytes;
    ASSERT_TRUE(File().GetMainFilePos().Get(KStatus + KSRuntimeKey, bytes));
    // With one bit flipped the checksum no longer matches, so kiosk mode reads as off, while the
    // binding key is still returned.
    bytes[7] ^= 1;
    Must(File().GetMainFilePos().Put(KStatus + KSRuntimeKey, BlobProxy(bytes)));
    EXPECT_FALSE(Reopen().GetRuntimeSettings().isKiosk);
    EXPECT_EQ(File().GetRuntimeSettings().bindingKey, u"solution");
}

TEST(WindowStateTest, StoresEdgesAndFallsBackOnShortRecords) {
    HBTempPosition tree;
    WindowState state;
    state.firstRect = {10, 20, 300, 200};
    state.grid.minorSteps = 0;
    state.extendedFlags = 6;
    state.Write(tree, KState);
    std::string bytes;
    ASSERT_TRUE(tree.Get(KState, bytes));
    // The edges are big-endian 16-bit numbers in the order top, left, bottom, right: 20, 10, 20 +
    // 200 = 220 (0x00DC) and 10 + 300 = 310 (0x0136). The length is given because the text starts
    // with a zero byte, which would otherwise end it.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\x14\0\x0A\0\xDC\x01\x36", 8));

    WindowState read;
    // A record without its last 8 bytes is still accepted and keeps the rectangle, but
    // extendedFlags reads as 1, not as the 6 that was written.
    tree.Put(KState, BlobProxy(bytes.data(), bytes.size() - 8));
    EXPECT_TRUE(read.Read(tree, KState));
    EXPECT_EQ(read.firstRect, state.firstRect);
    EXPECT_EQ(read.grid.minorSteps, 1);
    EXPECT_EQ(read.extendedFlags, 1u);
    // With 30 bytes Read fails and also clears the rectangle left from the call before, although
    // the bytes of the edges are present.
    tree.Put(KState, BlobProxy(bytes.data(), 30));
    EXPECT_FALSE(read.Read(tree, KState));
    EXPECT_EQ(read.firstRect, CoordRect::kZero);
}

}  // namespace
}  // namespace Zelto::Test
