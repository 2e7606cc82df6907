#include "engine/addon/XarArchive.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/crypto/ConversionUtils.h"
#include "basekit/crypto/HashDigest.h"
#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/io/FileCopies.h"
#include "basekit/io/UniversalPath.h"
#include "basekit/text/ASCIICase.h"
#include "basekit/text/Text.h"
#include "basekit/thread/LaunchThread.h"
#include "basekit/thread/Task.h"
#include "basekit/time/DateTime.h"
#include "engine/foundation/fs/zip/PrimedDeflate.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Errors.h"
#include "engine/foundation/xml/TF_XML_Settings.h"

namespace Zelto {

namespace {

using Node = TF_XML_Results::Node;
using tffs_imp::DeflatePrimedStretch;
using tffs_imp::kDeflateHistory;
using tffs_imp::kRawDeflateWindowBits;

constexpr std::string_view kMagic = "xar!";
constexpr uint16_t kHeaderSize = 28;
constexpr uint16_t kFormatVersion = 1;
/// The heap starts with the digest of the compressed table of contents, which is SHA-1 as written.
constexpr uint64_t kTocDigestSize = 20;
/// File data are deflated at zlib's fastest level: the records document of a package can be large, and deflating it
/// is much of what packing costs. Every level reads back alike.
constexpr int kFileCompressionLevel = 1;
/// The table of contents is small and compressed as tightly as zlib goes.
constexpr int kTocCompressionLevel = 9;
/// Data are read, inflated and written in pieces of this size, whatever sizes the archive declares.
constexpr size_t kChunkSize = 256 * 1024;
/// How much of a file goes into the compression at a time, between two looks at the task.
constexpr size_t kCompressedStretch = 1 << 20;
/// Stretches are deflated side by side on up to this many threads, while the caller digests their bytes.
constexpr size_t kDeflatingThreads = 3;
constexpr int kDeflateMemoryLevel = 8;
/// Room beyond zlib's bound for the sync flush that ends a stretch.
constexpr size_t kFlushAllowance = 16;
/// The zlib stream header of a window of 32 KiB at the fastest levels, and the length of its Adler-32 trailer.
constexpr std::string_view kZlibHeader = "\x78\x01";
constexpr size_t kAdlerSize = 4;
/// A file is compared with an earlier one of the same size on up to this many threads, a stretch on each at a time.
constexpr size_t kComparingThreads = 3;
constexpr size_t kComparedStretch = 4 << 20;

// Internal error values that are not codes of their own; the public operations answer 0 or -1.
constexpr int kZlibFailure = 255;
constexpr int kBadDigestSize = 65535;

constexpr std::u16string_view kStyleGzip = u"application/x-gzip";
constexpr std::u16string_view kStyleStored = u"application/octet-stream";
constexpr std::u16string_view kTypeFile = u"file";
constexpr std::u16string_view kTypeDirectory = u"directory";
constexpr std::u16string_view kTypeSymlink = u"symlink";

struct ChecksumName {
    std::u16string_view name;
    XarChecksum algorithm;
};
constexpr ChecksumName kChecksumNames[] = {
    {u"none", XarChecksum::kNone},     {u"sha1", XarChecksum::kSHA1},     {u"md5", XarChecksum::kMD5},
    {u"sha256", XarChecksum::kSHA256}, {u"sha512", XarChecksum::kSHA512},
};

uint64_t ReadBigEndian(const unsigned char* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

void AppendBigEndian(std::string& out, uint64_t value, size_t count) {
    for (size_t i = count; i-- > 0;) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

HashDigest::Algorithm ToDigest(XarChecksum algorithm) { return static_cast<HashDigest::Algorithm>(algorithm); }

/// The lower-case hex text of a digest.
std::string HexDigest(HashDigest& digest) {
    std::string hex = ConversionUtils::ConvertToHex(digest.Finalize());
    std::transform(hex.begin(), hex.end(), hex.begin(), ASCIICase::ToLower<char>);
    return hex;
}

/// A digest that cannot be made, as of an unknown algorithm, counts as a mismatch.
bool CompareDigest(XarChecksum algorithm, HashDigest& digest, const unistring& expected) {
    if (algorithm == XarChecksum::kInvalid) return false;
    return unistring(HexDigest(digest)).CaseInsensitiveEqual(expected);
}

/// The two digests that a file entry's data carry: of the extracted bytes and of the bytes stored in the heap.
struct DataChecksums {
    DataChecksums(const TF_XML_Results& toc, const Node* data)
        : extractedNode(toc.GetNextChildByName(u"extracted-checksum", data)),
          archivedNode(toc.GetNextChildByName(u"archived-checksum", data)),
          extractedStyle(StyleOf(toc, extractedNode)),
          archivedStyle(StyleOf(toc, archivedNode)),
          extracted(ToDigest(Known(extractedStyle))),
          archived(ToDigest(Known(archivedStyle))) {}

    bool Usable() const { return extractedStyle != XarChecksum::kInvalid && archivedStyle != XarChecksum::kInvalid; }
    bool Match() {
        return Usable() && CompareDigest(extractedStyle, extracted, extractedNode->value) &&
               CompareDigest(archivedStyle, archived, archivedNode->value);
    }

    const Node* extractedNode;
    const Node* archivedNode;
    XarChecksum extractedStyle;
    XarChecksum archivedStyle;
    HashDigest extracted;
    HashDigest archived;

private:
    static XarChecksum StyleOf(const TF_XML_Results& toc, const Node* node) {
        return node ? StringToAlgorithm(toc.GetAttribute(u"style", node)) : XarChecksum::kInvalid;
    }
    static XarChecksum Known(XarChecksum style) { return style == XarChecksum::kInvalid ? XarChecksum::kNone : style; }
};

Error ReadExactly(File& file, void* buffer, size_t count, int64_t offset) {
    size_t length = count;
    const Error error = file.Read(buffer, length, offset);
    if (length == count) return {};
    return error && error != Error::kEndOfFile ? error : Error(Error::kShortRead);
}

Error WriteExactly(File& file, const void* bytes, size_t count, int64_t offset) {
    if (Error error = file.Write(bytes, count, offset)) return error == Error::kEndOfFile ? Error::kShortWrite : error;
    return {};
}

/// Compresses the whole text in the zlib stream format, as tightly as zlib goes.
Error CompressGZip(std::string_view in, std::string& out) {
    out.clear();
    if (in.empty()) return {};
    uLongf length = compressBound(static_cast<uLong>(in.size()));
    out.resize(length);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(in.data()),
                  static_cast<uLong>(in.size()), kTocCompressionLevel) != Z_OK) {
        return Error(kZlibFailure);
    }
    out.resize(length);
    return {};
}

/// One stretch of a file's zlib stream, deflated on its own: primed with the bytes before it, it ends on a byte
/// boundary with a sync flush, so that the stretches laid end to end make one stream, or it ends the stream. It holds
/// the bytes before its own, so that it can be deflated on any thread while the next stretches are read.
class DeflateStretch {
public:
    DeflateStretch() {
        mReady = deflateInit2(&mStream, kFileCompressionLevel, Z_DEFLATED, kRawDeflateWindowBits, kDeflateMemoryLevel,
                              Z_DEFAULT_STRATEGY) == Z_OK;
        if (mReady) {
            mCapacity = deflateBound(&mStream, static_cast<uLong>(kCompressedStretch)) + kFlushAllowance;
            mOutput = std::make_unique_for_overwrite<char[]>(mCapacity);
        }
    }
    ~DeflateStretch() {
        if (mReady) deflateEnd(&mStream);
    }
    DeflateStretch(const DeflateStretch&) = delete;
    DeflateStretch& operator=(const DeflateStretch&) = delete;

