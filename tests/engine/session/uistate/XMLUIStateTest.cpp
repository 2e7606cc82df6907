/*
 * Saves the state of a window as an XML document and checks what comes back when it is restored:
 * layout, records, order, current record and view. The fixture adds six records, a to f, with the
 * IDs 1 to 6 that the row lists refer to. Documents are restored as they are, after a trip through
 * a file, or after a test has altered them in place to present odd or unfit input. Restoring
 * reaches its window through a small host.
 */
#include "engine/session/uistate/XMLUIState.h"

#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/records/sets/DBResultSet.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/foundation/xml/TF_XML.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/ReferenceFiles.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

using Ids = std::vector<DBRecordId>;
using SortOrder = DBSortSpec::Entry::SortOrder;

/// Restores into the default window of the first of the paths that is open.
struct Host : XMLUIState::UIStateHost {
    explicit Host(TFSession& owner) : session(owner) {}
    // Gives null if none of the paths belongs to an open file. The layout key and the error are
    // left alone.
    TFWindowModel* OpenDatabaseWindow(const UniversalPathList& paths, const HBAbstractKey&, DBError&) override {
        const auto file = session.FindFileUser(paths);
        return file ? session.OpenWindow(static_cast<TFFileUser&>(*file)) : nullptr;
    }
    DBError MapError(DBError error) override { return error; }
    TFSession& GetSession() override { return session; }

    // Held by reference, so the session has to outlive the host.
    TFSession& session;
};

struct XMLUIStateTest : testing::Test, SessionFixture {
    XMLUIStateTest() {
        for (const char* name : {"a", "b", "c", "d", "e", "f"}) AddRecord(File(), {{customers.name, name}});
    }
    DBResultSet& Found() { return *Window().GetFoundSet(); }
    void Show(const DBRidList& records) {
        Must(Found().SetRecords(records));
        // The set has been changed behind the window's back; the data entry model must take it up
        // before rows are selected or saved.
        Window().GetDataEntryModel().SetupFoundSet(true);
    }
    XMLUIState::Document Save(bool rows = true) { return XMLUIState::GenerateDocument(Window(), rows, nullptr); }
    DBError Restore(const XMLUIState::Document& document) {
        return XMLUIState::RestoreDocument(document, MakeRefCounted<Host>(Session()));
    }
    static TF_XML_Result* Element(const XMLUIState::Document& document, std::u16string_view name) {
        // Starts at the document's first top-level element and looks among its children, not
        // deeper.
        return document->GetNextChildByName(name, document->GetNextPeer(nullptr)->FirstChild());
    }
    // Writes the document and reads it back, so that what is restored has been through real XML
    // text. The file takes the test file's path with another extension.
    XMLUIState::Document ThroughAFile(const XMLUIState::Document& document) const {
        UniversalPath path = Path();
        path.SetExtension(u".xml");
        TF_XML xml;
        Must(xml.WriteFile_UTF8(document, path, {}, false));
        return ReadElements(path);
    }
};

TEST_F(XMLUIStateTest, AWindowComesBackAsItWas) {
    Show({1, 2, 3, 5});
    const auto unsorted = Save();
    EXPECT_EQ(unsorted->GetNodeValueWithoutCDATAIfPresent(Element(unsorted, u"Rows")), u"1-3\n5\n");
    // Names descending put the records in the order 5, 3, 2, 1. Row 2 is then record 3, which must
    // be current again in the end.
    Must(Found().Sort({DBSortSpec::Entry(customers.name, SortOrder::kDescending)}));
    Must(Window().GetDataEntryModel().SelectRow(2));
    Must(Window().SetViewStyle(TFLayout::ViewStyle::kList, false, false));
    Window().SetStatusArea(false, false);
    const auto document = ThroughAFile(Save());

    // The window is sorted at this point, and the document saved earlier brings back the unsorted
    // order too.
    Must(Restore(unsorted));
    EXPECT_EQ(Found().GetOrderedIds(), (Ids{1, 2, 3, 5}));
    // Takes the window to other records and another layout, so that what is checked below can only
    // come from the document.
    Show({4});
    Must(Window().GotoLayout(invoices.layout));
    LogTrigger(customers.layout, TriggerEvent::kOnLayoutLoad, u"layout");
    // Expected to stay silent: the log holds the layout and the record trigger but not this one.
    LogTrigger(customers.layout, TriggerEvent::kOnModeEnter, u"mode");
    LogTrigger(customers.layout, TriggerEvent::kOnRecordLoad, u"record");
    Must(Restore(document));
    EXPECT_EQ(Window().GetLayout().GetKey(), customers.layout);
    EXPECT_EQ(Found().GetOrderedIds(), (Ids{5, 3, 2, 1}));
    EXPECT_EQ(Window().GetCursor().GetRecordId(), 3u);
    EXPECT_EQ(Window().GetViewStyle(), TFLayout::ViewStyle::kList);
    EXPECT_FALSE(Window().IsStatusAreaVisible());
    EXPECT_EQ(TakeLog(), "layout record");
}

