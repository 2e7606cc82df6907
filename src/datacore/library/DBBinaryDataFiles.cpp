// Binary data to and from files on disk.

#include <zlib.h>

#include "basekit/io/File.h"
#include "basekit/io/UniversalPathList.h"
#include "basekit/media/Image2D.h"
#include "datacore/library/DBBinaryData.h"

namespace Zelto {
namespace {

// The size is asked for first, so an oversized file is refused without being read into memory.
// Cast to unsigned, a negative size becomes a huge number and is refused as well.
Error ReadContent(const UniversalPath& path, std::string& bytes) {
    int64_t size = 0;
    if (Error error = File::GetFileSize(path, size)) return error;
    if (static_cast<uint64_t>(size) > DBBinaryData::kMaxStreamSize) return Error::kValueTooLarge;
    return File::ReadAll(path, bytes);
}

/// A picture is known by its bytes. The extension decides for the other types that can be shown or played.
QuadChar TypeOfContent(const UniversalPath& path, BlobProxy bytes) {
    // The bytes outrank the extension: a PNG named `photo.jpg` comes out as PNG.
    if (const auto image = Image2D::LoadImage(bytes)) return image->GetType();
    const QuadChar type = QuadChar::GetTypeFromFileExtension(path.GetExtension());
    const bool isMedia = type.IsImageType() || type.IsAudioType() || type.IsVideoType() || type == QuadChar::kType_PDF;
    return isMedia ? type : QuadChar::kType_FILE;
}

// Wider than `IsImageType`: SVG and PDF pass as well, whatever that method says of them.
bool IsPictureType(QuadChar type) {
    return type.IsImageType() || type == QuadChar::kType_SVG || type == QuadChar::kType_PDF;
}

// Collects the output in a local buffer and moves it to `bytes` at the end, so a failure leaves
// the caller's buffer as it was.
Error Inflate(BlobProxy compressed, ByteBuffer& bytes) {
    constexpr int kDetectHeader = 32;
    z_stream stream{};
    // Adding 32 to the window bits makes zlib accept a zlib or a gzip header, whichever it finds.
    if (inflateInit2(&stream, MAX_WBITS + kDetectHeader) != Z_OK) return Error::kOutOfMemory;
    // Declared only after the set-up succeeded; from here on `inflateEnd` runs on every way out.
    const std::unique_ptr<z_stream, decltype(&inflateEnd)> guard(&stream, inflateEnd);
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());

    ByteBuffer inflated;
    for (int status = Z_OK; status != Z_STREAM_END;) {
        Bytef block[32 * 1024];
        stream.next_out = block;
        stream.avail_out = sizeof block;
        status = inflate(&stream, Z_NO_FLUSH);
        // Input that stops early, or is empty, lands here too: with nothing left to read, zlib
        // answers Z_BUF_ERROR, so the loop cannot spin.
        if (status != Z_OK && status != Z_STREAM_END) return Error::kArchiveDamaged;
        // Checked for each block before it is appended, so a small stream that swells enormously
        // is stopped at the limit.
        if (stream.total_out > DBBinaryData::kMaxStreamSize) return Error::kValueTooLarge;
        // `avail_out` is the unused part of the block: with 2768 left of 32768, 30000 bytes are
        // appended.
        if (Error error = inflated.Append(block, sizeof block - stream.avail_out)) return error;
    }
    bytes = std::move(inflated);
    return {};
}

}  // namespace

Error DBBinaryData::LoadFromFile(const UniversalPath& path, bool asPlainFile) {
    std::string bytes;
    if (Error error = ReadContent(path, bytes)) return error;
    return LoadFromBytes(path, asPlainFile ? QuadChar::kType_FILE : TypeOfContent(path, bytes), bytes);
}

// All work is done on `loaded`, which replaces this value as the last step; an early return
// therefore leaves the old streams in place.
Error DBBinaryData::LoadFromBytes(const UniversalPath& name, QuadChar type, BlobProxy bytes) {
    DBBinaryData loaded;
    if (Error error = loaded.InsertStream(type, bytes)) return error;
    loaded.SetMasterType(type);
    if (!name.GetName().empty()) {
        const auto* pathType = type.IsImageType()   ? UniversalPath::kType_Image
                               : type.IsVideoType() ? UniversalPath::kType_Movie
                                                    : UniversalPath::kType_File;
        if (Error error = loaded.GenerateFNAM(name, pathType)) return error;
    }
    // A picture that cannot be measured is kept all the same.
    if (type.IsImageType()) static_cast<void>(loaded.GenerateDimensions());
    *this = std::move(loaded);
    return {};
}

Error DBBinaryData::LoadImageFromFile(const UniversalPath& path) {
    std::string bytes;
    if (Error error = ReadContent(path, bytes)) return error;
    return LoadImageFromMemory(bytes, TypeOfContent(path, bytes), path);
}

Error DBBinaryData::LoadImageFromMemory(BlobProxy bytes, QuadChar type, const UniversalPath& name) {
    if (const auto image = Image2D::LoadImage(bytes)) type = image->GetType();
    // The emptiness test is needed because a picture type given by the caller would otherwise be
    // enough to pass.
    if (bytes.empty() || !IsPictureType(type)) return Error::kWrongFileType;
    return LoadFromBytes(name, type, bytes);
}

Error DBBinaryData::WriteStreamToByteBuffer(QuadChar type, ByteBuffer& bytes) const {
    const int index = GetIndex(type);
    // Tested by index because `GetData` answers with empty bytes for a missing stream, which would
    // look like a stream of no length.
    if (index == kNoStream) return Error::kDataMissing;
    // Asks for the type at the index, not for `type`, which may be `kType_MAIN`; a master stream
    // of type `kType_ZLIB` is thus inflated too.
    return GetType(index) == QuadChar::kType_ZLIB ? Inflate(GetData(index), bytes) : bytes.Set(GetData(index));
}

Error DBBinaryData::WriteStreamToFile(QuadChar type, const UniversalPath& path) const {
    ByteBuffer bytes;
    // The whole content is made in memory first, so a missing or damaged stream is reported before
    // the file is touched.
    if (Error error = WriteStreamToByteBuffer(type, bytes)) return error;
    return File::WriteAll(path, bytes.AsStringView());
}

Error DBBinaryData::GenerateFNAM(const UniversalPath& path, const unistring& pathType) {
    ByteBuffer bytes;
    // Only the name goes into the list, without its folder: `/a/b/photo.png` is kept as
    // `photo.png`.
    if (Error error = UniversalPathListToByteBuffer({UniversalPath(pathType, {}, path.GetName())}, bytes)) return error;
    return InsertStream(QuadChar::kType_FNAM, bytes);
}

UniversalPath DBBinaryData::GetFileName() const {
    UniversalPathList paths;
    // A missing stream reads as empty bytes, so no name, an unreadable list and an empty list all
    // end in an unset path.
    if (ByteBufferToUniversalPathList(ByteBuffer(GetData(QuadChar::kType_FNAM)), paths) || paths.empty()) return {};
    return paths.front();
}

}  // namespace Zelto
