#include "engine/foundation/xml/libxml/LibxmlFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace Zelto {
namespace {

int Descriptor(void* file) { return static_cast<int>(reinterpret_cast<intptr_t>(file)) - 1; }

}  // namespace

// The context is the descriptor plus one, so that descriptor 0 is not the null of a failed opening.
void* LibxmlFile::Open(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return descriptor < 0 ? nullptr : reinterpret_cast<void*>(static_cast<intptr_t>(descriptor) + 1);
}

int LibxmlFile::Read(void* file, char* buffer, int length) {
    for (;;) {
        const ssize_t count = read(Descriptor(file), buffer, static_cast<size_t>(length));
        if (count >= 0 || errno != EINTR) return static_cast<int>(count);
    }
}

int LibxmlFile::Close(void* file) { return close(Descriptor(file)); }

LibxmlInputBuffer LibxmlFile::OpenBuffer(const std::string& path, xmlCharEncoding encoding) {
    void* file = Open(path);
    if (!file) return nullptr;
    LibxmlInputBuffer buffer(xmlParserInputBufferCreateIO(&Read, &Close, file, encoding));
    if (!buffer) Close(file);
    return buffer;
}

}  // namespace Zelto
