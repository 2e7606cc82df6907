/*
 * Drives a catalog of named, numbered members through its whole life in a temporary database:
 * create, edit, commit, abort, duplicate, walk and delete. Tests bring a member into an edit with
 * Create or Open, change it, and end the edit with Commit, Abort or destruction. They then read
 * back through the same catalog, a second catalog object on the same file, another session or a
 * reopened file. That choice of reader decides what a test proves: the first two see work in one
 * session, another session sees only what was committed, and reopening shows what reached the
 * file.
 */
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/catalog/DBMemberFacts.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/catalog/DBUniqueName.h"
#include "datacore/file/DBFile.h"
#include "datacore/store/SqlDatabase.h"
#include "support/datacore/NoteCatalog.h"
#include "support/datacore/TempDatabase.h"

#include <gtest/gtest.h>

#include <thread>

namespace Zelto::Test {
namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an empty catalog and
// may count on literal keys, the first automatic one being 1.
class DBCatalogTest : public testing::Test {
protected:
    // Must stay declared before mNotes, whose initializer takes the file from it; destruction then
    // runs the other way round, catalog first.
    TempDatabase mDatabase;
    NoteCatalog mNotes{mDatabase.File()};
};

// Continues from where the iterator stands and leaves it exhausted, so a second walk needs a Reset
// first. Names are joined without a separator, which is why the callers use names of one letter.
std::string Walk(DBMemberIterator& iterator, bool forward = true) {
    std::string names;
    while (forward ? iterator.Next() : iterator.Prev()) names += iterator.GetCurrentMember().GetName().ToUTF8();
    return names;
}

TEST_F(DBCatalogTest, AMemberReadsBackAfterReopening) {
    mDatabase->SetUserNameOverride(u"Ada");
    DBCatalogMember note(mNotes);
    ASSERT_EQ(note.Create(), Error::kNone);
    ASSERT_EQ(note.SetName(u"Größe"), Error::kNone);
    // Setting both the highest and the lowest bit shows a loss at either end, as through a signed
    // or a floating-point conversion.
    note.SetPrivateMemberFlags(0x8000000000000001);
    // Stored in 16 bits and read below in 32, so the sign has to be extended: -2 is 0xFFFE, which
    // would read as 65534 otherwise.
    note.SetMemberDataSwapped<int16_t>(KCount, -2);
    note.AddTag(u"#urgent");
    note.SetOwnerID(u"owner");
    const UUniqueID uuid = note.GetUUID();
    ASSERT_EQ(note.Commit(), Error::kNone);
    // The commit ended the edit, so a write is refused; the check after reopening confirms that no
    // description got in.
    EXPECT_EQ(note.SetMemberData(KDescription, u"closed"), Error::kNoPrivilege);

    NoteCatalog notes(mDatabase.Reopen());
    // The lookup ignores case outside ASCII too: ö in the stored name matches Ö here.
    const DBCatalogMember stored(notes, notes.GetKeyByName(u"gRÖße"));
    EXPECT_EQ(stored.GetKey(), HBAbstractKey(1));
    EXPECT_EQ(stored.GetName(), u"Größe");
    EXPECT_EQ(stored.GetPrivateMemberFlags(), 0x8000000000000001);
    EXPECT_EQ(stored.GetMemberDataSwapped<int32_t>(KCount), -2);
    EXPECT_FALSE(stored.HasMemberData(KDescription));
    EXPECT_TRUE(stored.HasTag(u"#urgent"));
    EXPECT_EQ(stored.GetOwnerID(), u"owner");
    EXPECT_TRUE(stored.IsSameUUID(uuid));
    // Name, flags, count, tag and owner were all set in one edit, and one commit counts as one
    // modification.
    EXPECT_EQ(stored.GetModCount().GetSerialKeyValue(), 1u);
    EXPECT_EQ(stored.GetModInfo().userName, u"Ada");
}

/// The facts of each member as a walk over the stored members reads them, joined for comparing.
std::string ReadFacts(const DBCatalog& catalog) {
    // KeptFacts must build exactly this text, in the same member order and with the same
    // separators, because the two results are compared as strings.
    std::string facts;
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        // The member's constructor wants a catalog it may change; the cast serves reading only.
        const DBCatalogMember member(const_cast<DBCatalog&>(catalog), key);
        unistring name;
        catalog.GetMemberPos(key).Get(KName, name);
        facts += std::to_string(key.GetSerialKeyValue()) + " " + name.ToUTF8() + " " +
                 std::to_string(catalog.GetPrivateMemberFlags(key)) + " " +
                 member.GetUUID(true).ConvertToHex().ToUTF8() + " " + member.GetUUID(false).ConvertToHex().ToUTF8() +
                 ";";
    }
    return facts;
}

