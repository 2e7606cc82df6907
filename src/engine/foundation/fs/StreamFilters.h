#pragma once

#include <cstddef>
#include <functional>

namespace tffs_imp {

class IFileStream;

/// Moves up to `count` bytes from the source's position to the destination's.
using StreamFilter = size_t (*)(IFileStream* source, size_t count, IFileStream* destination, void* context);

/// No filter buffers more than this in either direction.
inline constexpr size_t kFilterBufferSize = 512;

/// Copies the bytes unchanged, up to the first short write, and returns the bytes written.
size_t StreamFilter_CopyData(IFileStream* source, size_t count, IFileStream* destination, void* context);

/// Does nothing and returns 0.
size_t StreamFilter_Null(IFileStream* source, size_t count, IFileStream* destination, void* context);

/// Reads up to `count` bytes piece by piece and hands them to `take`, which returns how many of a piece it took.
/// Stops at the first piece that is not taken whole; returns the bytes taken.
size_t PumpStream(IFileStream* source, size_t count, const std::function<size_t(const char*, size_t)>& take);

}  // namespace tffs_imp
