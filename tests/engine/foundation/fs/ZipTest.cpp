/*
 * Writes ZIP archives through the ZIP file system, reads them back, and holds both directions
 * against Python's zipfile, the zip tool and archives damaged on purpose. Most tests share one
 * file on disk: Writer fills it, Python or a patch may change it, and Reader mounts it afresh. An
 * archive is finished only when the references to its file system and entries are gone, so the
 * tests drop them, by a block or by temporaries, before they look at the bytes. Further tests
 * drive the deflating, inflating and CRC filters directly on streams in memory.
 */
#include <thread>

#include "FileSystemFixture.h"
#include "engine/foundation/fs/memory/CChunkySoup.h"
#include "engine/foundation/fs/memory/CMemorySoup.h"
#include "engine/foundation/fs/zip/ZipFilters.h"

namespace tffs_imp {

namespace {

using testing::ElementsAre;
using namespace Zelto::Test;

class ZipTest : public FileSystemFixture {
protected:
    /// Runs Python with `path` naming the archive and `text` holding `LongText()`.
    std::string Python(const std::string& script) {
        // The script runs after a prelude whose `text` is built as LongText builds it. What the
        // script prints comes back to the caller.
        const ProgramResult result = RunPython(
            "import io, sys, zipfile\npath = sys.argv[1]\ntext = ''.join(f'{i * i},' for i in range(5000))\n" + script,
            {mArchive});
        // An uncaught Python exception, a failed `assert` included, ends the interpreter with a
        // status other than 0, so the checks inside a script fail the test here.
        EXPECT_EQ(result.status, 0);
        return result.output;
    }
    // Gives "0,1,4,9,16,..." up to 4999 squared, 40374 bytes in all. It has to stay equal to the
    // `text` of the Python prelude, character for character, or the comparisons between the two
    // sides lose their meaning.
    static std::string LongText() {
        std::string text;
        for (int i = 0; i < 5000; ++i) text += std::to_string(i * i) + ",";
        return text;
    }
    // Each call opens the file again, so a test that has changed the archive on disk sees the
    // change through the next Reader.
    Retained<IFileSystem> Reader() { return Mount(kTFFSTypeZipRead, Open(HostPath("test.zip")).Get()); }
    Retained<IFileSystem> Writer() { return Mount(kTFFSTypeZipWrite, Open(HostPath("test.zip"), "w+").Get()); }
    // A stream in memory that can be positioned far out, beyond 4 GiB in the overflow test,
    // without that many bytes being written.
    static Retained<IFileStream> SparseStream() {
        return Adopt<IFileStream>(new CBasicStream(Adopt(new CChunkySoup(0)).Get()));
    }