/// The same from the facts kept of them, where the catalog has them; a walk's where it has not.
std::string KeptFacts(const DBCatalog& catalog) {
    // Holding the shared pointer keeps the map alive for the loop below, even if the catalog's
    // facts are replaced meanwhile.
    const std::shared_ptr<const DBMemberFacts::Members> members = DBMemberFacts::Find(catalog);
    // With this fallback a comparison with ReadFacts holds trivially when no facts are kept, so a
    // test that means to check the facts must also check that Find returns some.
    if (!members) return ReadFacts(catalog);
    std::string facts;
    for (const auto& [key, member] : *members) {
        facts += std::to_string(key.GetSerialKeyValue()) + " " + member.name.ToUTF8() + " " +
                 std::to_string(member.privateFlags) + " " + member.uuid.ConvertToHex().ToUTF8() + " " +
                 member.sourceUUID.ConvertToHex().ToUTF8() + ";";
    }
    return facts;
}

// Kept beside the file, the facts answer as a walk would after each kind of change: a new member, a rename, new
// flags, a duplicate with a source UUID, a deletion, an edit under way, a commit through another catalog object, and
// a member staged through a schema and then committed.
TEST_F(DBCatalogTest, TheFactsKeptOfTheMembersAnswerAsAWalkAfterEachChange) {
    const HBAbstractKey first = mNotes.Add(u"First");
    const HBAbstractKey second = mNotes.Add(u"Second");
    ASSERT_EQ(KeptFacts(mNotes), ReadFacts(mNotes));
    // Keeps the facts of two members across all the changes below, to show at the end that later
    // changes leave a handed-out map alone.
    const std::shared_ptr<const DBMemberFacts::Members> held = DBMemberFacts::Find(mNotes);

    // The order matters: the duplicate needs the second member, which the next change deletes, and
    // each change works on what the earlier ones left. A failed ASSERT inside a lambda leaves only
    // that lambda, not the test.
    const std::function<void()> kChanges[] = {
        [&] { mNotes.Add(u"Third"); },
        [&] {
            DBCatalogMember note(mNotes, first);
            ASSERT_EQ(note.Open(), Error::kNone);
            ASSERT_EQ(note.SetName(u"Renamed"), Error::kNone);
            note.SetPrivateMemberFlags(0x8000000000000001);
            ASSERT_EQ(note.Commit(), Error::kNone);
        },
        [&] {
            DBCatalogMember copy(mNotes);
            ASSERT_EQ(copy.Duplicate(DBCatalogMember(mNotes, second)), Error::kNone);
            ASSERT_EQ(copy.Commit(), Error::kNone);
        },
        [&] { ASSERT_EQ(DBCatalogMember(mNotes, second).Delete(), Error::kNone); },
        [&] {
            DBCatalogMember note(mNotes, first);
            ASSERT_EQ(note.Open(), Error::kNone);
            ASSERT_EQ(note.SetName(u"Pending"), Error::kNone);
            // Compared in the middle of the edit, when the pending name must read the same both
            // ways; after the Abort the loop compares again.
            EXPECT_EQ(KeptFacts(mNotes), ReadFacts(mNotes));
            note.Abort();
        },
        [&] {
            // Commits through a different catalog object, so mNotes has to notice a change it did
            // not make itself.
            NoteCatalog other(mDatabase.File());
            other.Add(u"Fourth");
        },
        [&] {
            // Staged through a schema, a member shows only there, where the catalog is read through its changes.
            DBSchema schema(mDatabase.File());
            NoteCatalog& staged = schema.GetCatalog<NoteCatalog>(NoteCatalog::kPath, NoteCatalog::kPath);
            ASSERT_EQ(staged.Open(), Error::kNone);
            staged.Add(u"Staged");
            EXPECT_EQ(KeptFacts(staged), ReadFacts(staged));
            // The staged member is still uncommitted here, so the plain catalog is compared once
            // before the schema's commit and again in the loop after it.
            EXPECT_EQ(KeptFacts(mNotes), ReadFacts(mNotes));
            ASSERT_EQ(schema.Commit(), Error::kNone);
        },
    };
    for (const auto& change : kChanges) {
        change();
        // Rules out the fallback in KeptFacts, without which the next comparison could be a walk
        // against itself.
        EXPECT_TRUE(DBMemberFacts::Find(mNotes));
        EXPECT_EQ(KeptFacts(mNotes), ReadFacts(mNotes));
    }
    // Equal texts could both lack the staged member, so its presence is checked separately.
    EXPECT_NE(ReadFacts(mNotes).find("Staged"), std::string::npos);
    // What a caller held stays as it was read.
    EXPECT_EQ(held->size(), 2u);
}

