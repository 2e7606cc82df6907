/*
 * Checks how catalog members, lists of items and the index of pasted ids travel as XML, through
 * the clipboard or through a tree of the caller. NoteTransfer and ItemTransfer supply the writing
 * and reading hooks, and the base classes call them. A copy serializes the chosen keys and puts
 * the document on the clipboard; a paste takes the ids from the index, may reserve a member for
 * each, and then reads the elements, which find their reserved keys through the reference mapper.
 * Source and target are catalogs in one temporary database, told apart by their keys. AddChild and
 * SetAttribute put the new node in front, so writers that care about order work from last to
 * first.
 */
#include "TransferTestSupport.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/ObjectTransferObjectListBase.h"
#include "support/datacore/NoteCatalog.h"
#include "support/datacore/TempDatabase.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

// Differs from the key of the source catalog, and from the 122 that one test uses for a third
// catalog, so that their members do not mix in the shared file.
constexpr HBAbstractKey kOtherNotes{121};
/// Where a pasted note keeps the key of the note that its "next" names.
constexpr HBAbstractKey kNextKey{50};
constexpr uint16_t kNoteTransferType = 0x7001;

// Lets UUIDs be compared by value rather than by the spelling of their digits. A text that does
// not parse fails the test, but the function still returns.
UUniqueID FromHex(const unistring& hex) {
    UUniqueID uuid;
    EXPECT_TRUE(uuid.SetFromHex(hex)) << hex.ToUTF8();
    return uuid;
}

/// Moves notes as "Note" elements with their name, id and the id of another note. The note named "Broken" fails the
/// read, after the notes before it were committed.
class NoteTransfer : public ObjectTransferCatalogBase {
public:
    // With reserves set, the members exist before the elements are read; otherwise the read
    // creates each one itself.
    explicit NoteTransfer(bool reserves = false) : ObjectTransferCatalogBase(kNoteTransferType), mReserves(reserves) {}

    std::map<HBAbstractKey, HBAbstractKey> next;  ///< Written as "next" on copy.

    unistring GetXMLParentTag() const override { return u"NoteCatalog"; }

    // Commits an unnamed member right away and hands out its key, so that elements can refer to it
    // before its own element is reached. On an error the key stays as it was.
    Error PrecreateCatalogMember(HBAbstractKey& key) override {
        if (!mReserves) return ObjectTransferCatalogBase::PrecreateCatalogMember(key);
        DBCatalogMember note(*GetCatalog());
        if (const Error error = note.Create()) return error;
        if (const Error error = note.Commit()) return error;
        key = note.GetKey();
        return {};
    }

    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* root) override {
        if (mFailWriting) return false;
        TF_XML_Result* catalog = xml.AddChild(GetXMLParentTag(), {}, root);
        // Runs backwards because AddChild puts each element in front: for the keys 9 and 10 the
        // note 10 is added first, and the document then lists 9 before 10.
        for (auto key = GetKeys()->rbegin(); key != GetKeys()->rend(); ++key) {
            TF_XML_Result* note = xml.AddChild(u"Note", {}, catalog);
            // The contains check keeps next[*key] from adding an empty entry for a note that has
            // none. Attributes go in front too, so an element reads name, id, next.
            if (next.contains(*key)) xml.SetAttribute(u"next", Id(next[*key]), note);
            xml.SetAttribute(u"id", Id(*key), note);
            xml.SetAttribute(u"name", GetCatalog()->GetMemberName(*key), note);
        }
        return true;
    }

    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* catalog) override {
        // Counted before anything can fail, so Reads tells whether the base got as far as this
        // hook.
        ++mReads;
        for (TF_XML_Result* element = xml.GetFirstChild(catalog); element; element = xml.GetNextPeer(element)) {
            const unistring name = xml.GetAttribute(u"name", element);
            if (name == u"Broken") return false;
            // The lookup gives KUnknown when nothing was reserved for the id.
            const HBAbstractKey reserved = GetReferenceMapper().GetReferenceKey(name, xml.GetAttribute(u"id", element));
            DBCatalogMember note(*GetCatalog(), reserved);
            // A reserved member already exists and is opened to be filled; otherwise a new one is
            // created. Either call returns an Error, which is true on failure and ends the read.
            if (reserved == KUnknown ? note.Create() : note.Open()) return false;
            if (note.SetName(name)) return false;
            const unistring next = xml.GetAttribute(u"next", element);
            // Looks up by id alone. If the named note stands later in the document, its key can be
            // known here only because it was reserved.
            if (!next.empty()) note.SetMemberData(kNextKey, GetReferenceMapper().GetReferenceKey({}, next));
            if (note.Commit()) return false;
        }
        return true;
    }

    void FailWriting() { mFailWriting = true; }
    int Reads() const { return mReads; }

