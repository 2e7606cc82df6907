// Writes a file as the library makes it, with nothing added: its one table and occurrence, and no layout.

#include <cstdio>

#include "basekit/io/UniversalPath.h"
#include "basekit/locale/Locale.h"
#include "engine/runtime/SMSession.h"

using namespace Zelto;

int main(int count, char** words) {
    if (count != 2) {
        std::fputs("usage: make_bare FILE\n", stderr);
        return 2;
    }
    SMSession session;
    DBSession::FileUserPtr created;
    Error error = session.CreateFileUser(UniversalPath::FromPosixPath(words[1]), Locale(LocaleType::kEnglish), created);
    if (!error) error = session.CloseFileUser(created);
    if (error) std::fprintf(stderr, "make_bare: error %d\n", static_cast<int>(error.GetCode()));
    return error ? 1 : 0;
}
