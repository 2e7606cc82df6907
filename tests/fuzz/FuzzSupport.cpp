/*
 * Holds the one sandbox of the process and hands the fuzz targets their files and slices of input.
 * libFuzzer calls LLVMFuzzerInitialize once, before the first input; it makes the temporary folder
 * and then points the environment at it. Folder, and through it WriteInput and EmptyFolder,
 * dereference the pointer set there, so they must not run earlier, for instance from a global's
 * initializer. Input copies nothing: its parts are views that last only as long as the bytes
 * behind them.
 */
#include "FuzzSupport.h"

#include <cstdlib>
#include <memory>

#include "support/basekit/Sandbox.h"

namespace Zelto::Fuzz {
namespace {

std::unique_ptr<Test::TempFolder>& Sandbox() {
    static std::unique_ptr<Test::TempFolder> sandbox;
    return sandbox;
}

}  // namespace

const std::filesystem::path& Folder() { return Sandbox()->Path(); }

UniversalPath WriteInput(const std::string& name, std::string_view bytes) {
    const std::filesystem::path path = Folder() / name;
    Test::WriteFile(path, bytes);
    return UniversalPath::FromPosixPath(path);
}

Directory EmptyFolder(const std::string& name) {
    const std::filesystem::path path = Folder() / name;
    // Removing a folder that does not exist is no error, so the first call for a name works like
    // later ones.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return Directory::FromPosixPath(path);
}

uint8_t Input::TakeByte() {
    if (mBytes.empty()) return 0;
    const auto byte = static_cast<uint8_t>(mBytes.front());
    mBytes.remove_prefix(1);
    return byte;
}

std::vector<std::string_view> Input::Parts(std::string_view separator, size_t most) const {
    std::vector<std::string_view> parts;
    std::string_view rest = mBytes;
    // Stops one short of `most` so that the uncut rest fits as the last part: "a--b--c" cut at
    // "--" with `most` 2 gives "a" and "b--c". Without a separator the whole input is the one
    // part, so callers may read parts[0] unchecked.
    for (size_t at; parts.size() + 1 < most && (at = rest.find(separator)) != std::string_view::npos;) {
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + separator.size());
    }
    parts.push_back(rest);
    return parts;
}

}  // namespace Zelto::Fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto& sandbox = Zelto::Fuzz::Sandbox();
    sandbox = std::make_unique<Zelto::Test::TempFolder>();
    // Set before any target builds its static HostEnvironment, which happens in the first input.
    for (const char* name : {"HOME", "TMPDIR"}) setenv(name, sandbox->Path().c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR", "LANG",
                             "LANGUAGE", "LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MESSAGES", "no_proxy", "NO_PROXY"}) {
        unsetenv(name);
    }
    setenv("TZ", "UTC", 1);
    // Port 9 of this machine refuses every connection.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        setenv(name, "http://127.0.0.1:9", 1);
    }
    return 0;
}
