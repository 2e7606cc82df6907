/*
 * Converts between path text and component lists. Splitting and joining mirror each other:
 * "/usr/lib/" becomes "", "usr", "lib" plus the directory flag, and joins back to the same text.
 * The buffer functions build on the join, the last one by asking for the size first and filling a
 * block second.
 */
#include "engine/foundation/fs/PathText.h"

#include <cerrno>

#include "engine/foundation/fs/IPath.h"
#include "engine/foundation/fs/TFFSMemory.h"

namespace tffs_imp {

void InitBasicPathFromUTF8Bytes(IPath* path, const char* text, char separator) {
    constexpr size_t kFirstCapacity = 512;
    constexpr size_t kCapacityStep = 256;
    if (!path || !text) return;

    size_t capacity = kFirstCapacity;
    Block component = AllocateBytes(capacity);
    if (!component) return;

    size_t length = 0;
    const auto append = [&] {
        component[length] = '\0';
        path->AppendPathComponent(component.get());
    };
    for (; *text; ++text) {
        if (*text == separator) {
            append();
            length = 0;
            continue;
        }
        component[length++] = *text;
        // Growing as soon as the block is full keeps a byte free for the terminator that `append`
        // writes: at length 512 the capacity becomes 768.
        if (length < capacity) continue;
        capacity += kCapacityStep;
        if (!ResizeBlock(component, capacity)) return;
    }
    // Text left after the last separator is a final component and makes the path a non-directory;
    // "a/" leaves none, so no empty component is added for it.
    if (length != 0) append();
    path->SetIsDirectory(length == 0);
}

std::string JoinPathComponents(const IPath& path, char separator) {
    std::string text;
    for (size_t index = 0; index < path.CountPathComponents(); ++index) {
        if (index != 0) text += separator;
        text.append(path.GetPathComponentAt(index), path.GetPathComponentLengthAt(index));
    }
    if (path.IsDirectory()) text += separator;
    return text;
}

size_t BasicCopyPathToUTF8Bytes(IPath* path, size_t bufferSize, size_t* needed, void* buffer, char separator) {
    if (!path) return 0;
    const std::string text = JoinPathComponents(*path, separator);
    const bool hasComponents = path->CountPathComponents() != 0;
    // A size of 0 means that there is no text at all, which `CreateUTF8PathBuffer` turns into
    // null.
    if (needed) *needed = hasComponents || path->IsDirectory() ? text.size() + 1 : 0;
    if (!buffer || bufferSize == 0) return 0;

    char* out = static_cast<char*>(buffer);
    const size_t length = text.copy(out, bufferSize - 1);
    out[length] = '\0';
    // "a/b" in a buffer of 3 is cut to "a/" and a terminator, and gives 3.
    return hasComponents || bufferSize == 1 ? length + 1 : length;
}

char* CreateUTF8PathBuffer(IPath* path) {
    size_t needed = 0;
    tffs_path_copy_to_utf8(path, 0, &needed, nullptr);
    if (needed == 0) return nullptr;

    Block text = AllocateZeroedBytes(needed);
    if (text) {
        tffs_path_copy_to_utf8(path, needed, nullptr, text.get());
    } else {
        path->SetLastError(ENOMEM);
    }
    return text.release();
}

}  // namespace tffs_imp
