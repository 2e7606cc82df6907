/*
 * Gives the record tests a common start: a temporary database, two fields in its first table, a
 * transaction, and short ways to reach records. Derived fixtures add their own schema in member
 * initialisers, which run after the ones here.
 */
#pragma once

#include <gtest/gtest.h>

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/table/DBTableProxy.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto::Test {

using Type = DBDataType;
using SortEntry = DBSortSpec::Entry;
using SortOrder = DBSortSpec::Entry::SortOrder;

inline HBAbstractKey Key(uint64_t id) { return HBAbstractKey::FromSerial(id); }

/// An American file whose first table has a name and an amount.
class RecordsTest : public testing::Test {
protected:
    // A derived fixture passes a factory to have the database work with sessions of its own class.
    explicit RecordsTest(TempDatabase::SessionFactory sessions = {})
        : db(Locale::FromIdentifier(u"en_US"), std::move(sessions)) {}

    DBFileUser& File() const { return db.File(); }
    std::shared_ptr<DBResultSet> All() const { return DBResultSet::Create(File(), people); }
    DBRecordCursor On(uint64_t id) const { return DBRecordCursor(File(), people, Key(id)); }

    /// Records with the ids 1, 2, ... in a new table.
    void AddNames(const Texts& names) {
        // A transaction of its own, so the member transaction stays untouched.
        DBTransaction adding;
        DBRecordCursor cursor(All());
        for (const std::string& text : names) {
            Must(cursor.Create(adding));
            Must(PutText(adding, cursor, name, text));
        }
        Must(adding.Commit());
    }

    void Change(const DBFieldSpec& spec, const std::function<void(DBField&)>& change) {
        DBField field(File(), spec);
        Must(field.Open());
        change(field);
        Must(field.Commit());
    }

    // Declared first because the fields below are added through it. The transaction comes last and
    // is therefore destroyed before the database.
    TempDatabase db;
    const HBAbstractKey people = kFirstOccurrence;
    const DBFieldSpec name = AddField(File(), people, u"Name");
    const DBFieldSpec amount = AddField(File(), people, u"Amount", Type::kNumber);
    DBTransaction transaction;
};

}  // namespace Zelto::Test
