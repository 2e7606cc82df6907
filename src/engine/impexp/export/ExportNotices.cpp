#include "engine/impexp/export/ExportNotices.h"

#include <algorithm>

#include "basekit/core/ErrorString.h"
#include "datacore/resource/DBResource.h"
#include "strings/export.h"

namespace Zelto {

Error::Code ExportNotices::GetCode(Kind kind) {
    switch (kind) {
        case Kind::kNumberAsText: return Error::kExportNumberAsText;
        case Kind::kContainerLeftOut: return Error::kExportContainersLeftOut;
        default: return Error::kExportCharactersLost;
    }
}

namespace {

struct KindWords {
    ExportNotices::Kind kind;
    ResourceId place;
    ResourceId more;
};

constexpr KindWords kKindWords[] = {
    {ExportNotices::Kind::kCharactersXMLCannotCarry, StringId::kExportLostCharacters,
     StringId::kExportMoreLostCharacters},
    {ExportNotices::Kind::kRepetitionSeparator, StringId::kExportLostSeparator, StringId::kExportMoreLostSeparator},
    {ExportNotices::Kind::kNumberAsText, StringId::kExportNumberAsText, StringId::kExportMoreNumberAsText},
    {ExportNotices::Kind::kContainerLeftOut, StringId::kExportContainerLeftOut, StringId::kExportMoreContainersLeftOut},
};

const KindWords& WordsFor(ExportNotices::Kind kind) { return *std::ranges::find(kKindWords, kind, &KindWords::kind); }

}  // namespace

unistring ExportNotices::Describe(const Place& place) {
    return FormatLocalized(WordsFor(place.kind).place, {place.field, unistring::NumToString(place.record)});
}

unistring ExportNotices::DescribeMore(Kind kind, uint64_t count) {
    return FormatLocalized(WordsFor(kind).more, {FormatCount(StringId::kExportPlaceCount, count)});
}

Error ExportNotices::GetWarning() const {
    if (mNoted.empty()) return {};
    const Kind kind = mNoted.front();
    const Place& first = *std::ranges::find(mKept, kind, &Place::kind);
    unistring words = Describe(first);
    if (const uint64_t more = GetCount(kind) - 1; more > 0) {
        words =
            FormatLocalized(StringId::kExportFirstOfPlaces, {words, FormatCount(StringId::kExportPlaceCount, more)});
    }
    return ErrorString(GetCode(kind), std::move(words));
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
