/*
 * Checks how a file reaches data outside itself: through references to other files, through ODBC
 * sources and through base directories. The fixture holds one temporary database and can put a
 * second file, Other, next to it. The tests store a reference, often reopen the database so that
 * it is read from disk, and then follow the reference or compare its properties.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/security/DBAuthFile.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto {
namespace {

using namespace Zelto::Test;

class DataSourceTest : public testing::Test {
protected:
    // Commits a new reference and returns its key. The text serves both as the name and as the
    // path list, in which a carriage return separates the paths.
    HBAbstractKey AddReference(const unistring& paths) {
        DBFileReference reference(mDb->GetFileRefCatalog());
        Must(reference.Create());
        Must(reference.SetName(paths));
        Must(reference.SetUniversalPathListFromString(paths));
        Must(reference.Commit());
        return reference.GetKey();
    }

    // Creates the file in the folder of the database, where the path "file:Other" finds it. Call
    // it once per test, after any check that needs the file to be missing.
    std::shared_ptr<DBFileUser> CreateOther() {
        std::shared_ptr<DBFileUser> other;
        Must(mDb.Session().CreateFileUser(UniversalPath::FromPosixPath(mDb.Folder() / "Other.tfp12"), Locale(), other));
        return other;
    }

    TempDatabase mDb;
};

TEST_F(DataSourceTest, AnOccurrenceOpensTheFileOfItsTable) {
    // The first path never exists, so the second has to be tried as well. Until Other is created,
    // neither leads anywhere.
    const HBAbstractKey source = AddReference(u"file:Missing\rfile:Other");
    // The spec is made before its field exists. It relies on the first field of the new file
    // getting key 1.
    const DBFieldSpec spec(AddOccurrence(mDb.File(), u"Far", kFirstTable, source), HBAbstractKey(1));
    Error error;
    EXPECT_EQ(DBTableAlias(mDb.File(), spec.GetTableKey()).GetBaseTableFile(&error), nullptr);
    EXPECT_EQ(error, Error::kFileMissing);
    EXPECT_EQ(DBField(mDb.File(), spec).GetAccessError(), Error::kTableMissing);
    AddField(*CreateOther(), kFirstOccurrence, u"There");
    // Nothing in the occurrence has changed since the failure above, so a failed search for the
    // file must not be remembered.
    EXPECT_TRUE(DBField(mDb.File(), spec).Exists());

    DBFileUser& file = mDb.Reopen();
    EXPECT_EQ(spec.GetName(file), u"Far::There");
    const DBField field(file, spec);
    EXPECT_EQ(field.GetFileUser().GetDisplayName(), u"Other");
    // Closing the other file cuts off the field object that was using it. A new object with the
    // same spec opens the file again.
    Must(mDb.Session().CloseFileUser(field.GetFileUser().GetSharedPtr()));
    EXPECT_FALSE(field.Exists());
    EXPECT_TRUE(DBField(file, spec).Exists());
    // Far has the same base table key as the local table, but in another file, so it must not be
    // listed among the local occurrences.
    EXPECT_THAT(file.GetTableAliasCatalog().GetAllLocalTableAliases(kFirstTable),
                testing::ElementsAre(kFirstOccurrence));
}

TEST_F(DataSourceTest, AProtectedFileAdmitsOnlyAuthorizedFiles) {
    const HBAbstractKey source = AddReference(u"file:Other");
    Must(CreateOther()->GetAuthFileCatalog().SetRequiresAuthorization(DBAuthFileCatalog::AuthLevel::kRequired));
    std::shared_ptr<DBFileUser> other;
    EXPECT_EQ(DBFileReference(mDb.Reopen(), source).GetReferencedFileUser(other), Error::kFileNotAuthorized);
    // A file that refuses access must not stay open in the session: the one left is the database
    // itself.
    EXPECT_EQ(mDb.Session().GetOpenFileUsers().size(), 1u);

    // Opened directly, the protected file needs no authorization, which makes it possible to enter
    // the database in its list.
    Must(mDb.Session().OpenFileUser(UniversalPath::FromPosixPath(mDb.Folder() / "Other.tfp12"), other));
    Must(other->GetAuthFileCatalog().Authorize(mDb.File()));
    Must(DBFileReference(mDb.Reopen(), source).GetReferencedFileUser(other));
    const DBAuthFile entry(other->GetAuthFileCatalog(), HBAbstractKey(1));
    EXPECT_EQ(entry.GetAuthUser(), u"Admin");
    EXPECT_TRUE(entry.GetAuthDate().IsValidTimeStamp());
    // The entry identifies the authorized file by its UUID, and this still matches after the
    // database was reopened.
    EXPECT_TRUE(mDb->GetAuthFileCatalog().IsSameUUID(entry.GetAuthUUID()));
    EXPECT_FALSE(entry.GetAuthToken());
}

TEST_F(DataSourceTest, OdbcSourcesAndBaseDirectoriesReadBackEqual) {
    const DBFileReference::OdbcAuthProperties auth{u"\"joe\"", u"\"swordfish\"", u"principal", true, false};
    const DBFileReference::OdbcFilterProperties filter{u"c", u"s", u"t", true, false, true, false};
    const HBAbstractKey source = AddReference(u"Warehouse");
    uint32_t own = 0, archive = 0, again = 0;
    {
        // The edited reference goes out of scope before the file is reopened, and the checks use a
        // new one.
        DBFileReference reference(mDb.File(), source);
        Must(reference.Open());
        Must(reference.SetDsn(u"dsn"));
        Must(reference.SetOdbcAuthProperties(auth));
        Must(reference.SetOdbcFilterProperties(filter));
        Must(reference.Commit());
        Must(mDb->GetBaseDirectoryCatalog().CreateDefaultEntry(own));
        Must(mDb->GetBaseDirectoryCatalog().CreateNewEntry(u"/srv/archive/", false, archive));
        Must(mDb->GetBaseDirectoryCatalog().SetThumbnailOptions(true, false));
    }
    DBFileUser& file = mDb.Reopen();
    const DBFileReference reference(file, source);
    EXPECT_TRUE(reference.IsOdbcReference());
    EXPECT_EQ(reference.GetOdbcAuthProperties(), auth);
    EXPECT_EQ(reference.GetOdbcFilterProperties(), filter);
    // Searches the raw bytes of the file, in which the password must not appear as plain text.
    EXPECT_THAT(ReadFile(mDb.Path().GetPosixPath()), testing::Not(testing::HasSubstr("swordfish")));

    DBBaseDirectoryCatalog& folders = file.GetBaseDirectoryCatalog();
    // The default entry takes key 0 and the next one key 1.
    EXPECT_EQ(std::pair(own, archive), std::pair(0u, 1u));
    // Adding a path that is already listed returns the key of its entry and makes no second one,
    // even after reopening.
    Must(folders.CreateNewEntry(u"/srv/archive/", false, again));
    EXPECT_EQ(again, archive);
    EXPECT_TRUE(DBBaseDirectoryEntry(folders, HBInt32Key(own)).GetRelative());
    EXPECT_FALSE(folders.GetThumbnailsAreTemporary());
}

}  // namespace
}  // namespace Zelto