private:
    // The serial value of the key is the id in the document, so the tenth note added to a new
    // catalog is written with id 10.
    static unistring Id(const HBAbstractKey& key) { return unistring::NumToString(key.GetSerialKeyValue()); }

    bool mReserves;
    bool mFailWriting = false;
    int mReads = 0;
};

class ObjectTransferCatalogBaseTest : public testing::Test {
protected:
    /// Copies the notes of the given names from the first catalog.
    void Copy(const std::vector<const char16_t*>& names) {
        NoteTransfer transfer;
        transfer.SetCatalogs(&mSource, nullptr);
        std::vector<HBAbstractKey> keys;
        for (const char16_t* name : names) keys.push_back(mSource.GetKeyByName(name));
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(transfer.TransferFromSource(&keys));
    }

    // Declared before the catalogs because they are built from its file, and so destroyed after
    // them.
    TempDatabase mDatabase;
    TransferServices mServices;
    NoteCatalog mSource{mDatabase.File()};
    NoteCatalog mTarget{mDatabase.File(), kOtherNotes};
};

// Ten notes are needed to get the ids 9 and 10, whose order as text, "10" before "9", differs from
// their order as numbers. Note 9 is copied twice: the header counts all three written members, the
// index the two different ids.
TEST_F(ObjectTransferCatalogBaseTest, ACopyHoldsTheHeaderTheIndexAndTheMembers) {
    for (int i = 1; i <= 10; ++i) mSource.Add(u"Note " + unistring::NumToString(i));
    Copy({u"Note 9", u"Note 10", u"Note 9"});
    const std::string text = mServices.ClipboardText();
    // The finished document goes to the clipboard in a single put.
    EXPECT_EQ(mServices.Clipboard().mPuts, 1);
    EXPECT_TRUE(text.starts_with(R"(<?xml version="1.0" encoding="utf-16"?><TFObjectTransfer membercount="3" )"))
        << text;
    EXPECT_NE(text.find(R"(version="1" Source="TransferTest")"), std::string::npos) << text;
    // The index holds each id once, in the order of their texts.
    EXPECT_NE(text.find(R"(<PasteIndexList membercount="2"><Object id="10"></Object><Object id="9"></Object>)"
                        R"(</PasteIndexList></TFObjectTransfer>)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(<NoteCatalog><Note name="Note 9" id="9"></Note><Note name="Note 10" id="10"></Note>)"
                        R"(<Note name="Note 9" id="9"></Note></NoteCatalog>)"),
              std::string::npos)
        << text;
}

// Copy asserts that the transfer succeeds, so a copy without keys is no error: it gives a complete
// document with an empty catalog and both counts at 0.
TEST_F(ObjectTransferCatalogBaseTest, AnEmptyCopyStillWritesItsIndex) {
    Copy({});
    const std::string text = mServices.ClipboardText();
    EXPECT_NE(text.find(R"(<TFObjectTransfer membercount="0" )"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<NoteCatalog></NoteCatalog><PasteIndexList membercount="0"></PasteIndexList>)"),
              std::string::npos)
        << text;
}

// Without a catalog the copy returns false. When the serialization fails it returns true all the
// same, so the unchanged clipboard is the sign that nothing was copied.
TEST_F(ObjectTransferCatalogBaseTest, ACopyNeedsACatalogAndAClipboardAndKeepsTheClipboardWhenWritingFails) {
    std::vector<HBAbstractKey> keys = {mSource.Add(u"One")};
    NoteTransfer unset;
    EXPECT_FALSE(unset.TransferFromSource(&keys));

    NoteTransfer failing;
    failing.SetCatalogs(&mSource, nullptr);
    failing.FailWriting();
    mServices.SetClipboardText("before");
    EXPECT_TRUE(failing.TransferFromSource(&keys));
    EXPECT_EQ(mServices.ClipboardText(), "before");

    // Comes last because the steps above need a clipboard to compare. From here on copying,
    // pasting and CanTransfer(false) all return false.
    ObjectTransferServicesBase::DestroyClipboard();
    NoteTransfer transfer;
    transfer.SetCatalogs(&mSource, nullptr);
    EXPECT_FALSE(transfer.TransferFromSource(&keys));
    EXPECT_FALSE(transfer.TransferToDestination(&keys));
    EXPECT_FALSE(transfer.CanTransfer(false));
}

