#include "cli/Terminal.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>

#include "basekit/thread/Task.h"

namespace Zelto::Cli {
namespace {

constexpr int kBarWidth = 40;
constexpr unsigned kStepsBetweenLooksAtTheClock = 64;
constexpr std::chrono::milliseconds kTimeBetweenDrawings{100};

/// The whole percent of the task's range that its progress has come to; none for an empty range.
int64_t Percent(const Task& task) {
    const int64_t range = task.GetEnd() - task.GetStart();
    if (range <= 0) return -1;
    return std::clamp<int64_t>((task.GetCurrent() - task.GetStart()) * 100 / range, 0, 100);
}

}  // namespace

Terminal::Terminal() : mIsTerminal(isatty(STDERR_FILENO)), mLastDrawn(std::chrono::steady_clock::now()) {}

void Terminal::PrintLine(const unistring& line) {
    EraseBar();
    // Messages quote names and values from documents, requests and sources, which must not steer the terminal.
    std::cerr << unistring::ShowingControls(line).ToUTF8() + '\n';
}

std::optional<unistring> Terminal::AskPassword(const unistring& prompt) {
    char* typed = std::ifstream("/dev/tty") ? getpass(prompt.ToUTF8().c_str()) : nullptr;
    if (!typed) return std::nullopt;
    unistring password{std::string_view(typed)};
    explicit_bzero(typed, std::strlen(typed));
    return password;
}

bool Terminal::Continue(Task& task) {
    // A task that reports seldom, in large steps, is drawn whenever its percent moves.
    if (mIsTerminal && (++mSteps % kStepsBetweenLooksAtTheClock == 0 || Percent(task) != mPercentDrawn)) {
        DrawBar(task);
    }
    return TaskHandler::Continue(task);
}

void Terminal::DrawBar(const Task& task) {
    const auto now = std::chrono::steady_clock::now();
    const int64_t percent = Percent(task);
    if (percent < 0 || now - mLastDrawn < kTimeBetweenDrawings) return;
    std::string bar(percent * kBarWidth / 100, '#');
    bar.resize(kBarWidth, ' ');
    std::cerr << "\r[" + bar + "] " + std::to_string(percent) + "%\x1B[K";
    mBarShown = true;
    mLastDrawn = now;
    mPercentDrawn = percent;
}

void Terminal::EraseBar() {
    if (std::exchange(mBarShown, false)) std::cerr << "\r\x1B[K";
}

}  // namespace Zelto::Cli
