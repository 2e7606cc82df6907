/*
 * Holds a set of styles in three maps, keyed by type id, by type path, and by name with path, and
 * loads, saves, merges, compares and prints them. A path of one type counts as that type, so its
 * style lives in the first map. A map entry may exist without a style; walks over the maps pass
 * over such entries. Deleted named styles are kept as a separate set of marks that GetCustomStyle
 * does not consult, so callers ask IsDeleted as well.
 */
#include "engine/style/store/ThemeDef.h"

#include <algorithm>

#include "basekit/core/ScopedSetter.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/Zelto/TFLayout/ProtoBuf/Theme.pb.h"
#include "engine/web/css/WCStyleParams.h"

namespace Zelto {

using TFStyle::ObjectType;

namespace {

using CustomStyleKey = ThemeDef::CustomStyleKey;

template <class Key>
using StyleMap = std::map<Key, std::unique_ptr<BaseStyle>>;

// Named styles are filed under the stylable type, so all types that share one also share its named
// styles. Lookups must build their key here to find them.
CustomStyleKey KeyOf(const unistring& name, const ObjectType& type) {
    return {name, {type.GetStylableType()->GetId()}};
}

// What the key of each of the three maps says about its style.
ObjectTypePath PathOf(int typeId) { return {typeId}; }
const ObjectTypePath& PathOf(const ObjectTypePath& path) { return path; }
const ObjectTypePath& PathOf(const CustomStyleKey& key) { return key.second; }
unistring NameOf(const auto&) { return {}; }
// Preferred over the template above for keys of named styles, because a plain function wins over
// an equally good template.
unistring NameOf(const CustomStyleKey& key) { return key.first; }

/// Null when the key names no type that this version knows.
const ObjectType* TypeOf(const CustomStyleKey& key) {
    return key.second.empty() ? nullptr : ObjectType::LookupInstance(key.second.front());
}

template <class Key>
BaseStyle* Find(const StyleMap<Key>& styles, const Key& key) {
    // Null means either no entry or an entry without a style.
    const auto found = styles.find(key);
    return found == styles.end() ? nullptr : found->second.get();
}

template <class Key>
BaseStyle* FindOrMake(StyleMap<Key>& styles, const Key& key) {
    // `operator[]` adds an empty slot for a new key, and a slot that was set to null looks the
    // same, so both get a fresh style.
    std::unique_ptr<BaseStyle>& style = styles[key];
    if (!style) style = std::make_unique<BaseStyle>();
    return style.get();
}

/// Calls `visit` with the key and the style of each entry that has a style, map by map.
template <class Visit, class... Maps>
void ForEachStyle(Visit visit, const Maps&... maps) {
    const auto visitMap = [&visit](const auto& styles) {
        for (const auto& [key, style] : styles) {
            if (style) visit(key, *style);
        }
    };
    (visitMap(maps), ...);
}

template <class Key>
void MergeStyles(StyleMap<Key>& into, const StyleMap<Key>& from) {
    // Merges contents instead of passing pointers on, so each map keeps styles of its own.
    ForEachStyle([&into](const Key& key, const BaseStyle& style) { FindOrMake(into, key)->Merge(style); }, from);
}

template <class Key>
StyleMap<Key> DiffStyles(const StyleMap<Key>& own, const StyleMap<Key>& other, bool compareValues,
                         const DBFileUser* file) {
    StyleMap<Key> result;
    const auto diff = [&](const Key& key, const BaseStyle& style) {
        // A copy takes the difference, because that adds empty maps to a style.
        const BaseStyle* held = Find(own, key);
        auto added = std::make_unique<BaseStyle>(held ? BaseStyle(*held).Diff(style, compareValues, file) : style);
        // A style that is missing here is taken whole, even if it sets nothing, so that its key is
        // not lost. One that is held here appears just when something differs: if type 1 sets a
        // colour here, and a colour and a font in `other`, the result without value comparison has
        // the font for type 1.
        if (!held || added->CountSet() > 0) result.emplace(key, std::move(added));
    };
    ForEachStyle(diff, other);
    return result;
}

template <class... Maps>
std::string WriteCSS(decltype(&BaseStyle::SerializeToCSS) write, const DBFileUser* file, const Maps&... maps) {
    std::string css;
    const auto append = [&](const auto& key, const BaseStyle& style) {
        // For a type id PathOf returns a temporary path, which this reference keeps alive until
        // the style is written.
        const ObjectTypePath& path = PathOf(key);
        // Default arguments do not apply through a member pointer, so each one is spelled out.
        css += (style.*write)(file, &path, NameOf(key), /*writeAll=*/true, nullptr) + '\n';
    };
    ForEachStyle(append, maps...);
    return css;
}

std::unique_ptr<BaseStyle> ReadStyle(const TFLayoutPB::StyleSet& message) {
    auto style = std::make_unique<BaseStyle>();
    style->Deserialize(message);
    return style;
}

// Ids are taken as stored, without looking up their types, so styles of unknown types survive a
// load and a save.
ObjectTypePath ReadPath(const auto& record) { return {record.objtypeids().begin(), record.objtypeids().end()}; }

CustomStyleKey ReadKey(const TFLayoutPB::CustomStyleSet& record) {
    return {unistring(record.name()), ReadPath(record)};
}

void WritePath(const ObjectTypePath& path, auto& record) { record.mutable_objtypeids()->Add(path.begin(), path.end()); }

TFLayoutPB::CustomStyleSet& WriteKey(const CustomStyleKey& key, TFLayoutPB::CustomStyleSet& record) {
    record.set_name(key.first.ConvertToStdString());
    WritePath(key.second, record);
    return record;
}

}  // namespace

// Keeps the address of `file`, which must outlive this object and its copies.
ThemeDef::ThemeDef(const DBFileUser& file) : mFile(&file) {}

// Merging into empty maps gives the copy styles of its own. Entries without a style are not
// carried over.
ThemeDef::ThemeDef(const ThemeDef& other) : mDeletedStyles(other.mDeletedStyles), mFile(other.mFile) {
    MergeStyles(mTypeStyles, other.mTypeStyles);
    MergeStyles(mPathStyles, other.mPathStyles);
    MergeStyles(mCustomStyles, other.mCustomStyles);
}

ThemeDef::ThemeDef(ThemeDef&& other) noexcept = default;

ThemeDef& ThemeDef::operator=(const ThemeDef& other) { return &other == this ? *this : *this = ThemeDef(other); }

ThemeDef& ThemeDef::operator=(ThemeDef&& other) noexcept = default;

ThemeDef::~ThemeDef() = default;

// Also drops the deletion marks. Pointers that GetStyle or Style handed out earlier are invalid
// afterwards.
void ThemeDef::ResetAllStyles() { *this = ThemeDef(*mFile); }

bool ThemeDef::IsEmpty() const {
    // Deletion marks alone make it non-empty, as they must be saved too.
    return mTypeStyles.empty() && mPathStyles.empty() && mCustomStyles.empty() && mDeletedStyles.empty();
}

void ThemeDef::SetStyle(const ObjectType& type, std::unique_ptr<BaseStyle> style) {
    // Destroys the style that was there. Passing null leaves an entry without a style, for which
    // HasStyle is true and GetStyle is null.
    mTypeStyles[type.GetId()] = std::move(style);
}

BaseStyle* ThemeDef::GetStyle(const ObjectType& type) const { return Find(mTypeStyles, type.GetId()); }

BaseStyle* ThemeDef::Style(const ObjectType& type) { return FindOrMake(mTypeStyles, type.GetId()); }

bool ThemeDef::HasStyle(const ObjectType& type) const { return mTypeStyles.contains(type.GetId()); }

void ThemeDef::ClearStyle(const ObjectType& type) { mTypeStyles.erase(type.GetId()); }

// The path {5} goes to the entry of type 5, any other length, zero included, to the path map. The
// methods for paths below must choose the same way, or a style set by path would not be found by
// type. Just the chosen map gets a new entry.
void ThemeDef::SetStyle(const ObjectTypePath& path, std::unique_ptr<BaseStyle> style) {
    (path.size() == 1 ? mTypeStyles[path.front()] : mPathStyles[path]) = std::move(style);
}

BaseStyle* ThemeDef::GetStyle(const ObjectTypePath& path) const {
    return path.size() == 1 ? Find(mTypeStyles, path.front()) : Find(mPathStyles, path);
}

BaseStyle* ThemeDef::Style(const ObjectTypePath& path) {
    return path.size() == 1 ? FindOrMake(mTypeStyles, path.front()) : FindOrMake(mPathStyles, path);
}

bool ThemeDef::HasStyle(const ObjectTypePath& path) const {
    return path.size() == 1 ? mTypeStyles.contains(path.front()) : mPathStyles.contains(path);
}

void ThemeDef::ClearStyle(const ObjectTypePath& path) {
    path.size() == 1 ? mTypeStyles.erase(path.front()) : mPathStyles.erase(path);
}

void ThemeDef::ClearPathStyles() { mPathStyles.clear(); }

void ThemeDef::SetCustomStyle(const unistring& name, const ObjectType& type, std::unique_ptr<BaseStyle> style) {
    mCustomStyles[KeyOf(name, type)] = std::move(style);
}

BaseStyle* ThemeDef::GetCustomStyle(const unistring& name, const ObjectType& type) const {
    // The early answer saves building a key, which copies the name.
    return mCustomStyles.empty() ? nullptr : Find(mCustomStyles, KeyOf(name, type));
}

BaseStyle* ThemeDef::CustomStyle(const unistring& name, const ObjectType& type) {
    return FindOrMake(mCustomStyles, KeyOf(name, type));
}

bool ThemeDef::HasCustomStyle(const unistring& name, const ObjectType& type) const {
    return mCustomStyles.contains(KeyOf(name, type));
}

void ThemeDef::ClearCustomStyle(const unistring& name, const ObjectType& type) {
    mCustomStyles.erase(KeyOf(name, type));
}

// Adds a mark and leaves any style of that name in place. The type need not have such a style
// here, so a layout can hide one that comes from its theme.
void ThemeDef::DeleteStyle(const unistring& name, const ObjectType& type) { mDeletedStyles.insert(KeyOf(name, type)); }

bool ThemeDef::IsDeleted(const unistring& name, const ObjectType& type) const {
    return !mDeletedStyles.empty() && mDeletedStyles.contains(KeyOf(name, type));
}

void ThemeDef::GetAllStyles(std::vector<const IStyle*>& styles) const {
    const auto add = [&styles](const auto&, const BaseStyle& style) { styles.push_back(&style); };
    ForEachStyle(add, mTypeStyles, mPathStyles, mCustomStyles);
}

void ThemeDef::GetAllStyles(StylesByPath& styles) const {
    // The path alone is the key, so names are lost here. The style can be handed out as mutable
    // because a const `unique_ptr` does not make its target const.
    const auto add = [&styles](const auto& key, BaseStyle& style) { styles.emplace(PathOf(key), &style); };
    ForEachStyle(add, mTypeStyles, mPathStyles, mCustomStyles);
}

void ThemeDef::GetCustomStylesForType(const ObjectType& type, StylesByKey& styles) const {
    for (const auto& [key, style] : mCustomStyles) {
        // A key of an unknown type gives null, which matches no stylable type.
        if (style && TypeOf(key) == type.GetStylableType()) styles.emplace(key, style.get());
    }
}

void ThemeDef::GetCustomStylesByType(std::map<int, StylesByKey>& styles, const StylesByKey& leaveOut) const {
    for (const auto& [key, style] : mCustomStyles) {
        const ObjectType* type = TypeOf(key);
        // The whole key is compared, so a name left out for one type is still listed for another.
        // A type gets a group once a style is found for it, so there are no empty groups.
        if (style && type && !leaveOut.contains(key))
            styles[type->GetStylableType()->GetId()].emplace(key, style.get());
    }
}

void ThemeDef::Merge(const ThemeDef& other) {
    if (&other == this) return;
    MergeStyles(mTypeStyles, other.mTypeStyles);
    MergeStyles(mPathStyles, other.mPathStyles);
    MergeStyles(mCustomStyles, other.mCustomStyles);
    // Runs after the merge, which would otherwise bring back a style that `other` both holds and
    // marks as deleted. The marks act on the styles here and are not added to this object's own.
    for (const CustomStyleKey& key : other.mDeletedStyles) mCustomStyles.erase(key);
}

ThemeDef ThemeDef::Diff(const ThemeDef& other, bool compareValues) const {
    ThemeDef result(*mFile);
    result.mTypeStyles = DiffStyles(mTypeStyles, other.mTypeStyles, compareValues, mFile);
    result.mPathStyles = DiffStyles(mPathStyles, other.mPathStyles, compareValues, mFile);
    result.mCustomStyles = DiffStyles(mCustomStyles, other.mCustomStyles, compareValues, mFile);
    return result;
}

bool ThemeDef::Load(const HBPosition& position, const HBAbstractKey& key) {
    TFLayoutPB::ThemeStyles message;
    // The message is read in full before anything is reset, so a failed read leaves the present
    // styles untouched.
    if (!HBCharIStream(position, key).ReadMessage(message)) return false;

    ResetAllStyles();
    for (const TFLayoutPB::ObjectTypeStyleSet& record : message.typestylesets()) {
        if (record.objtypeids().empty() || record.styles().cs_propset().empty()) continue;
        // Goes through SetStyle so that paths of one id land in the type map again.
        SetStyle(ReadPath(record), ReadStyle(record.styles()));
    }
    for (const TFLayoutPB::CustomStyleSet& record : message.customstylesets()) {
        // Unlike above, a style without properties is kept, since its name can still be in use. If
        // a key is stored twice, the later record wins.
        if (record.has_name() && record.has_styles()) mCustomStyles[ReadKey(record)] = ReadStyle(record.styles());
    }
    for (const TFLayoutPB::CustomStyleSet& record : message.deletedcustomstylesets()) {
        if (record.has_name()) mDeletedStyles.insert(ReadKey(record));
    }
    return true;
}

Error ThemeDef::Save(const HBPosition& position, const HBAbstractKey& key) const {
    TFLayoutPB::ThemeStyles message;
    const auto writeDefault = [&message](const auto& styleKey, const BaseStyle& style) {
        TFLayoutPB::ObjectTypeStyleSet& record = *message.add_typestylesets();
        WritePath(PathOf(styleKey), record);
        style.Serialize(record.mutable_styles());
    };
    // Type styles are written as paths of one id, so both maps share one record list, which Load
    // sorts out by path length.
    ForEachStyle(writeDefault, mTypeStyles, mPathStyles);
    for (const auto& [styleKey, style] : mCustomStyles) {
        if (style) style->Serialize(WriteKey(styleKey, *message.add_customstylesets()).mutable_styles());
    }
    // The styles of these records stay unset; name and path are all that a mark needs.
    for (const CustomStyleKey& styleKey : mDeletedStyles) WriteKey(styleKey, *message.add_deletedcustomstylesets());

    HBCharOStream out(position, key);
    out.WriteMessage(message);
    return out.Close();
}

std::string ThemeDef::GetCSS() const {
    return "/* Object Styles */\n" + WriteCSS(&BaseStyle::SerializeToCSS, mFile, mTypeStyles, mPathStyles) +
           "/* Custom Styles */\n" + WriteCSS(&BaseStyle::SerializeToCSS, mFile, mCustomStyles);
}

std::string ThemeDef::GetDefaultStylesCSS() const { return WriteCSS(&BaseStyle::SerializeToCSS, mFile, mTypeStyles); }

std::string ThemeDef::GetOrigCSS() const {
    return WriteCSS(&BaseStyle::SerializeToOrigCSS, mFile, mTypeStyles, mPathStyles, mCustomStyles);
}

std::string ThemeDef::SerializeDefaultStylesToXWPCSS(WCStyleParams& params, std::set<int>& typeIds) const {
    if (!mFile) return {};
    // A name left from the named styles of an earlier call would turn these into named styles.
    const ScopedSetter<unistring> unnamed(params.customStyleName, {});
    std::string css;
    for (const int id : typeIds) {
        const auto found = mTypeStyles.find(id);
        if (found == mTypeStyles.end() || !found->second) continue;
        const ObjectTypePath path{id};
        // The ids come from an ordered set, so the rules appear by ascending type id whatever
        // order the types were added in.
        css += found->second->SerializeToXWPCSS(*mFile, params, &path, nullptr);
    }
    return css;
}

std::string ThemeDef::SerializeCustomStylesToXWPCSS(WCStyleParams& params, std::set<int>& typeIds) const {
    if (!mFile) return {};
    std::string css;
    for (const int id : typeIds) {
        for (const auto& [key, style] : mCustomStyles) {
            const auto& [name, path] = key;
            // The id may stand anywhere in the path, so a style for {3, 8} is written for 3 and
            // again for 8 when both are asked for.
            if (!style || name.empty() || std::ranges::find(path, id) == path.end()) continue;
            // Must be set before the call below, which receives the name through `params` alone.
            params.customStyleName = name;
            css += style->SerializeToXWPCSS(*mFile, params, &path, nullptr);
        }
    }
    return css;
}

// Writes the defaults of `second`, those of `first`, then the named styles in the same order.
// Among CSS rules of equal specificity the later one wins, so `first` overrides `second`, and
// named styles override defaults. Joining the two loops would put the named styles of `second`
// ahead of the defaults of `first` and lose that. Either pointer may be null.
std::string ThemeDef::GetXWPCSS(const ThemeDef* first, const ThemeDef* second, WCStyleParams& params,
                                std::set<int>& typeIds) {
    std::string css;
    for (const ThemeDef* styles : {second, first}) {
        if (styles) css += styles->SerializeDefaultStylesToXWPCSS(params, typeIds);
    }
    for (const ThemeDef* styles : {second, first}) {
        if (styles) css += styles->SerializeCustomStylesToXWPCSS(params, typeIds);
    }
    return css;
}

}  // namespace Zelto
