/*
 * Stores files, persistent values and fonts in a temporary database and checks what can be read
 * back, often after db.Reopen(). A binary value goes in through Save, which gives it a library
 * key; equal content shares one key, and a reference count for each key decides how long the item
 * lives. Persistent values and the recoverer work on the same counts, so several expected numbers
 * are sums over the steps before them. Those steps cannot be reordered or dropped without counting
 * again.
 */
#include <gtest/gtest.h>

#include "basekit/crypto/CRCContext.h"
#include "basekit/stream/StringSwapStream.h"
#include "basekit/thread/Task.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/library/DBFontEntry.h"
#include "datacore/library/DBLibraryMember.h"
#include "datacore/library/DBLibraryRecoverer.h"
#include "datacore/library/DBPersistentStore.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/resource/DBLogger.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto {
namespace {

using namespace Zelto::Test;
using CodeSet = SystemFontID::CodeSet;

// Each value gets the same path, so two of them differ by their bytes alone, and equal bytes can
// be expected to compare equal and to share a library key.
DBBinaryData MakeFile(std::string_view bytes) {
    DBBinaryData data;
    Must(data.LoadFromBytes(UniversalPath::FromPosixPath("/folder/notes.txt"), QuadChar::kType_FILE, bytes));
    return data;
}

TEST(BinaryDataTest, LoadsAndMeasuresAPicture) {
    const TempFolder folder;
    // Four pixels by two at 144 to the inch, under a misleading name.
    WriteFile(folder / "picture.jpg", RunPython(R"(
import struct, sys, zlib
def chunk(kind, data): return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 2, 8, 0, 0, 0, 0)) +
    chunk(b"pHYs", struct.pack(">IIB", 5669, 5669, 1)) + chunk(b"IDAT", zlib.compress(bytes(10))) + chunk(b"IEND", b""))
)")
                                          .output);
    // The expected numbers follow from the picture's header: 5669 pixels a metre times 0.0254 is
    // 143.99, rounded to 144 an inch. Four pixels by two at that density measure 2 by 1 in units
    // of 1/72 inch.
    DBBinaryData data;
    Must(data.LoadImageFromFile(UniversalPath::FromPosixPath(folder / "picture.jpg")));
    EXPECT_EQ(data.GetDPI(), (CoordSize{144, 144}));
    EXPECT_EQ(data.GetImageDimensions(), (CoordSize{2, 1}));
    EXPECT_EQ(data.GetFileName().GetUserEntryFormat(), u"image:picture.jpg");
    // The JPEG comes in as a further stream; the PNG that was loaded has to stay the master.
    Must(data.GenerateFallbackImage());
    EXPECT_TRUE(data.HasStream(QuadChar::kType_JPEG));
    EXPECT_EQ(data.GetMasterType(), QuadChar::kType_PNG);

    WriteFile(folder / "notes.txt", "text");
    // The refused load must leave the picture in place, because the loop below copies the streams
    // of this same value and still expects a PNG.
    EXPECT_EQ(data.LoadImageFromFile(UniversalPath::FromPosixPath(folder / "notes.txt")), Error::kWrongFileType);
    DBBinaryData reversed;
    // Each stream goes in at index 0, so the last one ends up first. Neither the master type nor
    // the digest may depend on that order.
    for (int i = 0; i < data.GetCount(); ++i) Must(reversed.InsertStream(data.GetType(i), data.GetData(i), 0));
    EXPECT_EQ(reversed.GetMasterType(), QuadChar::kType_PNG);
    EXPECT_EQ(reversed.GetContentDigest(), data.GetContentDigest());
}

TEST(BinaryDataTest, CopiesAreIndependentAndDamageIsRefused) {
    DBBinaryData data = MakeFile("a");
    const DBBinaryData copy = data;
    // The appended bytes make "abc", whose well-known MD5 is expected below, while the copy keeps
    // its "a". kType_MAIN finds the FILE stream here and the ZLIB stream further down.
    Must(data.AppendToStream(QuadChar::kType_FILE, "bc"));
    EXPECT_EQ(copy.GetData(QuadChar::kType_MAIN), "a");
    EXPECT_EQ(data.GetMasterMD5(), u"900150983CD24FB0D6963F7D28E17F72");
    // Without content there is nothing to recognise it by, so that no two such values pass for the same.
    EXPECT_EQ(DBBinaryData().GetMasterMD5(), u"");
    DBBinaryData glyph;
    Must(glyph.InsertStream(QuadChar::kType_GLYPH, "<svg/>"));
    EXPECT_EQ(glyph.GetMasterMD5(), u"");

    StringSwapStream stream;
    data.Write(stream);
    // Without its last byte the stream runs out inside the value. Read then has to mark the stream
    // as failed and leave the value empty, not half filled.
    SwapIStream cut(BlobProxy(stream.GetBytes()).Slice(0, stream.GetBytes().size() - 1));
    data.Read(cut);
    EXPECT_FALSE(cut.IsGood());
    EXPECT_TRUE(data.IsEmpty());

    const std::string packed =
        RunPython("import sys, zlib; sys.stdout.buffer.write(zlib.compress(b'x' * 99999))").output;
    ByteBuffer bytes;
    Must(data.InsertStream(QuadChar::kType_ZLIB, packed));
    // Writing the stream out also inflates it, so the few packed bytes come back as 99999 letters.
    Must(data.WriteStreamToByteBuffer(QuadChar::kType_MAIN, bytes));
    EXPECT_EQ(bytes.AsString(), std::string(99999, 'x'));
    // The first 20 bytes are a proper beginning without an end. Inflating has to report the damage
    // instead of handing over a short result.
    Must(data.InsertStream(QuadChar::kType_ZLIB, BlobProxy(packed).Slice(0, 20)));
    EXPECT_EQ(data.WriteStreamToByteBuffer(QuadChar::kType_ZLIB, bytes), Error::kArchiveDamaged);
}