TEST_F(DBCatalogTest, ANumberStoredAgainAsItIsCountsAsNoChange) {
    DBCatalogMember note(mNotes, mNotes.Add(u"Kept"));
    ASSERT_EQ(note.Open(), Error::kNone);
    note.SetMemberDataSwapped<int16_t>(KCount, -2);
    ASSERT_EQ(note.Commit(), Error::kNone);
    ASSERT_EQ(mNotes.Open(), Error::kNone);
    mNotes.SetMemberDataSwapped<uint8_t>(KLastViewOrdering, 4);
    ASSERT_EQ(mNotes.Commit(), Error::kNone);
    // Members and the catalog have counters of their own, so both are noted before the same values
    // are written again.
    const HBAbstractKey count = note.GetModCount();
    const HBAbstractKey catalogCount = mNotes.GetModCount();

    ASSERT_EQ(note.Open(), Error::kNone);
    note.SetMemberDataSwapped<int16_t>(KCount, -2);
    // Zero flags are expected to count as unchanged for a member that was added without flags.
    note.SetMemberDataSwapped<int32_t>(KFlags, 0);
    ASSERT_EQ(note.Commit(), Error::kNone);
    ASSERT_EQ(mNotes.Open(), Error::kNone);
    mNotes.SetMemberDataSwapped<uint8_t>(KLastViewOrdering, 4);
    ASSERT_EQ(mNotes.Commit(), Error::kNone);
    EXPECT_EQ(note.GetModCount(), count);
    EXPECT_EQ(mNotes.GetModCount(), catalogCount);

    // The same value in another size is stored as asked.
    ASSERT_EQ(note.Open(), Error::kNone);
    // The number is equal but 32 bits wide instead of 16, so this counts as a change and the
    // modification count moves.
    note.SetMemberDataSwapped<int32_t>(KCount, -2);
    ASSERT_EQ(note.Commit(), Error::kNone);
    EXPECT_NE(note.GetModCount(), count);
    EXPECT_EQ(note.GetMemberDataSwapped<int32_t>(KCount), -2);
}

TEST_F(DBCatalogTest, AnAbortedOrDestroyedMemberLeavesNoTrace) {
    // The first pass ends the edit with Abort, the second leaves it to the destructor at the end
    // of the loop body. Getting key 1 in both passes shows that the dropped edit gave its key
    // back.
    for (const bool abort : {true, false}) {
        DBCatalogMember note(mNotes);
        ASSERT_EQ(note.Create(), Error::kNone);
        EXPECT_EQ(note.GetKey(), HBAbstractKey(1));
        note.SetName(u"Draft");
        // Item data lie under the open member, so they have to vanish along with it.
        DBCatalogItemList(note).SetOwnerID(HBAbstractKey(1), u"owner");
        if (abort) note.Abort();
    }
    // Not even the catalog's own path may remain, as no edit was ever committed.
    EXPECT_FALSE(mDatabase.Reopen().GetMainFilePos().Exists(NoteCatalog::kPath));
}