    // The host's name of the file that Reader and Writer open, for Python and for the tests that
    // read or patch its bytes.
    const std::string mArchive = mFolder / "test.zip";
};

TEST_F(ZipTest, WritesArchivesThatPythonAccepts) {
    {
        const auto zip = Writer();
        // This stream stays open until the block ends, while those below are temporaries that
        // close at once. Entries go into the archive as they close, so late.xml comes last in
        // Python's list although it was opened first.
        const auto late = Open(Path(zip, "xl/late.xml"), "w");
        Write(late, "draft");
        Write(Open(Path(zip, "xl/media/long.txt"), "w"), LongText());
        // An entry that is opened and dropped without a write still exists, with no contents. Its
        // name is then taken, and the second opening is refused.
        Open(Path(zip, "empty"), "w");
        EXPECT_FALSE(Open(Path(zip, "empty"), "w"));
        // An entry can be written over while it is open. The 10 bytes of "final text" cover the 5
        // of "draft", so nothing of the draft is left.
        late->Rewind();
        Write(late, "final text");
        // The listing knows late.xml while it is still being written, and shows media/ as a
        // directory though only a file below it was ever named.
        EXPECT_THAT(List(tffs_opendir(Path(zip, "xl/").Get())), ElementsAre("late.xml", "media/"));
    }
    // testzip gives None when the CRC of each entry agrees with its data. The time is compared
    // with Python's local clock, as ZIP times carry no zone. The printed 8 is the method, deflate,
    // and the names stand in the order in which the entries were closed.
    EXPECT_EQ(Python(R"(
import datetime
z = zipfile.ZipFile(path)
assert z.testzip() is None and z.read('xl/media/long.txt').decode() == text
i = z.getinfo('xl/late.xml')
assert abs(datetime.datetime(*i.date_time) - datetime.datetime.now()) < datetime.timedelta(hours=2)
print(z.namelist(), z.read('empty'), z.read(i), i.compress_type, i.flag_bits, i.extract_version))"),
              "['xl/media/long.txt', 'empty', 'xl/late.xml'] b'' b'final text' 8 6 20\n");

    // An empty entry has to differ from a failed one: the length is 0 in both, so the error is
    // asked for as well.
    const auto empty = Open(Path(Reader(), "empty"));
    EXPECT_EQ(empty->Length(), 0);
    EXPECT_EQ(empty->GetLastError(), 0);
}

TEST_F(ZipTest, ReadsWhatPythonWrites) {
    // A comment of 257 bytes moves the end record's signature from 22 to 279 bytes before the end
    // of the file, so a reader has to search for it. Pipe offers no seeking, so zipfile cannot go
    // back to fill in the local header and puts the sizes after the data.
    const char* writers[] = {
        "z = zipfile.ZipFile(path, 'w', method)",
        "z = zipfile.ZipFile(path, 'w', method); z.comment = b'c' * 257",  // The signature straddles two windows.
        "z = zipfile.ZipFile(Pipe(), 'w', method)",                        // The sizes follow the data.
    };
    // Two methods with three writers make six archives, each replacing the one before under the
    // same name.
    for (const char* method : {"zipfile.ZIP_STORED", "zipfile.ZIP_DEFLATED"}) {
        for (const char* writer : writers) {
            SCOPED_TRACE(std::string(method) + " " + writer);
            // The script puts the name of the method after `method = ` and defines Pipe before the
            // writer's line, which may use both.
            Python(std::string(R"(
class Pipe:
    def __init__(self): self.file = open(path, 'wb'); self.write = self.file.write; self.flush = self.file.flush
method = )") + method +
                   "\n" + writer + R"(
z.writestr('xl/workbook.xml', text); z.writestr('xl/media/a.png', 'png'); z.writestr('top', 't'); z.close())");

            const auto zip = Reader();
            EXPECT_EQ(zip->GetLastError(), 0);
            const auto entry = Open(Path(zip, "xl/workbook.xml"));
            EXPECT_EQ(ReadRest(entry), LongText());
            EXPECT_EQ(entry->GetLastError(), 0);
            // A directory and a name inside it lead to the same entry as a full path would.
            EXPECT_EQ(ReadRest(Adopt(tffs_openstreamindir(Path(zip, "xl/media/").Get(), "a.png", "r"))), "png");
            // Python stored no entries for directories here, so xl/ is known only from the names
            // below it. The listing is sorted, with "top" first although it was written last, and
            // names direct children only.
            EXPECT_THAT(List(tffs_opendir(Path(zip, "/").Get())), ElementsAre("top", "xl/"));
            EXPECT_THAT(List(tffs_opendir(Path(zip, "xl/").Get())), ElementsAre("media/", "workbook.xml"));
            // A directory has to be named with its slash: "xl/" lists, "xl" does not.
            EXPECT_EQ(tffs_opendir(Path(zip, "xl").Get()), nullptr);
            EXPECT_FALSE(Open(Path(zip, "missing")));
        }
    }
}

TEST_F(ZipTest, ReadsWhatZipWrites) {
    WriteFile(mFolder / "docs/long.txt", LongText());
    WriteFile(mFolder / "docs/short.txt", "s");
    // The second command writes to a pipe, where zip cannot go back to the local header and so
    // puts the sizes after the data. Its `cat >` also replaces the archive that the first command
    // left.
    for (const char* command : {"zip -qr test.zip docs", "zip -qr - docs | cat > test.zip"}) {
        // With `sh -c`, the argument after the script becomes $0, so the folder's path reaches
        // `cd` without being quoted into the command.
        ASSERT_EQ(RunProgram({"sh", "-c", std::string("cd \"$0\" && ") + command, mFolder.Path()}).status, 0);
        const auto zip = Reader();
        EXPECT_EQ(ReadRest(Open(Path(zip, "docs/long.txt"))), LongText()) << command;
        EXPECT_EQ(ReadRest(Open(Path(zip, "docs/short.txt"))), "s") << command;
    }
}

TEST_F(ZipTest, FindsEntriesWithoutADirectoryAndByOffset) {
    // The name "a" is stored twice, first with "old" and then with "new". zipfile warns of that,
    // hence the filter.
    Python(R"(
import warnings; warnings.simplefilter('ignore')
z = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED)
z.writestr('a', 'old'); z.writestr('b', text); z.writestr('a', 'new'); z.close())");
    // The end record takes 22 bytes, so cutting 30 removes it together with the last 8 bytes of
    // the directory. The entries can then be found only by their local headers.
    std::filesystem::resize_file(mArchive, std::filesystem::file_size(mArchive) - 30);