TEST_F(XMLUIStateTest, ListsAreReadUpToTheirCountWhateverTheirRanges) {
    // A range is taken whole even beyond the count: 2-4 with a count of 2 gives three records, and
    // the 6 after it is not read. A repeated record counts once, so in the second case 3 does not
    // use up the count and 6 is still reached. Upper ends may exceed 64 bits, and the last two
    // ranges together hold more rows than a signed 64-bit count can take.
    const std::tuple<const char16_t*, const char16_t*, Ids, Error::Code> cases[] = {
        {u"2-4\n6\n", u"2", {2, 3, 4}, Error::kNone},
        {u"2-3\n3-4\n0\n\n6-5\n6", u"4", {2, 3, 4, 6}, Error::kNone},
        {u"2\n99\n", u"2", {2}, Error::kRecordMissing},
        {u"5-99999999999999999999\n", u"1", {5, 6}, Error::kRecordMissing},
        {u"7-9223372036854775807\n7-9223372036854775807\n1", u"9223372036854775807", {}, Error::kRecordMissing},
        {u"\n", u"0", {}, Error::kNone},
    };
    const auto document = Save();
    for (const auto& [list, count, ids, error] : cases) {
        // The same document serves each case, so list and count are both replaced. A missing
        // record gives an error, but those that were found are shown all the same.
        Element(document, u"Rows")->value = list;
        document->SetAttribute(u"rowCount", count, Element(document, u"Rows"));
        EXPECT_EQ(Restore(document), error) << unistring(list);
        EXPECT_EQ(Found().GetOrderedIds(), ids) << unistring(list);
    }
}

TEST_F(XMLUIStateTest, APredefinedOrderIsThatOfTheList) {
    // Names no field, and the values are matched against the record IDs: 4, 1, 2 is the order that
    // must come back.
    DBSortSpec::Entry byList({customers.occurrence, KNull}, SortOrder::kPredefined);
    byList.values = u"4\r1\r2\r";
    Show({1, 2, 4});
    Must(Found().Sort({byList}));
    const auto document = Save();
    // Brings in all six records, so that both the selection and its order have to come from the
    // document.
    Found().IncludeAll(false);
    Must(Restore(document));
    EXPECT_EQ(Found().GetOrderedIds(), (Ids{4, 1, 2}));
}

TEST_F(XMLUIStateTest, WithoutRowsOnlyTheCurrentRecordComesBack) {
    Must(Window().GetDataEntryModel().SelectRow(4));
    Must(Restore(Save(false)));
    EXPECT_EQ(Found().GetOrderedIds(), Ids{4});
}

// Going to the other layout sets off a trigger script, and restoring has to wait for it, which the
// result says. The log is taken first; after that the layout and the records are those of the
// document although nobody called Restore again.
TEST_F(XMLUIStateTest, RestoringWaitsForATriggerScript) {
    Show({2});
    const auto document = Save();
    Show({5, 6});
    LogTrigger(invoices.layout, TriggerEvent::kOnLayoutLoad, u"invoices");
    Must(Window().GotoLayout(invoices.layout));
    EXPECT_EQ(Restore(document), Error::kDeferredByTrigger);
    EXPECT_EQ(TakeLog(), "invoices");
    EXPECT_EQ(Window().GetLayout().GetKey(), customers.layout);
    EXPECT_EQ(Found().GetOrderedIds(), Ids{2});
}

TEST_F(XMLUIStateTest, RefusesWhatDoesNotFit) {
    const auto document = Save();
    document->SetAttribute(u"baseTableId", u"9999", Element(document, u"Rows"));
    EXPECT_EQ(Restore(document), Error::kLayoutMissing);
    // The wrong table ID from above is still in the document, so the new error shows that the name
    // of the root is checked before the layout is looked for.
    document->GetNextPeer(nullptr)->name = u"UIState";
    EXPECT_EQ(Restore(document), Error::kNotADatabaseFile);
    EXPECT_EQ(Restore(nullptr), Error::kNotADatabaseFile);

    TaskHandler user;
    // Cancelled before the work begins, so that saving gives no document at all instead of half of
    // one.
    user.SetCancelled(true);
    Task task(0, Task::kCancellable, 0, 0, &user);
    EXPECT_FALSE(XMLUIState::GenerateDocument(Window(), true, &task));
}

TEST(ForeignIDTest, IsUpperCaseHexOfUTF8) {
    // In UTF-8 é is the two bytes C3 A9, and the digit 1 is 31.
    EXPECT_EQ(XMLUIState::EncodeForeignID(u"é1"), u"C3A931");
    EXPECT_EQ(XMLUIState::DecodeForeignID(u"C3A931"), u"é1");
    // Lower-case letters are not hex digits here and count as zero: c3 becomes 03 and a9 becomes
    // 09.
    EXPECT_EQ(XMLUIState::DecodeForeignID(u"c3a9"), u"\x03\x09");
    EXPECT_EQ(XMLUIState::DecodeForeignID(u"C3A"), u"");
}

}  // namespace
}  // namespace Zelto::Test