TEST_F(DBCatalogTest, AbortRestoresWhatWasDeletedThroughAnEarlierPosition) {
    DBCatalogMember note(mNotes, mNotes.Add(u"Kept"));
    // Taken before Open on purpose: a deletion through a position older than the edit must still
    // belong to the edit and be undone by Abort.
    HBPosition data = note.GetDataPos();
    ASSERT_EQ(note.Open(), Error::kNone);
    data.DeleteBelow();
    EXPECT_EQ(note.GetName(), u"");
    note.Abort();
    EXPECT_EQ(note.GetName(), u"Kept");
}

TEST_F(DBCatalogTest, NestedAndInterleavedEditsKeepBothChanges) {
    const HBAbstractKey key = mNotes.Add(u"Shared");
    // Two objects edit the same member while two more create new ones, all in one session, where
    // the edits do not lock each other out.
    DBCatalogMember outer(mNotes, key), inner(mNotes, key), first(mNotes), second(mNotes);
    ASSERT_EQ(outer.Open(), Error::kNone);
    ASSERT_EQ(inner.Open(), Error::kNone);
    ASSERT_EQ(first.Create(), Error::kNone);
    ASSERT_EQ(second.Create(), Error::kNone);
    outer.SetMemberData(KDescription, u"outer");
    inner.SetName(u"Renamed");
    first.SetName(u"First");
    second.SetName(u"Second");
    // The commits follow neither the order of opening nor its reverse, so no edit may rely on
    // being the last one opened.
    for (DBCatalogMember* member : {&second, &inner, &first, &outer}) ASSERT_EQ(member->Commit(), Error::kNone);

    NoteCatalog notes(mDatabase.Reopen());
    // Listed by key: First got its key at Create, before Second, although Second was committed
    // earlier.
    EXPECT_EQ(notes.Names(), "Renamed,First,Second");
    EXPECT_EQ(DBCatalogMember(notes, key).GetMemberText(KDescription), u"outer");
    // One for the Add, one for the inner commit and one for the outer commit make 3.
    EXPECT_EQ(DBCatalogMember(notes, key).GetModCount().GetSerialKeyValue(), 3u);
    // The outer edit began under the old name and committed last, yet must not bring that name
    // back into the lookup.
    EXPECT_EQ(notes.GetKeyByName(u"Shared"), KUnknown);
    EXPECT_EQ(notes.GetKeyByName(u"Renamed"), key);
    EXPECT_EQ(notes.GetLastMemberKey(), HBAbstractKey(3));
}

TEST_F(DBCatalogTest, SessionsSeeCommitsButNotPendingWork) {
    // This name is what another session gets from the lock error further down.
    mDatabase.Session().SetSessionName(u"Ada");
    NoteCatalog theirs(mDatabase.OpenInNewSession());
    const HBAbstractKey key = mNotes.Add(u"Old");
    DBCatalogMember mine(mNotes, key), other(theirs, key);
    ASSERT_EQ(mine.Open(), Error::kNone);
    mine.SetName(u"New");
    EXPECT_EQ(other.GetName(), u"Old");
    const Error conflict = other.Open();
    ASSERT_EQ(conflict, Error::kLockConflict);
    EXPECT_EQ(DBLockError::Retrieve(conflict)->GetText(), u"Ada");
    // Deleting needs the same lock as editing, so it fails as long as the other session's edit is
    // open.
    EXPECT_EQ(other.Delete(), Error::kLockConflict);
    ASSERT_EQ(mine.Commit(), Error::kNone);
    EXPECT_EQ(other.GetName(), u"New");

    // A key registered this way blocks deletion even with no edit open, and the refusal is kInUse
    // rather than a lock conflict.
    mDatabase->AddSafeDeleteKey(mine.GetKeyPath());
    EXPECT_EQ(other.Delete(), Error::kInUse);
    mDatabase->RemoveSafeDeleteKey(mine.GetKeyPath());
    EXPECT_EQ(other.Delete(), Error::kNone);
    EXPECT_FALSE(mine.Exists());
}