    const auto zip = Reader();
    // The loss is reported on the file system, which can be used all the same. The name that was
    // stored twice is listed once and leads to the later entry.
    EXPECT_EQ(zip->GetLastError(), EIO);
    EXPECT_THAT(List(tffs_opendir(Path(zip, "").Get())), ElementsAre("a", "b"));
    EXPECT_EQ(ReadRest(Open(Path(zip, "a"))), "new");

    // Offset 0 is the local header of the first "a". A path by offset reaches that entry although
    // a later one has taken its name.
    const int64_t offset = 0;
    const auto byOffset = Adopt(zip->CreatePath(kTFFSPathZipOffset, &offset));
    EXPECT_STREQ(byOffset->GetLastPathComponent(), "00000000");
    const auto first = Open(byOffset);
    EXPECT_EQ(ReadRest(first), "old");
    // Closing the entry reaches the archive: "b" was written with the whole of `text`, yet reads
    // as nothing afterwards. Merely dropping a stream, as with "a" above, leaves the archive
    // readable.
    first->Close();
    EXPECT_EQ(ReadRest(Open(Path(zip, "b"))), "");
}

TEST_F(ZipTest, ADamagedEntryHoldsOnlyWhatWasProduced) {
    // The file system, path and entry are temporaries of this one statement, so the archive is
    // complete on disk when the next line reads it.
    Write(Open(Path(Writer(), "a"), "w"), LongText());
    const std::string sound = ReadFile(mArchive);
    // Overwrites as many bytes as it is given in a copy of the sound archive, so the offsets of
    // everything else stay true.
    const auto patched = [&](size_t offset, std::string_view bytes) {
        return std::string(sound).replace(offset, bytes.size(), bytes);
    };
    using namespace std::string_view_literals;
    // The offsets count within the local header: the method is at 8, the inflated size at 22 in
    // little-endian order, and the data at 30 + 1 = 31, after the name "a". The byte 0x07 marks a
    // last block of type 3, which deflate reserves. The sizes become 16 and 0xF0000000 in place of
    // 40374. The `sv` suffix keeps the zero bytes, at which a plain literal would end.
    const struct {
        const char* damage;
        std::string archive;
        int error;
    } cases[] = {
        {"cut", sound.substr(0, 2000), EIO},
        {"reserved block type", patched(31, "\x07"), EIO},
        {"inflates past its size", patched(22, "\x10\0\0\0"sv), EIO},
        // An entry that claims more than it may grow to is refused before it is inflated.
        {"claims gigabytes", patched(22, "\0\0\0\xF0"sv), EFBIG},
        {"another method", patched(8, "\x0C"), ENOTSUP},
    };
    for (const auto& [damage, archive, error] : cases) {
        WriteFile(mArchive, archive);
        const auto entry = Open(Path(Reader(), "a"));
        // Damage does not keep the entry from opening; the stream carries the error. What its
        // length covers must be a true beginning of the text, which an empty entry also satisfies.
        ASSERT_TRUE(entry) << damage;
        EXPECT_EQ(entry->GetLastError(), error) << damage;
        ASSERT_LE(entry->Length(), std::ssize(LongText())) << damage;
        EXPECT_EQ(ReadRest(entry), LongText().substr(0, entry->Length())) << damage;
    }
}

TEST_F(ZipTest, ALargeEntryIsInflatedAsItIsRead) {
    // Above the size that is inflated whole: the entry is read in stretches, and a read before the last stretch
    // inflates again from the start.
    Python("z = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED); z.writestr('big', text * 700); z.close()");
    // 700 times 40374 bytes, 28,261,800 in all. The comparisons use EXPECT_TRUE so that a failure
    // does not print them.
    std::string expected;
    for (int i = 0; i < 700; ++i) expected += LongText();
    {
        const auto entry = Open(Path(Reader(), "big"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->GetLastError(), 0);
        EXPECT_EQ(entry->Length(), std::ssize(expected));
        EXPECT_TRUE(ReadRest(entry) == expected);
        EXPECT_EQ(entry->GetLastError(), 0);
        // One byte more than is read, so that `head` ends in a zero and can become a string.
        char head[8] = {};
        // The stream stands at its end, so this seek goes back to the first stretch. The text
        // begins "0,1,4,9,16,", and the 7 characters from index 3 are ",4,9,16".
        ASSERT_EQ(entry->Seek(3, SEEK_SET), 0);
        ASSERT_EQ(entry->Read(head, 1, 7), 7u);
        EXPECT_EQ(std::string(head), expected.substr(3, 7));

        // Clones read it on their own, each from its own place, and closing one leaves the archive open.
        const auto first = Adopt(entry->CloneStream());
        const auto second = Adopt(entry->CloneStream());
        ASSERT_EQ(second->Seek(std::ssize(expected) / 2, SEEK_SET), 0);
        std::string byFirst;
        std::string bySecond;
        std::string piece(100000, '\0');
        // The two clones read in turn, so inflating state shared between them would mix up their
        // contents. `second` starts halfway and runs out first; the loop goes on until neither
        // gives anything.
        for (bool more = true; more;) {
            const size_t a = first->Read(piece.data(), 1, piece.size());
            byFirst.append(piece, 0, a);
            const size_t b = second->Read(piece.data(), 1, piece.size());
            bySecond.append(piece, 0, b);
            more = a > 0 || b > 0;
        }
        EXPECT_TRUE(byFirst == expected);
        EXPECT_TRUE(bySecond == expected.substr(expected.size() / 2));
        EXPECT_EQ(first->Close(), 0);
        // The stream that was cloned still reads the whole entry after one of its clones was
        // closed.
        ASSERT_EQ(entry->Seek(0, SEEK_SET), 0);
        EXPECT_TRUE(ReadRest(entry) == expected);
    }

    // Cut in its data, it gives what could be had and then fails with EIO, and so do its clones.
    const std::string sound = ReadFile(mArchive);
    // Half of the file also lacks the directory, so the entry is found by its local header.
    WriteFile(mArchive, sound.substr(0, sound.size() / 2));
    const auto entry = Open(Path(Reader(), "big"));
    ASSERT_TRUE(entry);
    // Cloned before anything is read, so the clone has to meet the cut by its own reading and not
    // by taking over the error.
    const auto clone = Adopt(entry->CloneStream());
    const std::string read = ReadRest(entry);
    EXPECT_LT(read.size(), expected.size());
    EXPECT_TRUE(expected.starts_with(read));
    EXPECT_EQ(entry->GetLastError(), EIO);
    EXPECT_TRUE(ReadRest(clone) == read);
    EXPECT_EQ(clone->GetLastError(), EIO);
}

TEST_F(ZipTest, ALongEntryIsDeflatedInStretchesThatMakeOneStream) {
    // Some 6.5 MB of rows, so that the last stretch is short and the last round of four threads is not full.
    std::string text;
    // A stretch is 1 MiB, so 6.5 million bytes make six full ones and a seventh of about 208,000
    // bytes. Four threads take four of them and then three.
    for (int i = 0; text.size() < 6'500'000; ++i) {
        text += "<row r=\"" + std::to_string(i) + "\"><c>" + std::to_string(i * 7 % 1000) + "</c></row>";
    }
    const auto source = SparseStream();
    Write(source, text);
    uint32_t expectedCRC = 0;
    source->Rewind();
    // Without an output stream the filter only computes the CRC, which later has to equal the one
    // that Deflate gives.
    StreamFilter_Compute_ZipCRC32(source.Get(), text.size(), nullptr, &expectedCRC);

    std::string first;
    // The first round's bytes become the measure for the rest: the output must not depend on the
    // number of threads, or archives of the same contents would differ.
    for (const unsigned threads : {1u, 2u, 4u, 0u}) {
        SCOPED_TRACE(threads);
        source->Rewind();
        const auto deflated = SparseStream();
        uint32_t crc = 0;
        const ZipFilterResult result = Deflate(source.Get(), text.size(), deflated.Get(), &crc, threads);
        EXPECT_TRUE(result.complete);
        EXPECT_EQ(crc, expectedCRC);
        deflated->Rewind();
        const std::string bytes = ReadRest(deflated);
        EXPECT_EQ(result.produced, bytes.size());
        EXPECT_LT(bytes.size(), text.size() / 4);
        if (first.empty()) first = bytes;
        EXPECT_TRUE(bytes == first);

        deflated->Rewind();
        const auto inflated = SparseStream();
        EXPECT_TRUE(Inflate(deflated.Get(), bytes.size(), inflated.Get(), SIZE_MAX, nullptr).complete);
        inflated->Rewind();
        EXPECT_TRUE(ReadRest(inflated) == text);
    }

    // A source that ends before its count leaves the stream unfinished.
    source->Rewind();
    EXPECT_FALSE(Deflate(source.Get(), text.size() + 10, SparseStream().Get(), nullptr).complete);

    // In an archive, whose entries are deflated a stretch at a time while they are written, to the same bytes: others
    // read them whole and check their CRCs, and so do we. An entry written again near its start is deflated when it
    // is complete, and an entry of exactly four stretches ends with the stream.
    std::string rewritten = text;
    // Nine characters replace nine, so the size stays the same and only the contents, and with
    // them the deflated size, may change.
    rewritten.replace(100, 9, "rewritten");
    const std::string exact = text.substr(0, 4 << 20);
    {
        const auto zip = Writer();
        Write(Open(Path(zip, "whole.xml"), "w"), text);
        const auto pieces = Open(Path(zip, "pieces.xml"), "w");
        // Pieces of 64 KiB, sixteen to a stretch, so that stretches fill up over several writes.
        for (size_t at = 0; at < text.size(); at += 65536) Write(pieces, text.substr(at, 65536));
        const auto again = Open(Path(zip, "again.xml"), "w");
        Write(again, text);
        // Position 100 lies in the first stretch, which may have been deflated by now. Using it as
        // it was would leave the old text in the archive under a CRC of the new.
        ASSERT_EQ(again->Seek(100, SEEK_SET), 0);
        Write(again, "rewritten");
        Write(Open(Path(zip, "exact.xml"), "w"), exact);
    }
    const auto deflatedSize = [](const std::string& bytes) {
        const auto from = SparseStream();
        Write(from, bytes);
        from->Rewind();
        return std::to_string(Deflate(from.Get(), bytes.size(), SparseStream().Get(), nullptr).produced);
    };
    const std::string size = std::to_string(text.size());
    const std::string deflated = std::to_string(first.size());
    // The pairs are sorted by name, which makes the line independent of the order in the archive.
    // whole.xml and pieces.xml have the deflated size of the direct run.
    EXPECT_EQ(Python("z = zipfile.ZipFile(path)\n"
                     "print(z.testzip(), sorted((i.filename, i.file_size, i.compress_size) for i in z.infolist()))"),
              "None [('again.xml', " + size + ", " + deflatedSize(rewritten) + "), ('exact.xml', " +
                  std::to_string(exact.size()) + ", " + deflatedSize(exact) + "), ('pieces.xml', " + size + ", " +
                  deflated + "), ('whole.xml', " + size + ", " + deflated + ")]\n");
    const auto zip = Reader();
    EXPECT_TRUE(ReadRest(Open(Path(zip, "whole.xml"))) == text);
    EXPECT_TRUE(ReadRest(Open(Path(zip, "pieces.xml"))) == text);
    EXPECT_TRUE(ReadRest(Open(Path(zip, "again.xml"))) == rewritten);
    EXPECT_TRUE(ReadRest(Open(Path(zip, "exact.xml"))) == exact);

    // Linux's /dev/full refuses each write for lack of space. The entry and the file system are
    // gone at the end of the next statement, so the error has to be found on the stream below
    // them.
    const auto full = Open(Path(Mount(kTFFSTypeBase), "/dev/full"), "w");
    Write(Open(Path(Mount(kTFFSTypeZipWrite, full.Get()), "long.xml"), "w"), text);
    EXPECT_EQ(full->GetLastError(), ENOSPC);
}

TEST_F(ZipTest, ARewriteAfterDeflatingAheadStoppedIsNotLostInTheEntry) {
    // A store whose reads fail once `failing` is set, and that counts the reads it was asked for.
    struct FailingStore : IByteSoup {
        size_t ReadAt(int64_t position, void* buffer, size_t count) override {
            // Counted before the failure is decided, so startStretches can also wait for a read
            // that gives nothing.
            ++reads;
            return failing ? 0 : store.ReadAt(position, buffer, count);
        }
        size_t WriteAt(int64_t position, const void* buffer, size_t count) override {
            return store.WriteAt(position, buffer, count);
        }
        int Flush() override { return store.Flush(); }
        void SetSize(int64_t size) override { store.SetSize(size); }
        int64_t GetSize() override { return store.GetSize(); }
        CChunkySoup store{0};
        size_t reads = 0;
        bool failing = false;
    };
    constexpr size_t kMiB = size_t{1} << 20;
    std::string text;
    for (int i = 0; text.size() < 7 * kMiB; ++i) text += "<c>" + std::to_string(i * 13 % 977) + "</c>";
    text.resize(7 * kMiB);
    FailingStore store;
    DeflateAhead ahead;
    // The store's size is also the index into `text`, so the store holds a beginning of `text`.
    // Changed has to follow the write, as it reads from the store.
    const auto append = [&](size_t size) {
        const int64_t at = store.GetSize();
        store.WriteAt(at, text.data() + at, size);
        ahead.Changed(store, at);
    };
    // Waits until the stretch that each read fills has been started; once five were, the first was kept as done,
    // as no more than four are deflated at once.
    const auto startStretches = [&](size_t count) {
        while (store.reads < count) {
            // The store grows only when the next stretch lacks bytes: with 4 reads and 4 MiB
            // stored, 4 < 5 adds the fifth MiB. It ends at 6 MiB, within the 7 that `text` has.
            if (store.GetSize() < static_cast<int64_t>((store.reads + 1) * kMiB)) append(kMiB);
            // Names the end of the store, so that no earlier byte counts as changed. It only gives
            // the deflating a chance to collect what is done and to start more.
            ahead.Changed(store, store.GetSize());
            std::this_thread::yield();
        }
    };
    append(4 * kMiB);
    startStretches(5);
    // The next stretch cannot be read, which stops the deflating ahead; then the start is written again.
    store.failing = true;
    startStretches(6);
    store.failing = false;
    // The text and the store get the same change, and then `ahead` is told of position 100. Its
    // first stretch is already kept as deflated, and has to be given up even though the deflating
    // ahead has stopped.
    text.replace(100, 9, "rewritten");
    store.WriteAt(100, text.data() + 100, 9);
    ahead.Changed(store, 100);

    const int64_t size = store.GetSize();
    CBasicStream contents(&store);
    const auto deflated = SparseStream();
    uint32_t crc = 0;
    // Deflate may take from `ahead` what still holds and makes the rest from `contents`. The CRC
    // too must be that of the rewritten bytes.
    const ZipFilterResult result = Deflate(&contents, static_cast<size_t>(size), deflated.Get(), &crc, 0, &ahead);
    ASSERT_TRUE(result.complete);
    deflated->Rewind();
    const auto inflated = SparseStream();
    EXPECT_TRUE(Inflate(deflated.Get(), result.produced, inflated.Get(), SIZE_MAX, nullptr).complete);
    inflated->Rewind();
    EXPECT_TRUE(ReadRest(inflated) == text.substr(0, static_cast<size_t>(size)));
    uint32_t expectedCRC = 0;
    contents.Rewind();
    StreamFilter_Compute_ZipCRC32(&contents, static_cast<size_t>(size), nullptr, &expectedCRC);
    EXPECT_EQ(crc, expectedCRC);
}

TEST_F(ZipTest, SurvivesDamageAtEveryByte) {
    {
        const auto zip = Writer();
        for (const char* name : {"d/a", "b"}) Write(Open(Path(zip, name), "w"), "some contents, some contents");
    }
    const std::string sound = ReadFile(mArchive);
    for (size_t offset = 0; offset < sound.size(); ++offset) {
        // Two archives for each offset: one cut off before that byte, and one of full length with
        // the byte turned to 0xFF.
        for (std::string bytes : {sound.substr(0, offset), std::string(sound).replace(offset, 1, "\xFF")}) {
            CBasicStream archive(Adopt(new CMemorySoup(bytes.data(), std::ssize(bytes))).Get());
            const auto zip = Mount(kTFFSTypeZipRead, &archive);
            // The sound archive shows "b" and "d/", and damage may lose names but not add any.
            EXPECT_LE(List(tffs_opendir(Path(zip, "/").Get())).size(), 2u);
            // The contents are 28 bytes long. A 0xFF in the size's lowest byte claims 255, which
            // the bound allows; in its highest byte it claims some 4 GB, which must not come back
            // as a length.
            EXPECT_LE(tffs_length(Open(Path(zip, "d/a")).Get()), 1000) << offset;
        }
    }
}

TEST_F(ZipTest, RefusesWhatTheFormatCannotHold) {
    const auto archive = SparseStream();
    auto zip = Mount(kTFFSTypeZipWrite, archive.Get());
    // Gives 0 when the entry could be created and otherwise the error left on the path. The stream
    // is dropped at once, so the entry stays empty.
    const auto refusal = [&](const std::string& name) {
        const auto path = Path(zip, name);
        return Open(path, "w") ? 0 : path->GetLastError();
    };
    // ZIP keeps a name's length in 16 bits, so 65535 bytes is the longest name and one more is
    // refused.
    EXPECT_EQ(refusal(std::string(65536, 'n')), EOVERFLOW);
    EXPECT_EQ(refusal(std::string(65535, 'n')), 0);
    // The entries "1" to "65534" and the long name make 65535, the most that the 16-bit count of
    // the end record holds. The refused name took no place.
    for (int count = 1; count < 65535; ++count) ASSERT_EQ(refusal(std::to_string(count)), 0);
    EXPECT_EQ(refusal("one too many"), EOVERFLOW);
    // Releases the file system, which completes the archive, before its error is read and it is
    // mounted again.
    zip = {};
    EXPECT_EQ(archive->GetLastError(), 0);
    EXPECT_EQ(List(tffs_opendir(Path(Mount(kTFFSTypeZipRead, archive.Get()), "/").Get())).size(), 65535u);
}

TEST_F(ZipTest, ReportsOverflowAndFullStorageOnTheArchiveStream) {
    // Starts an archive at one offset and writes a single byte into its entry at another. Clearing
    // `entry` drops the last reference to the file system, so the archive is finished before its
    // stream is asked for an error.
    const auto errorAfter = [](const Retained<IFileStream>& archive, int64_t archiveOffset, int64_t entryOffset) {
        archive->Seek(archiveOffset, SEEK_SET);
        auto entry = Open(Path(Mount(kTFFSTypeZipWrite, archive.Get()), "a"), "w");
        entry->Seek(entryOffset, SEEK_SET);
        Write(entry, "x");
        entry = {};
        return archive->GetLastError();
    };
    // ZIP fields of 32 bits overflow in three ways: an entry of 4 GiB + 1 byte, an entry that
    // starts at 4 GiB, and one that starts 10 bytes below, where its header of 31 bytes already
    // crosses the limit.
    EXPECT_EQ(errorAfter(SparseStream(), 0, 1LL << 32), EOVERFLOW);
    EXPECT_EQ(errorAfter(SparseStream(), 1LL << 32, 0), EOVERFLOW);
    EXPECT_EQ(errorAfter(SparseStream(), (1LL << 32) - 10, 0), EOVERFLOW);
    EXPECT_EQ(errorAfter(Open(Path(Mount(kTFFSTypeBase), "/dev/full"), "w"), 0, 0), ENOSPC);
}

TEST_F(ZipTest, FiltersComputeTheStandardCRC) {
    const auto source = SparseStream();
    Write(source, "123456789");
    // 0xCBF43926 is the well-known check value of CRC-32 for "123456789". Asked for 100 bytes,
    // both filters return the 9 that the source had.
    for (const auto filter : {StreamFilter_Compute_ZipCRC32, StreamFilter_Compress_ZipStore}) {
        uint32_t crc = 0;
        source->Rewind();
        EXPECT_EQ(filter(source.Get(), 100, SparseStream().Get(), &crc), 9u);
        EXPECT_EQ(crc, 0xCBF43926u);
    }
}

}  // namespace

}  // namespace tffs_imp