    /// Reads up to `count` bytes of the file at `position`, after the last bytes that `previous` (which may be this
    /// one) held. `count` becomes the number read; kEndOfFile when the file ended first.
    Error Fill(File& source, int64_t position, size_t& count, const DeflateStretch* previous) {
        const size_t held = previous ? previous->mBytes.size() - previous->mHistory : 0;
        const size_t history = std::min(held, kDeflateHistory);
        // Set aside first, as they may be this stretch's own.
        if (history > 0) {
            std::memcpy(mHistoryBytes.data(), previous->mBytes.data() + previous->mBytes.size() - history, history);
        }
        mHistory = history;
        mBytes.resize(history + count);
        std::memcpy(mBytes.data(), mHistoryBytes.data(), history);
        const Error error = source.Read(mBytes.data() + history, count, position);
        mBytes.resize(history + count);
        return error;
    }
    /// The bytes of the stretch itself.
    std::string_view Input() const { return std::string_view(mBytes).substr(mHistory); }

    /// Deflates what was read, ending the stream when it is the last stretch; `Completed` tells whether zlib got
    /// through.
    void Deflate(bool last) {
        mCompleted = false;
        mProduced = 0;
        auto* bytes = reinterpret_cast<Bytef*>(mBytes.data());
        const size_t size = mBytes.size() - mHistory;
        mAdler = adler32_z(adler32(0, nullptr, 0), bytes + mHistory, size);
        if (!mReady || size > kCompressedStretch) return;
        mCompleted = DeflatePrimedStretch(mStream, bytes, mHistory, size, last, mOutput.get(), mCapacity, mProduced);
    }
    bool Completed() const { return mCompleted; }
    std::string_view Output() const { return std::string_view(mOutput.get(), mProduced); }
    /// The Adler-32 of the stretch's own bytes, as the zlib stream's trailer sums them.
    uLong Adler() const { return mAdler; }

private:
    z_stream mStream{};
    bool mReady = false;
    bool mCompleted = false;
    /// The bytes before the stretch, as many as deflate looks back, then the stretch.
    std::string mBytes;
    size_t mHistory = 0;
    std::array<char, kDeflateHistory> mHistoryBytes{};
    std::unique_ptr<char[]> mOutput;
    size_t mCapacity = 0;
    size_t mProduced = 0;
    uLong mAdler = 0;
};

/// Inflates one zlib stream piece by piece, handing each piece to `sink`. The stream must end exactly after
/// `expected` bytes and within the input; more output, less output or a stream that goes on all fail.
class BoundedInflater {
public:
    explicit BoundedInflater(uint64_t expected) : mExpected(expected) { mReady = inflateInit(&mStream) == Z_OK; }
    ~BoundedInflater() {
        if (mReady) inflateEnd(&mStream);
    }
    BoundedInflater(const BoundedInflater&) = delete;
    BoundedInflater& operator=(const BoundedInflater&) = delete;

    template <typename Sink>
    Error Feed(std::string_view in, Sink&& sink) {
        if (!mReady) return Error(kZlibFailure);
        mStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        mStream.avail_in = static_cast<uInt>(in.size());
        std::array<unsigned char, kChunkSize / 4> piece;
        while (mStream.avail_in > 0 && !mEnded) {
            mStream.next_out = piece.data();
            mStream.avail_out = static_cast<uInt>(piece.size());
            const int status = inflate(&mStream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) return Error(kZlibFailure);
            const size_t produced = piece.size() - mStream.avail_out;
            if (produced > mExpected - mProduced) return Error::kArchiveDamaged;
            mProduced += produced;
            if (produced > 0) {
                if (Error error = sink(std::string_view(reinterpret_cast<const char*>(piece.data()), produced))) {
                    return error;
                }
            }
            if (status == Z_STREAM_END) mEnded = true;
            if (status == Z_OK && produced == 0 && mStream.avail_in == 0) break;
        }
        return {};
    }

    /// Whether the stream ended with exactly the expected size.
    Error Finish() const {
        if (!mEnded) return Error(kZlibFailure);
        return mProduced == mExpected ? Error() : Error(Error::kArchiveDamaged);
    }

private:
    z_stream mStream{};
    bool mReady = false;
    bool mEnded = false;
    uint64_t mExpected;
    uint64_t mProduced = 0;
};

/// Inflates a whole zlib stream that must come to exactly `length` bytes.
Error UncompressGZip(std::string_view in, uint64_t length, std::string& out) {
    out.clear();
    BoundedInflater inflater(length);
    if (Error error = inflater.Feed(in, [&out](std::string_view piece) {
            out.append(piece);
            return Error();
        })) {
        return error;
    }
    return inflater.Finish();
}

/// Whether the path itself, not what it leads to, is a link.
bool IsLink(const UniversalPath& path) {
    std::string text = path.GetPosixPath();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    std::error_code error;
    return !text.empty() && std::filesystem::is_symlink(std::filesystem::symlink_status(text, error));
}

unistring DecimalText(uint64_t value) { return unistring(std::to_string(value)); }

bool ParseDecimal(const unistring& text, uint64_t& value) {
    const std::string digits = text.ToUTF8();
    if (digits.empty() || digits.size() > 19) return false;
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

}  // namespace

struct tf_xar_file {
    Node* node;
    tf_xar* archive;
};

class tf_xar {
public:
    tf_xar(const UniversalPath& path, bool write) : mFile(path), mWrite(write) {}

