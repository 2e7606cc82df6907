#pragma once

#include <string>

#include "engine/foundation/xml/libxml/Libxml.h"

namespace Zelto {

/// A file that libxml2 reads through callbacks, on a descriptor that closes on exec: libxml2's own opening of a path
/// leaves the file to every program that the host starts while it is read. Paths are plain, never URIs, and are read
/// as they are, without decompression.
class LibxmlFile {
public:
    /// The file's descriptor as the context of the callbacks, which Close takes; null, with errno set, where the file
    /// cannot be opened.
    static void* Open(const std::string& path);
    static int Read(void* file, char* buffer, int length);
    static int Close(void* file);

    /// A buffer over the file, which closes it as it goes; null where the file cannot be opened.
    static LibxmlInputBuffer OpenBuffer(const std::string& path, xmlCharEncoding encoding = XML_CHAR_ENCODING_NONE);
};

}  // namespace Zelto
