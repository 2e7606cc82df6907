/*
 * Checks the xar functions from both sides: archives they write are read back, opened with bsdtar
 * or parsed by a short Python script, and archives assembled byte by byte are given to the reader,
 * sound or damaged. Writing opens with true, may attach a task or groups of same files, adds files
 * one by one and ends with xar_close, whose result tells whether the archive was completed.
 * Reading opens with false, walks the entries with an iterator and extracts them singly. Archives
 * opened for reading sit in an owning pointer that closes them, while writers and iterators are
 * closed and freed by hand.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <regex>
#include <set>

#include "basekit/crypto/ConversionUtils.h"
#include "basekit/crypto/HashDigest.h"
#include "basekit/io/FileCopies.h"
#include "basekit/io/UniversalPath.h"
#include "basekit/thread/Task.h"
#include "engine/addon/XarArchive.h"
#include "support/basekit/FileSizeLimit.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {
namespace {

namespace fs = std::filesystem;
namespace support = Zelto::Test;
using Test::ReadFile;
using Test::TempFolder;
using Test::WriteFile;

UniversalPath PathOf(const fs::path& path) { return UniversalPath::FromPosixPath(path.string()); }

// The standard fixes the sequence of mt19937, so a count and a seed give the same bytes on each
// run and a failure can be repeated. Such bytes do not shrink when deflated, which the tests of
// stored data depend on.
std::string RandomBytes(size_t count, unsigned seed) {
    std::mt19937 engine(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(engine() & 0xFF);
    return bytes;
}

// Produces a zlib stream at level 9. compressBound sets the room needed at worst, compress2
// replaces `length` with the size it wrote, and the final resize drops the unused rest.
std::string Compress(std::string_view bytes) {
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(length, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                        static_cast<uLong>(bytes.size()), 9),
              Z_OK);
    out.resize(length);
    return out;
}

// Gives 40 lower-case digits; the test of damaged file data relies on that length when it
// overwrites a sum inside a finished table of contents.
std::string Sha1Hex(std::string_view bytes) {
    std::string hex = ConversionUtils::ConvertToHex(HashDigest::Compute(HashDigest::Algorithm::kSHA1, bytes));
    for (char& c : hex) c = static_cast<char>(std::tolower(c));
    return hex;
}

// Appends the highest of the `count` bytes first, so a value of 28 with a count of 2 becomes 0x00
// 0x1C. Bits above those bytes are dropped.
void PutBigEndian(std::string& out, uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

/// An archive made byte by byte from the format's rules, with knobs that damage it.
struct HandMadeArchive {
    // Tests fill these members by position, as in {emptyToc, "", 28, 2}, so a new member in
    // between or another order would change what the cases mean.
    std::string toc;   ///< The table of contents, as text.
    std::string heap;  ///< What follows the digest of the table of contents.
    // Both the number written into the header and the length to which the header is brought: 32
    // pads it with four zero bytes, and 27 cuts off the last byte of the algorithm field.
    uint16_t headerSize = 28;
    uint16_t version = 1;
    // 1 means a SHA-1 digest and 0 means none. Bytes() appends a digest whatever this says.
    uint32_t algorithm = 1;
    uint64_t statedTocLength = 0;  ///< 0: the true length.
    std::string compressedToc;     ///< Empty: the table of contents compressed.
    bool damageDigest = false;
    // Applied last, to the finished bytes. The default is larger than any string can be, so
    // nothing is cut unless a test asks for it.
    size_t cutTo = std::string::npos;

    std::string Bytes() const {
        // A compressed table given by the test goes in unchanged, while the stated plain length
        // still comes from `toc` unless that is overridden too. In this way the two can be made to
        // disagree.
        const std::string compressed = compressedToc.empty() ? Compress(toc) : compressedToc;
        std::string out = "xar!";
        PutBigEndian(out, headerSize, 2);
        PutBigEndian(out, version, 2);
        PutBigEndian(out, compressed.size(), 8);
        PutBigEndian(out, statedTocLength ? statedTocLength : toc.size(), 8);
        PutBigEndian(out, algorithm, 4);
        out.resize(headerSize, '\0');
        out += compressed;
        std::string digest = HashDigest::Compute(HashDigest::Algorithm::kSHA1, compressed);
        // Flipping a bit changes the byte whatever its value; a fixed replacement could equal the
        // digest by chance.
        if (damageDigest) digest[0] = static_cast<char>(digest[0] ^ 1);
        out += digest;
        out += heap;
        if (cutTo < out.size()) out.resize(cutTo);
        return out;
    }
};

// Reserves heap bytes 0 to 19 for the digest that Bytes() places after the compressed table of
// contents, which is why file data start at offset 20.
constexpr const char* kChecksumElement = "<checksum style=\"sha1\"><offset>0</offset><size>20</size></checksum>";

/// A table of contents with one file entry whose data lie at heap offset 20.
std::string OneFileToc(const std::string& name, const std::string& archived, const std::string& extracted,
                       const std::string& style, uint64_t statedSize) {
    // The length is taken from the archived bytes, whereas the size is whatever the test states,
    // so an entry can claim to unpack to more or less than it does. Both sums are computed here; a
    // test that wants a wrong one has to edit the text.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xar><toc>") + kChecksumElement +
           "<file id=\"1\"><name>" + name + "</name><type>file</type><data><offset>20</offset><length>" +
           std::to_string(archived.size()) + "</length><size>" + std::to_string(statedSize) +
           "</size><encoding style=\"" + style + "\"/><archived-checksum style=\"sha1\">" + Sha1Hex(archived) +
           "</archived-checksum><extracted-checksum style=\"sha1\">" + Sha1Hex(extracted) +
           "</extracted-checksum></data></file></toc></xar>";
}

// Closes the archive on each way out of a test, including the early return of a failed ASSERT.
// unique_ptr does not call its deleter on null, so an archive that failed to open needs no special
// case.
struct ArchiveCloser {
    void operator()(tf_xar* archive) const { xar_close(archive); }
};
using OpenArchive = std::unique_ptr<tf_xar, ArchiveCloser>;

// A refused archive comes back as an empty pointer, which is what the tests of damaged headers
// look at.
OpenArchive OpenForReading(const fs::path& path) { return OpenArchive(xar_open(PathOf(path), false)); }

/// Each entry's path and type, in the order the iterator gives them.
std::vector<std::pair<std::string, std::string>> ListEntries(tf_xar* archive) {
    std::vector<std::pair<std::string, std::string>> entries;
    // The iterator keeps the position in the walk: xar_file_first starts it, xar_file_next moves
    // it on, and null ends the loop. It has to be freed apart from the archive.
    xar_iter_t iterator = xar_iter_new();
    for (xar_file_t file = xar_file_first(archive, iterator); file; file = xar_file_next(iterator)) {
        const auto path = xar_get_path(file);
        const auto type = xar_get_type(archive, file);
        // An absent path or type is recorded as empty text, so it shows up as a difference in the
        // compared lists and is not dereferenced.
        entries.emplace_back(path ? path->ToUTF8() : "", type ? type->ToUTF8() : "");
    }
    xar_iter_free(iterator);
    return entries;
}

/// Each entry's path and the bytes that extracting it to `scratch` gives, in the order the iterator gives them.
std::vector<std::pair<std::string, std::string>> ExtractFiles(tf_xar* archive, const fs::path& scratch) {
    std::vector<std::pair<std::string, std::string>> files;
    xar_iter_t iterator = xar_iter_new();
    for (xar_file_t file = xar_file_first(archive, iterator); file; file = xar_file_next(iterator)) {
        const std::string name = xar_get_path(file)->ToUTF8();
        // Each entry is extracted onto the same scratch file, so its bytes have to be read before
        // the next round replaces them. The callers' archives hold file entries alone, as a folder
        // could not be read back this way.
        EXPECT_EQ(xar_extract_tofile(archive, file, PathOf(scratch)), 0) << name;
        files.emplace_back(name, ReadFile(scratch));
    }
    xar_iter_free(iterator);
    return files;
}

/// Lines that tell each other apart, over more stretches than are compressed side by side, so that a stretch refers
/// back into the one before it.
std::string NumberedLines(size_t atLeast) {
    // Adds whole lines until the length is reached, so the result may run over by part of a line.
    // The numbers repeat after 9973 rows, or about 223 KiB, which is more than the 32 KiB that
    // deflate can refer back.
    std::string text;
    for (size_t row = 0; text.size() < atLeast; ++row) text += "row " + std::to_string(row % 9973) + " of the sample\n";
    return text;
}

/// Writes archive.xar in `folder` from the tree "A/x" (text, compressed over several stretches), "b" (random bytes)
/// and "e" (empty).
struct SampleTree {
    std::string text = NumberedLines(7u << 20);
    // The length of 3000 appears again in the line that StoresIncompressibleDataAsItIs searches
    // for.
    std::string random = RandomBytes(3000, 7);

    // A failed ASSERT returns from this method and not from the test that called it, so the test
    // goes on and fails at its own checks of the archive. The macros also require the method to
    // return void.
    void WriteArchive(const fs::path& archive, const fs::path& sources) const {
        WriteFile(sources / "x", text);
        WriteFile(sources / "b", random);
        WriteFile(sources / "e", "");
        xar_t writer = xar_open(PathOf(archive), true);
        ASSERT_NE(writer, nullptr);
        // A null parent puts an entry at the top, and passing `folder` puts "x" below it as A/x.
        // Entries are numbered in the order they are added, A 1, x 2, b 3 and e 4, and the
        // Python-based test searches for these numbers.
        xar_file_t folder = xar_add_folder(writer, nullptr, u"A", nullptr);
        ASSERT_NE(folder, nullptr);
        ASSERT_EQ(xar_prop_set(folder, u"mode", u"0755"), 0);
        ASSERT_NE(xar_add_frompath(writer, folder, u"x", PathOf(sources / "x")), nullptr);
        ASSERT_NE(xar_add_frompath(writer, nullptr, u"b", PathOf(sources / "b")), nullptr);
        ASSERT_NE(xar_add_frompath(writer, nullptr, u"e", PathOf(sources / "e")), nullptr);
        ASSERT_EQ(xar_close(writer), 0);
    }
};

TEST(XarArchiveTest, WritesAndReadsBackEntriesDepthFirst) {
    TempFolder temp;
    SampleTree tree;
    tree.WriteArchive(temp / "archive.xar", temp / "src");
    EXPECT_FALSE(fs::exists(temp / "archive.xar.heap"));
    OpenArchive archive = OpenForReading(temp / "archive.xar");
    ASSERT_TRUE(archive);
    // A folder comes before what it holds, so the extraction loop below makes `A` before it writes
    // A/x.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"A", "directory"}, {"A/x", "file"}, {"b", "file"}, {"e", "file"}};
    EXPECT_EQ(ListEntries(archive.get()), expected);

    xar_iter_t iterator = xar_iter_new();
    fs::create_directory(temp / "out");
    for (xar_file_t file = xar_file_first(archive.get(), iterator); file; file = xar_file_next(iterator)) {
        const std::string path = xar_get_path(file)->ToUTF8();
        const bool folder = xar_get_type(archive.get(), file)->ToUTF8() == "directory";
        // The trailing slash is what makes a folder path, so the entry's type decides which kind
        // of path the extraction is given.
        const UniversalPath target =
            folder ? UniversalPath::FromPosixPath((temp / "out" / path).string() + "/") : PathOf(temp / "out" / path);
        EXPECT_EQ(xar_extract_tofile(archive.get(), file, target), 0) << path;
    }
    xar_iter_free(iterator);
    EXPECT_EQ(ReadFile(temp / "out/A/x"), tree.text);
    EXPECT_EQ(ReadFile(temp / "out/b"), tree.random);
    EXPECT_TRUE(fs::exists(temp / "out/e"));
    EXPECT_EQ(fs::file_size(temp / "out/e"), 0u);
}

TEST(XarArchiveTest, StoresIncompressibleDataAsItIs) {
    TempFolder temp;
    SampleTree tree;
    // The script reads the big-endian header fields after the four magic bytes, inflates the table
    // of contents and prints id, name, encoding, stored length and full size. Its pattern captures
    // the text between an entry's opening tag and its name, so it finds the data only as long as
    // the writer puts them before the name. A failed Python assertion gives a nonzero status.
    tree.WriteArchive(temp / "archive.xar", temp / "src");
    // An independent reading of the table of contents, with Python's zlib.
    const support::ProgramResult result = support::RunPython(R"PY(
import sys, struct, zlib, re
data = open(sys.argv[1], 'rb').read()
size, version, clen, ulen, algo = struct.unpack('>HHQQI', data[4:28])
toc = zlib.decompress(data[size:size + clen]).decode()
assert len(toc) == ulen and algo == 1 and size == 28 and version == 1
for f in re.findall(r'<file id="(\d+)">(.*?)<name>([^<]*)</name>', toc, re.S):
    style = re.search(r'style="(application/[^"]*)"', f[1])
    length = re.search(r'<length>(\d+)</length>', f[1])
    fsize = re.search(r'<size>(\d+)</size>', f[1])
    print(f[0], f[2], style and style.group(1), length and length.group(1), fsize and fsize.group(1))
)PY",
                                                             {(temp / "archive.xar").string()});
    ASSERT_EQ(result.status, 0);
    // Equal stored and full lengths show that the random bytes were not deflated. The empty file
    // has a data element too, with both lengths 0.
    EXPECT_NE(result.output.find("3 b application/octet-stream 3000 3000"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("2 x application/x-gzip"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("4 e application/octet-stream 0 0"), std::string::npos) << result.output;
}

TEST(XarArchiveTest, FilesOfTheSameBytesEachHoldThemWhole) {
    TempFolder temp;
    // Copies of one text, and a text of the same length that differs in its last byte.
    const std::string text = std::string(5u << 20, 'r') + "the records, once for each language\n";
    std::string other = text;
    other.back() = '!';
    const std::vector<std::pair<std::string, const std::string*>> files = {
        {"records_de.xml", &text}, {"records_en.xml", &text}, {"records_es.xml", &other}, {"records_fr.xml", &text}};
    xar_t writer = xar_open(PathOf(temp / "archive.xar"), true);
    ASSERT_NE(writer, nullptr);
    Task task;
    xar_set_task(writer, &task);
    for (const auto& [name, bytes] : files) {
        WriteFile(temp / "src" / name, *bytes);
        ASSERT_NE(xar_add_frompath(writer, nullptr, unistring(name), PathOf(temp / "src" / name)), nullptr) << name;
    }
    // Until it is closed, the archive file holds each of the two texts' stored bytes once, after the digest's room.
    const uintmax_t held = fs::file_size(temp / "archive.xar");
    ASSERT_EQ(xar_close(writer), 0);
    // However often a file is read, its task hears of each of its bytes once.
    EXPECT_EQ(task.GetCurrent(), static_cast<int64_t>(text.size() * files.size()));

    // Each entry has its own stored bytes, as a reader that reads the heap in one pass needs.
    const support::ProgramResult toc = support::RunPython(R"PY(
import sys, struct, zlib, re
data = open(sys.argv[1], 'rb').read()
size, version, clen, ulen, algo = struct.unpack('>HHQQI', data[4:28])
toc = zlib.decompress(data[size:size + clen]).decode()
for f in re.findall(r'<file id="\d+">(.*?)</file>', toc, re.S):
    offset, length = (int(re.search(r'<%s>(\d+)</%s>' % (k, k), f).group(1)) for k in ('offset', 'length'))
    heap = data[size + clen + offset:size + clen + offset + length]
    print(re.search(r'<name>([^<]*)</name>', f).group(1), offset, len(zlib.decompress(heap)), length)
)PY",
                                                          {(temp / "archive.xar").string()});
    ASSERT_EQ(toc.status, 0) << toc.output;
    std::set<std::string> offsets;
    uintmax_t distinct = 0;
    for (const auto& [name, bytes] : files) {
        // The groups catch the offset and the stored length. The inflated length is fixed in the
        // pattern, so an entry that unpacks to another size is not found and the script's output
        // is shown.
        const std::regex line(name + " (\\d+) " + std::to_string(bytes->size()) + " (\\d+)\n");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(toc.output, match, line)) << toc.output;
        offsets.insert(match[1]);
        if (name == "records_de.xml" || name == "records_es.xml") distinct += std::stoull(match[2]);
    }
    // The set drops repeated offsets, so four of them mean that no two entries point to the same
    // place in the heap.
    EXPECT_EQ(offsets.size(), files.size());
    // The 20 bytes are the room kept for the digest. `distinct` adds the stored lengths of one
    // file for each text, "de" standing for the three equal files and "es" for the other, so the
    // further copies were not yet in the archive file before it was closed.
    EXPECT_EQ(held, 20 + distinct);

    OpenArchive archive = OpenForReading(temp / "archive.xar");
    ASSERT_TRUE(archive);
    for (const auto& [name, bytes] : ExtractFiles(archive.get(), temp / "out")) {
        EXPECT_EQ(bytes, name == "records_es.xml" ? other : text) << name;
    }
}

TEST(XarArchiveTest, FilesKnownToBeTheSameAreReadOnceWhileTheyAreAsKnown) {
    TempFolder temp;
    const std::string text = std::string(3u << 20, 'r') + "the records\n";
    std::string other = text;
    other.back() = '!';
    const fs::path sources = temp / "src";
    for (const char* name : {"de", "en", "es", "fr"}) WriteFile(sources / name, text);
    // "fr" is said to be the same while it is not: the archive takes the word of whoever knows, without reading.
    WriteFile(sources / "fr", other);
    XarSameFiles same;
    same.groups.emplace_back();
    // The identities are taken now, after "fr" got its other content and before "es" is replaced.
    // The group thus matches "fr" as it is on disk and "es" as it no longer is.
    for (const char* name : {"de", "en", "es", "fr"}) {
        same.groups.back().push_back(File::GetIdentity(PathOf(sources / name)));
    }
    // "es" changes once that was known, and is read for its own bytes.
    WriteFile(sources / "es.new", other);
    // The rename puts a different file under the name "es", so its identity no longer matches the
    // one in the group and the writer has to read it.
    fs::rename(sources / "es.new", sources / "es");

    xar_t writer = xar_open(PathOf(temp / "archive.xar"), true);
    ASSERT_NE(writer, nullptr);
    Task task;
    xar_set_task(writer, &task);
    xar_set_same_files(writer, same);
    for (const char* name : {"de", "en", "es", "fr"}) {
        ASSERT_NE(xar_add_frompath(writer, nullptr, unistring(name), PathOf(sources / name)), nullptr) << name;
    }
    ASSERT_EQ(xar_close(writer), 0);
    // A file whose bytes are taken from its group without being read still counts with its full
    // size, so progress reaches the total of all four.
    EXPECT_EQ(task.GetCurrent(), static_cast<int64_t>(text.size() * 4));

    OpenArchive archive = OpenForReading(temp / "archive.xar");
    ASSERT_TRUE(archive);
    for (const auto& [name, bytes] : ExtractFiles(archive.get(), temp / "out")) {
        // "fr" comes out as `text` although its file ends in '!', because the bytes of its group
        // were used for it. "es" left the group when it was replaced and keeps its own content.
        EXPECT_EQ(bytes, name == "es" ? other : text) << name;
    }
}

TEST(XarArchiveTest, CopiesStillBeingMadeAreAwaitedAndHeardOfOnce) {
    TempFolder temp;
    const std::string text = NumberedLines(5u << 20);
    const fs::path sources = temp / "src";
    WriteFile(sources / "en", text);
    const UniversalPath original = PathOf(sources / "en");
    FileCopies copies(original, {PathOf(sources / "de"), PathOf(sources / "es"), PathOf(sources / "fr")});
    XarSameFiles same;
    // Only the original can be listed by identity, since the copies may not exist yet at this
    // point.
    same.groups.push_back({File::GetIdentity(original)});
    // A plain pointer, so `copies` has to stay alive while the writer uses it. Through it the
    // writer can wait for a copy that is unfinished, and `copied` identifies the file that the
    // copies are made from.
    same.copies = &copies;
    same.copied = File::GetIdentity(original);

    xar_t writer = xar_open(PathOf(temp / "archive.xar"), true);
    ASSERT_NE(writer, nullptr);
    Task task;
    xar_set_task(writer, &task);
    xar_set_same_files(writer, same);
    // A copy comes first, before the file that it is copied from.
    for (const char* name : {"de", "en", "es", "fr"}) {
        ASSERT_NE(xar_add_frompath(writer, nullptr, unistring(name), PathOf(sources / name)), nullptr) << name;
    }
    ASSERT_EQ(xar_close(writer), 0);
    EXPECT_EQ(task.GetCurrent(), static_cast<int64_t>(text.size() * 4));

    OpenArchive archive = OpenForReading(temp / "archive.xar");
    ASSERT_TRUE(archive);
    const auto extracted = ExtractFiles(archive.get(), temp / "out");
    // The loop below would pass on an empty list, so the number of entries is checked first.
    EXPECT_EQ(extracted.size(), 4u);
    for (const auto& [name, bytes] : extracted) EXPECT_EQ(bytes, text) << name;
}

TEST(XarArchiveTest, ACopyThatFailsFailsItsEntryWithItsError) {
    TempFolder temp;
    WriteFile(temp / "src/en", NumberedLines(2u << 20));
    // A target that is there already is copied into rather than made a link or a clone of the file.
    WriteFile(temp / "src/de", "");
    const UniversalPath original = PathOf(temp / "src/en");
    xar_t writer = xar_open(PathOf(temp / "archive.xar"), true);
    ASSERT_NE(writer, nullptr);
    {
        // As on a full disk: the copy is there, cut short.
        const support::FileSizeLimit limit(1u << 20);
        // Declared after the limit and therefore destroyed before it, so the limit object exists
        // for the whole life of the copies. The source is at least 2 MiB and the limit 1 MiB, so
        // the copy breaks off partway.
        FileCopies copies(original, {PathOf(temp / "src/de")});
        XarSameFiles same;
        same.groups.push_back({File::GetIdentity(original)});
        same.copies = &copies;
        same.copied = File::GetIdentity(original);
        xar_set_same_files(writer, same);
        EXPECT_EQ(xar_add_frompath(writer, nullptr, u"de", PathOf(temp / "src/de")), nullptr);
        // The null return says only that adding failed; the reason is kept in the writer, and here
        // it has to be the copy's own error.
        EXPECT_EQ(xar_get_error(writer), Error::kFileTooLarge);
    }
    // The result is not checked because an entry has already failed. The call follows the block,
    // so the size limit object is gone by then.
    xar_close(writer);
}

bool HaveBsdtar() { return support::RunProgram({"sh", "-c", "command -v bsdtar >/dev/null"}).status == 0; }

TEST(XarArchiveTest, BsdtarListsAndExtractsOurArchives) {
    if (!HaveBsdtar()) GTEST_SKIP() << "bsdtar (libarchive-tools) is not installed";
    TempFolder temp;
    SampleTree tree;
    tree.WriteArchive(temp / "archive.xar", temp / "src");
    const support::ProgramResult listing = support::RunProgram({"bsdtar", "-tf", (temp / "archive.xar").string()});
    ASSERT_EQ(listing.status, 0);
    for (const char* name : {"A", "A/x", "b", "e"}) {
        // The newline belongs to the search: without it, "A" would also be found in the line for
        // A/x.
        EXPECT_NE(listing.output.find(std::string(name) + "\n"), std::string::npos) << listing.output;
    }
    fs::create_directory(temp / "out");
    ASSERT_EQ(
        support::RunProgram({"bsdtar", "-xf", (temp / "archive.xar").string(), "-C", (temp / "out").string()}).status,
        0);
    EXPECT_EQ(ReadFile(temp / "out/A/x"), tree.text);
    EXPECT_EQ(ReadFile(temp / "out/b"), tree.random);
}

TEST(XarArchiveTest, LongFilesThatDeflateBadlyAreStoredOrDeflatedWholeAsTheyShrink) {
    TempFolder temp;
    // Noise over several rounds of stretches grows as it is deflated, and is stored; text that turns to noise
    // after a few stretches still shrinks, whatever round its stretches fall in.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"mixed", NumberedLines(4u << 20) + RandomBytes(3u << 20, 11)},
        {"noise", RandomBytes(5u << 20, 5)},
    };
    xar_t writer = xar_open(PathOf(temp / "archive.xar"), true);
    ASSERT_NE(writer, nullptr);
    for (const auto& [name, bytes] : files) {
        WriteFile(temp / "src" / name, bytes);
        ASSERT_NE(xar_add_frompath(writer, nullptr, unistring(name), PathOf(temp / "src" / name)), nullptr) << name;
    }
    ASSERT_EQ(xar_close(writer), 0);
    const std::string archived = ReadFile(temp / "archive.xar");
    // The noise as it is, and the text shrunk to a fraction.
    EXPECT_LT(archived.size(), files[1].second.size() + (3u << 20) + (1u << 20));

    OpenArchive archive = OpenForReading(temp / "archive.xar");
    ASSERT_TRUE(archive);
    EXPECT_EQ(ExtractFiles(archive.get(), temp / "out"), files);
    // Returns without marking the test as skipped, since the checks that need no other program
    // have been made by now.
    if (!HaveBsdtar()) return;
    fs::create_directory(temp / "theirs");
    ASSERT_EQ(support::RunProgram({"bsdtar", "-xf", (temp / "archive.xar").string(), "-C", (temp / "theirs").string()})
                  .status,
              0);
    for (const auto& [name, bytes] : files) EXPECT_EQ(ReadFile(temp / "theirs" / name), bytes) << name;
}

TEST(XarArchiveTest, ReadsArchivesThatBsdtarWrites) {
    if (!HaveBsdtar()) GTEST_SKIP() << "bsdtar (libarchive-tools) is not installed";
    TempFolder temp;
    const std::string text = std::string(4000, 'q') + "\n";
    const std::string random = RandomBytes(2000, 3);
    WriteFile(temp / "src/P.bundle/inner/t.txt", text);
    WriteFile(temp / "src/P.bundle/r.bin", random);
    // An empty file, to which bsdtar gives no data.
    WriteFile(temp / "src/P.bundle/empty", "");
    ASSERT_EQ(support::RunProgram({"bsdtar", "--format", "xar", "-cf", (temp / "their.xar").string(), "-C",
                                   (temp / "src").string(), "P.bundle"})
                  .status,
              0);
    OpenArchive archive = OpenForReading(temp / "their.xar");
    ASSERT_TRUE(archive);
    const auto entries = ListEntries(archive.get());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), std::make_pair(std::string("P.bundle"), std::string("directory")));
    xar_iter_t iterator = xar_iter_new();
    int files = 0;
    for (xar_file_t file = xar_file_first(archive.get(), iterator); file; file = xar_file_next(iterator)) {
        const std::string path = xar_get_path(file)->ToUTF8();
        // Entries of other types are passed over because the target is a plain file path.
        if (xar_get_type(archive.get(), file)->ToUTF8() != "file") continue;
        ASSERT_EQ(xar_extract_tofile(archive.get(), file, PathOf(temp / "single")), 0) << path;
        const std::string expected = path == "P.bundle/r.bin" ? random : path == "P.bundle/empty" ? "" : text;
        EXPECT_EQ(ReadFile(temp / "single"), expected) << path;
        ++files;
    }
    xar_iter_free(iterator);
    // Three files were packed, so the count shows that the loop met each of them and did not pass
    // by skipping entries.
    EXPECT_EQ(files, 3);
}

TEST(XarArchiveTest, HeaderChecks) {
    TempFolder temp;
    const std::string emptyToc = std::string("<xar><toc>") + kChecksumElement + "</toc></xar>";
    struct Case {
        const char* what;
        HandMadeArchive archive;
        bool opens;
    };
    // A header may be longer than its 28 fixed bytes but not shorter, and the table of contents
    // has to be looked for at the stated size: with 32, four padding bytes come first. A version
    // of 2 is accepted. The checksum element may be absent when the algorithm is 0, but not when
    // it is 1, and the toc element is needed in either case.
    std::vector<Case> cases = {
        {"sound", {emptyToc}, true},
        {"header size 27", {emptyToc, "", 27}, false},
        {"header size 32", {emptyToc, "", 32}, true},
        {"version 2", {emptyToc, "", 28, 2}, true},
        {"no digest, no checksum element", {"<xar><toc></toc></xar>", "", 28, 1, 0}, true},
        {"SHA-1 without a checksum element", {"<xar><toc></toc></xar>", "", 28, 1, 1}, false},
        {"no toc element", {"<xar><other/></xar>", "", 28, 1, 0}, false},
    };
    HandMadeArchive badMagic{emptyToc};
    HandMadeArchive damagedDigest{emptyToc};
    damagedDigest.damageDigest = true;
    cases.push_back({"damaged digest", damagedDigest, false});
    HandMadeArchive hugeToc{emptyToc};
    hugeToc.statedTocLength = 0xFFFFFFFFULL;
    cases.push_back({"table of contents stated at 4 GiB", hugeToc, false});
    HandMadeArchive longerToc{emptyToc};
    longerToc.statedTocLength = emptyToc.size() + 1;
    cases.push_back({"table of contents shorter than stated", longerToc, false});
    HandMadeArchive cut{emptyToc};
    // The header takes 28 bytes, so 12 bytes of the compressed table of contents remain.
    cut.cutTo = 40;
    cases.push_back({"cut table of contents", cut, false});
    HandMadeArchive noDigest{emptyToc};
    // Keeps the header, the whole compressed table of contents and 5 of the 20 digest bytes. zlib
    // gives the same size for the same input, so compressing again finds the right place.
    noDigest.cutTo = 28 + Compress(emptyToc).size() + 5;
    cases.push_back({"cut digest", noDigest, false});
    HandMadeArchive badUpper{emptyToc};
    // The first value that needs more than 32 bits; its low half is 0, so a reader that kept just
    // 32 bits would see a length of zero.
    badUpper.statedTocLength = 1ULL << 32;
    cases.push_back({"length beyond 32 bits", badUpper, false});
    for (const Case& test : cases) {
        WriteFile(temp / "a.xar", test.archive.Bytes());
        EXPECT_EQ(OpenForReading(temp / "a.xar") != nullptr, test.opens) << test.what;
    }
    // The structure has no member for the magic, so the first byte is changed in the finished
    // archive, which is otherwise sound.
    std::string bytes = badMagic.Bytes();
    bytes[0] = 'y';
    WriteFile(temp / "a.xar", bytes);
    EXPECT_FALSE(OpenForReading(temp / "a.xar"));
}

TEST(XarArchiveTest, RefusesATableOfContentsThatInflatesFarBeyondItsStatedSize) {
    TempFolder temp;
    // Some 200 MiB of blanks inside the root element compress to a few hundred KiB.
    std::string bomb = "<xar><toc>";
    bomb.append(200u << 20, ' ');
    bomb += "</toc></xar>";
    // This short text serves only for the stated length, 22 bytes, while the compressed table put
    // in below inflates to 200 MiB more than that.
    HandMadeArchive archive{"<xar><toc></toc></xar>"};
    archive.compressedToc = Compress(bomb);
    // Clearing a string keeps its capacity, so shrink_to_fit follows to ask for the 200 MiB back
    // before the archive is read.
    bomb.clear();
    bomb.shrink_to_fit();
    // The table has no checksum element, and with algorithm 1 the archive would be refused for
    // that reason before its size mattered.
    archive.algorithm = 0;
    WriteFile(temp / "a.xar", archive.Bytes());
    EXPECT_FALSE(OpenForReading(temp / "a.xar"));
    // This is the true inflated length, 200 MiB of blanks and 22 bytes of tags, so the statement
    // now agrees with the data and the refusal is due to the size itself.
    archive.statedTocLength = (200u << 20) + 22;
    WriteFile(temp / "a.xar", archive.Bytes());
    EXPECT_FALSE(OpenForReading(temp / "a.xar")) << "a stated size above the limit is refused";
}

TEST(XarArchiveTest, DamagedFileDataLeaveNoFile) {
    TempFolder temp;
    const std::string content = std::string(3000, 'z') + "tail";
    const std::string packed = Compress(content);
    struct Case {
        const char* what;
        std::string toc;
        std::string heap;
    };
    std::string wrongSum = OneFileToc("f", content, content, "application/octet-stream", content.size());
    wrongSum.replace(wrongSum.find(Sha1Hex(content)), 40, std::string(40, '0'));
    // The header and the digest of the table of contents are sound in each row, so the archive
    // opens and the failure has to come at extraction. The content is 3004 bytes long; the wrong
    // sizes stated for it are 1 TiB, 100 and 3005, which lie on both sides of the true one.
    const Case cases[] = {
        {"stored size far beyond the data", OneFileToc("f", content, content, "application/octet-stream", 1ULL << 40),
         content},
        {"inflates beyond the stated size", OneFileToc("f", packed, content, "application/x-gzip", 100), packed},
        {"inflates short of the stated size",
         OneFileToc("f", packed, content, "application/x-gzip", content.size() + 1), packed},
        {"compressed data cut", OneFileToc("f", packed, content, "application/x-gzip", content.size()),
         packed.substr(0, packed.size() / 2)},
        {"extracted checksum wrong", wrongSum, content},
        {"unknown encoding", OneFileToc("f", content, content, "application/x-bzip2", content.size()), content},
    };
    for (const Case& test : cases) {
        HandMadeArchive hand{test.toc, test.heap};
        WriteFile(temp / "a.xar", hand.Bytes());
        OpenArchive archive = OpenForReading(temp / "a.xar");
        ASSERT_TRUE(archive) << test.what;
        xar_iter_t iterator = xar_iter_new();
        xar_file_t file = xar_file_first(archive.get(), iterator);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(xar_extract_tofile(archive.get(), file, PathOf(temp / "out")), -1) << test.what;
        // A failed extraction may not leave a partial file. This also lets the next case start
        // without one.
        EXPECT_FALSE(fs::exists(temp / "out")) << test.what;
        xar_iter_free(iterator);
    }
    // The same packed data with the right sums and size, to show that the refusals above come from
    // the damage and not from the way these archives are built.
    HandMadeArchive sound{OneFileToc("f", packed, content, "application/x-gzip", content.size()), packed};
    WriteFile(temp / "a.xar", sound.Bytes());
    OpenArchive archive = OpenForReading(temp / "a.xar");
    ASSERT_TRUE(archive);
    xar_iter_t iterator = xar_iter_new();
    EXPECT_EQ(xar_extract_tofile(archive.get(), xar_file_first(archive.get(), iterator), PathOf(temp / "out")), 0);
    xar_iter_free(iterator);
    EXPECT_EQ(ReadFile(temp / "out"), content);
}

TEST(XarArchiveTest, MakesNoLinksAndWritesThroughNone) {
    TempFolder temp;
    const std::string toc = std::string("<xar><toc>") + kChecksumElement +
                            "<file id=\"1\"><name>l</name><type>symlink</type><link type=\"file\">/etc/passwd</link>"
                            "</file><file id=\"2\"><name>odd</name><type>fifo</type></file></toc></xar>";
    WriteFile(temp / "a.xar", HandMadeArchive{toc}.Bytes());
    OpenArchive archive = OpenForReading(temp / "a.xar");
    ASSERT_TRUE(archive);
    xar_iter_t iterator = xar_iter_new();
    xar_file_t link = xar_file_first(archive.get(), iterator);
    EXPECT_EQ(xar_extract_tofile(archive.get(), link, PathOf(temp / "l")), -1);
    // symlink_status examines the link itself. A plain exists would follow it and would miss a
    // link whose target is absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "l")));
    xar_file_t odd = xar_file_next(iterator);
    EXPECT_EQ(xar_extract_tofile(archive.get(), odd, PathOf(temp / "odd")), -1) << "other types are refused too";
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "odd")));
    xar_iter_free(iterator);

    // A file entry is not written through a link that stands at its destination.
    const std::string content = "data";
    WriteFile(temp / "b.xar",
              HandMadeArchive{OneFileToc("f", content, content, "application/octet-stream", 4), content}.Bytes());
    WriteFile(temp / "victim", "keep");
    // The link stands exactly where the entry is to be written; if it were followed, "data" would
    // replace the "keep" in `victim`.
    fs::create_symlink(temp / "victim", temp / "pointer");
    OpenArchive second = OpenForReading(temp / "b.xar");
    ASSERT_TRUE(second);
    iterator = xar_iter_new();
    EXPECT_EQ(xar_extract_tofile(second.get(), xar_file_first(second.get(), iterator), PathOf(temp / "pointer")), -1);
    xar_iter_free(iterator);
    EXPECT_EQ(ReadFile(temp / "victim"), "keep");
}

// Names match regardless of case, but not of spelling: the hyphen in "sha-1" makes it unknown. An
// unknown name gives kInvalid, which is kept apart from kNone, the result for the valid name
// "None".
TEST(XarArchiveTest, ChecksumNames) {
    EXPECT_EQ(StringToAlgorithm(u"SHA1"), XarChecksum::kSHA1);
    EXPECT_EQ(StringToAlgorithm(u"md5"), XarChecksum::kMD5);
    EXPECT_EQ(StringToAlgorithm(u"sha512"), XarChecksum::kSHA512);
    EXPECT_EQ(StringToAlgorithm(u"None"), XarChecksum::kNone);
    EXPECT_EQ(StringToAlgorithm(u"sha-1"), XarChecksum::kInvalid);
}

}  // namespace
}  // namespace Zelto
