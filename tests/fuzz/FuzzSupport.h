#pragma once

// What the fuzz targets share. Every target runs in a sandbox: a temporary folder that stands in for the home and
// temporary folders, a fixed locale and time zone, and a proxy that refuses every request, so that no input reaches
// the network.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/io/Directory.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto::Fuzz {

/// The sandbox folder of the process.
const std::filesystem::path& Folder();

/// Writes `bytes` to the file of that name in the sandbox, and returns its path.
UniversalPath WriteInput(const std::string& name, std::string_view bytes);

/// A fresh, empty folder of that name in the sandbox.
Directory EmptyFolder(const std::string& name);

/// An input taken apart: a choice from its first byte, then parts cut at each `separator`.
class Input {
public:
    Input(const uint8_t* data, size_t size) : mBytes(reinterpret_cast<const char*>(data), size) {}
    /// A part of another input, taken apart in turn.
    explicit Input(std::string_view bytes) : mBytes(bytes) {}

    /// The first byte, or 0 for an empty input; it is taken off the rest.
    uint8_t TakeByte();
    /// The rest of the input.
    std::string_view Rest() const { return mBytes; }
    /// The rest cut at each separator, into at most `most` parts; the last part holds any further separators.
    std::vector<std::string_view> Parts(std::string_view separator, size_t most) const;

private:
    std::string_view mBytes;
};

}  // namespace Zelto::Fuzz