    Error OpenForReading();
    Error OpenForWriting();
    Error Close();
    /// Why the last file could not be added.
    Error& LastError() { return mLastError; }

    tf_xar_file* Map(Node* node) {
        if (!node) return nullptr;
        auto& entry = mHandles[node];
        if (!entry) entry = std::make_unique<tf_xar_file>(tf_xar_file{node, this});
        return entry.get();
    }

    Node* Toc() const { return mToc ? mToc->GetNextByName(u"toc") : nullptr; }
    TF_XML_Results& Tree() { return *mToc; }
    Node* AddEntry(tf_xar_file* parent);
    Error ExtractFile(Node* entry, const UniversalPath& destination);
    Error AddFile(tf_xar_file* parent, const unistring& name, const UniversalPath& source, Node*& entry);
    void SetTask(Task* task) { mTask = task; }
    void SetSameFiles(const XarSameFiles& same);

private:
    Error ReadAt(uint64_t offset, uint64_t count, std::string& out);
    Error CheckTocDigest(XarChecksum algorithm, const std::string& compressedToc);
    Error StreamStored(Node* data, File& target);
    Error StreamCompressed(Node* data, File& target);
    Error WriteArchive(File& heap);
    bool Stopped() const { return mTask && mTask->IsAborted(); }

    /// Where a file's bytes lie in the heap, and what its entry says of them.
    struct HeapData {
        uint64_t size = 0;
        uint64_t offset = 0;
        uint64_t length = 0;
        /// Where the bytes lie in the heap file, which holds the bytes of files of the same bytes once.
        uint64_t at = 0;
        /// Whether they are those of an earlier file, held once for both.
        bool shared = false;
        bool stored = false;
        std::string extractedDigest;
        std::string archivedDigest;
        /// The file that they came from, and what told it apart when they were read; unknown when that changed.
        UniversalPath source;
        File::Identity identity;
    };
    /// Writes the first `size` bytes of the file to the heap at its end, compressed when that makes them shorter. The
    /// task hears of each byte once, however often it is read, beyond the first `told`.
    Error WriteData(File& source, uint64_t size, uint64_t& told, HeapData& data);
    /// When the file is one of the copies still being made, waits until it is, and counts it then among the group of
    /// the file copied if that is still as it was. `told` becomes the bytes that the task heard of by the copy.
    Error AwaitCopy(const UniversalPath& source, uint64_t& told);
    /// kCompressionOverflow when the compressed bytes would not be fewer than the file's.
    Error CompressData(File& source, uint64_t size, uint64_t& told, HeapData& data);
    Error StoreData(File& source, uint64_t size, uint64_t& told, HeapData& data);
    /// Whether the file holds the same bytes as the one that an earlier entry came from.
    Error CompareData(File& source, const HeapData& earlier, uint64_t& told, bool& same);
    /// Takes the stored bytes of an earlier file for a file of the same bytes. The heap file holds them once; the
    /// archive gets them again in this file's place as it is built.
    Error CopyData(const HeapData& earlier, HeapData& data);
    /// The data of a file added before that is known to hold the same bytes as the file of `identity`; null when
    /// none is.
    const HeapData* KnownSame(const File::Identity& identity) const;
    /// Tells the task of the bytes from `start` to `end` of a file that it has not heard of yet, the first `told`;
    /// false once it is stopped.
    bool Tell(uint64_t start, uint64_t end, uint64_t& told);
    /// Reads the file's first `size` bytes a stretch at a time, telling the task of each. `read` counts the bytes that
    /// the file had.
    template <typename Use>
    Error ForEachStretch(File& source, uint64_t size, uint64_t& told, uint64_t& read, Use&& use);

    unistring ChildText(Node* parent, std::u16string_view name) const {
        const Node* child = mToc->GetNextChildByName(name, parent);
        return child ? child->value : unistring();
    }