TEST_F(ObjectTransferCatalogBaseTest, APasteCreatesTheMembersAsItReadsThem) {
    mSource.Add(u"One");
    mSource.Add(u"Two");
    Copy({u"One", u"Two"});
    NoteTransfer transfer;
    transfer.SetCatalogs(&mTarget, nullptr);
    // Starts with an entry, so that the empty vector afterwards shows that the paste cleared it.
    std::vector<HBAbstractKey> keys = {KUnknown};
    ASSERT_TRUE(transfer.TransferToDestination(&keys));
    EXPECT_EQ(mTarget.Names(), "One,Two");
    // Nothing could be reserved.
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(mTarget.IsOpen());

    // The first paste does not use up the clipboard, so the same document can go into a third
    // catalog. A null key vector is accepted, and the members are read all the same.
    NoteCatalog third(mDatabase.File(), HBAbstractKey{122});
    NoteTransfer withoutIndex;
    withoutIndex.SetCatalogs(&third, nullptr);
    ASSERT_TRUE(withoutIndex.TransferToDestination(nullptr));
    EXPECT_EQ(third.Names(), "One,Two");
}

// Note 9 stands first in the document and refers to note 10 behind it. The reference can be
// resolved because both members were created before the first element was read.
TEST_F(ObjectTransferCatalogBaseTest, ReservedMembersLetReferencesReachMembersReadLater) {
    for (int i = 1; i <= 10; ++i) mSource.Add(u"Note " + unistring::NumToString(i));
    mTarget.Add(u"Already there");
    NoteTransfer copy;
    copy.SetCatalogs(&mSource, nullptr);
    const HBAbstractKey first = mSource.GetKeyByName(u"Note 9"), second = mSource.GetKeyByName(u"Note 10");
    // Names the target by its key in the source catalog; the paste has to turn this into the key
    // that the copy of note 10 gets in the target.
    copy.next[first] = second;
    std::vector<HBAbstractKey> copied = {first, second};
    ASSERT_TRUE(copy.TransferFromSource(&copied));

    NoteTransfer paste(true);
    paste.SetCatalogs(&mTarget, nullptr);
    std::vector<HBAbstractKey> keys;
    ASSERT_TRUE(paste.TransferToDestination(&keys));
    ASSERT_EQ(keys.size(), 2u);
    // Reserved in the order of the id texts: "10" before "9".
    EXPECT_EQ(mTarget.GetMemberName(keys[0]), u"Note 10");
    EXPECT_EQ(mTarget.GetMemberName(keys[1]), u"Note 9");
    // Confirms by serial value that note 10 was created before note 9.
    EXPECT_LT(keys[0].GetSerialKeyValue(), keys[1].GetSerialKeyValue());
    HBAbstractKey next;
    ASSERT_TRUE(DBCatalogMember(mTarget, keys[1]).GetMemberData(kNextKey, next));
    // The stored reference is the new key in the target and not the id 10 from the document.
    EXPECT_EQ(next, keys[0]);
    EXPECT_EQ(mTarget.Names(), "Already there,Note 10,Note 9");
}

// The index lists the ids 1, 2 and 3, but there are elements for 1 and 3 alone. A member reserved
// for 2 would show up as a third key, a third reference and another entry in Names.
TEST_F(ObjectTransferCatalogBaseTest, NothingIsReservedForAMemberThatTheIndexNamesAndTheDocumentLacks) {
    mTarget.Add(u"Kept");
    mServices.SetClipboardText(
        R"(<TFObjectTransfer version="1"><PasteIndexList membercount="3"><Object id="1"/><Object id="2"/>)"
        R"(<Object id="3"/></PasteIndexList><NoteCatalog><Note name="First" id="1"/><Note name="Third" id="3"/>)"
        R"(</NoteCatalog></TFObjectTransfer>)");
    NoteTransfer transfer(true);
    transfer.SetCatalogs(&mTarget, nullptr);
    std::vector<HBAbstractKey> keys;
    ASSERT_TRUE(transfer.TransferToDestination(&keys));
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(mTarget.Names(), "Kept,First,Third");
    EXPECT_EQ(transfer.GetReferenceMapper().GetReferences().size(), 2u);
}