TEST(LibraryTest, StoresEachContentOnceUntilItsLastReferenceGoes) {
    TempDatabase db;
    DBBinaryData first = MakeFile("same"), second = MakeFile("same"), other = MakeFile("other");
    for (DBBinaryData* data : {&first, &second, &other}) Must(data->Save(db.File()));
    const HBAbstractKey key = first.GetLibraryKey();
    EXPECT_EQ(second.GetLibraryKey(), key);
    EXPECT_NE(other.GetLibraryKey(), key);
    // No table has this key, so the save is refused although the same content was stored just
    // above.
    EXPECT_EQ(other.Save(db.File(), HBAbstractKey(kLastTableAliasSerial)), Error::kTableMissing);

    DBLibrary& library = db.Reopen().GetLibraryCatalog();
    // The library of a table is another one than the file's, so content saved for the file is
    // unknown there.
    EXPECT_EQ(db->GetLibraryCatalog(kFirstOccurrence).Lookup(first), KUnknown);
    EXPECT_EQ(library.GetReferenceCount(key), 2);
    // The count goes 2, 1, 0. Emptying a loaded value drops no reference; if it did, the count
    // would reach 0 one step early and held would find nothing to load.
    DBBinaryData(db.File(), KUnknown, key).RemoveAll();
    library.AdjustReferenceCount(key, -1);
    const DBBinaryData held(db.File(), KUnknown, key);
    EXPECT_FALSE(held.GetServerURL().empty());
    // The last reference goes through the member object instead of the catalogue. held has read
    // its content already and still equals first, while a new read by the key fails.
    DBLibraryMember(library, key).AdjustReferenceCount(-1);
    EXPECT_EQ(held, first);
    EXPECT_EQ(library.Lookup(first), KUnknown);
    EXPECT_EQ(second.Reset(db.File(), KUnknown, key), Error::kDataMissing);
}

TEST(LibraryTest, CountsSurviveThreadsAndSessions) {
    TempDatabase db;
    // Two threads share one file user and the third works in a session of its own, so the counts
    // have to add up within a session and between sessions.
    DBFileUser* users[] = {&db.File(), &db.File(), &db.OpenInNewSession()};
    std::vector<std::jthread> threads;
    for (DBFileUser* user : users) {
        threads.emplace_back([user] {
            for (int i = 0; i < 20; ++i) EXPECT_EQ(MakeFile("shared").Save(*user), Error::kNone);
        });
    }
    // Destroying a jthread joins it, so all 3 * 20 saves are done before the count is read.
    threads.clear();
    EXPECT_EQ(db->GetLibraryCatalog().GetReferenceCount(HBAbstractKey(1)), 60);
}

TEST(LibraryTest, PersistentValuesHoldTheirItems) {
    TempDatabase db;
    DBData value;
    value.SetBinaryData(MakeFile("kept"));
    // Names ignore case, so "Logo" replaces "logo" and two holders remain, not three. The number
    // stored next under u"add-on" is a separate value and leaves the plain "logo" alone.
    for (const char16_t* name : {u"logo", u"Logo", u"copy"}) Must(DBPStoreCatalog::SetPStore(db.File(), name, value));
    Must(DBPStoreCatalog::SetPStore(db.File(), u"logo", DBData::FromNumber(FixPt(42)), u"add-on"));

    DBFileUser& file = db.Reopen();
    EXPECT_EQ(file.GetLibraryCatalog().GetReferenceCount(HBAbstractKey(1)), 2);
    Must(DBPStoreCatalog::GetPStore(file, u"LOGO", value));
    EXPECT_EQ(value.GetBinaryData(), MakeFile("kept"));
    Must(DBPStoreCatalog::GetPStore(file, u"logo", value, u"add-on"));
    EXPECT_EQ(value.GetDataType(), DBDataType::kNumber);
    EXPECT_EQ(value.GetAsUnistring(), u"42");
    // value holds the number by now, so this overwrites the file in "copy" and releases one
    // reference. Deleting "logo" releases the other: 2 - 1 - 1 = 0, and the item goes.
    Must(DBPStoreCatalog::SetPStore(file, u"copy", value));
    Must(DBPStoreCatalog::DeletePStore(file, u"logo"));
    EXPECT_EQ(file.GetLibraryCatalog().GetMemberCount(), 0u);
    EXPECT_EQ(DBPStoreCatalog::GetPStore(file, u"logo", value), Error::kDataMissing);
}

