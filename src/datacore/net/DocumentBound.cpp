/*
 * Holds a byte bound per thread; a Limit swaps its own in and puts the former one back, so limits
 * nest.
 */
#include "datacore/net/DocumentBound.h"

#include <utility>

#include "datacore/net/URLDataReceiver.h"

namespace Zelto {
namespace {

thread_local uint64_t tMaxBytes = URLDataReceiver::kMaxAnswerBytes;

}  // namespace

uint64_t DocumentBound::Get() { return tMaxBytes; }

DocumentBound::Limit::Limit(uint64_t bytes) : mOuter(std::exchange(tMaxBytes, bytes)) {}

DocumentBound::Limit::~Limit() { tMaxBytes = mOuter; }

}  // namespace Zelto