    File mFile;
    bool mWrite;
    Error mLastError;
    int64_t mFileLength = 0;
    uint64_t mHeapStart = 0;
    uint64_t mHeapSize = kTocDigestSize;
    /// The length of the heap file while the archive is written: the heap without the repeated stretches.
    uint64_t mHeapWritten = kTocDigestSize;
    /// Where each stretch of the heap lies in the heap file, in the heap's order.
    std::vector<std::pair<uint64_t, uint64_t>> mHeapStretches;
    uint64_t mNextId = 1;
    TF_XML mXML;
    RefCountedObjPtr<TF_XML_Results> mToc;
    std::map<Node*, std::unique_ptr<tf_xar_file>> mHandles;
    Task* mTask = nullptr;
    /// The data of the files added so far, by their size.
    std::multimap<uint64_t, HeapData> mWritten;
    /// The group of each file known to hold the same bytes as others, and the data of the first of each group that
    /// was added as it was known.
    std::map<File::Identity, size_t> mSameGroup;
    std::vector<const HeapData*> mSameData;
    FileCopies* mCopies = nullptr;
    File::Identity mCopied;
};

class tf_xar_iter {
public:
    tf_xar* ValidContext() const { return mStack.empty() ? nullptr : mArchive; }
    void Reset(tf_xar* archive) {
        mArchive = archive;
        mStack.clear();
    }
    void PushLocation(Node* node) { mStack.push_back(mArchive->Map(node)); }
    void ReplaceLocation(Node* node) { mStack.back() = mArchive->Map(node); }
    bool PopLocation() {
        if (mStack.empty()) return true;
        mStack.pop_back();
        return mStack.empty();
    }
    Node* CurrentLocation() const { return mStack.empty() ? nullptr : mStack.back()->node; }

private:
    tf_xar* mArchive = nullptr;
    std::vector<tf_xar_file*> mStack;
};

XarChecksum StringToAlgorithm(std::u16string_view style) {
    const unistring text(style);
    for (const ChecksumName& entry : kChecksumNames) {
        if (text.CaseInsensitiveEqual(entry.name)) return entry.algorithm;
    }
    return XarChecksum::kInvalid;
}

// Reading

Error tf_xar::ReadAt(uint64_t offset, uint64_t count, std::string& out) {
    // The archive's own numbers size nothing: a read beyond the file fails before a buffer is made.
    if (offset > static_cast<uint64_t>(mFileLength) || count > static_cast<uint64_t>(mFileLength) - offset) {
        return Error::kShortRead;
    }
    out.resize(count);
    return ReadExactly(mFile, out.data(), count, static_cast<int64_t>(offset));
}

Error tf_xar::OpenForReading() {
    if (Error error = mFile.Open(File::Permission::kRead)) return error;
    if (Error error = mFile.PlatformGetEOF(mFileLength)) return error;
    std::string header;
    if (Error error = ReadAt(0, kHeaderSize, header)) return error;
    const auto* bytes = reinterpret_cast<const unsigned char*>(header.data());
    const uint64_t headerSize = ReadBigEndian(bytes + 4, 2);
    const uint64_t compressedLength = ReadBigEndian(bytes + 8, 8);
    const uint64_t tocLength = ReadBigEndian(bytes + 16, 8);
    const auto algorithm = static_cast<XarChecksum>(ReadBigEndian(bytes + 24, 4));
    const auto fitsInThirtyTwoBits = [](uint64_t value) { return value != 0 && (value >> 32) == 0; };
    if (header.compare(0, kMagic.size(), kMagic) != 0 || headerSize < kHeaderSize ||
        !fitsInThirtyTwoBits(compressedLength) || !fitsInThirtyTwoBits(tocLength)) {
        return Error::kNotSupported;
    }
    if (tocLength > kXarMaxTableOfContentsSize) return Error::kArchiveDamaged;
    mHeapStart = headerSize + compressedLength;

    std::string compressed;
    if (Error error = ReadAt(headerSize, compressedLength, compressed)) return error;
    std::string toc;
    if (Error error = UncompressGZip(compressed, tocLength, toc)) return error;

    const RefCountedObjPtr<TF_XML_Parser> parser = mXML.GetParser(TF_XML_Parser::kDOM);
    if (!parser) return Error::kXMLParseFailed;
    RefCountedObjPtr<TF_XML_Settings> settings = parser->GetSettings();
    settings->SetOption(TF_XML_Settings::kElementsOnly | TF_XML_Settings::kDropBlanks, true);
    if (Error error = parser->Initialize(settings)) return error;
    mToc = MakeRefCounted<TF_XML_Results>();
    if (Error error =
            parser->GetResults(parser->GetInputSource(toc.data(), toc.size()), mToc, MakeRefCounted<TF_XML_Errors>())) {
        return error;
    }
    if (!mToc->GetNextByName(u"xar") || !Toc()) return Error::kDataMissing;
    if (algorithm != XarChecksum::kNone) return CheckTocDigest(algorithm, compressed);
    return {};
}

Error tf_xar::CheckTocDigest(XarChecksum algorithm, const std::string& compressedToc) {
    Node* checksum = mToc->GetNextChildByName(u"checksum", Toc());
    uint64_t offset = 0;
    uint64_t size = 0;
    if (!checksum || !ParseDecimal(ChildText(checksum, u"offset"), offset) ||
        !ParseDecimal(ChildText(checksum, u"size"), size)) {
        return Error::kChecksumMismatch;
    }
    if (offset > UINT64_MAX - mHeapStart) return Error::kShortRead;
    std::string stored;
    if (Error error = ReadAt(mHeapStart + offset, size, stored)) return error;
    const std::string digest = HashDigest::Compute(ToDigest(algorithm), compressedToc);
    if (digest.empty() || digest.size() != stored.size() || digest != stored) return Error::kChecksumMismatch;
    return {};
}

Error tf_xar::StreamStored(Node* data, File& target) {
    uint64_t offset = 0;
    uint64_t size = 0;
    if (!ParseDecimal(ChildText(data, u"offset"), offset) || !ParseDecimal(ChildText(data, u"size"), size)) {
        return Error::kDataMissing;
    }
    if (offset > UINT64_MAX - mHeapStart) return Error::kShortRead;
    DataChecksums sums(*mToc, data);
    if (!sums.Usable()) return Error::kChecksumMismatch;
    const uint64_t start = mHeapStart + offset;
    if (start > static_cast<uint64_t>(mFileLength) || size > static_cast<uint64_t>(mFileLength) - start) {
        return Error::kShortRead;
    }
    std::string piece;
    for (uint64_t done = 0; done < size;) {
        const uint64_t count = std::min<uint64_t>(kChunkSize, size - done);
        if (Error error = ReadAt(start + done, count, piece)) return error;
        sums.extracted.Update(piece);
        sums.archived.Update(piece);
        if (Error error = WriteExactly(target, piece.data(), piece.size(), static_cast<int64_t>(done))) return error;
        done += count;
    }
    return sums.Match() ? Error() : Error(Error::kChecksumMismatch);
}

Error tf_xar::StreamCompressed(Node* data, File& target) {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t length = 0;
    if (!ParseDecimal(ChildText(data, u"offset"), offset) || !ParseDecimal(ChildText(data, u"size"), size) ||
        !ParseDecimal(ChildText(data, u"length"), length) || length == 0) {
        return Error::kDataMissing;
    }
    if (offset > UINT64_MAX - mHeapStart) return Error::kShortRead;
    const uint64_t start = mHeapStart + offset;
    if (start > static_cast<uint64_t>(mFileLength) || length > static_cast<uint64_t>(mFileLength) - start) {
        return Error::kShortRead;
    }
    DataChecksums sums(*mToc, data);
    if (!sums.Usable()) return Error::kChecksumMismatch;
    BoundedInflater inflater(size);
    int64_t written = 0;
    std::string piece;
    for (uint64_t done = 0; done < length;) {
        const uint64_t count = std::min<uint64_t>(kChunkSize, length - done);
        if (Error error = ReadAt(start + done, count, piece)) return error;
        sums.archived.Update(piece);
        if (Error error = inflater.Feed(piece, [&](std::string_view out) {
                sums.extracted.Update(out);
                const Error writeError = WriteExactly(target, out.data(), out.size(), written);
                written += static_cast<int64_t>(out.size());
                return writeError;
            })) {
            return error;
        }
        done += count;
    }
    if (Error error = inflater.Finish()) return error;
    return sums.Match() ? Error() : Error(Error::kChecksumMismatch);
}

Error tf_xar::ExtractFile(Node* entry, const UniversalPath& destination) {
    Node* data = mToc->GetNextChildByName(u"data", entry);
    // Other writers give an empty file no data at all.
    const bool empty = !data;
    const Node* encoding = data ? mToc->GetNextChildByName(u"encoding", data) : nullptr;
    if (!empty &&
        (!encoding || !mToc->GetNextChildByName(u"offset", data) || !mToc->GetNextChildByName(u"size", data))) {
        return Error::kDataMissing;
    }
    const unistring style = encoding ? mToc->GetAttribute(u"style", encoding) : unistring();
    const bool compressed = style.CaseInsensitiveEqual(kStyleGzip);
    if (!empty && !compressed && !style.CaseInsensitiveEqual(kStyleStored)) return Error::kNotSupported;
    if (IsLink(destination)) return Error::kArchiveDamaged;

    File target(destination);
    if (Error error = target.PlatformCreate()) return error;
    Error error = target.Open(File::Permission::kReadWrite);
    if (!error && !empty) error = compressed ? StreamCompressed(data, target) : StreamStored(data, target);
    if (!error) error = target.Close();
    if (error) (void)target.Delete();
    return error;
}

// Writing

Error tf_xar::OpenForWriting() {
    if (Error error = mFile.PlatformCreate()) return error;
    if (Error error = mFile.Open(File::Permission::kReadWrite)) return error;
    mToc = MakeRefCounted<TF_XML_Results>();
    Node* xar = mToc->AppendChild(u"xar", u"", nullptr, nullptr, true);
    Node* toc = mToc->AppendChild(u"toc", u"", xar);
    mToc->AppendChild(u"creation-time", DateTime::Now().GetTimeStampInISO8601Format(), toc);
    Node* checksum = mToc->AppendChild(u"checksum", u"", toc);
    mToc->SetAttribute(u"style", u"sha1", checksum);
    mToc->AppendChild(u"offset", u"0", checksum);
    mToc->AppendChild(u"size", DecimalText(kTocDigestSize), checksum);
    mHeapSize = kTocDigestSize;
    mHeapWritten = kTocDigestSize;
    mHeapStretches.clear();
    return {};
}

Node* tf_xar::AddEntry(tf_xar_file* parent) {
    Node* owner = parent ? parent->node : Toc();
    if (!owner) return nullptr;
    Node* entry = mToc->AppendChild(u"file", u"", owner);
    mToc->SetAttribute(u"id", DecimalText(mNextId++), entry);
    return entry;
}

Error tf_xar::AddFile(tf_xar_file* parent, const unistring& name, const UniversalPath& source, Node*& entry) {
    entry = nullptr;
    if (Stopped()) return Error::kUserCanceled;
    // The task heard of a copy's bytes as they were copied.
    uint64_t told = 0;
    if (Error error = AwaitCopy(source, told)) return error;
    File file(source);
    if (Error error = file.Open(File::Permission::kSharedRead)) return error;
    int64_t length = 0;
    if (Error error = file.PlatformGetEOF(length)) return error;
    HeapData data;
    const File::Identity identity = File::GetIdentity(source);
    if (const HeapData* same = KnownSame(identity)) {
        if (!Tell(0, same->size, told)) return Error::kUserCanceled;
        if (Error error = CopyData(*same, data)) return error;
    } else if (Error error = WriteData(file, static_cast<uint64_t>(length), told, data)) {
        return error;
    }
    data.source = source;
    // A file that changed while it was read is no model for later ones.
    data.identity = identity.Matches(File::GetIdentity(source)) ? identity : File::Identity();

    entry = AddEntry(parent);
    if (!entry) return Error::kCannotCreateFile;
    Node* dataNode = mToc->AppendChild(u"data", u"", entry);
    mToc->AppendChild(u"length", DecimalText(data.length), dataNode);
    mToc->AppendChild(u"offset", DecimalText(data.offset), dataNode);
    mToc->AppendChild(u"size", DecimalText(data.size), dataNode);
    Node* encoding = mToc->AppendChild(u"encoding", u"", dataNode);
    mToc->SetAttribute(u"style", data.stored ? kStyleStored : kStyleGzip, encoding);
    Node* extracted = mToc->AppendChild(u"extracted-checksum", unistring(data.extractedDigest), dataNode);
    mToc->SetAttribute(u"style", u"sha1", extracted);
    Node* archived = mToc->AppendChild(u"archived-checksum", unistring(data.archivedDigest), dataNode);
    mToc->SetAttribute(u"style", u"sha1", archived);
    mToc->AppendChild(u"type", kTypeFile, entry);
    mToc->AppendChild(u"name", name, entry);
    mHeapSize += data.length;
    if (data.length > 0) mHeapStretches.emplace_back(data.at, data.length);
    if (!data.shared) mHeapWritten += data.length;
    const auto written = mWritten.emplace(data.size, std::move(data));
    if (const auto group = mSameGroup.find(written->second.identity);
        group != mSameGroup.end() && written->second.identity.known && !mSameData[group->second]) {
        mSameData[group->second] = &written->second;
    }
    return {};
}

void tf_xar::SetSameFiles(const XarSameFiles& same) {
    for (const std::vector<File::Identity>& files : same.groups) {
        const size_t group = mSameData.size();
        mSameData.push_back(nullptr);
        for (const File::Identity& identity : files) {
            if (identity.known) mSameGroup.emplace(identity, group);
        }
    }
    mCopies = same.copies;
    mCopied = same.copied;
}

Error tf_xar::AwaitCopy(const UniversalPath& source, uint64_t& told) {
    if (!mCopies) return {};
    const size_t index = mCopies->Find(source);
    if (index == FileCopies::kNotATarget) return {};
    if (Error error = mCopies->Wait(index, mTask)) return error;
    told = static_cast<uint64_t>(std::max<int64_t>(mCopies->GetSourceSize(), 0));
    // A copy holds the bytes of its source while the source is as it was when the copies began.
    const auto group = mSameGroup.find(mCopied);
    if (group != mSameGroup.end() && mCopied.Matches(File::GetIdentity(mCopies->GetSource()))) {
        const File::Identity copy = File::GetIdentity(source);
        if (copy.known) mSameGroup.emplace(copy, group->second);
    }
    return {};
}

const tf_xar::HeapData* tf_xar::KnownSame(const File::Identity& identity) const {
    if (!identity.known) return nullptr;
    const auto group = mSameGroup.find(identity);
    return group == mSameGroup.end() ? nullptr : mSameData[group->second];
}

Error tf_xar::WriteData(File& source, uint64_t size, uint64_t& told, HeapData& data) {
    data.offset = mHeapSize;
    data.at = mHeapWritten;
    if (size == 0) return StoreData(source, 0, told, data);
    // A file of the same bytes as one added before, as a package's copies of its records for each language are, takes
    // that one's stored bytes again rather than being compressed again.
    const auto [first, last] = mWritten.equal_range(size);
    for (auto earlier = first; earlier != last; ++earlier) {
        bool same = false;
        if (Error error = CompareData(source, earlier->second, told, same)) return error;
        if (same) return CopyData(earlier->second, data);
    }
    const Error compression = CompressData(source, size, told, data);
    if (compression != Error::kCompressionOverflow) return compression;
    return StoreData(source, size, told, data);
}

bool tf_xar::Tell(uint64_t start, uint64_t end, uint64_t& told) {
    const uint64_t fresh = end > told ? end - std::max(told, start) : 0;
    told = std::max(told, end);
    if (fresh == 0) return !Stopped();
    return !mTask || mTask->Continue(mTask->GetCurrent() + static_cast<int64_t>(fresh));
}

template <typename Use>
Error tf_xar::ForEachStretch(File& source, uint64_t size, uint64_t& told, uint64_t& read, Use&& use) {
    read = 0;
    std::string piece;
    while (read < size) {
        size_t count = static_cast<size_t>(std::min<uint64_t>(kCompressedStretch, size - read));
        if (!Tell(read, read + count, told)) return Error::kUserCanceled;
        piece.resize(count);
        const Error error = source.Read(piece.data(), count, static_cast<int64_t>(read));
        piece.resize(count);
        read += count;
        if (!piece.empty()) {
            if (Error failure = use(std::string_view(piece))) return failure;
        }
        // A file that has become shorter since it was measured ends where it ends.
        if (error == Error::kEndOfFile || count == 0) break;
        if (error) return error;
    }
    return {};
}

Error tf_xar::CompressData(File& source, uint64_t size, uint64_t& told, HeapData& data) {
    HashDigest extracted(HashDigest::Algorithm::kSHA1);
    HashDigest archived(HashDigest::Algorithm::kSHA1);
    uLong adler = adler32(0, nullptr, 0);
    uint64_t produced = 0;
    // The compressed bytes go to the heap as they come; once they are as many as the file's, it is stored instead.
    const auto put = [&](std::string_view out) -> Error {
        if (out.size() >= size - produced) return Error::kCompressionOverflow;
        if (Error error = WriteExactly(mFile, out.data(), out.size(), static_cast<int64_t>(mHeapWritten + produced))) {
            return error;
        }
        archived.Update(out);
        produced += out.size();
        return {};
    };
    if (Error error = put(kZlibHeader)) return error;

    const uint64_t stretches = std::max<uint64_t>(1, (size + kCompressedStretch - 1) / kCompressedStretch);
    const size_t width = static_cast<size_t>(
        std::min<uint64_t>(stretches, std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kDeflatingThreads)));
    std::vector<std::unique_ptr<DeflateStretch>> slots;
    for (size_t i = 0; i < width; ++i) slots.push_back(std::make_unique<DeflateStretch>());
    const DeflateStretch* previous = nullptr;
    uint64_t read = 0;
    for (bool ended = false; !ended;) {
        // A round reads a stretch for each slot, each primed with the one before, and deflates them side by side
        // while their bytes are digested here.
        size_t filled = 0;
        while (filled < slots.size() && !ended) {
            size_t count = static_cast<size_t>(std::min<uint64_t>(kCompressedStretch, size - read));
            const size_t wanted = count;
            if (!Tell(read, read + count, told)) return Error::kUserCanceled;
            DeflateStretch& slot = *slots[filled++];
            const Error error = slot.Fill(source, static_cast<int64_t>(read), count, previous);
            if (error && error != Error::kEndOfFile) return error;
            read += count;
            previous = &slot;
            // A file that has become shorter since it was measured ends where it ends.
            ended = read >= size || count < wanted;
        }
        std::vector<std::thread> helpers;
        for (size_t i = 0; i < filled; ++i) {
            const bool last = ended && i + 1 == filled;
            DeflateStretch* slot = slots[i].get();
            if (filled == 1) {
                slot->Deflate(last);
            } else {
                helpers.push_back(LaunchThread([slot, last] { slot->Deflate(last); }));
            }
        }
        for (size_t i = 0; i < filled; ++i) extracted.Update(slots[i]->Input());
        for (std::thread& helper : helpers) {
            if (helper.joinable()) helper.join();
        }
        for (size_t i = 0; i < filled; ++i) {
            const DeflateStretch& slot = *slots[i];
            if (!slot.Completed()) return Error(kZlibFailure);
            adler = adler32_combine(adler, slot.Adler(), static_cast<z_off_t>(slot.Input().size()));
            if (Error error = put(slot.Output())) return error;
        }
    }
    std::string trailer;
    AppendBigEndian(trailer, adler, kAdlerSize);
    if (Error error = put(trailer)) return error;
    if (produced >= read) return Error::kCompressionOverflow;
    data.size = read;
    data.length = produced;
    data.stored = false;
    data.extractedDigest = HexDigest(extracted);
    data.archivedDigest = HexDigest(archived);
    return {};
}

Error tf_xar::StoreData(File& source, uint64_t size, uint64_t& told, HeapData& data) {
    HashDigest digest(HashDigest::Algorithm::kSHA1);
    uint64_t read = 0;
    if (Error error = ForEachStretch(source, size, told, read, [&](std::string_view piece) {
            const uint64_t at = mHeapWritten + read - piece.size();
            digest.Update(piece);
            return WriteExactly(mFile, piece.data(), piece.size(), static_cast<int64_t>(at));
        })) {
        return error;
    }
    data.size = read;
    data.length = read;
    data.stored = true;
    data.extractedDigest = HexDigest(digest);
    data.archivedDigest = data.extractedDigest;
    return {};
}

namespace {

/// One thread's part of a comparison of two files: a stretch of each at a time, in buffers of its own.
class StretchComparer {
public:
    StretchComparer(const UniversalPath& ours, const UniversalPath& theirs) : mOurs(ours), mTheirs(theirs) {
        mUsable = !mOurs.Open(File::Permission::kSharedRead) && !mTheirs.Open(File::Permission::kSharedRead);
    }
    bool Usable() const { return mUsable; }

