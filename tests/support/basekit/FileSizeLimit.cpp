/*
 * Lowers the soft file size limit and ignores SIGXFSZ while an object lives, then restores both.
 */
#include "support/basekit/FileSizeLimit.h"

#include <sys/resource.h>

#include <csignal>

namespace Zelto::Test {

FileSizeLimit::FileSizeLimit(uint64_t bytes) : mHandler(std::signal(SIGXFSZ, SIG_IGN)) {
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    mSoftBefore = before.rlim_cur;
    mHardBefore = before.rlim_max;
    // The hard limit stays, since an unprivileged process could not raise it again.
    const rlimit limit{bytes, before.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    const rlimit before{mSoftBefore, mHardBefore};
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, mHandler);
}

}  // namespace Zelto::Test
