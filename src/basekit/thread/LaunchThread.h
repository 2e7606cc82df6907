#pragma once

#include <exception>
#include <thread>

namespace Zelto {

/// Runs `work` on a thread of its own, which the caller joins; where no thread can be had, runs it here before
/// returning, and the thread returned is not joinable.
template <class Work>
std::thread LaunchThread(Work work) {
    try {
        return std::thread(work);
    } catch (const std::exception&) {
        work();
        return {};
    }
}

}  // namespace Zelto
