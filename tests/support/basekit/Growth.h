#pragma once

#include <algorithm>
#include <chrono>
#include <limits>

namespace Zelto::Test {

/// How many times longer work on the large size takes than on the small one, the quickest of three tries each. Work
/// that grows in proportion gives about large / small, and work that grows with the square gives its square, so a test
/// of growth asks for a bound well between the two.
template <class Work>
double GrowthRatio(int small, int large, Work work) {
    const auto quickest = [&](int size) {
        double best = std::numeric_limits<double>::infinity();
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto start = std::chrono::steady_clock::now();
            work(size);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return std::max(best, 1e-6);
    };
    const double smallTime = quickest(small);
    return quickest(large) / smallTime;
}

}  // namespace Zelto::Test
