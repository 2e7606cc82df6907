#include "engine/theme/ThemeMetadata.h"

#include <algorithm>
#include <ranges>

#include "datacore/catalog/DBUniqueName.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/Zelto/TFLayout/ProtoBuf/Theme.pb.h"
#include "engine/style/store/ThemeDef.h"

namespace Zelto {
namespace {

using Entries = ThemeMetadata::Entries;

/// By category number.
constexpr std::u16string_view kCategoryNames[] = {u"layoutbuilder", u"charting", u"namedstyles", u"colorpalette"};

std::u16string_view NameOf(ThemeMetadata::Category category) {
    const auto index = static_cast<size_t>(category);
    return index < std::size(kCategoryNames) ? kCategoryNames[index] : std::u16string_view();
}

Entries::const_iterator FindValue(const Entries& entries, const unistring& value) {
    return std::ranges::find_if(entries, [&](const auto& entry) { return entry.second.CaseInsensitiveEqual(value); });
}

unistring ValueIn(const Entries* entries, const unistring& key) {
    if (!entries) return {};
    const auto entry = entries->find(key);
    return entry == entries->end() ? unistring() : entry->second;
}

unistring KeyIn(const Entries* entries, const unistring& value) {
    if (!entries) return {};
    const auto entry = FindValue(*entries, value);
    return entry == entries->end() ? unistring() : entry->first;
}

unistring MakeUniqueValue(const Entries& entries, unistring value) {
    if (ThemeMetadata::HasValue(entries, value))
        DBCatalogUniqueDisplayName(std::views::values(entries)).MakeName(value);
    return value;
}

}  // namespace

bool ThemeMetadata::LookupCategoryName(Category category, unistring& name) {
    name = NameOf(category);
    return !name.empty();
}

const Entries* ThemeMetadata::GetCategory(const unistring& category) const {
    const auto found = mCategories.find(category);
    return found == mCategories.end() ? nullptr : &found->second;
}

const Entries* ThemeMetadata::GetCategory(Category category) const {
    unistring name;
    return LookupCategoryName(category, name) ? GetCategory(name) : nullptr;
}

unistring ThemeMetadata::GetValue(const unistring& category, const unistring& key) const {
    return ValueIn(GetCategory(category), key);
}

unistring ThemeMetadata::GetValue(Category category, const unistring& key) const {
    return ValueIn(GetCategory(category), key);
}

unistring ThemeMetadata::GetKey(const unistring& category, const unistring& value) const {
    return KeyIn(GetCategory(category), value);
}

unistring ThemeMetadata::GetKey(Category category, const unistring& value) const {
    return KeyIn(GetCategory(category), value);
}

bool ThemeMetadata::HasValue(const unistring& category, const unistring& value) const {
    const Entries* entries = GetCategory(category);
    return entries && HasValue(*entries, value);
}

bool ThemeMetadata::HasValue(Category category, const unistring& value) const {
    const Entries* entries = GetCategory(category);
    return entries && HasValue(*entries, value);
}

bool ThemeMetadata::HasValue(const Entries& entries, const unistring& value) {
    return FindValue(entries, value) != entries.end();
}

void ThemeMetadata::SetValue(const unistring& category, const unistring& key, const unistring& value) {
    mCategories[category][key] = value;
}

void ThemeMetadata::SetValue(Category category, const unistring& key, const unistring& value) {
    if (unistring name; LookupCategoryName(category, name)) SetValue(name, key, value);
}

void ThemeMetadata::ClearValue(Category category, const unistring& key) {
    if (unistring name; LookupCategoryName(category, name)) mCategories[name].erase(key);
}

void ThemeMetadata::Merge(const ThemeMetadata& other, const ThemeDef& styles) {
    if (&other == this) return;
    for (const auto& [category, incoming] : other.mCategories) {
        const auto [position, isNew] = mCategories.try_emplace(category, incoming);
        if (isNew) continue;
        Entries& entries = position->second;
        const bool holdsDisplayNames = category == NameOf(kNamedStyles);
        for (const auto& [key, value] : incoming) {
            entries.insert_or_assign(key, holdsDisplayNames ? MakeUniqueValue(entries, value) : value);
        }
    }
    for (const auto& [name, path] : styles.GetDeletedStyleMap()) ClearValue(kNamedStyles, name);
}

bool ThemeMetadata::Load(const HBPosition& position, const HBAbstractKey& key) {
    TFLayoutPB::ThemeMetadata message;
    if (!HBCharIStream(position, key).ReadMessage(message)) return false;
    ResetAllMetadata();
    for (const TFLayoutPB::ThemeMetadataSet& set : message.metadatasets()) {
        if (!set.has_name()) continue;
        const unistring category(set.name());
        for (const TFLayoutPB::NameValuePair& pair : set.metadata()) {
            if (pair.has_name() && pair.has_value())
                SetValue(category, unistring(pair.name()), unistring(pair.value()));
        }
    }
    return true;
}

void ThemeMetadata::Save(HBPosition& position, const HBAbstractKey& key) const {
    TFLayoutPB::ThemeMetadata message;
    for (const auto& [category, entries] : mCategories) {
        TFLayoutPB::ThemeMetadataSet& set = *message.add_metadatasets();
        set.set_name(category.ToUTF8());
        for (const auto& [name, value] : entries) {
            TFLayoutPB::NameValuePair& pair = *set.add_metadata();
            pair.set_name(name.ToUTF8());
            pair.set_value(value.ToUTF8());
        }
    }
    HBCharOStream(position, key).WriteMessage(message);
}

unistring ThemeMetadata::DebugStr() const {
    unistring text;
    for (const auto& [category, entries] : mCategories) {
        text += u"[" + category + u":\n";
        for (const auto& [key, value] : entries) text += u"       {" + key + u": " + value + u"}\n";
        text += u']';
    }
    return text;
}

}  // namespace Zelto