TEST_F(DBCatalogTest, AnEditOfADeletedMemberDoesNotBringItBack) {
    const HBAbstractKey key = mNotes.Add(u"Doomed");
    DBCatalogMember editing(mNotes, key);
    ASSERT_EQ(editing.Open(), Error::kNone);
    editing.SetMemberData(KDescription, u"late");
    // Both objects share a session, so the open edit does not hold up this deletion; the edit
    // learns of it at its commit.
    ASSERT_EQ(DBCatalogMember(mNotes, key).Delete(), Error::kNone);
    EXPECT_EQ(editing.Commit(), Error::kDataMissing);
    EXPECT_EQ(mNotes.GetMemberCount(), 0u);
    // A deleted key is not handed out again, even for the same name, so old references cannot
    // reach the new member.
    EXPECT_NE(mNotes.Add(u"Doomed"), key);
}

TEST_F(DBCatalogTest, WhetherThereAreMembersAgreesWithTheirCount) {
    // Compares the two answers without fixing which is right, so it also fits the moment when a
    // member is created but not yet committed.
    const auto agree = [&] { EXPECT_EQ(mNotes.HasMembers(), mNotes.GetMemberCount() != 0); };
    EXPECT_FALSE(mNotes.HasMembers());
    DBCatalogMember pending(mNotes);
    ASSERT_EQ(pending.Create(HBAbstractKey(40)), Error::kNone);
    agree();
    ASSERT_EQ(pending.Commit(), Error::kNone);
    const HBAbstractKey later = mNotes.Add(u"Later");
    EXPECT_TRUE(mNotes.HasMembers());
    // The first pass removes the lower key and leaves one member, so the second pass checks
    // agreement with a gap at the front.
    for (const HBAbstractKey& key : {HBAbstractKey(40), later}) {
        agree();
        ASSERT_EQ(DBCatalogMember(mNotes, key).Delete(), Error::kNone);
    }
    EXPECT_FALSE(mNotes.HasMembers());
    EXPECT_FALSE(NoteCatalog(mDatabase.Reopen()).HasMembers());
}

TEST_F(DBCatalogTest, KeysThatNameNothingAreHarmless) {
    mNotes.Add(u"Real");
    // The last key lies below the real member 1: it points at that member's name, not at a member,
    // and deleting it must leave the name's owner in place.
    for (const HBAbstractKey& key : {KNull, KUnknown, HBAbstractKey(9), HBAbstractKey(1) + KName}) {
        DBCatalogMember note(mNotes, key);
        EXPECT_FALSE(note.Exists()) << key;
        EXPECT_EQ(note.GetName(), u"");
        EXPECT_EQ(note.Open(), Error::kDataMissing);
        EXPECT_EQ(note.Delete(), Error::kDataMissing);
        note.AddTag(u"#tag");
        // With no edit open there is nothing to commit, which counts as success.
        EXPECT_EQ(note.Commit(), Error::kNone);
    }
    EXPECT_EQ(mNotes.GetMemberCount(), 1u);
}

TEST_F(DBCatalogTest, TheCounterMovesPastAChosenKey) {
    DBCatalogMember note(mNotes);
    EXPECT_EQ(mNotes.GetLastMemberKey(), KBegin);
    ASSERT_EQ(note.Create(HBAbstractKey(500)), Error::kNone);
    // The key is taken as soon as another edit has created it, before any commit.
    EXPECT_EQ(DBCatalogMember(mNotes).Create(HBAbstractKey(500)), Error::kInUse);
    ASSERT_EQ(note.Commit(), Error::kNone);
    EXPECT_EQ(note.Create(HBAbstractKey(500)), Error::kInUse);
    // A key below the counter is accepted if free and does not pull the counter back: after 500
    // and then 7, the next automatic key is 501.
    ASSERT_EQ(note.Create(HBAbstractKey(7)), Error::kNone);
    ASSERT_EQ(note.Commit(), Error::kNone);
    EXPECT_EQ(mNotes.Add(u"Next"), HBAbstractKey(501));

    // Sets the counter back by hand. The next number would be 7, which is in use, so the Add must
    // step on to 8.
    mNotes.GetDataPos().Put(KSerNum, HBAbstractKey(6));
    EXPECT_EQ(mNotes.Add(u"Passes over 7"), HBAbstractKey(8));
}

