/*
 * Saves a window as a reference file, opens that file again through a SessionReferenceFileHost and
 * checks how the host words its errors. ChosenReferenceFile answers in place of the user who picks
 * the path. The saved elements are read back and passed to RestoreDocument, which makes the host
 * open the window that the tests then inspect.
 */
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/store/DBFileError.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/impexp/export/TFReferenceFile.h"
#include "support/engine/ExportFixture.h"
#include "support/engine/ReferenceFiles.h"

namespace Zelto::Test {
namespace {

class ChosenReferenceFile : public TFReferenceFile {
public:
    ChosenReferenceFile(const TF_XML* xml, TFWindowModel& window, UniversalPath path, bool accepts = true)
        : TFReferenceFile(xml, window, nullptr), mChosen(std::move(path)), mAccepts(accepts) {}

protected:
    bool SpecifyReferenceFile() override {
        // The path is set even when the choice is declined, so the returned value alone decides
        // whether anything is saved.
        mPath = mChosen;
        return mAccepts;
    }

private:
    UniversalPath mChosen;
    bool mAccepts;
};

class ReferenceFileTest : public ExportFixture {
protected:
    UniversalPath ReferencePath() const { return UniversalPath::FromPosixPath(Target()); }

    // The savers receive its address, so it lives in the fixture and outlasts them.
    TF_XML mXML;
};

TEST_F(ReferenceFileTest, AWindowIsSavedAndOpensAgainInANewWindow) {
    AddSampleRecords();
    TFWindowModel& saved = Window();
    // Leaving out record 2 sets the found set apart from the full table, so a restored window that
    // simply showed everything would be noticed.
    Must(saved.GetFoundSet()->SetRecords({1, 3}));
    saved.GetDataEntryModel().SetupFoundSet(true);
    ChosenReferenceFile saver(&mXML, saved, ReferencePath());
    ASSERT_EQ(saver.DoSaveAsReferenceFile(), Error::kNone);
    EXPECT_EQ(Python("import xml.etree.ElementTree as T\nprint(len(list(T.parse(path).getroot().iter())) > 3)"),
              "True\n");

    const auto host = MakeRefCounted<SessionReferenceFileHost>(Session(), ReferencePath());
    Must(XMLUIState::RestoreDocument(ReadElements(ReferencePath()), host));
    ASSERT_NE(host->GetWindow(), nullptr);
    // The host must open a window of its own and not reuse the saved one, which is still open.
    EXPECT_NE(host->GetWindow(), &saved);
    EXPECT_EQ(host->GetWindow()->GetFoundSet()->GetOrderedIds(), (std::vector<DBRecordId>{1, 3}));
    EXPECT_FALSE(host->GetWindow()->IsStatusLocked());

    ChosenReferenceFile declined(&mXML, saved, ReferencePath(), false);
    EXPECT_EQ(declined.DoSaveAsReferenceFile(), Error::kUserCanceled);
}

TEST_F(ReferenceFileTest, ALockedStatusToolbarIsKeptOrRefusesANewWindow) {
    TFWindowModel& saved = Window();
    ChosenReferenceFile saver(&mXML, saved, ReferencePath());
    ASSERT_EQ(saver.DoSaveAsReferenceFile(), Error::kNone);
    // The lock is set after the file was saved, so the new window can only have taken it from the
    // window already open and not from the file.
    saved.SetFlag(WindowFlag::kStatusAreaLocked, true);

    const auto host = MakeRefCounted<SessionReferenceFileHost>(Session(), ReferencePath());
    Must(XMLUIState::RestoreDocument(ReadElements(ReferencePath()), host));
    ASSERT_NE(host->GetWindow(), nullptr);
    EXPECT_TRUE(host->GetWindow()->IsStatusLocked());

    // Both windows are now locked with their status area hidden, and in that state the host
    // refuses a further one: it returns null and gives the reason in error.
    for (TFWindowModel* window : {&saved, host->GetWindow()}) window->SetFlag(WindowFlag::kStatusAreaVisible, false);
    const auto refused = MakeRefCounted<SessionReferenceFileHost>(Session(), ReferencePath());
    DBError error;
    EXPECT_EQ(refused->OpenDatabaseWindow({Path()}, customers.layout, error), nullptr);
    EXPECT_EQ(error, Error::kNewWindowNotAllowed);
}

TEST_F(ReferenceFileTest, ErrorsOfOpeningNameTheReferenceFile) {
    SessionReferenceFileHost host(Session(), ReferencePath());
    // A missing record is reported as a missing source, and a missing layout, table or data source
    // as a missing item. The last two codes stay as they are but still gain the path of the
    // reference file.
    const std::pair<Error::Code, Error::Code> cases[] = {
        {Error::kRecordMissing, Error::kReferenceFileSourceMissing},
        {Error::kLayoutMissing, Error::kReferenceFileItemMissing},
        {Error::kTableMissing, Error::kReferenceFileItemMissing},
        {Error::kDataSourceMissing, Error::kReferenceFileItemMissing},
        {Error::kNotADatabaseFile, Error::kNotADatabaseFile},
        {Error::kNewWindowNotAllowed, Error::kNewWindowNotAllowed},
    };
    for (const auto& [incoming, mapped] : cases) {
        const DBError error = host.MapError(incoming);
        EXPECT_EQ(error, mapped) << incoming;
        const auto* about = error.GetExtendedError<DBFileError>();
        ASSERT_NE(about, nullptr) << incoming;
        EXPECT_EQ(about->GetPath(), ReferencePath());
    }
    // An error outside these cases passes through unchanged and without a path, since it says
    // nothing about the reference file.
    EXPECT_EQ(host.MapError(Error::kDiskFull), Error::kDiskFull);
    EXPECT_EQ(host.MapError(Error::kDiskFull).GetExtendedError<DBFileError>(), nullptr);
}

}  // namespace
}  // namespace Zelto::Test
