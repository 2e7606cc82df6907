#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "basekit/text/unistring.h"
#include "basekit/thread/TaskHandler.h"

namespace Zelto::Cli {

/// Standard error: lines for the user and, when it is a terminal, a bar for the task in hand.
class Terminal : public TaskHandler {
public:
    Terminal();
    ~Terminal() override { EraseBar(); }

    /// Prints the line with its control characters but line feeds shown as escapes.
    void PrintLine(const unistring& line);
    /// Reads without an echo. None when there is no terminal to ask.
    static std::optional<unistring> AskPassword(const unistring& prompt);

    bool Continue(Task& task) override;
    void End(Task&) override { EraseBar(); }

private:
    void DrawBar(const Task& task);
    void EraseBar();

    const bool mIsTerminal;
    bool mBarShown = false;
    unsigned mSteps = 0;
    int64_t mPercentDrawn = -1;
    std::chrono::steady_clock::time_point mLastDrawn;
};

}  // namespace Zelto::Cli
