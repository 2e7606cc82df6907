#include "engine/impexp/export/ExportNotices.h"

#include <algorithm>

namespace Zelto {

Error::Code ExportNotices::GetCode(Kind kind) {
    switch (kind) {
        case Kind::kNumberAsText: return Error::kExportNumberAsText;
        case Kind::kContainerLeftOut: return Error::kExportContainersLeftOut;
        default: return Error::kExportCharactersLost;
    }
}

void ExportNotices::Note(Place place) {
    if (!mNoted.empty() && place == mLast) return;
    if (std::ranges::find(mKept, place) != mKept.end()) return;
    if (std::ranges::find(mNoted, place.kind) == mNoted.end()) mNoted.push_back(place.kind);
    ++mCounts[static_cast<size_t>(place.kind)];
    mLast = place;
    if (mKept.size() < kMostKept) mKept.push_back(std::move(place));
}

}  // namespace Zelto