TEST_F(DBCatalogTest, NamesAreCheckedWhenSetAndAgainAtTheCommit) {
    mNotes.Add(u"Taken");
    mNotes.Add(u"-");
    DBCatalogMember note(mNotes);
    ASSERT_EQ(note.Create(), Error::kNone);
    EXPECT_EQ(note.SetName(u"TAKEN"), Error::kNameExists);
    EXPECT_EQ(note.SetName(u"  "), Error::kInvalidName);
    EXPECT_EQ(note.SetName(unistring(101, u'x')), Error::kInvalidName);
    // A single hyphen may be shared by several members, although one with that name exists
    // already.
    EXPECT_EQ(note.SetName(u"-"), Error::kNone);
    EXPECT_EQ(note.SetName(u"Raced"), Error::kNone);
    // The name was free when set and is taken only now, differing just in case, so the second
    // check at the commit has to find it. The edit stays open afterwards, leaving the caller free
    // to choose another name or abort.
    mNotes.Add(u"raced");
    EXPECT_EQ(note.Commit(), Error::kNameExists);
    EXPECT_TRUE(note.IsOpen());

    NoteCatalog sharing(mDatabase.File(), HBAbstractKey(121), DBCatalog::kDuplicateNames);
    const HBAbstractKey first = sharing.Add(u"Twin");
    const HBAbstractKey second = sharing.Add(u"twin");
    // No stored name matches this spelling exactly, so the first of the twins answers; the next
    // lookup has an exact match, which wins over the lower key.
    EXPECT_EQ(sharing.GetKeyByName(u"TWIN"), first);
    EXPECT_EQ(sharing.GetKeyByName(u"twin"), second);
}

TEST_F(DBCatalogTest, UniqueNamesStayWithinTheLimit) {
    const HBAbstractKey own = mNotes.Add(u"Name");
    mNotes.Add(u"name 2");
    mNotes.Add(unistring(100, u'x'));
    // The key names the member the name is meant for, whose present name does not count as taken;
    // KNull excuses nobody.
    const auto make = [&](unistring name, const HBAbstractKey& key = KNull) {
        EXPECT_TRUE(DBCatalogUniqueName(mNotes, key).MakeName(name));
        return name;
    };
    EXPECT_EQ(make(u"Free"), u"Free");
    // "Name" and "name 2" are both taken regardless of case, so the number moves on to 3 while the
    // caller's capitals stay.
    EXPECT_EQ(make(u"NAME"), u"NAME 3");
    EXPECT_EQ(make(u"Name", own), u"Name");
    // Cut to 100 characters the name is already taken, so it is cut further to make room for the
    // suffix: 98 plus 2 is 100 again.
    EXPECT_EQ(make(unistring(120, u'x')), unistring(98, u'x') + u" 2");
}

TEST_F(DBCatalogTest, ADuplicateHasItsOwnNameAndRemembersItsSource) {
    const DBCatalogMember source(mNotes, mNotes.Add(u"Plan", DBCatalogMember::kHidden));
    // The second pass finds "Plan Copy" taken, which forces a number onto the name; both copies
    // still point back to the same source UUID.
    for (int i = 0; i < 2; ++i) {
        DBCatalogMember copy(mNotes);
        ASSERT_EQ(copy.Duplicate(source), Error::kNone);
        ASSERT_EQ(copy.Commit(), Error::kNone);
        EXPECT_EQ(copy.GetMemberFlags(), DBCatalogMember::kHidden);
        EXPECT_EQ(copy.GetUUID(false), source.GetUUID());
        EXPECT_NE(copy.GetUUID(), source.GetUUID());
    }
    EXPECT_EQ(mNotes.Names(), "Plan,Plan Copy,Plan Copy 2");
}

