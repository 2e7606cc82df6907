// Imports a text file into a database file and ends as a killed process would, right after the import's last commit:
// the log of the committed rows stays beside the file, for the next process to find.

#include <cstdlib>

#include "engine/session/TFFileUser.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "host/commands/ImportCommand.h"

using namespace Zelto;

int main(int count, char** words) {
    if (count != 4) return 2;  // leave_log FILE SOURCE TABLE
    const HostEnvironment environment;
    HostSession session;
    std::shared_ptr<TFFileUser> file;
    if (session.Open(UniversalPath::FromPosixPath(words[1]), file)) return 1;
    ImportCommand import;
    import.source = UniversalPath::FromPosixPath(words[2]);
    import.table = unistring(std::string_view(words[3]));
    import.hasHeader = false;
    if (import.Run(session, *file)) return 1;
    std::_Exit(0);
}
