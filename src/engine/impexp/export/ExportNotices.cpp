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

bool ExportNotices::IsNoted(const Place& place) const {
    if (!mNoted.empty() && place.IsAt(mLast)) return true;
    return std::ranges::any_of(mKept, [&place](const Place& kept) { return place.IsAt(kept); });
}

void ExportNotices::Count(Place place) {
    if (std::ranges::find(mNoted, place.kind) == mNoted.end()) mNoted.push_back(place.kind);
    ++mCounts[static_cast<size_t>(place.kind)];
    mLast = std::move(place);
}

}  // namespace Zelto
