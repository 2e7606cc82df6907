/*
 * Recognises a database file by its first 100 bytes, and builds such a header afresh. CheckHeader
 * tests the magic, the length, the application ID and then the version, and IsHBAMFile turns its
 * verdict into yes or no. MakeHeader writes the same fields at the same offsets.
 */
#include "datacore/store/FileFormat.h"

#include "basekit/io/UniversalPath.h"
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/store/HBFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace Zelto {
namespace {

// The explicit length keeps the closing zero byte, which is part of the magic.
constexpr std::string_view kMagic("SQLite format 3\0", 16);
constexpr size_t kVersionOffset = 60;
constexpr size_t kApplicationIDOffset = 68;
constexpr size_t kHeaderSize = 100;

}  // namespace

Error FileFormat::CheckHeader(int descriptor) {
    char bytes[kHeaderSize];
    // pread leaves the file offset of the descriptor where it was. With the magic intact, 16 to 99
    // bytes count as damage; fewer than 16 cannot match it.
    const ssize_t size = pread(descriptor, bytes, sizeof bytes, 0);
    if (size < 0 || !std::string_view(bytes, size).starts_with(kMagic)) return Error::kNotADatabaseFile;
    if (static_cast<size_t>(size) < sizeof bytes) return Error::kFileDamaged;
    SwapIStream header(bytes, sizeof bytes);
    header.Seek(kApplicationIDOffset);
    if (header.Read<uint32_t>() != kApplicationID) return Error::kNotADatabaseFile;
    header.Seek(kVersionOffset);
    return CheckVersion(header.Read<uint32_t>());
}

// With versions 1 and 2 known, 0 is too old and 3 is unsupported.
Error FileFormat::CheckVersion(uint32_t version) {
    if (version < kOldestVersion) return Error::kFileVersionTooOld;
    return version > kVersion ? Error::kFileVersionUnsupported : Error::kNone;
}

std::string FileFormat::MakeHeader() {
    constexpr uint8_t kVersionsAndFractions[] = {2, 2, 0, 64, 32, 32};
    constexpr std::pair<size_t, uint32_t> kWords[] = {
        {44, 4},  // The format of the schema.
        {56, 1},  // Text is UTF-8.
        {kVersionOffset, kVersion},
        {kApplicationIDOffset, kApplicationID},
    };
    SwapOStream header;
    // Zeros fill the whole header first, so fields not written below stay zero.
    header.WriteBytes(std::string(kHeaderSize, '\0')).Seek(0);
    (header.WriteBytes(kMagic) << kPageSize).WriteBytes(kVersionsAndFractions, sizeof kVersionsAndFractions);
    for (const auto& [offset, value] : kWords) {
        header.Seek(offset);
        header << value;
    }
    return header.GetBytes().AsString();
}

bool HBFile::IsHBAMFile(const UniversalPath& path) {
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer.
    const int descriptor = open(path.GetPosixPath().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return false;
    const Error error = FileFormat::CheckHeader(descriptor);
    close(descriptor);
    // A version is judged only after the application ID matched, so either version error still
    // means a file of ours.
    return !error || error == Error::kFileVersionUnsupported || error == Error::kFileVersionTooOld;
}

}  // namespace Zelto