    /// Compares `count` bytes at `position`; a file that ends sooner, or cannot be read there, differs.
    void Compare(uint64_t position, size_t count) {
        if (!ReadInto(mOurs, mOurBytes, position, count) || !ReadInto(mTheirs, mTheirBytes, position, count) ||
            mOurBytes != mTheirBytes) {
            mDiffer = true;
        }
    }
    bool Differ() const { return mDiffer; }

private:
    static bool ReadInto(File& file, std::string& bytes, uint64_t position, size_t count) {
        bytes.resize(count);
        size_t length = count;
        const Error error = file.Read(bytes.data(), length, static_cast<int64_t>(position));
        return (!error || error == Error::kEndOfFile) && length == count;
    }

    File mOurs;
    File mTheirs;
    std::string mOurBytes;
    std::string mTheirBytes;
    bool mUsable = false;
    bool mDiffer = false;
};

}  // namespace

Error tf_xar::CompareData(File& source, const HeapData& earlier, uint64_t& told, bool& same) {
    same = false;
    // The earlier file must still be as it was when its bytes were stored, and readable.
    if (!File::GetIdentity(earlier.source).Matches(earlier.identity)) return {};
    int64_t length = 0;
    if (source.PlatformGetEOF(length) || static_cast<uint64_t>(length) != earlier.size) return {};
    const size_t width = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kComparingThreads);
    std::vector<std::unique_ptr<StretchComparer>> comparers;
    for (size_t i = 0; i < width; ++i) {
        comparers.push_back(std::make_unique<StretchComparer>(source.GetPath(), earlier.source));
        if (!comparers.back()->Usable()) return {};
    }
    // A round gives each thread a stretch; the task is asked between rounds, on this thread.
    for (uint64_t done = 0; done < earlier.size;) {
        const uint64_t round = std::min<uint64_t>(width * kComparedStretch, earlier.size - done);
        if (!Tell(done, done + round, told)) return Error::kUserCanceled;
        std::vector<std::thread> threads;
        for (size_t i = 0; i * kComparedStretch < round; ++i) {
            const uint64_t position = done + i * kComparedStretch;
            const size_t count = static_cast<size_t>(std::min<uint64_t>(kComparedStretch, done + round - position));
            StretchComparer& comparer = *comparers[i];
            threads.push_back(LaunchThread([&comparer, position, count] { comparer.Compare(position, count); }));
        }
        for (std::thread& thread : threads) {
            if (thread.joinable()) thread.join();
        }
        for (const auto& comparer : comparers) {
            if (comparer->Differ()) return {};
        }
        done += round;
    }
    same = true;
    return {};
}

