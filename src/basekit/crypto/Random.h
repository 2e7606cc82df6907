#pragma once

// Random values that are fit for keys and salts. Thread-safe. The process ends rather than hand out weak ones.

#include <cstddef>
#include <string>

namespace Zelto::Random {

void Fill(void* buffer, size_t length);
std::string Bytes(size_t length);
/// Fill for the identifiers and stamps of catalog members, of which a table of many fields or a layout of many objects
/// makes hundreds of thousands: the bytes come from a pool of the calling thread, drawn a few thousand at a time, since
/// each draw of the generator has a cost of its own. Not for keys, salts or tokens.
void FillFromPool(void* buffer, size_t length);

}  // namespace Zelto::Random