// The documents are, in order: no XML, a root that is not closed, another root, an index without a
// catalog, a catalog of another kind, and a catalog behind the closed root. The paste returns true
// for each of them, so the caller learns from the empty key vector that nothing arrived.
TEST_F(ObjectTransferCatalogBaseTest, DocumentsThatCannotBeReadChangeNothing) {
    mTarget.Add(u"Kept");
    const std::string member = R"(<NoteCatalog><Note name="New" id="1"/></NoteCatalog>)";
    const std::string index = R"(<PasteIndexList membercount="1"><Object id="1"/></PasteIndexList>)";
    const std::vector<std::string> documents = {
        "not XML at all <",
        "<TFObjectTransfer version=\"1\">" + member,
        "<TFAdd_on version=\"1\">" + index + member + "</TFAdd_on>",
        "<TFObjectTransfer version=\"1\">" + index + "</TFObjectTransfer>",
        "<TFObjectTransfer version=\"1\">" + index + "<LayoutCatalog/></TFObjectTransfer>",
        "<TFObjectTransfer version=\"1\"></TFObjectTransfer>" + member,
    };
    for (const std::string& document : documents) {
        mServices.SetClipboardText(document);
        // Tried with reservation as well, because a member reserved before the document was
        // checked would stay behind in the target.
        for (const bool reserves : {false, true}) {
            NoteTransfer transfer(reserves);
            transfer.SetCatalogs(&mTarget, nullptr);
            std::vector<HBAbstractKey> keys;
            EXPECT_TRUE(transfer.TransferToDestination(&keys)) << document;
            EXPECT_EQ(transfer.Reads(), 0) << document;
            EXPECT_TRUE(keys.empty()) << document;
            EXPECT_EQ(mTarget.Names(), "Kept") << document;
        }
    }
    // An empty clipboard differs from an unreadable document: here the paste returns false.
    mServices.SetClipboardText("");
    NoteTransfer transfer;
    transfer.SetCatalogs(&mTarget, nullptr);
    EXPECT_FALSE(transfer.TransferToDestination(nullptr));
}

// The second of three notes fails the read after the first was committed to the staged catalog,
// and the paste has to undo that commit too.
TEST_F(ObjectTransferCatalogBaseTest, AFailedPasteIntoASchemaLeavesTheCatalogAsItWas) {
    mTarget.Add(u"Kept");
    mServices.SetClipboardText(
        R"(<TFObjectTransfer version="1"><PasteIndexList membercount="3"><Object id="1"/><Object id="2"/>)"
        R"(<Object id="3"/></PasteIndexList><NoteCatalog><Note name="First" id="1"/><Note name="Broken" id="2"/>)"
        R"(<Note name="Third" id="3"/></NoteCatalog></TFObjectTransfer>)");
    for (const bool reserves : {false, true}) {
        DBSchema schema(mDatabase.File());
        // The transfer works on the schema's staged catalog, not on mTarget, which is compared
        // after the schema is committed.
        NoteCatalog& staged = schema.GetCatalog<NoteCatalog>(kOtherNotes, kOtherNotes);
        NoteTransfer transfer(reserves);
        transfer.SetCatalogs(&staged, nullptr);
        std::vector<HBAbstractKey> keys;
        EXPECT_TRUE(transfer.TransferToDestination(&keys));
        EXPECT_EQ(transfer.Reads(), 1);
        // The vector keeps the three reserved keys although their members are gone again, so
        // neither its size nor the return value shows that the paste succeeded.
        EXPECT_EQ(keys.size(), reserves ? 3u : 0u);
        EXPECT_EQ(staged.Names(), "Kept") << reserves;
        // Committing carries over whatever is still staged, so a leftover note would appear in
        // mTarget in the next check.
        ASSERT_EQ(schema.Commit(), Error::kNone);
        EXPECT_EQ(mTarget.Names(), "Kept") << reserves;
    }
}

