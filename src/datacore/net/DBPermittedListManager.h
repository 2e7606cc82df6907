#pragma once

#include <map>
#include <mutex>
#include <optional>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// The servers that the user trusts in spite of a certificate problem: a map from "host" or "host:port", in any case,
/// to the number of the accepted error as text. It lasts as long as the process. Thread-safe.
class DBPermittedListManager {
public:
    /// While it lives, the problem is accepted for the server on the thread that made it, and on no other: the user's
    /// trust for one piece of work, which the list does not keep. Permits nest, and end in the reverse order.
    class ThreadPermit {
    public:
        ThreadPermit(const unistring& key, const Error& problem);
        /// Every problem, for work that checks no certificate of the server.
        explicit ThreadPermit(const unistring& key);
        ThreadPermit(const ThreadPermit&) = delete;
        ThreadPermit& operator=(const ThreadPermit&) = delete;
        ~ThreadPermit();

    private:
        friend class DBPermittedListManager;
        const unistring mKey;
        /// None for every problem.
        const std::optional<int> mProblem;
        const ThreadPermit* const mOuter;
    };

    static DBPermittedListManager& TheManager();

    /// False, leaving `value` alone, when there is no entry.
    bool GetValue(const unistring& key, unistring& value) const;
    void SetValue(const unistring& key, const unistring& value);
    void DeleteKey(const unistring& key);

    /// Whether exactly this problem was accepted for the server, in the list or by a permit of this thread.
    bool IsPermitted(const unistring& key, const Error& problem) const;
    void Permit(const unistring& key, const Error& problem);

private:
    mutable std::mutex mMutex;
    std::map<unistring, unistring, CaseInsensitiveLess> mEntries;
};

}  // namespace Zelto