Error tf_xar::CopyData(const HeapData& earlier, HeapData& data) {
    if (Stopped()) return Error::kUserCanceled;
    // The heap file holds the bytes once; the archive gets them again in this file's place as it is built.
    data = earlier;
    data.offset = mHeapSize;
    data.shared = true;
    return {};
}

Error tf_xar::WriteArchive(File& heap) {
    File archive(mFile.GetPath());
    if (Error error = archive.PlatformCreate()) return error;
    if (Error error = archive.Open(File::Permission::kReadWrite)) return error;

    Text text;
    if (Error error = mXML.WriteBuffer(mToc, text, kTFXML_XMLHeader_UTF8NoBOM)) return error;
    unistring characters;
    if (Error error = text.Get(characters)) return error;
    const std::string toc = characters.ToUTF8();
    std::string compressed;
    if (Error error = CompressGZip(toc, compressed)) return error;
    const std::string digest = HashDigest::Compute(HashDigest::Algorithm::kSHA1, compressed);
    if (digest.size() != kTocDigestSize) return Error(kBadDigestSize);

    std::string header(kMagic);
    AppendBigEndian(header, kHeaderSize, 2);
    AppendBigEndian(header, kFormatVersion, 2);
    AppendBigEndian(header, compressed.size(), 8);
    AppendBigEndian(header, toc.size(), 8);
    AppendBigEndian(header, static_cast<uint64_t>(XarChecksum::kSHA1), 4);
    if (Error error = WriteExactly(archive, compressed.data(), compressed.size(), kHeaderSize)) return error;
    if (Error error = WriteExactly(archive, digest.data(), digest.size(),
                                   static_cast<int64_t>(kHeaderSize + compressed.size()))) {
        return error;
    }
    if (Error error = WriteExactly(archive, header.data(), header.size(), 0)) return error;

    int64_t out = static_cast<int64_t>(kHeaderSize + compressed.size() + kTocDigestSize);
    std::string piece(kChunkSize, '\0');
    for (const auto& [at, length] : mHeapStretches) {
        for (uint64_t done = 0; done < length;) {
            if (mTask && mTask->IsAborted()) return Error::kUserCanceled;
            const size_t count = static_cast<size_t>(std::min<uint64_t>(kChunkSize, length - done));
            if (Error error = ReadExactly(heap, piece.data(), count, static_cast<int64_t>(at + done))) return error;
            if (Error error = WriteExactly(archive, piece.data(), count, out)) return error;
            done += count;
            out += static_cast<int64_t>(count);
        }
    }
    return archive.Close();
}