// Names are matched with their case, and the element has to come after the root: a NoteCatalog in
// front of TFObjectTransfer does not count. CanTransfer(false) gives the same answer as the
// clipboard check, while CanTransfer(true) holds even for an empty clipboard.
TEST_F(ObjectTransferCatalogBaseTest, ThePasteLooksForItsElementAfterTheTransferRoot) {
    NoteTransfer transfer;
    const struct {
        const char* text;
        bool relevant;
    } cases[] = {
        {"<TFObjectTransfer><NoteCatalog/></TFObjectTransfer>", true},
        {"<TFObjectTransfer><LayoutCatalog/></TFObjectTransfer>", false},
        {"<NoteCatalog/><TFObjectTransfer/>", false},
        {"<tfobjecttransfer><NoteCatalog/></tfobjecttransfer>", false},
        {"<TFObjectTransfer><notecatalog/></TFObjectTransfer>", false},
        {"", false},
    };
    for (const auto& c : cases) {
        mServices.SetClipboardText(c.text);
        EXPECT_EQ(transfer.RelevantXMLOnClipboard(), c.relevant) << c.text;
        EXPECT_EQ(transfer.CanTransfer(false), c.relevant) << c.text;
        EXPECT_TRUE(transfer.CanTransfer(true)) << c.text;
    }
}

// In modes 2 and 11 the owner in the document wins, and in mode 2 the transfer's owner fills in
// when the document has none. In mode 9 the transfer's owner is used although the document names
// another.
TEST_F(ObjectTransferCatalogBaseTest, APastedMemberTakesItsTagsAndIdentityFromItsElement) {
    const unistring transferOwner = UUniqueID::GenerateAsHex(), documentOwner = UUniqueID::GenerateAsHex();
    const unistring pastedUUID = UUniqueID::GenerateAsHex();
    const struct {
        bool ownerInDocument;
        uint32_t mode;
        // Refers to one of the strings above, which outlive the table.
        const unistring& expectedOwner;
    } cases[] = {
        {true, 2, documentOwner},
        {false, 2, transferOwner},
        {true, 9, transferOwner},
        {true, 11, documentOwner},
    };
    for (const auto& c : cases) {
        const auto tree = MakeRefCounted<TF_XML_Results>();
        TF_XML_Result* element = tree->AddPeer(u"Note", {});
        tree->AddChild(u"UUID", pastedUUID, element);
        tree->AddChild(u"TagList", u"Reviewed", element);
        if (c.ownerInDocument) tree->AddChild(u"OwnerID", documentOwner, element);
        DynTempXML_ProcessingInfo info;
        info.processingMode = c.mode;
        NoteTransfer transfer;
        transfer.SetOwnerID(transferOwner);
        transfer.SetProcessingInfo(&info);
        DBCatalogMember note(mTarget);
        ASSERT_EQ(note.Create(), Error::kNone);
        transfer.DoPreCommitProcessing(tree.get(), element, note);
        EXPECT_EQ(FromHex(note.GetOwnerID()), FromHex(c.expectedOwner)) << c.mode << c.ownerInDocument;
        // Asked with false, the member gives the UUID from its element; asked with true, it gives
        // its own, which must be a different one.
        EXPECT_EQ(note.GetUUID(false), FromHex(pastedUUID)) << c.mode;
        EXPECT_NE(note.GetUUID(true), note.GetUUID(false));
        EXPECT_TRUE(note.HasTag(u"Reviewed"));
        // The member is there just to be inspected, so it is dropped and not committed before the
        // next case creates another.
        note.Abort();
    }
    DBCatalogMember untouched(mTarget);
    ASSERT_EQ(untouched.Create(), Error::kNone);
    NoteTransfer transfer;
    transfer.SetOwnerID(transferOwner);
    // Without a processing info, a tree and an element, not even the transfer's own owner is
    // written.
    transfer.DoPreCommitProcessing(nullptr, nullptr, untouched);
    EXPECT_EQ(untouched.GetOwnerID(), u"");
}

