/*
 * Keeps one process-wide folder behind a mutex and uses /etc/ssl/certs while that folder is empty;
 * callers get a copy, so no reference outlives the lock.
 */
#include "basekit/crypto/TFCertificateStore.h"

#include <mutex>

namespace Zelto {
namespace {

constinit std::mutex sMutex;

Directory& ChosenDirectory() {
    static Directory sDirectory;
    return sDirectory;
}

}  // namespace

Directory TFCertificateStore::GetDirectory() {
    const std::lock_guard lock(sMutex);
    return ChosenDirectory().IsEmpty() ? Directory::FromPosixPath("/etc/ssl/certs") : ChosenDirectory();
}

void TFCertificateStore::SetDirectory(const Directory& directory) {
    const std::lock_guard lock(sMutex);
    ChosenDirectory() = directory;
}

}  // namespace Zelto
