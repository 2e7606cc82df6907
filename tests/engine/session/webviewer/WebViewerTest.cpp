/*
 * Checks how a source string turns into a load call, and how the manager keeps viewers by row.
 * Viewer replaces the loading hooks with ones that write their arguments into a string, so the
 * outcome of one SetSource call can be compared as text. The manager tests put such viewers into a
 * real window and look them up again after a flush, a change of mode or a change of layout.
 */
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/session/webviewer/WebViewerBase.h"
#include "engine/session/webviewer/WebViewerManager.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

/// Notes what it is asked to show.
class Viewer : public WebViewerBase {
public:
    std::string Show(const unistring& source, bool onlyIfChanged = false) {
        // Clearing first limits the result to this one call. An empty result means that no hook
        // wrote anything, which is not the same as "cleared".
        mShown.clear();
        SetSource(DBData::FromText(source), onlyIfChanged, false);
        return mShown;
    }

private:
    void LoadURL(const unistring& url) override { mShown += "url " + url.ToUTF8(); }
    void LoadData(const void* bytes, uint64_t length, const unistring& type, const unistring&, bool decoded,
                  bool) override {
        // The length is passed along because the bytes are raw data and need not end in a null.
        mShown += type.ToUTF8() + (decoded ? " decoded " : " ") + std::string(static_cast<const char*>(bytes), length);
    }
    void ClearContent() override { mShown += "cleared"; }
    void SetSourceLoaded(bool) override {}
    void OnSourceChanged() override {}
    void Invalidate() override {}
    void Refresh() override {}
    void GetSourceData(DBData&) override {}
    void GetContentData(DBData&) override {}
    int DoWebAction(int, const DBDataVect&, int) override { return 0; }
    DBError DoWebCommand(int, const DBDataVect&, Completion, bool) override { return {}; }

    std::string mShown;
};

TEST(WebViewerTest, TellsAddressesFromDocuments) {
    // Case does not matter in "DATA" and "Base64", and the line break in the payload is skipped,
    // so "SG\r\nk=" is read as "SGk=" and gives "Hi". Without its semicolon "base64" is taken for
    // the type, and the payload stays as written, "%20" included. A payload that cannot be decoded
    // still loads, as zero bytes, while an absent one clears the viewer.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"https://example.org/a b", "url https://example.org/a%20b"},
        {u"<HTML>é", "text/html <HTML>é"},
        {u"DATA:text/plain;Base64,SG\r\nk=", "text/plain decoded Hi"},
        {u"data:;base64,SGk=", "text/html decoded Hi"},
        {u"data:;base64,***", "text/html decoded "},
        {u"data:base64,a%20b", "base64 a%20b"},
        {u"data:,Hi", "text/html Hi"},
        {u"data:text/plain,", "cleared"},
        {u"data:text/plain", "cleared"},
        {u"", "cleared"},
    };
    // A new Viewer for each case keeps one source from being compared with the one before.
    for (const auto& [source, shown] : cases) EXPECT_EQ(Viewer().Show(source), shown) << unistring(source);
}

TEST(WebViewerTest, LoadsTheSameSourceAgainOnlyWhenForcedOrReset) {
    Viewer viewer;
    EXPECT_EQ(viewer.Show(u"data:a,b", true), "a b");
    EXPECT_TRUE(viewer.IsSourceUpToDate());
    EXPECT_EQ(viewer.Show(u"data:a,b", true), "");
    // The force lasts for one load: the next Show loads the unchanged source, and the one after it
    // returns nothing again.
    viewer.SetForceRefresh(true);
    EXPECT_EQ(viewer.Show(u"data:a,b", true), "a b");
    EXPECT_EQ(viewer.Show(u"data:a,b", true), "");
    // Reset makes the viewer forget what it loaded, so the same source counts as changed without
    // being forced.
    viewer.Reset();
    viewer.SetNeedSourceLevel(WV_NeedSourceLevel{3}, false);
    EXPECT_EQ(viewer.GetNeedSourceLevel(), WV_NeedSourceLevel::kRequired);
    EXPECT_EQ(viewer.Show(u"data:a,b", true), "a b");
}

struct WebViewerManagerTest : testing::Test, SessionFixture {
    WebViewerManager& Viewers() { return Window().GetWebViewerManager(); }
    // Looks the object up on each call, so no pointer is kept across a change of layout.
    const LayoutObject* Object() { return Window().GetLayout().GetObjectStore().FindObjectByName(u"name"); }
    void Add(uint64_t row) { Viewers().SetInstance(row, Object(), std::make_unique<Viewer>()); }
};

TEST_F(WebViewerManagerTest, DropsTheOldestRowsButNotTheCurrentOne) {
    AddSampleRecords();
    for (uint64_t row = 1; row <= 30; ++row) {
        Add(row);
        // Row 30 is left out, so it is not among the rows that the flush may choose from.
        if (row != 30) Viewers().MarkRowInUse(row, false);
    }
    Viewers().FlushUnusedInstances();
    for (uint64_t row = 1; row <= 30; ++row) {
        // Rows 2, 3 and 4 go. Row 1 is older still but stays as the current one, row 30 was not
        // marked unused, and rows 5 to 29 are the 25 newest unused ones.
        EXPECT_EQ(Viewers().GetInstance(row, Object()) != nullptr, row == 1 || row > 4) << row;
    }
}

TEST_F(WebViewerManagerTest, KeepsRecordsApartFromFindRequests) {
    Add(7);
    Must(Window().EnterFindMode(true));
    // Row 7 of the find requests is a different row from record 7, so the viewer added while
    // browsing is not found here.
    EXPECT_EQ(Viewers().GetInstance(7, Object()), nullptr);
    Add(7);
    Viewers().RemoveFindRequestRows();
    EXPECT_EQ(Viewers().GetInstance(7, Object()), nullptr);
    Must(Window().SetUserMode(UserMode::kBrowse));
    // Removing the find request rows took the second viewer only; the one added for the record is
    // still there.
    EXPECT_NE(Viewers().GetInstance(7, Object()), nullptr);
    Must(Window().GotoLayout(invoices.layout));
    EXPECT_EQ(Viewers().GetRowsInUse(), 0u);
}

}  // namespace
}  // namespace Zelto::Test
