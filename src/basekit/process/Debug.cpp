/*
 * Keeps two tables of atomic switches and one shared output stream. A Line whose level is on
 * gathers its text in a buffer of its own, and its destructor hands it to the stream under a
 * mutex. Reading a switch takes no lock.
 */
#include "basekit/process/Debug.h"

#include <array>
#include <atomic>
#include <ctime>
#include <mutex>
#include <ostream>
#include <sstream>

#include "basekit/thread/Thread.h"

namespace Zelto {
namespace {

class Switches {
public:
    // A negative index turns into a huge size_t, so it reads as off and setting it does nothing.
    bool Get(size_t index) const { return index < mOn.size() && mOn[index].load(std::memory_order_relaxed); }
    void Set(size_t index, bool on) {
        if (index < mOn.size()) mOn[index] = on;
    }

private:
    std::array<std::atomic<bool>, 256> mOn{};
};

constinit Switches sBits;
constinit Switches sLevels;
constinit std::mutex sOutputMutex;
constinit std::ostream* sOutput = nullptr;

}  // namespace

Debug::Line::Line(bool printable) {
    if (!printable) return;
    mText = std::make_unique<std::ostringstream>();
    mText->imbue(std::locale::classic());
    *mText << MessagePrefix();
}

Debug::Line::~Line() {
    if (!mText) return;
    // The cast holds because the constructor creates only string streams. The text is completed
    // before locking, so lines from different threads do not mix.
    std::string line = static_cast<std::ostringstream&>(*mText).str();
    if (!line.ends_with('\n')) line += '\n';
    const std::lock_guard lock(sOutputMutex);
    if (sOutput) *sOutput << line << std::flush;
}

bool Debug::HasBit(int bit) { return sBits.Get(bit); }

void Debug::SetBit(int bit, bool on) { sBits.Set(bit, on); }

bool Debug::IsPrintable(int level) { return sLevels.Get(level); }

void Debug::SetPrintable(int level, bool on) { sLevels.Set(level, on); }

std::string Debug::MessagePrefix() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S ", localtime_r(&now, &parts));
    const std::string& thread = Thread::CurrentThread().GetName();
    return thread.empty() ? time : time + ("[" + thread + "] ");
}

// Once this returns, no Line writes to the previous stream, and the caller may destroy it.
void Debug::SetOutput(std::ostream* output) {
    const std::lock_guard lock(sOutputMutex);
    sOutput = output;
}

}  // namespace Zelto
