/*
 * Translates between descriptions of fonts and the numeric ids under which a database file keeps
 * them. A description is first scored against the stored entries by `Find`; if none will do, `Add`
 * makes a new entry whose serial key becomes the id. `FontInfoToFontId` holds the tree lock over
 * both steps, and `Add` relies on that. `FontIdToFontInfo` goes the other way, and `Find` uses it
 * to read the entries that it compares.
 */
#include "datacore/library/DBFontCatalog.h"

#include <algorithm>
#include <limits>

#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBFontEntry.h"
#include "datacore/schema/MemberData.h"
#include "datacore/store/KeyTree.h"

namespace Zelto {
namespace {

using CodeSet = SystemFontID::CodeSet;

// Serial keys are read as 64-bit numbers. Any above this limit must not be cast to FontID, where
// it could turn into the id of another font.
constexpr uint64_t kLastFontID = std::numeric_limits<FontID>::max();

// One common name is enough: `Demo-Bold, Demo` and `demo` match.
bool SharePostScriptName(const unistring& some, const unistring& others) {
    const std::vector<unistring> names = others.Tokenize(u", ");
    return std::ranges::any_of(some.Tokenize(u", "), [&](const unistring& name) {
        return std::ranges::any_of(names, [&](const unistring& other) { return name.CaseInsensitiveEqual(other); });
    });
}

/// 0 when `font` will not do for `wanted`; otherwise the higher, the better.
int Likeness(const StoredFontInfo& wanted, const StoredFontInfo& font) {
    // An empty wanted field sets no condition. With both empty every font would do, which is why
    // `Find` turns such a description away first.
    if (!wanted.name.empty() && !wanted.name.CaseInsensitiveEqual(font.name)) return 0;
    if (!wanted.postscript.empty() && !SharePostScriptName(wanted.postscript, font.postscript)) return 0;
    // The code set outweighs an identical PostScript list: the right code set with another list
    // scores 3, the wrong one with the same list 2, and both together 4.
    return 1 + 2 * (wanted.codeset == font.codeset) + (wanted.postscript == font.postscript);
}

}  // namespace

StoredFontInfo DBFontCatalog::FontIdToFontInfo(FontID id) const {
    const DBFontEntry entry(GetFileUser().GetFontCatalog(), id);
    StoredFontInfo font{id, entry.GetName(), entry.Exists() ? CodeSet::kPostScriptName : CodeSet::kRoman,
                        entry.GetPostScriptName()};
    // Replaces the default above only when a code set is stored. `Add` stores none for
    // `kPostScriptName`, so an existing entry without one reads back as that.
    entry.GetCodeSet(font.codeset);
    return font;
}

FontID DBFontCatalog::FontInfoToFontId(const StoredFontInfo& font) {
    if (!GetFileUser().GetFile()) return kNoFont;
    // Held so that two threads do not add the same font.
    const auto lock = GetFileUser().GetTree()->Lock();
    const FontID id = Find(font);
    return id != kNoFont ? id : Add(font);
}

bool DBFontCatalog::SearchForBestMatch(const unistring& name, CodeSet codeSet, FontID& id, bool addIfMissing) {
    StoredFontInfo font;
    font.codeset = codeSet;
    (codeSet == CodeSet::kPostScriptName ? font.postscript : font.name) = name;
    const FontID found = addIfMissing ? FontInfoToFontId(font) : Find(font);
    // `id` is left alone when nothing is found, so a caller may set a fallback beforehand.
    if (found != kNoFont) id = found;
    return found != kNoFont;
}

FontID DBFontCatalog::Find(const StoredFontInfo& font) const {
    if (font.name.empty() && font.postscript.empty()) return kNoFont;
    FontID best = kNoFont;
    int toBeat = 0;
    for (const HBAbstractKey& key : GetMemberKeys()) {
        // Leaving the loop, rather than skipping the key, relies on the keys coming in ascending
        // order.
        if (key.GetSerialKeyValue() > kLastFontID) break;
        const auto id = static_cast<FontID>(key.GetSerialKeyValue());
        // Strictly greater, so the earliest of several equally good fonts wins and the answer
        // stays the same as later ones are added.
        if (const int likeness = Likeness(font, FontIdToFontInfo(id)); likeness > toBeat) {
            best = id;
            toBeat = likeness;
        }
    }
    return best;
}

FontID DBFontCatalog::Add(const StoredFontInfo& font) {
    const std::vector<unistring> postScriptNames = font.postscript.Tokenize(u",");
    if (font.name.empty() && postScriptNames.empty()) return kNoFont;
    uint64_t id = 0;
    const Error error = MemberData::CreateUnchecked<DBFontEntry>(*this, KNull, [&](DBFontEntry& entry) -> Error {
        id = entry.GetKey().GetSerialKeyValue();
        // The serial is known only once the entry is being made. The error makes the creation
        // fail, and the id is then discarded below.
        if (id > kLastFontID) return Error::kOutOfRange;
        if (font.codeset != CodeSet::kPostScriptName) entry.GetDataPos().PutSwapped(KType, font.codeset);
        entry.SetMemberData(KAliases, font.postscript);
        // An entry needs a name: a description with only `Demo-Bold,Demo` is named `Demo-Bold`,
        // while the aliases keep the whole list.
        return entry.SetName(font.name.empty() ? postScriptNames.front() : font.name);
    });
    return error ? kNoFont : static_cast<FontID>(id);
}

std::unique_ptr<DBCatalogMember> DBFontCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBFontEntry>(*this, key);
}

// Guards ordinary edits of the catalog. `Add` creates its entries unchecked, so accounts without
// global access can still bring in new fonts.
Error DBFontCatalog::CheckChangeAccess(const HBAbstractKey&) const {
    return MemberData::Require(GetFileUser().HasGlobalAccess());
}

}  // namespace Zelto
