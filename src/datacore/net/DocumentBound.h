#pragma once

#include <cstdint>

namespace Zelto {

/// The most of an answer that a fetch of a document keeps on this thread, in a file or in memory: an XML document or
/// stylesheet that an import or an export downloads, and whatever a parse or a transform reads from a server. A
/// longer answer fails its fetch with `kURLAnswerTooLarge`, whose text names the bound.
class DocumentBound {
public:
    /// 256 MiB, as an answer in memory, or less while a `Limit` lives on this thread.
    static uint64_t Get();

    /// Lowers the bound of this thread's fetches while it lives.
    class Limit {
    public:
        explicit Limit(uint64_t bytes);
        Limit(const Limit&) = delete;
        Limit& operator=(const Limit&) = delete;
        ~Limit();

    private:
        uint64_t mOuter;
    };
};

}  // namespace Zelto
