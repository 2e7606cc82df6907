// Transfer documents of catalog members, pasted into the file as the command line pastes them.

#include <memory>

#include "FuzzSupport.h"
#include "Solutions.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "host/commands/TransferCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    static const auto environment = std::make_unique<HostEnvironment>();
    static Fuzz::ScratchSolution solutions(500);
    const Test::SmallSolution& solution = solutions.Next();
    HostSession session;
    PasteDocument(session, solution.Path(),
                  unistring::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size)), u"input");
    return 0;
}
