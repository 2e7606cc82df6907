#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basekit/core/ByteBuffer.h"
#include "basekit/core/Error.h"
#include "basekit/core/QuadChar.h"
#include "basekit/geometry/CoordSize.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/store/Keys.h"

namespace Zelto {

struct CRC;
class DBFieldSpec;
class DBFileUser;
class DBLibrary;
class HBPosition;
class SwapIStream;
class SwapOStream;

/// A picture, a file or another container value: an ordered list of streams, no two of one type. The master stream is
/// the content; the others name it, measure it or stand in for it.
///
/// A value: copies are cheap and share their bytes, and one that was read from a library stays whole whatever becomes
/// of the stored item. It remembers that item until it is changed. Nothing here but `Save` touches the library.
class DBBinaryData {
public:
    /// The index of a stream that is not there.
    static constexpr int kNoStream = -1;
    /// The most bytes that one stream holds.
    static constexpr size_t kMaxStreamSize = 900'000'000;
    /// A stream of such a type that is stored or inserted names the master type; it is no stream of the value.
    static constexpr bool IsMasterMarker(QuadChar type) {
        return type == QuadChar::kType_MAIN || type == QuadChar::kType_main;
    }

    DBBinaryData() = default;
    /// See `Reset`.
    DBBinaryData(const DBFileUser& file, const HBAbstractKey& table, const HBAbstractKey& libraryKey);

    // The library. `table` is `KUnknown` for the pictures of layouts and themes, else the table or the occurrence
    // whose container fields hold the value.

    /// Becomes a stored item. A missing one is kDataMissing, and leaves no streams.
    Error Reset(const DBFileUser& file, const HBAbstractKey& table, const HBAbstractKey& libraryKey);
    Error Reset(const DBFileUser& file, const DBFieldSpec& field, const HBAbstractKey& libraryKey);
    /// Adds one reference to the library's item with this content, storing it first when there is none.
    Error Save(const DBFileUser& file, const HBAbstractKey& table = KUnknown);
    /// The item that was last read or saved; `KUnknown` for none.
    const HBAbstractKey& GetLibraryKey() const { return mLibraryKey; }
    const HBAbstractKey& GetTableKey() const { return mTableKey; }
    /// Forgets the stored item and keeps the streams.
    void LoadAllAndDisconnect();
    /// Where the browser client fetches the stored item's master stream; empty when the value is not stored.
    unistring GetServerURL() const;

    // Plain storage

    /// Replaces the node `key`. An empty value is stored too.
    Error SaveToPosition(HBPosition& position, const HBAbstractKey& key) const;
    /// kDataMissing when the node is missing.
    Error LoadFromPosition(const HBPosition& position, const HBAbstractKey& key);
    /// A form with all bytes that delimits itself. A damaged one fails the stream.
    void Write(SwapOStream& out) const;
    void Read(SwapIStream& in);

    // Streams. An index that is out of range reads as an empty stream of no type.

    bool IsEmpty() const { return mStreams.empty(); }
    int GetCount() const { return static_cast<int>(mStreams.size()); }
    /// `kType_MAIN` and `kType_main` stand for the master type.
    int GetIndex(QuadChar type) const;
    bool HasStream(QuadChar type) const { return GetIndex(type) != kNoStream; }
    QuadChar GetType(int index) const;
    /// Valid until the value changes or goes.
    BlobProxy GetData(int index) const;
    BlobProxy GetData(QuadChar type) const { return GetData(GetIndex(type)); }
    /// The bytes of the content and its stand-ins; 0 for a value that only refers to a file.
    size_t GetTotalSize() const;

    /// The type that was set; without one, that of the stream most likely to be the content, whatever their order.
    /// `kType_None` when no stream holds content.
    QuadChar GetMasterType() const;
    void SetMasterType(QuadChar type);