Error tf_xar::Close() {
    if (!mWrite) return mFile.Close();
    UniversalPath archivePath = mFile.GetPath();
    if (Error error = mFile.Close()) return error;
    const unistring heapName = unistring(archivePath.GetName().view()) + unistring::FromUTF8(kXarHeapSuffix);
    if (Error error = mFile.Rename(heapName, true)) return error;
    File heap(mFile.GetPath());
    Error error = heap.Open(File::Permission::kRead);
    mFile = File(archivePath);
    if (!error) error = WriteArchive(heap);
    // A heap in a folder written whole goes with the folder, whose removal may fall to the thread that waits for the
    // disk: freeing a file's room on the disk takes long while the disk is busy.
    if (WrittenWhole::Holds(heap.GetPath().GetPosixPath())) {
        (void)heap.Close();
    } else {
        (void)heap.Delete();
    }
    return error;
}

// The exported operations

xar_t xar_open(const UniversalPath& path, bool write, Error* failure) {
    auto archive = std::make_unique<tf_xar>(path, write);
    const Error error = write ? archive->OpenForWriting() : archive->OpenForReading();
    if (failure) *failure = error;
    return error ? nullptr : archive.release();
}

void xar_set_task(xar_t archive, Task* task) {
    if (archive) archive->SetTask(task);
}

