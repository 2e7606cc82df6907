/*
 * Collects what an export changed or left out and turns it into one localized warning. The
 * header's Note asks IsNoted, keeps the place while there is room, and hands it to Count, which
 * updates the order of kinds, the tally per kind and the last place. GetWarning reads these
 * together with the kept places, builds a phrase for each noted kind from the string table and
 * chains the phrases into the text of a single error.
 */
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
        case Kind::kFieldNotReached: return Error::kRelationshipMissing;
        default: return Error::kExportCharactersLost;
    }
}

namespace {

struct KindWords {
    ExportNotices::Kind kind;
    ResourceId place;
    ResourceId more;
};

// WordsFor searches this table by kind and dereferences the result unchecked, so a new Kind needs
// a row here. The order of the rows does not matter.
constexpr KindWords kKindWords[] = {
    {ExportNotices::Kind::kCharactersXMLCannotCarry, StringId::kExportLostCharacters,
     StringId::kExportMoreLostCharacters},
    {ExportNotices::Kind::kRepetitionSeparator, StringId::kExportLostSeparator, StringId::kExportMoreLostSeparator},
    {ExportNotices::Kind::kNumberAsText, StringId::kExportNumberAsText, StringId::kExportMoreNumberAsText},
    {ExportNotices::Kind::kContainerLeftOut, StringId::kExportContainerLeftOut, StringId::kExportMoreContainersLeftOut},
    {ExportNotices::Kind::kFieldNotReached, StringId::kExportFieldNotReached, StringId::kExportMoreFieldsNotReached},
};

/// Whether the kind is of a record's value, which the export changed, rather than of a field as a whole.
bool IsOfValue(ExportNotices::Kind kind) {
    return kind != ExportNotices::Kind::kContainerLeftOut && kind != ExportNotices::Kind::kFieldNotReached;
}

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
    // A changed value outranks a field left out whole: if a container was noted first and a number
    // as text second, the code is kExportNumberAsText, though the words still begin with the
    // container.
    const auto ofValue = std::ranges::find_if(mNoted, IsOfValue);
    const Kind warned = ofValue == mNoted.end() ? mNoted.front() : *ofValue;
    // The first place of each kind, so that one error tells all that the export could not write.
    unistring words;
    for (const Kind kind : mNoted) {
        const auto first = std::ranges::find(mKept, kind, &Place::kind);
        // A kind first noted after the 20 kept slots were filled has no place to describe, so its
        // full count is told instead. Otherwise the described place is taken off: 3 places give
        // the first and "2 more". A noted kind has a count of at least 1, so the subtraction
        // cannot wrap.
        const bool kept = first != mKept.end();
        unistring part = kept ? Describe(*first) : DescribeMore(kind, GetCount(kind));
        if (const uint64_t more = GetCount(kind) - 1; kept && more > 0) {
            part =
                FormatLocalized(StringId::kExportFirstOfPlaces, {part, FormatCount(StringId::kExportPlaceCount, more)});
        }
        words = words.empty() ? std::move(part) : FormatLocalized(StringId::kExportNextKind, {words, part});
    }
    return ErrorString(GetCode(warned), std::move(words));
}

bool ExportNotices::IsNoted(const Place& place) const {
    // Recognizes a repeat of a place that was counted but not kept, which relies on such repeats
    // arriving directly after each other. The test for empty matters because a default mLast
    // equals a real place: the first kind, field 0, record 0.
    if (!mNoted.empty() && place.IsAt(mLast)) return true;
    return std::ranges::any_of(mKept, [&place](const Place& kept) { return place.IsAt(kept); });
}

void ExportNotices::Count(Place place) {
    if (std::ranges::find(mNoted, place.kind) == mNoted.end()) mNoted.push_back(place.kind);
    ++mCounts[static_cast<size_t>(place.kind)];
    mLast = std::move(place);
}

}  // namespace Zelto