    /// Adds a stream before `index`, or at the end, in place of any other of its type. A `kType_MAIN` stream is not
    /// kept: its four bytes set the master type.
    Error InsertStream(QuadChar type, BlobProxy bytes, int index = kNoStream);
    /// Adds bytes to a stream, which is made when it is missing.
    Error AppendToStream(QuadChar type, BlobProxy bytes);
    void Remove(QuadChar type);
    /// Empties the value. A stored item stays stored.
    void RemoveAll() { *this = {}; }

    /// The digest of the master stream, which is the same in every file.
    CRC GetCRC() const;
    /// The same as text; empty for a value without a master stream, whose content cannot be told from another's.
    unistring GetMasterMD5() const;
    /// The digest of all types and streams, whatever their order.
    std::string GetContentDigest() const;
    /// Whether the content is the same.
    bool operator==(const DBBinaryData& other) const;

    // Loading. Each replaces the streams, also makes the name stream and measures a picture; a failure changes nothing.

    /// The type follows from the content and the extension; with `asPlainFile` it is `kType_FILE`.
    Error LoadFromFile(const UniversalPath& path, bool asPlainFile = false);
    /// `name` may be empty.
    Error LoadFromBytes(const UniversalPath& name, QuadChar type, BlobProxy bytes);
    /// These take pictures only, and give kWrongFileType for anything else.
    Error LoadImageFromFile(const UniversalPath& path);
    Error LoadImageFromMemory(BlobProxy bytes, QuadChar type, const UniversalPath& name = {});

    /// A stream's content; `kType_ZLIB` is inflated. kDataMissing when there is no such stream.
    Error WriteStreamToByteBuffer(QuadChar type, ByteBuffer& bytes) const;
    Error WriteStreamToFile(QuadChar type, const UniversalPath& path) const;

    // The name

    /// Makes the name stream from the name of `path` and the given path type.
    Error GenerateFNAM(const UniversalPath& path, const unistring& pathType = UniversalPath::kType_File);
    /// The first path of the name stream; unset when there is none.
    UniversalPath GetFileName() const;
    /// Its extension, with the period.
    unistring GetExtensionFromFNAM() const { return GetFileName().GetExtension(); }

    /// Whether a container's text refers to a file: a line of it is a path of type file, image or movie.
    static bool IsFileReferenceValid(const unistring& text);
    /// The first such path that exists, taken against the folder of the database file, with its type as it was written.
    static bool ResolveFileReference(const DBFileUser& file, const unistring& text, UniversalPath& path);
    /// Container data is always kept in the file itself, never in files of a base directory, so there are no remote
    /// files to check, to repair or to keep: these answer as for data that lies wholly in the file.
    static Error VerifyRemoteContainer(const DBBinaryData&, int /*options*/, bool /*repair*/,
                                       bool* repaired = nullptr) {
        if (repaired) *repaired = false;
        return {};
    }
    bool CanDeleteRemoteFiles() const { return true; }

    // Pictures

    /// Measures the master stream and stores the size and the resolution. Without a picture it fails.
    Error GenerateDimensions();
    Error GenerateDimensions(CoordSize pixels);
    /// In points at the picture's own resolution; empty when unknown.
    CoordSize GetImageDimensions() const;
    /// Dots per inch; 72 when unknown.
    CoordSize GetDPI() const;
    /// Adds a JPEG stream that shows the master picture.
    Error GenerateFallbackImage();
    /// The picture as PNG, shrunk in proportion to fit the given pixels.
    Error GetExactThumbnailData(DBBinaryData& thumbnail, int width, int height) const;

private:
    struct Stream {
        QuadChar type;
        std::shared_ptr<const std::string> bytes;
        /// Whether `bytes` were made here, and so may grow while nobody shares them.
        bool growable = false;
    };

    friend class DBLibrary;

    void Connect(const DBLibrary& library, const HBAbstractKey& key);

    std::vector<Stream> mStreams;
    QuadChar mMasterType;
    HBAbstractKey mLibraryKey = KUnknown;
    HBAbstractKey mTableKey = KUnknown;
    unistring mFileName;  ///< Of the database file that holds the item.
};

}  // namespace Zelto