TEST(LibraryTest, RecoveryRecountsAndRescuesUnusedItems) {
    TempDatabase db;
    DBBinaryData used = MakeFile("used"), unused = MakeFile("unused");
    Must(used.Save(db.File()));
    Must(unused.Save(db.File()));
    DBData value;
    value.SetBinaryData(used);
    Must(DBPStoreCatalog::SetPStore(db.File(), u"name", value));

    DBLogger log;
    RecoverInfo info(log);
    Task task;
    DBLibraryRecoverer recoverer(db.File(), KUnknown, task, info);
    // Four references are reported by hand; with the one of the persistent value the recount gives
    // 5.
    recoverer.AddReference(used.GetLibraryKey(), 4);
    recoverer.ApplyReferenceCountDeltas();
    EXPECT_EQ(db->GetLibraryCatalog().GetReferenceCount(used.GetLibraryKey()), 5);

    const DBFieldSpec object = AddField(db.File(), kFirstOccurrence, u"Object", DBDataType::kContainer);
    // The recoverer was built before these keys are set, so it has to read them from info when the
    // move runs and not earlier.
    info.strandedTableKey = kFirstTable;
    info.strandedObjectFieldKey = object.GetFieldKey();
    info.strandedTextFieldKey = AddField(db.File(), kFirstOccurrence, u"About").GetFieldKey();
    Must(recoverer.MoveStrandedObjects());
    DBRecordCursor records(db.File(), kFirstOccurrence);
    // The move makes a record in the table and puts the unused item into its object field. The
    // item leaves the file's library, where the used one remains as the only member.
    ASSERT_TRUE(records.GetNext());
    Must(records.GetData(value, object));
    EXPECT_EQ(value.GetBinaryData(), unused);
    EXPECT_EQ(db->GetLibraryCatalog().GetMemberCount(), 1u);
}

TEST(FontTest, IdsAreStableAndNewFontsAreAdded) {
    TempDatabase db;
    // The ids of 99 do not count: the catalogue numbers the fonts itself, from 1 in the order they
    // arrive. The two Grotesk entries differ in their PostScript names alone and must not become
    // one.
    const StoredFontInfo fonts[] = {{99, u"Osaka", CodeSet::kShiftJIS, {}},
                                    {99, u"Grotesk", CodeSet::kRoman, u"Grotesk-Bold,Grotesk-Black"},
                                    {99, u"Grotesk", CodeSet::kRoman, u"Grotesk-Light"}};
    FontID id = 0;
    for (const StoredFontInfo& font : fonts) EXPECT_EQ(db->GetFontCatalog().FontInfoToFontId(font), ++id);

    DBFontCatalog& catalog = db.Reopen({}, {.readOnly = true}).GetFontCatalog();
    for (id = 1; id <= 3; ++id) EXPECT_EQ(catalog.FontInfoToFontId(catalog.FontIdToFontInfo(id)), id);
    // A family name matches in any case and even under another code set, which gives 1. In a list
    // the second name may be the one that matches, which gives 2. An unknown name gets the next
    // free id, 4, although the file is open for reading only.
    const std::tuple<const char16_t*, CodeSet, FontID> searches[] = {
        {u"OSAKA", CodeSet::kRoman, 1},
        {u"Other,Grotesk-Black", CodeSet::kPostScriptName, 2},
        {u"Serif", CodeSet::kRoman, 4}};
    for (const auto& [name, codeSet, expected] : searches) {
        EXPECT_TRUE(catalog.SearchForBestMatch(name, codeSet, id));
        EXPECT_EQ(id, expected);
    }
    // Starting from another value shows that kRoman came from the entry, which is font 4 of the
    // last search.
    auto codeSet = CodeSet::kPostScriptName;
    EXPECT_TRUE(DBFontEntry(catalog, id).GetCodeSet(codeSet));
    EXPECT_EQ(codeSet, CodeSet::kRoman);
    EXPECT_FALSE(catalog.SearchForBestMatch(u"", CodeSet::kRoman, id));
}

}  // namespace
}  // namespace Zelto