void xar_set_same_files(xar_t archive, const XarSameFiles& same) {
    if (archive) archive->SetSameFiles(same);
}

int32_t xar_close(xar_t archive, Error* failure) {
    if (!archive) return -1;
    const Error error = archive->Close();
    delete archive;
    if (failure) *failure = error;
    return error ? -1 : 0;
}

xar_iter_t xar_iter_new() { return new tf_xar_iter(); }

void xar_iter_free(xar_iter_t iterator) { delete iterator; }

xar_file_t xar_file_first(xar_t archive, xar_iter_t iterator) {
    if (!archive || !iterator) return nullptr;
    iterator->Reset(archive);
    Node* first = archive->Tree().GetNextChildByName(u"file", archive->Toc());
    if (!first) return nullptr;
    iterator->PushLocation(first);
    return archive->Map(first);
}

xar_file_t xar_file_next(xar_iter_t iterator) {
    tf_xar* archive = iterator ? iterator->ValidContext() : nullptr;
    if (!archive) return nullptr;
    TF_XML_Results& tree = archive->Tree();
    Node* current = iterator->CurrentLocation();
    if (Node* child = tree.GetNextChildByName(u"file", current)) {
        iterator->PushLocation(child);
        return archive->Map(child);
    }
    while (current) {
        if (Node* sibling = tree.GetNextChildByName(u"file", current->parent, current)) {
            iterator->ReplaceLocation(sibling);
            return archive->Map(sibling);
        }
        if (iterator->PopLocation()) return nullptr;
        current = iterator->CurrentLocation();
    }
    return nullptr;
}

std::unique_ptr<unistring> xar_get_path(xar_file_t file) {
    if (!file) return nullptr;
    TF_XML_Results& tree = file->archive->Tree();
    std::u16string path;
    for (const Node* node = file->node; node; node = node->parent) {
        const Node* name = tree.GetNextChildByName(u"name", node);
        if (!name) break;
        path = node == file->node ? name->value.str() : name->value.str() + u"/" + path;
    }
    if (path.empty()) return nullptr;
    return std::make_unique<unistring>(std::move(path));
}

std::unique_ptr<unistring> xar_get_type(xar_t archive, xar_file_t file) {
    if (!archive || !file) return nullptr;
    const Node* type = archive->Tree().GetNextChildByName(u"type", file->node);
    if (!type || type->value.empty()) return nullptr;
    return std::make_unique<unistring>(type->value);
}

uint64_t xar_get_size(xar_t archive, xar_file_t file) {
    if (!archive || !file) return 0;
    TF_XML_Results& tree = archive->Tree();
    Node* data = tree.GetNextChildByName(u"data", file->node);
    const Node* size = data ? tree.GetNextChildByName(u"size", data) : nullptr;
    uint64_t value = 0;
    return size && ParseDecimal(size->value, value) ? value : 0;
}

int32_t xar_prop_set(xar_file_t file, std::u16string_view key, std::u16string_view value) {
    if (!file) return -1;
    TF_XML_Results& tree = file->archive->Tree();
    if (Node* existing = tree.GetNextChildByName(key, file->node)) {
        existing->value = unistring(value);
    } else {
        tree.AppendChild(key, value, file->node);
    }
    return 0;
}

int32_t xar_extract_tofile(xar_t archive, xar_file_t file, const UniversalPath& destination) {
    if (!archive || !file) return -1;
    const std::unique_ptr<unistring> type = xar_get_type(archive, file);
    if (!type) return -1;
    Error& error = archive->LastError();
    error = {};
    if (type->CaseInsensitiveEqual(kTypeDirectory)) {
        if (IsLink(destination)) return -1;
        error = Directory(destination).CreateIfNotExists(false);
        return error ? -1 : 0;
    }
    if (type->CaseInsensitiveEqual(kTypeFile)) {
        error = archive->ExtractFile(file->node, destination);
        return error ? -1 : 0;
    }
    // Links are never made: one could lead a later entry, or the caller, out of the destination. Nor is anything else
    // that is no plain file or folder (a hard link, a fifo, a device, a socket): an archive that holds one is not the
    // archive that it claims to be.
    return -1;
}

xar_file_t xar_add_folder(xar_t archive, xar_file_t parent, const unistring& name, const XarEntryStatus* /*status*/) {
    if (!archive) return nullptr;
    Node* entry = archive->AddEntry(parent);
    if (!entry) return nullptr;
    archive->Tree().AppendChild(u"name", name, entry);
    archive->Tree().AppendChild(u"type", kTypeDirectory, entry);
    return archive->Map(entry);
}

xar_file_t xar_add_frompath(xar_t archive, xar_file_t parent, const unistring& name, const UniversalPath& source) {
    if (!archive) return nullptr;
    Node* entry = nullptr;
    archive->LastError() = archive->AddFile(parent, name, source, entry);
    if (archive->LastError()) return nullptr;
    return archive->Map(entry);
}

Error xar_get_error(xar_t archive) { return archive ? archive->LastError() : Error(Error::kFileNotOpen); }

}  // namespace Zelto
