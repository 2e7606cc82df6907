/*
 * Compares each loss with the kept places only, so repeats of an unkept place count again.
 */
#include "engine/foundation/xml/TF_XML_Losses.h"

#include <algorithm>

namespace Zelto {

void TF_XML_Losses::Note(Place place) {
    if (std::ranges::find(mKept, place) != mKept.end()) return;
    ++mCount;
    if (mKept.size() < kMostKept) mKept.push_back(std::move(place));
}

}  // namespace Zelto