// Three items cover the cases: fresh has no UUID of its own and gets one because its element
// carries a UUID, named keeps the one it has, and bare gets none because its element has none. The
// owner is set on all three.
TEST_F(ObjectTransferCatalogBaseTest, APastedItemGetsAnOwnUUIDOnlyWhenItBroughtOneAndHasNone) {
    const unistring pastedUUID = UUniqueID::GenerateAsHex();
    DBCatalogMember note(mTarget);
    ASSERT_EQ(note.Create(), Error::kNone);
    DBCatalogItemList items(note);
    HBAbstractKey fresh, named, bare;
    items.MakeDataKey(fresh);
    items.MakeDataKey(named);
    items.MakeDataKey(bare);
    const UUniqueID own = UUniqueID::Generate();
    // The last argument marks this as the item's own UUID, the same one that GetUUID and HasUUID
    // look at when given true.
    items.SetUUID(named, own, true);

    const auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* step = tree->AddPeer(u"Step", {});
    tree->AddChild(u"UUID", pastedUUID, step);
    TF_XML_Result* plain = tree->AddPeer(u"Step", {});
    NoteTransfer transfer;
    transfer.SetOwnerID(u"owner of the paste");
    transfer.DoPreCommitProcessing_ObjList(tree.get(), step, &items, fresh);
    transfer.DoPreCommitProcessing_ObjList(tree.get(), step, &items, named);
    transfer.DoPreCommitProcessing_ObjList(tree.get(), plain, &items, bare);

    EXPECT_EQ(items.GetUUID(fresh, false), FromHex(pastedUUID));
    EXPECT_TRUE(items.HasUUID(fresh, true));
    // The item's own UUID is newly made and not a second copy of the pasted one.
    EXPECT_NE(items.GetUUID(fresh, true), FromHex(pastedUUID));
    EXPECT_EQ(items.GetUUID(named, true), own);
    EXPECT_FALSE(items.HasUUID(bare, true));
    EXPECT_FALSE(items.HasUUID(bare, false));
    for (const HBAbstractKey& item : {fresh, named, bare}) {
        EXPECT_EQ(items.GetOwnerID(item), u"owner of the paste");
    }
    note.Abort();
}

/// Writes one "Item" per index below the element, and counts what it reads.
class ItemTransfer : public ObjectTransferObjectListBase {
public:
    ItemTransfer() : ObjectTransferObjectListBase(0x7002) {}
    unistring GetXMLParentTag() const override { return u"ObjectList"; }
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override {
        // Needs a list of indexes, since the pointer is not checked. The items come out in
        // reverse, because AddChild puts each in front: the indexes 2, 1 are written as 1, 2.
        for (const uint32_t index : *GetIndexes()) {
            xml.SetAttribute(u"index", unistring::NumToString(index), xml.AddChild(u"Item", {}, element));
        }
        return true;
    }
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override {
        // Adds to the count and never resets it, so the totals expected in the paste test run on
        // from call to call.
        for (TF_XML_Result* item = xml.GetFirstChild(element); item; item = xml.GetNextPeer(item)) ++read;
        return true;
    }
    int read = 0;
};

TEST_F(ObjectTransferCatalogBaseTest, ListsCopyIntoTheCallersDocumentOrThroughTheClipboard) {
    ItemTransfer transfer;
    std::vector<uint32_t> indexes = {2, 1};
    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* list = tree->AddPeer(u"ObjectList", {});
    mServices.SetClipboardText("before");
    // Writes straight into the caller's element without an envelope, and with the last argument
    // false the clipboard keeps its text.
    ASSERT_TRUE(transfer.TransferFromSource(&indexes, tree, list, false));
    EXPECT_EQ(Rendered(tree), R"(<ObjectList><Item index="1"></Item><Item index="2"></Item></ObjectList>)");
    EXPECT_EQ(mServices.ClipboardText(), "before");

    RefCountedObjPtr<TF_XML_Results> made;
    // Without indexes the call still succeeds and makes a tree that holds the bare envelope, but
    // the clipboard is left alone although the last argument is true.
    ASSERT_TRUE(transfer.TransferFromSource(nullptr, made, nullptr, true));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Rendered(made), R"(<TFObjectTransfer version="1" Source="TransferTest"></TFObjectTransfer>)");
    EXPECT_EQ(mServices.ClipboardText(), "before");

    RefCountedObjPtr<TF_XML_Results> copied;
    // With no element given, the items go directly below the root of the new tree, and this time
    // the document also reaches the clipboard.
    ASSERT_TRUE(transfer.TransferFromSource(&indexes, copied, nullptr, true));
    EXPECT_EQ(Rendered(copied), R"(<TFObjectTransfer version="1" Source="TransferTest"><Item index="1"></Item>)"
                                R"(<Item index="2"></Item></TFObjectTransfer>)");
    EXPECT_TRUE(mServices.ClipboardText().starts_with(R"(<?xml version="1.0" encoding="utf-16"?><TFObjectTransfer)"));
}

