/*
 * Checks how a DBSchema stages catalog changes over a file: they become visible to the file's
 * other readers only at Commit, and are dropped by Abort or by destroying the schema. Each test
 * stages work through Notes, then compares it with a NoteCatalog built directly on the file. The
 * cases also cover two schemas over one file and the locks held against another session.
 */
#include "datacore/catalog/DBSchema.h"

#include "support/datacore/NoteCatalog.h"
#include "support/datacore/TempDatabase.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

constexpr HBAbstractKey kOtherPath{121};

// Successive calls with the same path must reach the same catalog, since the tests call Open, Add
// and Abort through separate calls.
NoteCatalog& Notes(DBSchema& schema, const HBAbstractKey& path = NoteCatalog::kPath) {
    return schema.GetCatalog<NoteCatalog>(path, path);
}

TEST(DBSchemaTest, StagedChangesShowOnlyThroughTheSchemaUntilItCommits) {
    TempDatabase database;
    {
        DBSchema schema(database.File());
        ASSERT_EQ(Notes(schema).Open(), Error::kNone);
        const HBAbstractKey key = Notes(schema).Add(u"One");
        Notes(schema, kOtherPath).Add(u"Two");
        // A catalog built on the schema sees the staged note, and the lookup ignores case.
        EXPECT_EQ(NoteCatalog(schema).GetKeyByName(u"one"), key);
        EXPECT_EQ(NoteCatalog(database.File()).Names(), "");
        ASSERT_EQ(schema.Commit(), Error::kNone);
        EXPECT_FALSE(Notes(schema).IsOpen());

        Notes(schema).Add(u"Aborted");
        schema.Abort();
        EXPECT_EQ(Notes(schema).Names(), "One");
        EXPECT_EQ(schema.Commit(), Error::kNone);
        // Left uncommitted on purpose: the schema's destructor must discard it.
        Notes(schema).Add(u"Destroyed");
    }
    EXPECT_EQ(NoteCatalog(database.Reopen()).Names(), "One");
    EXPECT_EQ(NoteCatalog(database.File(), kOtherPath).Names(), "Two");
}

TEST(DBSchemaTest, AbortingOneCatalogLeavesTheOtherStagedWork) {
    TempDatabase database;
    DBSchema schema(database.File());
    // Added before Open, so the later Abort, which undoes only what followed Open, keeps it.
    Notes(schema).Add(u"Before");
    ASSERT_EQ(Notes(schema).Open(), Error::kNone);
    ASSERT_EQ(Notes(schema, kOtherPath).Open(), Error::kNone);
    Notes(schema).Add(u"Dropped");
    Notes(schema, kOtherPath).Add(u"Other");
    Notes(schema).Abort();
    ASSERT_EQ(schema.Commit(), Error::kNone);
    EXPECT_EQ(NoteCatalog(database.File()).Names(), "Before");
    EXPECT_EQ(NoteCatalog(database.File(), kOtherPath).Names(), "Other");
}

TEST(DBSchemaTest, TwoSchemasOfOneUserKeepEachOthersWork) {
    TempDatabase database;
    NoteCatalog stored(database.File());
    const HBAbstractKey replaced = stored.Add(u"Replaced");
    const HBAbstractKey deleted = stored.Add(u"Deleted");
    DBSchema outer(database.File()), inner(database.File());
    ASSERT_EQ(Notes(outer).Open(), Error::kNone);
    ASSERT_EQ(Notes(inner).Open(), Error::kNone);

    DBCatalogMember note(Notes(outer), replaced);
    ASSERT_EQ(note.Delete(), Error::kNone);
    // Deleting and recreating under one key within the same staged work must end as a replacement.
    ASSERT_EQ(note.Create(replaced), Error::kNone);
    note.SetName(u"Again");
    ASSERT_EQ(note.Commit(), Error::kNone);
    note.SetKey(deleted);
    ASSERT_EQ(note.Open(), Error::kNone);
    note.SetName(u"Edited");
    ASSERT_EQ(note.Commit(), Error::kNone);
    Notes(outer).Add(u"Outer");

    Notes(inner).Add(u"Inner");
    // The outer schema has already staged an edit of this member; the inner deletion commits first
    // and wins, so "Edited" must not bring it back.
    ASSERT_EQ(DBCatalogMember(Notes(inner), deleted).Delete(), Error::kNone);
    ASSERT_EQ(inner.Commit(), Error::kNone);
    ASSERT_EQ(outer.Commit(), Error::kNone);

    NoteCatalog notes(database.Reopen());
    EXPECT_EQ(notes.Names(), "Again,Outer,Inner");
    EXPECT_EQ(notes.GetKeyByName(u"Edited"), KUnknown);
    // Keys 1 and 2 were stored first, Outer took 3 and Inner 4 before either schema committed, so
    // the next is 5.
    EXPECT_EQ(notes.Add(u"Last"), HBAbstractKey(5));
}

TEST(DBSchemaTest, StagedMembersStayLockedUntilTheSchemaEnds) {
    TempDatabase database;
    NoteCatalog theirs(database.OpenInNewSession());
    DBCatalogMember other(theirs, theirs.Add(u"Contended"));
    {
        DBSchema schema(database.File());
        ASSERT_EQ(DBCatalogMember(Notes(schema), other.GetKey()).Delete(), Error::kNone);
        EXPECT_EQ(other.Open(), Error::kLockConflict);
    }
    // Opening succeeds because the uncommitted deletion went with the schema, along with its lock.
    EXPECT_EQ(other.Open(), Error::kNone);
}

}  // namespace
}  // namespace Zelto::Test
