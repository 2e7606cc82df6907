#pragma once

#include <cstddef>
#include <string>

namespace tffs_imp {

class IPath;

inline constexpr char kPathSeparator = '/';

/// Appends the components of `text` to the path, which becomes a directory when the text is empty or ends with the
/// separator. Does nothing when either is null.
void InitBasicPathFromUTF8Bytes(IPath* path, const char* text, char separator);

/// The components joined by the separator, with one more after a directory.
std::string JoinPathComponents(const IPath& path, char separator = kPathSeparator);

/// Stores as much of that text as fits, always terminated, and returns the bytes stored. The terminator is counted
/// unless the path has no components. `needed`, when given, receives the size of a buffer that holds all of it.
size_t BasicCopyPathToUTF8Bytes(IPath* path, size_t bufferSize, size_t* needed, void* buffer, char separator);

/// The text that the path's file system gives it, in a block that the caller frees with the installed allocator.
/// Null when there is no text, or, with ENOMEM on the path, no memory.
char* CreateUTF8PathBuffer(IPath* path);

}  // namespace tffs_imp
