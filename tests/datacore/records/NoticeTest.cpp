/*
 * Checks which change notices reach a file user, in what order and when. The session class makes
 * the database hand out listeners as its file users, and a listener turns each callback into a
 * short text. The tests change records and compare the collected texts with a list; taking the
 * texts also empties them, so each check covers only what came since the last one.
 */
#include "RecordsTest.h"
#include "datacore/file/DBSession.h"

namespace Zelto::Test {
namespace {

/// Writes down what it is told.
class Listener : public DBFileUser {
public:
    Listener(DBSession& session, DBFile* file, HBFile* temporary) : DBFileUser(session, file, temporary) {}

    // A notice without a record is written with the id 0, and the field name follows only if there
    // is a field, as in "modify 1 Amount".
    void OnDataChange(uint32_t change, DBTableProxy&, const HBAbstractKey* record, const DBField* field) override {
        Note(change,
             std::to_string(record ? record->GetSerialKeyValue() : 0) + (field ? " " + field->GetName().ToUTF8() : ""));
    }
    void OnDataChange(uint32_t change, DBTableProxy&, const DBRidList& records, const DBField*) override {
        Note(change, std::to_string(records.GetCount()) + " records");
    }
    // Only relationships seen from the first occurrence are kept. A null record means that no
    // single record is named.
    void OnRelationChange(const HBAbstractKey& from, const HBAbstractKey&, const HBAbstractKey* record,
                          const HBAbstractKey*) override {
        if (from == kFirstOccurrence) heard.push_back(record ? "related to it" : "related to any");
    }
    // The typed text answers for whichever record and field is asked about, so a test that sets it
    // must expect it in all such requests.
    DBError OnDataRequest(const DBCursor&, const DBField&, int16_t, DBData& value) override {
        return typed.empty() ? Error::kDataMissing : value.SetAsText(typed, *this);
    }

    Texts Take() { return std::exchange(heard, {}); }

    Texts heard;
    unistring typed;
    std::function<void()> react;

private:
    // A full stop marks a settled change: an add with the settled flag becomes "add 1.", one
    // without it "add 1".
    void Note(uint32_t change, const std::string& what) {
        const char* kind = change & kDBAttnAdd ? "add " : change & kDBAttnDelete ? "delete " : "modify ";
        heard.push_back(kind + what + (change & kDBAttnSettled ? "." : ""));
        // The reaction is emptied before it runs, so notices caused by the reaction itself do not
        // start it again.
        if (react) std::exchange(react, {})();
    }
};

class ListeningSession : public DBSession {
    DBError CreateFileUserObject(DBFile* file, HBFile* temporary, FileUserPtr& user) override {
        // The pointer has to own the listener before the next line, which hands that same pointer
        // to Initialize.
        user.reset(new Listener(*this, file, temporary), DBFileUser::Destroy);
        user->Initialize(user);
        return {};
    }
};

class NoticeTest : public RecordsTest {
protected:
    NoticeTest() : RecordsTest([] { return std::make_unique<ListeningSession>(); }) {}

