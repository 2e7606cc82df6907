/*
 * Checks how DBRecordCursor reads, writes and moves: which cell a write reaches, which errors a
 * bad target gives, and what a walk through a result set sees while records change under it.
 * Writes go into a transaction and can be read through cursors before the commit, and db.Reopen()
 * then shows what was stored. A cursor holds the key of a row, and its offset follows from the
 * set, so sorting or excluding rows changes offsets but not keys. Walks begin with BeginIteration
 * and go on with GetNext, and most checks there compare the walker with a new On() cursor for the
 * same record.
 */
#include "RecordsTest.h"
#include "basekit/text/Text.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/schema/DBTable.h"

namespace Zelto::Test {
namespace {

using CursorTest = RecordsTest;

TEST_F(CursorTest, KeepsWhatWasEnteredBesideItsValue) {
    const DBFieldSpec born = AddField(File(), people, u"Born", Type::kDate);
    const DBFieldSpec phones =
        AddField(File(), people, u"Phones", Type::kText, [](DBField& f) { f.SetMaxRepetitions(3); });
    // Entered text is kept even where it is not plainly of the field's type: "1,234.50 kg" reads
    // back as typed while its number is 1234.5, and "soon" stays in a date field. The phone number
    // goes to the third repetition alone.
    AddRecord(File(), {{name, "Zoë 山田"}, {amount, "1,234.50 kg"}, {born, "soon"}, {phones.WithRepetition(3), "555"}});
    DBRecordCursor cursor(All());
    ASSERT_FALSE(cursor.Create(transaction));
    // Each text is read by the German locale it comes with, where the point groups digits and the
    // comma marks decimals: 1.234,5 is 1234.5. It is later shown in the file's own form, as
    // 1,234.5 and 1/31/2020.
    for (const auto& [field, text] : {std::pair(amount, u"1.234,5"), std::pair(born, u"31.1.2020")}) {
        DBData german = DBData::FromText(text, Locale::FromIdentifier(u"de_DE"));
        ASSERT_FALSE(cursor.PutData(transaction, german, field));
    }
    ASSERT_FALSE(transaction.Commit());

    db.Reopen();
    EXPECT_EQ(GetColumn(File(), name), (Texts{"Zoë 山田", ""}));
    EXPECT_EQ(GetColumn(File(), amount), (Texts{"1,234.50 kg", "1,234.5"}));
    EXPECT_EQ(GetColumn(File(), born), (Texts{"soon", "1/31/2020"}));
    EXPECT_EQ(GetColumn(File(), phones.WithRepetition(3)), (Texts{"555", ""}));
    DBData value;
    ASSERT_FALSE(On(1).GetData(value, amount));
    EXPECT_EQ(value.GetAsNumber(), FixPt(1234.5));
}

TEST_F(CursorTest, EachWriteToARecordReplacesRemovesOrAddsItsCell) {
    const DBFieldSpec phones =
        AddField(File(), people, u"Phones", Type::kText, [](DBField& f) { f.SetMaxRepetitions(3); });
    AddNames({"Ann"});
    // A new record and a stored one, whose cells are found in different ways, take the same writes.
    DBRecordCursor created(All());
    ASSERT_FALSE(created.Create(transaction));
    // `opened` is record 1 and `created` record 2. Both take their writes in the same transaction.
    DBRecordCursor opened = On(1);
    // The order matters: Name grows around its neighbours, Amount is written, emptied and written
    // again, and repetition 2 of Phones is added before repetition 1 and then removed.
    const std::pair<DBFieldSpec, std::string> writes[] = {
        {name, "a"},
        {amount, "1"},
        {name, "bb"},
        {amount, ""},
        {phones.WithRepetition(2), "x"},
        {amount, "22"},
        {phones, "y"},
        {phones.WithRepetition(2), ""},
        {phones.WithRepetition(3), "z"},
        // The greatest repetition written of the last field, written again, is found and replaced.
        {phones.WithRepetition(3), "w"},
        {name, "ccc"},
    };
    for (DBRecordCursor* cursor : {&created, &opened}) {
        for (const auto& [field, text] : writes) ASSERT_FALSE(PutText(transaction, *cursor, field, text));
    }
    ASSERT_FALSE(transaction.Commit());

    db.Reopen();
    // The last write to each cell counts, and the two records must agree however their cells were
    // found.
    EXPECT_EQ(GetColumn(File(), name), (Texts{"ccc", "ccc"}));
    EXPECT_EQ(GetColumn(File(), amount), (Texts{"22", "22"}));
    EXPECT_EQ(GetColumn(File(), phones), (Texts{"y", "y"}));
    EXPECT_EQ(GetColumn(File(), phones.WithRepetition(2)), (Texts{"", ""}));
    EXPECT_EQ(GetColumn(File(), phones.WithRepetition(3)), (Texts{"w", "w"}));
}

TEST_F(CursorTest, RefusesWhatNamesNoValue) {
    const DBFieldSpec twice = AddCalculatedField(File(), people, u"Twice", Type::kNumber, u"Amount * 2");
    const DBFieldSpec unrelated = AddField(File(), AddTable(File(), u"Other"), u"Note");
    AddNames({"Ann"});
    // In order: a record that does not exist, an unknown field key, an empty field, a second
    // repetition of a field with one, a field of a table with no relationship, and an unknown
    // table.
    const struct {
        uint64_t record;
        DBFieldSpec field;
        Error::Code error;
    } cases[] = {
        {2, name, Error::kRecordMissing},
        {1, {people, Key(99)}, Error::kFieldMissing},
        {1, {}, Error::kFieldMissing},
        {1, name.WithRepetition(2), Error::kRepetitionInvalid},
        {1, unrelated, Error::kRelationshipMissing},
        {1, {Key(0x104099), Key(1)}, Error::kTableMissing},
    };
    for (const auto& [record, field, error] : cases) {
        DBRecordCursor cursor = On(record);
        // The value starts out filled to show that a failed read empties it and does not leave an
        // old result behind.
        DBData value = DBData::FromText(u"stale");
        EXPECT_EQ(cursor.GetData(value, field), error) << field;
        EXPECT_TRUE(value.IsEmpty()) << field;
        EXPECT_EQ(PutText(transaction, cursor, field, "x"), error) << field;
    }
    DBRecordCursor cursor = On(1);
    EXPECT_EQ(PutText(transaction, cursor, twice, "1"), Error::kFieldNotModifiable);
    // Each write so far was refused before the transaction opened, so there is nothing to commit
    // or to abort.
    EXPECT_FALSE(transaction.IsOpen());
    // A cursor made with no set stands on no record. GetText turns the error into a text with its
    // code, while a write returns the error.
    EXPECT_EQ(GetText(DBRecordCursor(), name), "error 101");
    DBRecordCursor none;
    EXPECT_EQ(PutText(transaction, none, name, "x"), Error::kRecordMissing);
}

TEST_F(CursorTest, GivesATextAsItIsStoredWhereReadingWouldOnlyWidenOrExpandIt) {
    // A stored result is read as any value is; one that is not stored is worked out.
    const DBFieldSpec twice = AddCalculatedField(File(), people, u"Twice", Type::kText, u"Name & Name");
    const DBFieldSpec shown =
        AddCalculatedField(File(), people, u"Shown", Type::kText, u"Name & Name", DBField::kUnstored);
    AddRecord(File(), {{name, "Ann \"A\"\r"}, {amount, "5"}});
    AddRecord(File(), {{name, "Zoë 山田 😀"}});
    AddRecord(File(), {{amount, "1"}});
    // Record 4 holds bold text. Its letters are plain ASCII, so the style is what keeps the text
    // from being given directly.
    DBRecordCursor styledRecord(All());
    ASSERT_FALSE(styledRecord.Create(transaction));
    CharacterStyle bold;
    bold.AddFace(CharacterStyle::kBold);
    Text styled(u"bold");
    styled.SetStyle(bold);
    DBData styledValue;
    ASSERT_FALSE(styledValue.SetAsText(styled, File().GetLocale(), Type::kText));
    ASSERT_FALSE(styledRecord.PutData(transaction, styledValue, name));
    ASSERT_FALSE(transaction.Commit());
    db.Reopen();

    // Text is given as it is stored for a plain text cell and for a stored text calculation. An
    // empty cell, styled text, a number, an unstored calculation, a missing record 5 and a missing
    // repetition are turned down.
    const struct {
        uint64_t record;
        DBFieldSpec field;
        bool stored;
        bool isASCII;
    } cases[] = {
        {1, name, true, true},     {2, name, true, false},
        {3, name, false, false},   {4, name, false, false},
        {1, amount, false, false}, {1, twice, true, true},
        {2, twice, true, false},   {1, shown, false, false},
        {5, name, false, false},   {1, name.WithRepetition(2), false, false},
    };
    DBRecordCursor::StoredText text;
    for (const auto& [record, field, stored, isASCII] : cases) {
        const DBRecordCursor cursor = On(record);
        ASSERT_EQ(cursor.GetStoredText(field, text), stored) << record << " " << field;
        if (!stored) continue;
        EXPECT_EQ(text.isASCII, isASCII) << record;
        DBData value;
        ASSERT_FALSE(cursor.GetData(value, field));
        const std::u16string read(value.GetAsView());
        // ASCII text comes as bytes and other text as UTF-16, and either way it must equal what
        // GetData reads. The quotes and the return in record 1 are ASCII too and come through
        // unchanged.
        EXPECT_EQ(isASCII ? std::u16string(text.ascii.begin(), text.ascii.end()) : std::u16string(text.unicode), read)
            << record;
        std::string_view ascii;
        // GetStoredASCII must turn down record 2, whose text is stored plain but is not ASCII.
        EXPECT_EQ(cursor.GetStoredASCII(field, ascii), isASCII) << record;
    }
}

TEST_F(CursorTest, WalksByNumberAndKey) {
    AddNames({"c", "a", "d", "b"});
    for (const bool sorted : {false, true}) {
        const auto set = All();
        // With false the set gets a sort order without being sorted, so its rows stay as created:
        // c, a, d, b.
        ASSERT_FALSE(set->Sort({SortEntry(name)}, sorted));
        const Texts expected = sorted ? Texts{"a", "b", "c", "d"} : Texts{"c", "a", "d", "b"};
        DBRecordCursor cursor(set);
        EXPECT_EQ(GetColumn(set, name), expected);
        // A new cursor stands before the first row, so a move by 3 reaches row 3. Another 2 would
        // be row 5 of 4, so the cursor ends at KEnd, and GetPrev brings it back to row 4. Step
        // from there fails too, but the cursor stays on row 4.
        EXPECT_TRUE(cursor.Offset(3));
        EXPECT_EQ(cursor.GetRowOffset(), 3);
        EXPECT_FALSE(cursor.Offset(2));
        EXPECT_EQ(cursor.GetRowKey(), KEnd);
        EXPECT_TRUE(cursor.GetPrev());
        EXPECT_FALSE(cursor.Step(true));
        EXPECT_EQ(GetText(cursor, name), expected[3]);
        // Position 0 lies before the first row. Get reports false because there is no row, yet the
        // cursor does move there.
        EXPECT_FALSE(cursor.Get(0));
        EXPECT_EQ(cursor.GetRowOffset(), 0);

        // The cursor keeps the key of a row that leaves, and knows which took its place.
        ASSERT_TRUE(cursor.Get(2));
        // The second row leaves the set while the cursor stands on it. Its record still exists, so
        // the key stays good: GetPrev leads to the row before the gap and GetNearest to the one
        // after it. A second GetNearest has nowhere to move.
        set->Exclude(cursor, 1);
        EXPECT_TRUE(cursor.IsValidRowKey() && cursor.RowExists() && !cursor.IsInSet());
        DBRecordCursor back = cursor;
        EXPECT_TRUE(back.GetPrev());
        EXPECT_EQ(GetText(back, name), expected[0]);
        EXPECT_TRUE(cursor.GetNearest());
        EXPECT_EQ(GetText(cursor, name), expected[2]);
        EXPECT_FALSE(cursor.GetNearest());

        // Back over the row that left, and off the start.
        ASSERT_TRUE(cursor.Get(3));
        // Three rows are left, so going back from row 3 gives row 2, which now holds expected[2].
        // Two steps further the cursor is at KBegin, where it stays.
        EXPECT_TRUE(cursor.GetPrev());
        EXPECT_EQ(cursor.GetRowOffset(), 2);
        EXPECT_EQ(GetText(cursor, name), expected[2]);
        EXPECT_TRUE(cursor.GetPrev());
        EXPECT_FALSE(cursor.GetPrev());
        EXPECT_EQ(cursor.GetRowKey(), KBegin);
        EXPECT_FALSE(cursor.GetPrev());
        EXPECT_EQ(cursor.GetRowKey(), KBegin);
    }
}

TEST_F(CursorTest, AWalkInSortedOrderReadsWhatEachRecordHoldsAsItGoes) {
    constexpr int kCount = 600;
    // 389 and 600 share no factor, so each number from 0 to 599 comes up once. Adding 1000 gives
    // all of them four digits, so that sorting as text is sorting by number.
    Texts names;
    // Ids and names in unrelated orders, and a gap in the ids where records were deleted.
    for (int i = 0; i < kCount; ++i) names.push_back("n" + std::to_string((i * 389) % kCount + 1000));
    AddNames(names);
    for (const uint64_t id : {300, 301, 302}) {
        DBRecordCursor gone = On(id);
        ASSERT_FALSE(gone.Delete(transaction));
    }
    ASSERT_FALSE(transaction.Commit());
    const auto set = All();
    ASSERT_FALSE(set->Sort({SortEntry(name)}));
    // The ids are copied before the walk, so the changes made on the way do not alter what the
    // rows are compared with.
    const std::vector<DBRecordId> order = set->GetOrderedIds();

    DBRecordCursor walker(set);
    walker.BeginIteration();
    size_t row = 0;
    for (; walker.GetNext(); ++row) {
        // Guards the reads of order[row] in case the walk gives more rows than the set had.
        ASSERT_LT(row, order.size());
        // At row 200, changes are made to rows 201, 202 and 250, all still ahead of the walker,
        // both near it and farther off.
        if (row == kCount / 3) {
            // What changes on the way is read as it now is, not as it was when the rows ahead were fetched.
            EditRecord(File(), Key(order[row + 1]), {{name, "changed"}});
            EditRecord(File(), Key(order[row + 50]), {{amount, "7"}});
            DBRecordCursor gone = On(order[row + 2]);
            ASSERT_FALSE(gone.Delete(transaction));
            ASSERT_FALSE(transaction.Commit());
        }
        for (const DBFieldSpec& field : {name, amount}) {
            EXPECT_EQ(GetText(walker, field), GetText(On(walker.GetRecordId()), field)) << "row " << row;
        }
    }
    // Of the 597 records in the set one is deleted during the walk, so at least 596 rows must be
    // visited.
    EXPECT_GE(row, order.size() - 1);
    EXPECT_EQ(GetText(On(order[kCount / 3 + 1]), name), "changed");
    EXPECT_EQ(GetText(On(order[kCount / 3 + 50]), amount), "7");
}

TEST_F(CursorTest, AWalkInSortedOrderOfIdsSpreadFarApartReadsEachRecord) {
    constexpr int kCount = 4000;
    Texts names;
    // 2749 and 4000 share no factor, so the names are all different, and 10000 gives each five
    // digits. Neighbours by name have ids far from each other.
    for (int i = 0; i < kCount; ++i) names.push_back("n" + std::to_string((i * 2749) % kCount + 10000));
    AddNames(names);
    // Ids far apart, which are sought one by one, around a run of close ones, which are read in passes.
    DBRidList some;
    // The ids 7, 48, 89 and so on are 41 apart. The range added next puts a dense run among them,
    // and the sort by name then mixes both kinds.
    for (DBRecordId id = 7; id <= kCount; id += 41) some.Set(id);
    some.SetRange(2000, 2150);
    const auto set = All();
    ASSERT_FALSE(set->SetRecords(some));
    ASSERT_FALSE(set->Sort({SortEntry(name, SortOrder::kDescending)}));
    // This list is not const because the record deleted below is also taken out of it, which keeps
    // each later row number in step with the walk.
    std::vector<DBRecordId> order = set->GetOrderedIds();

    DBRecordCursor walker(set);
    walker.BeginIteration();
    size_t row = 0;
    for (; walker.GetNext(); ++row) {
        ASSERT_LT(row, order.size());
        ASSERT_EQ(walker.GetRecordId(), order[row]);
        // The record three rows ahead is deleted before the walk gets there. The walk must pass
        // over it without ending early, so the final count equals the shortened list.
        if (row == 20) {
            DBRecordCursor gone = On(order[row + 3]);
            ASSERT_FALSE(gone.Delete(transaction));
            ASSERT_FALSE(transaction.Commit());
            order.erase(order.begin() + row + 3);
        }
        // Names were added in the order of ids, which start at 1, so record r has names[r - 1].
        EXPECT_EQ(GetText(walker, name), names[walker.GetRecordId() - 1]) << "row " << row;
    }
    EXPECT_EQ(row, order.size());
}

TEST_F(CursorTest, AWalkInAnyOrderOfAnySetReadsPendingAndUndoneChangesAsTheyAre) {
    constexpr int kCount = 600;
    // Duplicates, letters that differ only in case, and empty values, in an order unrelated to the ids.
    const char* const kNames[] = {"b", "B", "", "a", "A", "c", "b", "", "z"};
    Texts names;
    // 7 shares no factor with the 9 names, so the pattern runs through all of them and each is
    // used by 66 or 67 records.
    for (int i = 0; i < kCount; ++i) names.push_back(kNames[(i * 7) % std::size(kNames)]);
    AddNames(names);
    // Amount is different in each of the 600 records. As the second sort key it settles the order
    // among records of the same name.
    for (int i = 1; i <= kCount; ++i) EditRecord(File(), Key(i), {{amount, std::to_string((i * 389) % kCount)}});
    DBRidList some;
    for (int i = 1; i <= kCount; ++i) {
        // Each third id is left out, so 400 of 600 remain and the subset has gaps all along.
        if (i % 3 != 0) some.Set(i);
    }
    struct Case {
        bool subset;
        SortOrder order;
        DBFieldSpec by;
    };
    for (const Case& test : {Case{false, SortOrder::kAscending, name}, Case{false, SortOrder::kDescending, name},
                             Case{true, SortOrder::kAscending, amount}, Case{true, SortOrder::kDescending, name}}) {
        SCOPED_TRACE(testing::Message() << "subset " << test.subset << " descending " << int(test.order));
        const auto set = All();
        if (test.subset) {
            ASSERT_FALSE(set->SetRecords(some));
        }
        ASSERT_FALSE(set->Sort({SortEntry(test.by, test.order), SortEntry(amount)}));
        const std::vector<DBRecordId> order = set->GetOrderedIds();
        ASSERT_EQ(order.size(), test.subset ? some.GetCount() : kCount);

        // Each case has its own transaction and none of it is committed, so the stored names still
        // match `names` when the next case begins.
        DBTransaction pending;
        DBRecordCursor walker(set);
        walker.BeginIteration();
        size_t row = 0;
        for (; walker.GetNext(); ++row) {
            ASSERT_LT(row, order.size());
            ASSERT_EQ(walker.GetRecordId(), order[row]);
            if (row == 100) {
                // Changes that are not committed yet are read from the pending rows, over what was fetched ahead.
                for (const size_t ahead : {1, 2, 40}) {
                    DBRecordCursor edited = On(order[row + ahead]);
                    ASSERT_FALSE(PutText(pending, edited, name, "pending " + std::to_string(ahead)));
                }
            }
            // Row 101 was changed one step before the walker came to it, and the change must show
            // although it is not committed.
            if (row == 101) {
                EXPECT_EQ(GetText(walker, name), "pending 1");
            }
            // Once they are undone, the stored values are read again.
            if (row == 120) pending.Abort();
            // Row 140 was changed at row 100 and undone at row 120, before the walker reached it,
            // so it must show the name it was stored with.
            if (row == 140) {
                EXPECT_EQ(GetText(walker, name), names[order[row] - 1]);
            }
            for (const DBFieldSpec& field : {name, amount}) {
                EXPECT_EQ(GetText(walker, field), GetText(On(walker.GetRecordId()), field)) << "row " << row;
            }
        }
        EXPECT_EQ(row, order.size());
    }
}

TEST_F(CursorTest, StepsAcrossTheBreaksOfItsRange) {
    // Rows 1 and 2 differ just in case, which is no break. At row 3 the second sort field changes,
    // which is a break of 1, and at row 4 the first one, which is a break of 2. Row 5 repeats row
    // 4.
    for (const auto& [group, number] : {std::pair("a", "1"), {"A", "1"}, {"a", "2"}, {"b", "2"}, {"b", "2"}}) {
        AddRecord(File(), {{name, group}, {amount, number}});
    }
    const auto set = All();
    ASSERT_FALSE(set->Sort({SortEntry(name), SortEntry(amount)}));
    // The breaks before the rows are 2 0 1 2 0, and 2 after the last. 0 is a failure that stays, 6 is KEnd.
    const struct {
        uint16_t low, high;
        int from;
        bool forward;
        int to;
    } cases[] = {
        {0, 0, 1, true, 2},  {0, 0, 2, true, 0},  {1, 1, 1, true, 3}, {1, 1, 3, true, 0}, {2, 2, 1, true, 4},
        {2, 2, 5, false, 3}, {1, 2, 3, false, 2}, {2, 2, 4, true, 6}, {0, 1, 5, true, 0}, {1, 0, 1, true, 0},
    };
    // A step passes breaks below `low`, stops at the first from `low` to `high`, and fails at one
    // above `high`. With 2 and 2 from row 1 it passes 0 and 1 and lands on row 4. With 1 and 1
    // from row 3 it meets the 2 and stays. Backwards from row 5 it crosses the 2 before row 4 and
    // lands on row 3.
    for (const auto& [low, high, from, forward, to] : cases) {
        DBRecordCursor cursor(set, Key(from));
        cursor.SetBreakRange(low, high);
        // Offset is false both for a step that fails and for one that leaves the set. The row key
        // tells them apart: it is unchanged in the first case and KEnd in the second.
        EXPECT_EQ(cursor.Offset(forward ? 1 : -1), to != 0 && to != 6);
        EXPECT_EQ(cursor.GetRowKey(), to == 6 ? KEnd : Key(to != 0 ? to : from)) << low << high << " from " << from;
    }
}

TEST_F(CursorTest, GlobalsBelongToTheUserUntilTheyAreUploaded) {
    const DBFieldSpec filter = AddField(File(), AddTable(File(), u"Settings"), u"Filter", Type::kText,
                                        [](DBField& field) { field.SetOption(DBField::kGlobal); });
    DBRecordCursor nowhere(All());
    // The cursor stands on no row, and Filter belongs to a table with no relation to people. A
    // global field can be written all the same.
    ASSERT_FALSE(PutText(transaction, nowhere, filter, "mine"));
    transaction.Abort();
    // The abort does not take the value back, since a global value is held for the user and not by
    // the transaction.
    EXPECT_EQ(GetText(nowhere, filter), "mine");
    // Another session does not see the value until it is uploaded. After that it is there even
    // when the file is opened again.
    EXPECT_EQ(GetText(DBRecordCursor(db.OpenInNewSession(), people), filter), "");
    ASSERT_FALSE(File().GetTableProxy(filter.GetTableKey()).UploadGlobalRecord());
    EXPECT_EQ(GetText(DBRecordCursor(db.Reopen(), people), filter), "mine");
}

TEST_F(CursorTest, ContainersAreCountedInTheLibrary) {
    const DBFieldSpec photo = AddField(File(), people, u"Photo", Type::kContainer);
    DBBinaryData binary;
    ASSERT_FALSE(binary.LoadFromBytes(UniversalPath::FromPosixPath("a.bin"), QuadChar::kType_FILE, "some bytes"));
    DBData value;
    value.SetBinaryData(binary);
    DBRecordCursor cursor(All());
    ASSERT_FALSE(cursor.Create(transaction));
    ASSERT_FALSE(cursor.PutData(transaction, value, photo));
    ASSERT_FALSE(transaction.Commit());
    // The duplicate refers to the same library item as record 1, so the item is counted twice and
    // not stored twice.
    ASSERT_FALSE(cursor.Create(transaction, &cursor));
    ASSERT_FALSE(transaction.Commit());
    // An edit of another field must leave the count of references as it is.
    EditRecord(File(), Key(2), {{name, "copy"}});

    DBLibrary& library = db.Reopen().GetLibraryCatalog(kFirstTable);
    ASSERT_FALSE(On(2).GetData(value, photo));
    EXPECT_EQ(value.GetBinaryData(), binary);
    const HBAbstractKey item = value.GetBinaryData().GetLibraryKey();
    EXPECT_EQ(library.GetReferenceCount(item), 2);
    // Deleting one of the two records gives up one reference, and the item stays for the other.
    ASSERT_FALSE(On(1).Delete(transaction));
    ASSERT_FALSE(transaction.Commit());
    EXPECT_EQ(library.GetReferenceCount(item), 1);
    // Deleting the field removes the last reference, held by record 2, and with it the item from
    // the library.
    ASSERT_FALSE(DBField(File(), photo).Delete());
    EXPECT_EQ(library.GetMemberCount(), 0u);
}

TEST_F(CursorTest, FollowsChangesOfTheSchema) {
    // As text, "12" sorts before "9". Once the field is a number, 9 comes first, in the same set
    // and without the records being written again.
    AddNames({"12", "9"});
    const auto set = All();
    DBRecordCursor cursor(set, Key(1));
    EXPECT_EQ(GetText(cursor, name), "12");
    Change(name, [](DBField& field) { field.SetDataType(Type::kNumber); });
    ASSERT_FALSE(set->Sort({SortEntry(name)}));
    EXPECT_EQ(GetColumn(set, name), (Texts{"9", "12"}));

    // This write is still pending when the table is deleted. The commit must then fail, and the
    // abort drops the write. The set reports no rows and not its old count.
    ASSERT_FALSE(PutText(transaction, cursor, amount, "1"));
    ASSERT_FALSE(DBTable(File(), kFirstTable).Delete());
    EXPECT_EQ(GetText(cursor, name), "error 106");
    EXPECT_EQ(transaction.Commit(), Error::kTableMissing);
    transaction.Abort();
    EXPECT_EQ(set->GetRowCount(), 0);
}

TEST_F(CursorTest, KeptSetsComeBackUnderTheirKey) {
    AddNames({"b", "a", "c", "d"});
    for (const bool sorted : {false, true}) {
        auto set = All();
        ASSERT_FALSE(set->SetRecords({1, 2, 4}));
        ASSERT_FALSE(set->Sort({SortEntry(name)}, sorted));
        set->SetDefaultRowKey(Key(4));
        set->SetKeep();
        const HBAbstractKey list = set->GetListKey();
        // While the set is alive, asking for its list key gives the same object and not a second
        // one for the same rows.
        EXPECT_EQ(DBResultSet::Create(File(), people, list), set);

        // The list must be written to the temporary file before it can be copied there. The copy
        // under KIndex keeps the set as it is now, before it is inverted.
        File().GetTableProxy(people).FlushRecordSetsToDisk();
        HBPosition lists = File().GetTempFilePos().At(people + KList);
        ASSERT_FALSE(lists.CopyFrom(KIndex, lists, list));
        // The inverse of records 1, 2 and 4 is record 3, named c. With the test's own pointer
        // given up, the set is asked for by its key again and must show the inverted rows.
        ASSERT_FALSE(set->Inverse());
        set = nullptr;
        EXPECT_EQ(GetColumn(DBResultSet::Create(File(), people, list), name), Texts{"c"});
        // The copy still holds records 1, 2 and 4, in the order a, b, d when sorted and b, a, d
        // when not, along with the default row and whether the set was sorted.
        set = DBResultSet::Create(File(), people, KIndex);
        EXPECT_EQ(GetColumn(set, name), (sorted ? Texts{"a", "b", "d"} : Texts{"b", "a", "d"}));
        EXPECT_EQ(set->GetDefaultRowKey(), Key(4));
        EXPECT_EQ(set->IsSorted(), sorted);
    }
}

}  // namespace
}  // namespace Zelto::Test
