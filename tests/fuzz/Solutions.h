#pragma once

// A file for the host's commands to open and change.

#include <memory>

#include "support/engine/SolutionBuilder.h"

namespace Zelto::Fuzz {

/// The small solution, closed, in a file of its own. It is made anew every so many inputs, so that what the inputs
/// add to it does not pile up.
class ScratchSolution {
public:
    explicit ScratchSolution(int inputs) : mInputs(inputs) {}

    /// The solution for the next input.
    const Test::SmallSolution& Next() {
        if (!mSolution || ++mCount % mInputs == 0) {
            mSolution.reset();
            mSolution = std::make_unique<Test::SmallSolution>();
            mSolution->Close();
        }
        return *mSolution;
    }

private:
    int mInputs;
    int mCount = 0;
    std::unique_ptr<Test::SmallSolution> mSolution;
};

}  // namespace Zelto::Fuzz