TEST_F(DBCatalogTest, IteratorsFollowTheirOrderAndTheirFilters) {
    // The order may name members before they exist.
    ASSERT_EQ(mNotes.SetCustomList(std::vector{HBAbstractKey(3), HBAbstractKey(9), HBAbstractKey(1)}), Error::kNone);
    mNotes.Add(u"c");
    mNotes.Add(u"É");
    const HBAbstractKey folder = mNotes.Add(u"f", DBCatalogMember::kFolderStart);
    const HBAbstractKey end = mNotes.Add(u"B", DBCatalogMember::kFolderEnd);
    EXPECT_EQ(Walk(*mNotes.MakeIterator(DBCatalog::OrderingID::kKey)), "cÉfB");
    // É sorts as an e, between c and f, and case is ignored; ordering by character code would put
    // it last.
    EXPECT_EQ(Walk(*mNotes.MakeIterator(DBCatalog::OrderingID::kName)), "BcÉf");
    EXPECT_EQ(DBCatalogMember(mNotes, folder).GetFolderEnd()->GetKey(), end);

    DBCustomOrderIterator<NoteCatalog, DBCatalogMember> custom(mNotes, DBMemberIterator::Position::kEnd);
    // Listed members come first, then the rest by key: f, c, É, B. Walking back from the end gives
    // the reverse.
    EXPECT_EQ(Walk(custom, false), "BÉcf");
    custom.AddFilter(std::make_shared<DBTypeFilter>(mNotes));
    // Two of the four members pass the filter; asking for an index without an accessible member
    // gives KUnknown instead of failing.
    EXPECT_EQ(custom.GetNumberAccessible(), 2u);
    EXPECT_EQ(custom.GetIndexByKey(folder), 0u);
    EXPECT_EQ(custom[2].GetName(), u"É");
    EXPECT_EQ(custom[3].GetKey(), KUnknown);
}

TEST_F(DBCatalogTest, AWalkSurvivesDeletionsAndDoesNotMeetNewMembers) {
    for (const char16_t* name : {u"a", u"b", u"c"}) mNotes.Add(name);
    DBKeyIterator<NoteCatalog, DBCatalogMember> notes(mNotes);
    ASSERT_TRUE(notes.Next());
    ASSERT_EQ(notes.Current().Delete(), Error::kNone);
    // Removes a member the walk has not reached yet, after its current one is gone too; only c is
    // left of the walk's starting set.
    ASSERT_EQ(DBCatalogMember(mNotes, HBAbstractKey(2)).Delete(), Error::kNone);
    mNotes.Add(u"d");
    EXPECT_EQ(Walk(notes), "c");
    // Starting afresh takes in d, which was added during the first walk.
    notes.Reset();
    EXPECT_EQ(Walk(notes), "cd");
}

TEST_F(DBCatalogTest, OnlyTheCatalogsOwnDataWaitForItsCommit) {
    NoteCatalog theirs(mDatabase.OpenInNewSession());
    // A true result leaves the catalog open for editing, which is why the other session meets a
    // lock next.
    ASSERT_TRUE(mNotes.WriteDefaults());
    EXPECT_EQ(theirs.Open(), Error::kLockConflict);
    mNotes.SetMemberData(KDefaults, u"dropped");
    // Members commit by their own edits, so this one outlives the catalog's Abort.
    mNotes.Add(u"Stays");
    mNotes.Abort();
    // The catalog has no data of its own now, yet its member is still listed.
    EXPECT_FALSE(theirs.Exists());
    EXPECT_FALSE(theirs.HasMemberData(KDefaults));
    EXPECT_EQ(theirs.Names(), "Stays");

    ASSERT_EQ(theirs.Open(), Error::kNone);
    theirs.SetMemberData(KDefaults, u"kept");
    ASSERT_EQ(theirs.Commit(), Error::kNone);
    EXPECT_EQ(mNotes.GetMemberText(KDefaults), u"kept");
    // Defaults are present by now, so there is nothing to write.
    EXPECT_FALSE(mNotes.WriteDefaults());
}

