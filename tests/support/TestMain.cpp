// The entry point of every test program. It confines the tests to a temporary folder, which also stands in for the
// user's home, and gives them the same locale and time zone on every machine.

#include <gmock/gmock.h>

#include <cstdlib>

#include "support/basekit/Sandbox.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);

    const Zelto::Test::TempFolder sandbox;
    for (const char* name : {"HOME", "TMPDIR"}) setenv(name, sandbox.Path().c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR", "LANG",
                             "LANGUAGE", "LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MESSAGES"}) {
        unsetenv(name);
    }
    setenv("TZ", "UTC", 1);
    for (const char* name : {"no_proxy", "NO_PROXY"}) setenv(name, "127.0.0.1,localhost", 1);

    return RUN_ALL_TESTS();
}
