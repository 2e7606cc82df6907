#pragma once

// Random values that are fit for keys and salts. Thread-safe. The process ends rather than hand out weak ones.

#include <cstddef>
#include <string>

namespace Zelto::Random {

void Fill(void* buffer, size_t length);
std::string Bytes(size_t length);

}  // namespace Zelto::Random
