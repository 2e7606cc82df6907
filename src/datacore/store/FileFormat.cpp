#include "datacore/store/FileFormat.h"

#include "basekit/io/UniversalPath.h"
#include "basekit/stream/SwapIStream.h"
#include "datacore/store/HBFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace Zelto {

Error FileFormat::CheckHeader(int descriptor) {
    constexpr std::string_view kMagic("SQLite format 3\0", 16);
    constexpr size_t kVersionOffset = 60;
    constexpr size_t kApplicationIDOffset = 68;

    char bytes[100];
    const ssize_t size = pread(descriptor, bytes, sizeof bytes, 0);
    if (size < 0 || !std::string_view(bytes, size).starts_with(kMagic)) return Error::kNotADatabaseFile;
    if (static_cast<size_t>(size) < sizeof bytes) return Error::kFileDamaged;
    SwapIStream header(bytes, sizeof bytes);
    header.Seek(kApplicationIDOffset);
    if (header.Read<uint32_t>() != kApplicationID) return Error::kNotADatabaseFile;
    header.Seek(kVersionOffset);
    return header.Read<uint32_t>() > kVersion ? Error::kFileVersionUnsupported : Error::kNone;
}

bool HBFile::IsHBAMFile(const UniversalPath& path) {
    const int descriptor = open(path.GetPosixPath().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return false;
    const Error error = FileFormat::CheckHeader(descriptor);
    close(descriptor);
    return !error || error == Error::kFileVersionUnsupported;
}

}  // namespace Zelto
