/*
 * Writes themes as XML elements and reads them back into a theme catalog, passing over built-in
 * themes in the modes that do without them. Writing builds one element from the theme at the
 * current member key, then hangs metadata, style sheet, preview and description below it. Reading
 * screens an element first, for a repeated name and then for a built-in one, opens the catalog if
 * nobody has, and lets ReadTheme store the theme in two commits. The built-in name lists are
 * shared by the process behind one mutex, while the names already read belong to the transfer
 * object. In the catalog and theme calls, a result that tests true is a failure.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferThemes.h"

#include <mutex>
#include <string>

#include "basekit/core/QuadChar.h"
#include "basekit/crypto/ConversionUtils.h"
#include "basekit/text/Unicode.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/DBResource.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/theme/ThemeFileMgr.h"
#include "engine/theme/ThemeIds.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

namespace OTU = ObjectTransferUtility;
using Mode = ObjectTransferProcessingMode;

// Writer and reader share these spellings, so a changed one makes the reader miss that attribute
// in documents already written. The capitals in Group and Display are part of the spelling.
constexpr std::u16string_view kGroupAttribute = u"Group";
constexpr std::u16string_view kDisplayAttribute = u"Display";
constexpr std::u16string_view kVersionAttribute = u"version";
constexpr std::u16string_view kLocaleAttribute = u"locale";
constexpr std::u16string_view kPlatformAttribute = u"platform";
constexpr std::u16string_view kBaseNameAttribute = u"baseName";
constexpr std::u16string_view kBaseVersionAttribute = u"baseVersion";
constexpr std::u16string_view kDefaultThemeAttribute = u"defaultTheme";
/// What a document shows as the group of a custom theme.
constexpr std::u16string_view kCustomGroupValue = u"Custom";

// Gives null for a null catalog and for a catalog of another type; callers test for that before
// they go on.
TFThemeCatalog* AsThemeCatalog(DBCatalog* catalog) { return dynamic_cast<TFThemeCatalog*>(catalog); }

bool IsOneOf(uint32_t mode, std::initializer_list<uint32_t> modes) {
    for (const uint32_t each : modes) {
        if (each == mode) return true;
    }
    return false;
}

// Both arrays are indexed by the `folders` flag: 0 holds the names from the catalog, 1 those from
// the theme folders. The mutex guards the flags and the lists together.
struct BuiltInNames {
    std::mutex mutex;
    bool made[2] = {false, false};
    std::vector<unistring> lists[2];
};

// A function-local static is built on the first call, and the language makes concurrent first
// calls wait for it.
BuiltInNames& TheBuiltInNames() {
    static BuiltInNames names;
    return names;
}

// Goes through a signed 64-bit number so that a negative version keeps its minus sign;
// SignedNumber reads it back.
unistring SignedText(int value) { return unistring::NumToString(static_cast<int64_t>(value)); }

int SignedNumber(const unistring& text) { return static_cast<int>(text.StringToNum()); }

}  // namespace

const std::vector<unistring>& ObjectTransferThemes_GetBuiltInNames(TFThemeCatalog& catalog, bool folders) {
    BuiltInNames& names = TheBuiltInNames();
    // Held while a list is filled, so a second caller waits for the finished list rather than
    // seeing half of it. Once filled, a list is not touched again, which is why the reference can
    // be used after the lock is released.
    const std::lock_guard lock(names.mutex);
    std::vector<unistring>& list = names.lists[folders];
    if (names.made[folders]) return list;
    // Set before the list is filled, so filling is tried once. If the folder scan below fails, the
    // list stays empty for the rest of the process, and no folder theme then counts as built in.
    names.made[folders] = true;
    if (!folders) {
        catalog.GetNamesOfBuiltInThemes(&list);
        return list;
    }
    ThemeFileMgr& manager = ThemeFileMgr::Instance(TM_ClientType::kDesktop);
    if (manager.ScanThemes(false)) return list;
    for (const ThemeFileItem& item : manager.GetThemeFiles()) list.push_back(item.mManifest.mID);
    return list;
}

bool ObjectTransferThemes_IsBuiltInThemeName(TFThemeCatalog& catalog, const unistring& name, bool folders) {
    // Walks the whole list for each question, with a comparison that ignores case, so "ABC"
    // matches a built-in "abc".
    for (const unistring& builtIn : ObjectTransferThemes_GetBuiltInNames(catalog, folders)) {
        if (builtIn.CaseInsensitiveEqual(name)) return true;
    }
    return false;
}

const std::vector<std::u16string_view>& ObjectTransferThemes::GetBuiltInThemeNamesForTools() {
    static const std::vector<std::u16string_view> sBuiltInThemeNamesForTools = [] {
        std::vector<std::u16string_view> list = {
            kTFLAYOUT_DESKTOP_THEME_ID,    kTFLAYOUT_LEGACY_PRINT_THEME_ID, kTFLAYOUT_CLASSIC_THEME_ID,
            kTFLAYOUT_COOL_THEME_ID,       kTFLAYOUT_WARM_THEME_ID,         kTFLAYOUT_MINIMALIST_THEME_ID,
            kTFLAYOUT_MINIMTOUCH_THEME_ID, kTFLAYOUT_UNITOUCH_THEME_ID,
        };
        // The deprecated ids count too, so an older document that names one of them still keeps it
        // as a built-in theme in ReadTheme.
        list.insert(list.end(), kTFLayoutDeprecatedThemes.begin(), kTFLayoutDeprecatedThemes.end());
        return list;
    }();
    return sBuiltInThemeNamesForTools;
}

ObjectTransferThemes::ObjectTransferThemes()
    : ObjectTransferMemberBase(kObjectTransferType_Themes, TransferClashKind::kThemes) {}

ObjectTransferThemes::~ObjectTransferThemes() = default;

// Writing

bool ObjectTransferThemes::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    TFThemeCatalog* catalog = AsThemeCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element)) return false;
    // Starts as a handle on no theme and is then pointed at the member being written.
    TFTheme theme(*catalog, KUnknown);
    theme.SetKey(GetCatalogMemberKey());
    // Documents that every file can read leave out the themes that the theme folders supply.
    if (IsOneOf(GetProcessingMode(),
                {Mode::kDefaultFields, Mode::kDynamicTemplate, Mode::kDynamicTemplateApply, Mode::kAddon}) &&
        ObjectTransferThemes_IsBuiltInThemeName(*catalog, theme.GetName(), true)) {
        // Leaves before any child is added, so a theme that stays out leaves no empty element
        // behind.
        return false;
    }
    TF_XML_Result* node = xml.AddChild(kXMLEngine_Theme_Tag, {}, element);
    if (!node) return false;
    unistring id;
    DBKeyToUnistring(theme.GetKey(), id);
    xml.SetAttribute(kXMLEngine_id_Attribute, id, node);
    // Written on the default theme alone. The reader goes by the presence of the attribute, so
    // writing a "False" on the others would make each of them the default in turn.
    if (theme.GetKey() == catalog->GetDefaultThemeKey()) {
        xml.SetAttribute(kDefaultThemeAttribute, kXMLEngine_True_Value, node);
    }
    // Decides two things: whether the base theme's name and version are written, and whether the
    // group shows as the fixed custom value in place of the theme's own group.
    const bool custom = theme.IsCustom();
    if (custom) {
        xml.SetAttribute(kBaseVersionAttribute, SignedText(theme.GetBaseThemeVersion()), node);
        xml.SetAttribute(kBaseNameAttribute, theme.GetBaseThemeName(), node);
    }
    xml.SetAttribute(kXMLEngine_name_Attribute, theme.GetName(), node);
    // The platform travels as the number of its enum value, so renumbering the enum changes what
    // existing documents mean.
    xml.SetAttribute(kPlatformAttribute, unistring::NumToString(static_cast<uint32_t>(theme.GetPlatform())), node);
    xml.SetAttribute(kLocaleAttribute, theme.GetLocale(), node);
    xml.SetAttribute(kVersionAttribute, SignedText(theme.GetOriginalVersion()), node);
    // More than a label: ReadTheme takes the versions, locale, style sheet, preview and metadata
    // only from an element whose group is not empty.
    xml.SetAttribute(kGroupAttribute, custom ? unistring(kCustomGroupValue) : theme.GetGroup(), node);
    xml.SetAttribute(kDisplayAttribute, theme.GetDisplayName(), node);

    SerializeMetadata(xml, node, theme);
    const std::string css = theme.GetCSS();
    // The style sheet is held as UTF-8 and the document as UTF-16, hence the conversion, which the
    // reader undoes. CDATA lets characters such as < and & stand in the CSS as they are. An empty
    // sheet gets no element.
    if (!css.empty()) xml.SetValueAsCDATA(xml.AddChild(kXMLEngine_CSS_Tag, {}, node), unistring::FromUTF8(css));
    SerializePreviewImage(xml, node, theme);
    const unistring description = theme.GetDescription();
    if (!description.empty()) xml.AddChild(kXMLEngine_Description_Tag, description, node);
    EmbedMemberIdentity(xml, node, theme, false);
    return true;
}

void ObjectTransferThemes::SerializeMetadata(TF_XML_Results& xml, TF_XML_Result* themeElement, const TFTheme& theme) {
    // Leaves without adding the metadata element, so on reading a theme without metadata differs
    // from one whose metadata is empty.
    if (!theme.Exists() || !theme.HasMetadata()) return;
    const ThemeMetadata* metadata = theme.GetMetadata();
    if (!metadata) return;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_Metadata_Tag, {}, themeElement);
    // In ascending order, each first: the document lists them descending.
    for (const auto& [category, entries] : metadata->GetCategories()) {
        TF_XML_Result* categoryElement = xml.AddChild(category, {}, node);
        // The key becomes the element's name and the value its text, under an element named after
        // the category. DeserializeMetadata rebuilds the three parts from just those names and
        // texts.
        for (const auto& [key, value] : entries) xml.AddChild(key, value, categoryElement);
    }
}

void ObjectTransferThemes::SerializePreviewImage(TF_XML_Results& xml, TF_XML_Result* themeElement,
                                                 const TFTheme& theme) {
    DBBinaryData picture;
    theme.GetPreviewPicture(picture);
    if (picture.IsEmpty()) return;
    // Only the data of the master type is written, so one picture gives one image element even if
    // it holds other types.
    const QuadChar type = picture.GetMasterType();
    const BlobProxy bytes = picture.GetData(type);
    if (bytes.empty()) return;
    TF_XML_Result* image = xml.AddChild(
        kXMLEngine_Image_Tag, ConversionUtils::ConvertToBase64(bytes.data(), bytes.size(), false), themeElement);
    // The bytes are stored without their type, and the reader turns this file extension back into
    // one.
    xml.SetAttribute(kXMLEngine_type_Attribute, type.GetFileExtension(), image);
}

// Reading

bool ObjectTransferThemes::SkipsBuiltInTheme(TFThemeCatalog& catalog, const unistring& name) {
    // The first group of modes passes over every name in the catalog's built-in list, ignoring
    // case. The mode for tools passes over one theme only, the desktop theme, compared exactly,
    // and only while it is already the file's default. If the default is another theme, the
    // desktop theme is read like the rest.
    const uint32_t mode = GetProcessingMode();
    if (IsOneOf(mode,
                {Mode::kDefaultFields, Mode::kDynamicTemplate, Mode::kDynamicTemplateApply, Mode::kAddonInstall})) {
        return ObjectTransferThemes_IsBuiltInThemeName(catalog, name, false);
    }
    if (mode != Mode::kSaveAsXMLForTools || name != kTFLAYOUT_DESKTOP_THEME_ID) return false;
    const HBAbstractKey defaultKey = catalog.GetDefaultThemeKey();
    // The unknown key is ruled out first, so no theme is looked up when the catalog has no
    // default.
    return defaultKey != KUnknown && TFTheme(catalog, defaultKey).GetName() == kTFLAYOUT_DESKTOP_THEME_ID;
}

bool ObjectTransferThemes::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    // Comes before every check, so each call begins a new member read even when the element is
    // then turned away.
    BeginMemberRead();
    TFThemeCatalog* catalog = AsThemeCatalog(GetCatalog());
    if (!element || !catalog) return false;
    // An element of another kind is not an error here; it is left alone and the pass goes on.
    if (!IsNamed(element, kXMLEngine_Theme_Tag)) return true;
    // A theme is known by its name, so a document gives each name once, the built-in ones that are passed over too.
    if (RefuseRepeatedName(xml, element, xml.GetAttribute(kXMLEngine_name_Attribute, element))) return true;
    if (SkipsBuiltInTheme(*catalog, xml.GetAttribute(kXMLEngine_name_Attribute, element))) {
        // The file's own theme of that name stands for the saved one, and takes its identity.
        if (KeepsDocumentIdentities()) {
            TFTheme theme(*catalog, catalog->GetDefaultThemeKey());
            (void)ObjectTransferUtility::ExtractAndKeepUUIDs(this, xml, element, theme);
        }
        xml.MarkReadWhole(element);
        return false;
    }
    // Whoever opened the catalog commits it. If the caller already has it open, the commit is left
    // to the caller, so several themes can go in under one opening.
    const bool opened = !catalog->IsOpen();
    if (opened && catalog->Open(false)) return true;
    ReadTheme(xml, element, *catalog);
    // A commit that fails is followed by an abort, so the catalog is not left open by this call.
    if (opened && catalog->Commit(true, nullptr)) catalog->Abort();
    return true;
}

bool ObjectTransferThemes::RefuseRepeatedName(const TF_XML_Results& xml, const TF_XML_Result* element,
                                              const unistring& name) {
    // A replacement gives the name of a theme that is meant to be there already, and an empty name
    // is left to RefuseNameless, so neither is remembered.
    if (IsReplacing() || name.empty()) return false;
    std::u16string folded(name.view());
    // Folded one UTF-16 unit at a time, so names that differ only in case share one entry in the
    // map.
    for (char16_t& unit : folded) unit = Unicode::FoldCase(unit);
    const unistring id = xml.GetAttribute(kXMLEngine_id_Attribute, element);
    // Adds the name or finds the earlier one in a single lookup, and leaves an earlier id as it
    // was. With "Ocean" under id 3 and then "OCEAN" under id 7, the second is refused and the log
    // gets OCEAN, 7 and 3.
    const auto [first, added] = mNamesRead.try_emplace(std::move(folded), id);
    if (added) return false;
    xml.MarkReadWhole(element);
    ++mClashCount;
    const std::vector<unistring> parameters{name, id, first->second};
    if (const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger()) {
        logger->LogMessageEntry(StringId::kTransferThemeNameTwice, Error::kIDExists, parameters);
        logger->GetOStream().flush();
    }
    return true;
}

// Stores the theme with its name and identity first, then fills in the rest and commits again. The
// first commit comes early so that the member key can be set from the theme before the details are
// read.
void ObjectTransferThemes::ReadTheme(TF_XML_Results& xml, TF_XML_Result* element, TFThemeCatalog& catalog) {
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    const unistring group = xml.GetAttribute(kGroupAttribute, element);
    if (RefuseNameless(xml, element)) return;
    TFTheme theme(catalog, KUnknown);
    if (ObtainMember(xml, element, theme, GetDocumentSerialKey(xml, element))) return;

    const M_DBNameList* names = catalog.GetNameList();
    // The document's name may be altered here to be unique. The comparison with the names for
    // tools further down uses the unaltered one, so a built-in theme is still recognised after a
    // rename.
    const unistring uniqueName = names ? ObjectTransfer_MakeNameUnique(name, theme.GetKey(), *names) : name;
    if (Error error = theme.SetName(uniqueName)) {
        AbandonMember(theme);
        return;
    }
    DoPreCommitProcessing(&xml, element, theme);
    // The result is kept rather than acted on at once; it is judged after the details are read,
    // and a failure there abandons the theme.
    const Error firstCommit = theme.Commit(true, nullptr);
    SetCatalogMemberKey(&theme.GetKey());

    // Without a group the theme keeps just its name and identity, and everything in this block is
    // passed over.
    if (!group.empty()) {
        const auto& forTools = GetBuiltInThemeNamesForTools();
        const bool keepsBuiltIn = GetProcessingMode() == Mode::kSaveAsXMLForTools &&
                                  std::any_of(forTools.begin(), forTools.end(),
                                              [&](std::u16string_view id) { return name.CaseInsensitiveEqual(id); });
        // In the mode for tools, a theme with one of the listed ids keeps its built-in nature and
        // takes the document's group. Any other theme becomes custom, and its name is set once
        // more afterwards, so it ends with the unique name whatever the conversion did to it.
        if (keepsBuiltIn) {
            if (!theme.Open(false)) theme.SetGroup(group);
        } else {
            (void)theme.MakeCustom();
            (void)theme.SetName(uniqueName);
        }

        const unistring display = xml.GetAttribute(kDisplayAttribute, element);
        if (!display.empty()) {
            theme.SetDisplayName(names ? ObjectTransfer_MakeNameUnique(display, theme.GetKey(), *names) : display);
        }
        const unistring version = xml.GetAttribute(kVersionAttribute, element);
        // Here, as for the other attributes in this block, an absent or empty value leaves what
        // the theme already has.
        if (!version.empty()) theme.SetOriginalVersion(SignedNumber(version));
        const unistring locale = xml.GetAttribute(kLocaleAttribute, element);
        if (!locale.empty()) theme.SetLocale(locale);
        const unistring platform = xml.GetAttribute(kPlatformAttribute, element);
        if (!platform.empty()) {
            theme.SetPlatform(static_cast<TFTheme::Platform>(Unicode::StringToNumber(platform)));
        }
        const unistring baseName = xml.GetAttribute(kBaseNameAttribute, element);
        if (!baseName.empty()) theme.SetBaseThemeName(baseName);
        const unistring baseVersion = xml.GetAttribute(kBaseVersionAttribute, element);
        if (!baseVersion.empty()) theme.SetBaseThemeVersion(SignedNumber(baseVersion));
        // Any value counts, "False" too.
        if (!xml.GetAttribute(kDefaultThemeAttribute, element).empty()) catalog.SetDefaultThemeKey(theme.GetKey());
        if (const TF_XML_Result* description = xml.GetNextChildByName(kXMLEngine_Description_Tag, element)) {
            if (!description->value.empty()) theme.SetDescription(description->value);
        }
        DeserializePreviewImage(xml, element, theme);
        if (const TF_XML_Result* css = xml.GetNextChildByName(kXMLEngine_CSS_Tag, element)) {
            const unistring text = xml.GetNodeValueWithoutCDATAIfPresent(css);
            if (!text.empty()) theme.LoadFromCSS(text.ToUTF8());
        }
        DeserializeMetadata(xml, element, theme);
    }

    if (firstCommit) {
        AbandonMember(theme);
        return;
    }
    // The key is listed only when the second commit succeeds too.
    if (!theme.Commit(true, nullptr)) ListMemberKey(theme.GetKey());
}

void ObjectTransferThemes::DeserializeMetadata(TF_XML_Results& xml, TF_XML_Result* themeElement, TFTheme& theme) {
    const TF_XML_Result* node = xml.GetNextChildByName(kXMLEngine_Metadata_Tag, themeElement);
    if (!theme.Exists() || !node) return;
    // Filled from nothing and then set as a whole, so it replaces the theme's metadata rather than
    // adding to it. A document without the element changes nothing, while an empty element sets
    // empty metadata.
    ThemeMetadata metadata;
    for (const TF_XML_Result* category = xml.GetFirstChild(node); category; category = category->next) {
        for (const TF_XML_Result* entry = xml.GetFirstChild(category); entry; entry = entry->next) {
            // The entry is read by its name and text alone, which the walk of what was read does not see.
            entry->MarkRead();
            // An entry without a name or a value is dropped, though it has been marked as read.
            if (!entry->name.empty() && !entry->value.empty())
                metadata.SetValue(category->name, entry->name, entry->value);
        }
    }
    theme.SetMetadata(metadata);
}

void ObjectTransferThemes::DeserializePreviewImage(TF_XML_Results& xml, TF_XML_Result* themeElement, TFTheme& theme) {
    const TF_XML_Result* image = xml.GetNextChildByName(kXMLEngine_Image_Tag, themeElement);
    if (!theme.Exists() || !image || image->value.empty()) return;
    std::string bytes;
    // Text that is not valid Base64 leaves the theme's picture as it was, and reading goes on.
    if (!ConversionUtils::ConvertFromBase64(image->value, bytes)) return;
    const QuadChar type = QuadChar::GetTypeFromFileExtension(xml.GetAttribute(kXMLEngine_type_Attribute, image));
    theme.SetPreviewPicture(BlobProxy(bytes), type);
}

Error ObjectTransferThemes::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    if (!element || !IsReplacing()) return Error::kUnknown;
    CallDeserializeFromXML(xml, element, this);
    // What the read returns is not used, since it does not tell whether the theme was stored. The
    // abandon error decides, and whatever its value the caller sees kUnknown.
    return GetAbandonError() ? Error::kUnknown : Error::kNone;
}

}  // namespace Zelto