TEST_F(DBCatalogTest, GeneratingUUIDsKeepsThoseThatExist) {
    const DBCatalogMember whole(mNotes, mNotes.Add(u"Whole"));
    DBCatalogMember bare(mNotes, mNotes.Add(u"Bare"));
    // Done without Open; the count of 2 below depends on the empty UUID having reached the member.
    bare.SetUUID(UUniqueID());
    const UUniqueID before = whole.GetUUID();
    uint64_t count = 0;
    ASSERT_TRUE(mNotes.GenerateUUIDs(nullptr, count, false));
    EXPECT_EQ(count, 2u);  // The bare member and the catalog.
    EXPECT_EQ(whole.GetUUID(), before);
    EXPECT_TRUE(bare.HasUUID());
    EXPECT_FALSE(mNotes.IsOpen());
}

TEST_F(DBCatalogTest, AnItemListWritesThroughAClosedOwnerAndWaitsForAnOpenOne) {
    DBCatalogMember note(mNotes, mNotes.Add(u"Owner"));
    DBCatalogItemList items(note);
    HBAbstractKey first, second;
    items.MakeDataKey(first);
    // A key that is already made is kept and uses up no number, which is why the second key comes
    // out as 2.
    items.MakeDataKey(first);
    EXPECT_TRUE(items.GenerateUUID(first, false));
    ASSERT_EQ(note.Open(), Error::kNone);
    items.MakeDataKey(second);
    EXPECT_EQ(second, HBAbstractKey(2));
    items.DeleteExtendedData(first);
    // A null key must delete nothing; if it were taken as the list itself, the key counter checked
    // below would go too.
    items.DeleteExtendedData(KNull);
    EXPECT_FALSE(items.HasUUID(first));
    EXPECT_TRUE(items.GetDataPos().HasValue(KSerNum));
    note.Abort();

    NoteCatalog notes(mDatabase.Reopen());
    DBCatalogMember stored(notes, note.GetKey());
    // The UUID was written while the owner was closed, so it was stored at once; its deletion
    // belonged to the aborted edit.
    EXPECT_TRUE(DBCatalogItemList(stored).HasUUID(first));
}

TEST_F(DBCatalogTest, ReadingANameAgainRunsNoStatement) {
    const HBAbstractKey key = mNotes.Add(u"Cached");
    const SqlDatabase& sql = mDatabase.Reopen().GetFile()->GetDatabase();
    const auto read = [&] {
        // A new catalog object for each read, so whatever saves the statements must outlive the
        // catalog.
        NoteCatalog notes(mDatabase.File());
        EXPECT_EQ(DBCatalogMember(notes, notes.GetKeyByName(u"cached")).GetName(), u"Cached");
        // Also asks for a key that does not exist, since absence has to be answered without a
        // statement as well.
        EXPECT_FALSE(notes.MemberExists(HBAbstractKey(key.GetSerialKeyValue() + 1)));
    };
    read();
    const uint64_t statements = sql.GetStatementCount();
    read();
    EXPECT_EQ(sql.GetStatementCount(), statements);
}

TEST_F(DBCatalogTest, SessionsOnSeveralThreadsGetDistinctKeys) {
    std::vector<std::jthread> threads;
    for (char16_t id = u'a'; id < u'e'; ++id) {
        // The capture is evaluated on the main thread, so sessions are opened one after another
        // and only their use runs in parallel.
        threads.emplace_back([&file = mDatabase.OpenInNewSession(), id] {
            NoteCatalog notes(file);
            for (int i = 0; i < 10; ++i) {
                const unistring name = id + unistring::NumToString(i);
                const HBAbstractKey key = notes.Add(name);
                EXPECT_EQ(notes.GetKeyByName(name), key);
            }
        });
    }
    // Destroying a jthread joins it, so all the adding is finished before the count.
    threads.clear();
    // Four threads add ten members each; two sessions given the same key would leave fewer than
    // 40.
    EXPECT_EQ(mNotes.GetMemberCount(), 40u);
}

}  // namespace
}  // namespace Zelto::Test
