#pragma once

// A reversible scramble that keeps a text from being read at a glance. It has no key and protects nothing.

#include <cstddef>

namespace Zelto {

/// Writes two bytes for each input byte and returns their number; 0 when they do not fit.
size_t Encrypt_ShuffleExpand(void* out, size_t outSize, const void* in, size_t inSize);
/// The reverse; 0 when the input is not a scramble or the result does not fit.
size_t Encrypt_ShuffleCondense(void* out, size_t outSize, const void* in, size_t inSize);

}  // namespace Zelto