    // The cast is unchecked and holds only because the constructor passes a factory that makes
    // listening sessions.
    Listener& me = static_cast<Listener&>(File());
    DBRecordCursor cursor{All()};
};

TEST_F(NoticeTest, TheOwnUserHearsAtOnceAndOthersWhenTheyAsk) {
    AddCalculatedField(File(), people, u"Twice", Type::kNumber, u"Amount * 2");
    auto& other = static_cast<Listener&>(db.OpenInNewSession());
    other.GetTableProxy(people);
    ASSERT_FALSE(cursor.Create(transaction));
    ASSERT_FALSE(PutText(transaction, cursor, amount, "1"));
    ASSERT_FALSE(transaction.Commit());
    ASSERT_FALSE(cursor.Delete(transaction));
    transaction.Abort();
    // The write gives two notices, as Twice depends on Amount. The commit repeats the add as
    // settled, and the abort announces the deleted record as a settled add, since it is back. The
    // other session later hears only of the committed add.
    EXPECT_EQ(me.Take(), (Texts{"add 1", "modify 1 Amount", "modify 1 Twice", "add 1.", "delete 1", "add 1."}));
    EXPECT_EQ(other.Take(), Texts{});
    other.GetSession()->ProcessNotifications();
    EXPECT_EQ(other.Take(), Texts{"add 1."});
}

TEST_F(NoticeTest, NoticesCanBeHeldBack) {
    DBTransaction temporary(true);
    transaction.DeferLocalNotifications(true);
    for (DBTransaction* writer : {&transaction, &transaction, &temporary}) {
        ASSERT_FALSE(cursor.Create(*writer));
        ASSERT_FALSE(writer->Commit());
    }
    ASSERT_FALSE(PutText(transaction, cursor, name, "x"));
    EXPECT_EQ(me.Take(), Texts{});
    transaction.DeferLocalNotifications(false);
    // The two creations are merged into one notice, and the edit of record 3 is told without its
    // field. The record made by the temporary transaction is not among them; it is heard of when
    // the table processes its notifications.
    EXPECT_EQ(me.Take(), (Texts{"add 2 records.", "modify 3"}));
    File().GetTableProxy(people).ProcessNotifications();
    EXPECT_EQ(me.Take(), Texts{"add 3."});
}

TEST_F(NoticeTest, MatchFieldsChangeWhatIsRelated) {
    const DBFieldSpec owner = AddField(File(), AddTable(File(), u"Pets"), u"Owner");
    Relate(File(), name, owner);
    ASSERT_FALSE(cursor.Create(transaction));
    DBRecordCursor pet(File(), owner.GetTableKey());
    ASSERT_FALSE(pet.Create(transaction));
    me.Take();
    // Amount is no match field, so only the write to Name adds a relationship notice, and it names
    // the person. The owner changes on the far side, where the notice names no person.
    for (const DBFieldSpec& field : {amount, name}) ASSERT_FALSE(PutText(transaction, cursor, field, "1"));
    ASSERT_FALSE(PutText(transaction, pet, owner, "1"));
    EXPECT_EQ(me.Take(),
              (Texts{"modify 1 Amount", "modify 1 Name", "related to it", "modify 1 Owner", "related to any"}));
}

TEST_F(NoticeTest, AListenerMayAbortTheTransactionAndRepointTheCursor) {
    AddCalculatedField(File(), people, u"Twice", Type::kNumber, u"Amount * 2");
    ASSERT_FALSE(cursor.Create(transaction));
    // Set after the record is created, so that the notice of Amount sets it off and not that of
    // the new record. PutText is then still at work with the transaction and the cursor that are
    // changed here.
    me.react = [&] {
        transaction.Abort();
        cursor = DBRecordCursor();
    };
    EXPECT_FALSE(PutText(transaction, cursor, amount, "1"));
    EXPECT_FALSE(transaction.IsOpen());
    EXPECT_TRUE(All()->IsEmpty());
}

TEST_F(NoticeTest, OnlyFormulasThatAreNotStoredSeeWhatIsBeingTyped) {
    const DBFieldSpec stored = AddCalculatedField(File(), people, u"Stored", Type::kNumber, u"Amount * 2");
    const DBFieldSpec shown =
        AddCalculatedField(File(), people, u"Shown", Type::kNumber, u"Amount * 2", DBField::kUnstored);
    // Set before the record is added, so the typed text is at hand while Stored is calculated.
    // Stored must still be 1 * 2, whereas Shown is 50 * 2.
    me.typed = u"50";
    AddRecord(File(), {{amount, "1"}});
    EXPECT_EQ((Texts{GetText(On(1), amount), GetText(On(1), stored), GetText(On(1), shown)}), (Texts{"1", "2", "100"}));
}

}  // namespace
}  // namespace Zelto::Test
