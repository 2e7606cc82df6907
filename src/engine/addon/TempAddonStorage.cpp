/*
 * Keeps the texts typed for a package in one record for each thread and turns them into text fit
 * for information files and folder names. Setters store values, and the getters filter them on the
 * way out or fall back to the caller's default. Title, description and category pass through both
 * sanitizers, while the two lists are joined into quoted items. Whoever fills the record and
 * whoever reads it must run on the same thread.
 */
#include "engine/addon/TempAddonStorage.h"

#include <algorithm>

#include "basekit/text/Unicode.h"

namespace Zelto {

namespace {

/// What a folder name or an information file cannot take.
constexpr std::u16string_view kFilesystemUnsafe = u"#%&{}<>*?$!'\":@+`|=\\/\f\r\b\n";
constexpr std::u16string_view kItemSeparator = u", ";

struct Escape {
    char16_t character;
    std::u16string_view replacement;
};
constexpr Escape kEscapes[] = {
    {u'\n', u"\\n"},
    {u'\f', u"\\f"},
    {u'\r', u"\\r"},
    {u'"', u"\\\""},
    {u'<', Unicode::kTFXML_lt},
    {u'>', Unicode::kTFXML_gt},
    {u'\x7F', u"\\b"},
};

// Takes the stored text by reference because the escaping step rewrites it in place, while the
// filesystem filter works on a copy that becomes the result. The default is handed back exactly as
// given, without either step.
unistring SanitizedOrDefault(unistring& stored, const unistring& defaultValue) {
    if (stored.empty()) return defaultValue;
    sanitizeString(stored);
    return sanitizeFilesystemString(stored);
}

}  // namespace

TempAddonStorage* TempAddonStorage::getInstance() {
    // Built on a thread's first call and destroyed when that thread ends, so the returned pointer
    // must not outlive the thread.
    thread_local TempAddonStorage instance;
    return &instance;
}

void TempAddonStorage::setDesc(const unistring& description) {
    mDescription = description;
    mDescription.CleanupString(unistring::Cleanup::kLabel);
}

void TempAddonStorage::setCategory(const unistring& category) {
    mCategory = category;
    mCategory.CleanupString(unistring::Cleanup::kLabel);
}

// Assigns a blank record over the existing one, so pointers from `getInstance` stay valid and
// simply see empty fields.
void TempAddonStorage::reset() { *this = TempAddonStorage(); }

unistring TempAddonStorage::getOrDefaultTitle(const unistring& defaultValue) {
    return SanitizedOrDefault(mTitle, defaultValue);
}

unistring TempAddonStorage::getOrDefaultDescription(const unistring& defaultValue) {
    return SanitizedOrDefault(mDescription, defaultValue);
}

unistring TempAddonStorage::getOrDefaultCategory(const unistring& defaultValue) {
    return SanitizedOrDefault(mCategory, defaultValue);
}

unistring TempAddonStorage::getOrDefaultFeatures(const unistring& defaultValue) const {
    return mFeatures.empty() ? defaultValue : stringVecToCommaSepWithQuotes(mFeatures);
}

unistring TempAddonStorage::getOrDefaultOptimized(const unistring& defaultValue) const {
    return mOptimized.empty() ? defaultValue : stringVecToCommaSepWithQuotes(mOptimized);
}

unistring TempAddonStorage::getFileSystemName() const { return sanitizeFilesystemString(mTitle); }

void sanitizeString(unistring& text) {
    text.Trim();
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text.view()) {
        // A character without an entry in the table is copied unchanged.
        const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                          [c](const Escape& entry) { return entry.character == c; });
        if (escape != std::end(kEscapes)) {
            out += escape->replacement;
        } else {
            out += c;
        }
    }
    text = unistring(std::move(out));
}

// Trims first and filters second. For example, " Car: Log? " becomes "Car Log", because the colon
// and the question mark are both in the unsafe set.
unistring sanitizeFilesystemString(unistring text) {
    text.Trim();
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text.view()) {
        if (kFilesystemUnsafe.find(c) == std::u16string_view::npos) out += c;
    }
    return unistring(std::move(out));
}

unistring stringVecToCommaSepWithQuotes(const std::vector<unistring>& list) {
    std::u16string out;
    bool wroteAny = false;
    for (const unistring& item : list) {
        // Emptiness is tested after filtering, so an item made only of unsafe characters vanishes.
        // The items A?, # and B give "A", "B" with a single separator.
        const unistring cleaned = sanitizeFilesystemString(item);
        if (cleaned.empty()) continue;
        // The separator goes only between written items, so that an empty first item leaves a valid list.
        if (wroteAny) out += kItemSeparator;
        out += u'"';
        out += cleaned.view();
        out += u'"';
        wroteAny = true;
    }
    return unistring(std::move(out));
}

}  // namespace Zelto
