/*
 * Writes a list of paths as separated text or as a counted run of strings, and reads both forms
 * back. The two stream functions own the byte layout, a 32-bit count followed by type, directory
 * and name for each path, and must change together. The byte-buffer functions wrap them and turn
 * the state of the stream into an error code.
 */
#include "basekit/io/UniversalPathList.h"

#include "basekit/core/ByteBuffer.h"
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"

namespace Zelto {

void UniversalPathListToUnistring(const UniversalPathList& list, unistring& text, char16_t separator) {
    text.clear();
    for (const UniversalPath& path : list) {
        // Comparing addresses, not values, keeps the separator in front of a path that equals the
        // first one.
        if (&path != &list.front()) text += separator;
        text += path.GetUserEntryFormat();
    }
}

void UnistringToUniversalPathList(const unistring& text, UniversalPathList& list, char16_t separator) {
    list.clear();
    for (const unistring& piece : text.Tokenize({&separator, 1})) {
        list.push_back(UniversalPath::FromUserEntryFormat(piece));
    }
}

void TextToUniversalPathList(const unistring& text, UniversalPathList& list) {
    list.clear();
    for (unistring& line : text.Tokenize(u"\r\n\u2028\u2029")) {
        // A line of blanks alone adds no path.
        if (!line.Trim().empty()) list.push_back(UniversalPath::FromUserEntryFormat(line));
    }
}

Error UniversalPathListToByteBuffer(const UniversalPathList& list, ByteBuffer& buffer) {
    SwapOStream stream;
    UniversalPathListToStream(list, stream);
    // The buffer keeps its old bytes when writing fails.
    if (!stream) return Error::kOutOfMemory;
    buffer = stream.TakeBytes();
    return {};
}

Error ByteBufferToUniversalPathList(const ByteBuffer& buffer, UniversalPathList& list) {
    SwapIStream stream(buffer.data(), buffer.size());
    StreamToUniversalPathList(stream, list);
    return stream ? Error::kNone : Error::kDataMissing;
}

void UniversalPathListToStream(const UniversalPathList& list, SwapOStream& stream) {
    stream << static_cast<uint32_t>(list.size());
    for (const UniversalPath& path : list) stream << path.GetType() << path.GetDirectoryPart() << path.GetName();
}

void StreamToUniversalPathList(SwapIStream& stream, UniversalPathList& list) {
    list.clear();
    // The count may be damaged, so the loop also ends at the first failed read instead of running
    // up to four billion times.
    for (auto count = stream.Read<uint32_t>(); count > 0 && stream; --count) {
        unistring type, directory, name;
        stream >> type >> directory >> name;
        list.emplace_back(type, directory, name);
    }
    // The path whose read failed was still appended, so the whole list is dropped rather than
    // returned in part.
    if (!stream) list.clear();
}

}  // namespace Zelto