TEST_F(ObjectTransferCatalogBaseTest, ListsPasteFromTheCallersElementOrFromTheClipboard) {
    ItemTransfer transfer;
    std::vector<uint32_t> indexes;
    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* list = tree->AddPeer(u"ObjectList", {});
    tree->AddChild(u"Item", {}, list);
    // A null vector makes the paste succeed without reading; an empty one, as in the next call, is
    // enough to have the items read.
    EXPECT_TRUE(transfer.TransferToDestination(nullptr, tree, list));
    EXPECT_EQ(transfer.read, 0);
    EXPECT_TRUE(transfer.TransferToDestination(&indexes, tree, list));
    EXPECT_EQ(transfer.read, 1);

    mServices.SetClipboardText("<TFObjectTransfer><ObjectList><Item/><Item/></ObjectList></TFObjectTransfer>");
    RefCountedObjPtr<TF_XML_Results> pasted;
    EXPECT_TRUE(transfer.TransferToDestination(&indexes, pasted, nullptr));
    // One item from the caller's tree and two from the clipboard make three.
    EXPECT_EQ(transfer.read, 3);
    ASSERT_NE(pasted, nullptr);

    // A document that breaks off still gives true and a tree, but no item is read from it, so the
    // count stays at 3.
    mServices.SetClipboardText("<TFObjectTransfer><ObjectList>");
    RefCountedObjPtr<TF_XML_Results> broken;
    EXPECT_TRUE(transfer.TransferToDestination(&indexes, broken, nullptr));
    EXPECT_EQ(transfer.read, 3);
    EXPECT_NE(broken, nullptr);

    mServices.SetClipboardText("");
    RefCountedObjPtr<TF_XML_Results> none;
    EXPECT_FALSE(transfer.TransferToDestination(&indexes, none, nullptr));
    std::vector<HBAbstractKey> keys;
    // The copy by catalog keys, inherited along with the list functions, returns false for a list
    // transfer.
    EXPECT_FALSE(transfer.TransferFromSource(&keys));
}

}  // namespace
}  // namespace Zelto::Test

namespace Zelto::Test {
namespace {

TEST(ObjectTransferReferenceMapperTest, ReadsTheIndexItWritesAndSkipsWhatIsNoObject) {
    ObjectTransfer_ReferenceMapper mapper;
    // The repeated 9 is kept once, and the index is sorted by text, which gives 10, 2, 9. It is
    // written in front of the Other element that was there before.
    for (const char16_t* id : {u"9", u"10", u"9", u"2"}) mapper.AddReference(u"ignored", id);
    const auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = tree->AddPeer(u"TFObjectTransfer", {});
    tree->AddChild(u"Other", {}, root);
    mapper.SaveReferences(*tree, root);
    EXPECT_EQ(Rendered(tree), R"(<TFObjectTransfer><PasteIndexList membercount="3"><Object id="10"></Object>)"
                              R"(<Object id="2"></Object><Object id="9"></Object></PasteIndexList><Other></Other>)"
                              R"(</TFObjectTransfer>)");
    // A null parent is accepted, and the index written above is still found afterwards.
    mapper.SaveReferences(*tree, nullptr);

    TF_XML_Result* index = tree->GetNextChildByName(u"PasteIndexList", root);
    // The upper case name is accepted as an object. It has no id, so it is loaded under the empty
    // id and appears as "=0" below, while Member is skipped.
    tree->SetAttribute(u"name", u"Named", tree->AddChild(u"OBJECT", {}, index));
    tree->AddChild(u"Member", {}, index);
    ObjectTransfer_ReferenceMapper loaded;
    loaded.LoadReferences(*tree, root);
    std::vector<std::string> ids;
    for (const auto& [id, serial] : loaded.GetReferences()) ids.push_back(id.ToUTF8() + "=" + std::to_string(serial));
    EXPECT_EQ(ids, (std::vector<std::string>{"=0", "10=0", "2=0", "9=0"}));
    // The id is known, but no member was created for it yet, so its serial is 0 and the lookup
    // answers KUnknown.
    EXPECT_EQ(loaded.GetReferenceKey({}, u"10"), KUnknown);

    // Starts with an entry to show that the vector is cleared even though the call fails for want
    // of a catalog.
    std::vector<HBAbstractKey> keys = {KNull};
    EXPECT_EQ(loaded.CreateObjects(nullptr, keys), Error::kCommandInvalid);
    EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace Zelto::Test
