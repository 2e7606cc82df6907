/*
 * Keeps one lookup function for the whole process, guarded by a mutex, and passes requests to it.
 */
#include "basekit/crypto/PasswordKeychain.h"

#include <mutex>

namespace Zelto {
namespace {

std::mutex gMutex;
PasswordKeychain::Lookup gLookup;

}  // namespace

void PasswordKeychain::SetLookup(Lookup lookup) {
    const std::scoped_lock guard(gMutex);
    gLookup = std::move(lookup);
}

Error PasswordKeychain::LookupPassword(const UniversalPath& file, unistring& name, unistring& password) {
    std::unique_lock guard(gMutex);
    const Lookup lookup = gLookup;
    // The copy runs unlocked, so a slow lookup blocks nobody and may itself call SetLookup.
    guard.unlock();
    return lookup ? lookup(file, name, password) : Error::kDataMissing;
}

}  // namespace Zelto
