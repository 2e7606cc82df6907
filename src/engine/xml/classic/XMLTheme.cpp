#include "engine/xml/classic/XMLTheme.h"

#include <cstdlib>

#include "basekit/crypto/ConversionUtils.h"
#include "datacore/library/DBBinaryData.h"
#include "engine/foundation/xml/TF_XML_Result.h"
#include "engine/style/store/BaseStyle.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/style/vocabulary/ObjectType.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/ThemeMetadata.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "strings/transfer.h"

namespace Zelto {
namespace {

constexpr XMLWord kLineBreak = u"\n";

/// The style's CSS between line breaks, as the styles form holds it.
unistring StyleText(const std::string& css) {
    unistring text(kLineBreak);
    text += unistring::FromUTF8(css);
    text += kLineBreak;
    return text;
}

/// The names of one style element; a rename is used up.
void OutputStyleName(TF_XML_Results& results, TF_XML_Result* style, const TFTheme& theme, XMLTheme::RenameMap& renames,
                     const unistring& styleName) {
    const unistring displayName = theme.GetDisplayNameForNamedStyle(styleName);
    if (const auto rename = renames.find(styleName); rename != renames.end()) {
        results.SetAttribute(sNameAttr, rename->second, style);
        if (!displayName.empty()) results.SetAttribute(kTFXML_OldName, displayName, style);
        renames.erase(rename);
    } else {
        results.SetAttribute(sNameAttr, displayName, style);
    }
}

}  // namespace

XMLTheme::XMLTheme(const RefCountedObjPtr<TF_XML_Results>& results, const TFTheme& theme)
    : TF_XML_CatalogMember(results, theme) {}

XMLTheme::XMLTheme(const RefCountedObjPtr<TF_XML_Results>& results, TFTheme& theme)
    : TF_XML_CatalogMember(results, theme), mTheme(&theme) {}

TF_XML_Result* XMLTheme::Write(TF_XML_Result* parent, bool stylesForm, bool withNames, bool withoutDisplayName) const {
    if (!parent || mMember.GetKey().empty()) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(kTFXML_Theme, {}, parent);
    WriteIDAttribute(node);
    if (withNames) WriteNameAttribute(node);
    WriteVersionAttribute(node);
    if (mMember.IsCustom() && !stylesForm) WriteBaseThemeAttribute(node);
    WriteLocaleAttribute(node);
    if (withNames && !withoutDisplayName) WriteDisplayNameAttribute(node);
    WriteDescriptionNode(node);
    WriteGroupAttribute(node, stylesForm);
    if (stylesForm) {
        WriteThemeDDRNode(mResults, node, mMember, mMember.GetStyles(), nullptr);
    } else {
        WriteCSSNode(node);
        WritePlatformAttribute(node);
        WriteMetadataNode(node);
        WritePreviewImageNode(node);
    }
    return node;
}

TF_XML_Result* XMLTheme::GetNode(TF_XML_Result* parent, bool withId) const {
    if (mMember.GetKey().empty()) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(kTFXML_Theme, {}, parent, nullptr, true);
    mResults.SetAttribute(kTFXML_Name, mMember.GetDisplayName(), node);
    if (withId) SetIdAttribute(node);
    return node;
}

void XMLTheme::WriteIDAttribute(TF_XML_Result* node) const {
    mResults.SetAttribute(kTFXML_ID, mMember.GetKey().InternalKeyToText(), node);
}

void XMLTheme::WriteNameAttribute(TF_XML_Result* node) const {
    mResults.SetAttribute(kTFXML_InternalName, mMember.GetName(), node);
}

void XMLTheme::WriteVersionAttribute(TF_XML_Result* node) const {
    mResults.SetAttribute(kTFXML_Version, unistring::NumToString(mMember.GetOriginalVersion()), node);
}

void XMLTheme::WriteBaseThemeAttribute(TF_XML_Result* node) const {
    mResults.SetAttribute(kTFXML_BaseID, mMember.GetBaseThemeName(), node);
    mResults.SetAttribute(kTFXML_BaseVersion, unistring::NumToString(mMember.GetBaseThemeVersion()), node);
}

void XMLTheme::WriteLocaleAttribute(TF_XML_Result* node) const {
    mResults.SetAttribute(kTFXML_Locale, mMember.GetLocale(), node);
}

void XMLTheme::WriteDisplayNameAttribute(TF_XML_Result* node) const {
    mResults.SetAttribute(kTFXML_Name, mMember.GetDisplayName(), node);
}

void XMLTheme::WriteDescriptionNode(TF_XML_Result* node) const {
    const unistring description = mMember.GetDescription();
    if (!description.empty()) mResults.AppendChild(sDescriptionElem, description, node);
}

void XMLTheme::WriteGroupAttribute(TF_XML_Result* node, bool stylesForm) const {
    const bool customGroup = stylesForm && mMember.IsCustom();
    mResults.SetAttribute(kTFXML_ThemeFamily,
                          customGroup ? Localized(StringId::kCustomThemesGroup) : mMember.GetGroup(), node);
}

void XMLTheme::WriteCSSNode(TF_XML_Result* node) const {
    mResults.AppendChild(kTFXML_CSS, unistring::FromUTF8(mMember.GetCSS()), node);
}

void XMLTheme::WritePlatformAttribute(TF_XML_Result* node) const {
    mResults.SetAttribute(kTFXML_Platform, TFTheme::LookupPlatform(mMember.GetPlatform()), node);
}

void XMLTheme::WriteMetadataNode(TF_XML_Result* node) const {
    TF_XML_Result* metadata = mResults.AppendChild(kTFXML_Metadata, {}, node);
    const ThemeMetadata* values = mMember.GetMetadata();
    if (!values) return;
    for (const auto& [category, entries] : values->GetCategories()) {
        TF_XML_Result* categoryElement = mResults.AppendChild(category, {}, metadata);
        for (const auto& [key, value] : entries) mResults.AppendChild(key, value, categoryElement);
    }
}

void XMLTheme::WritePreviewImageNode(TF_XML_Result* node) const {
    DBBinaryData picture;
    mMember.GetPreviewPicture(picture);
    const QuadChar type = picture.GetMasterType();
    const BlobProxy bytes = picture.GetData(type);
    TF_XML_Result* preview = mResults.AppendChild(
        kTFXML_PreviewImage, ConversionUtils::ConvertToBase64(bytes.data(), bytes.size(), false), node);
    mResults.SetAttribute(kTFXML_ImageType, type.GetFileExtension(), preview);
}

void XMLTheme::WriteThemeDDRNode(TF_XML_Results& results, TF_XML_Result* themeElement, const TFTheme& theme,
                                 const ThemeDef* styles, const RenameMap* renames) {
    RenameMap renamesLeft = renames ? *renames : RenameMap();
    if (!styles) return;
    ThemeDef::DeletedStyleMap deletedLeft = styles->GetDeletedStyleMap();
    TF_XML_Result* list = results.AppendChild(kTFXML_CustomStyles, {}, themeElement);
    for (const auto& [key, style] : styles->GetCustomStyleMap()) {
        const auto& [name, path] = key;
        if (!path.empty() && path.back() == TFStyle::kBodyPartAlt.GetId()) continue;
        const bool deleted = deletedLeft.contains(key);
        const unistring text =
            deleted || !style ? unistring() : StyleText(style->SerializeToCSS(&theme.GetFileUser(), &path, name, true));
        TF_XML_Result* element = results.AppendChild(kTFXML_Style, text, list);
        OutputStyleName(results, element, theme, renamesLeft, name);
        if (deleted) {
            results.SetAttribute(kTFXML_Deleted, sOnVal, element);
            deletedLeft.erase(key);
        }
    }
    for (const auto& [name, path] : deletedLeft) {
        TF_XML_Result* element = results.AppendChild(kTFXML_Style, {}, list);
        OutputStyleName(results, element, theme, renamesLeft, name);
        results.SetAttribute(kTFXML_Deleted, sOnVal, element);
    }
    for (const auto& [oldName, newName] : renamesLeft) {
        TF_XML_Result* element = results.AppendChild(kTFXML_Style, {}, list);
        results.SetAttribute(sNameAttr, newName, element);
        results.SetAttribute(kTFXML_OldName, theme.GetDisplayNameForNamedStyle(oldName), element);
    }
    if (const std::string css = styles->GetDefaultStylesCSS(); !css.empty()) {
        results.AppendChild(kTFXML_DefaultStyles, StyleText(css), themeElement);
    }
}

DBError XMLTheme::Read(const TF_XML_Result* themeElement, ItemImportEventLogger*, bool skipNames) {
    if (!themeElement || !mTheme) return {};
    TFTheme& theme = *mTheme;
    for (const TF_XML_Result* attribute = themeElement->firstAttribute; attribute; attribute = attribute->next) {
        const unistring& name = attribute->name;
        const unistring& value = attribute->value;
        if (!skipNames && name == kTFXML_InternalName) {
            static_cast<void>(theme.SetName(value));
        } else if (!skipNames && name == kTFXML_Name) {
            theme.SetDisplayName(value);
        } else if (!skipNames && name == kTFXML_ThemeFamily) {
            theme.SetGroup(value);
        } else if (name == kTFXML_Version) {
            theme.SetOriginalVersion(static_cast<int>(value.StringToNum()));
        } else if (name == kTFXML_BaseVersion) {
            theme.SetBaseThemeVersion(static_cast<int>(value.StringToNum()));
        } else if (name == kTFXML_BaseID) {
            theme.SetBaseThemeName(value);
        } else if (name == kTFXML_Locale) {
            theme.SetLocale(value);
        } else if (name == kTFXML_Platform) {
            theme.SetPlatform(TFTheme::LookupPlatform(value));
        }
    }
    for (const TF_XML_Result* child = themeElement->FirstChild(); child; child = child->next) {
        if (IsNamed(child, sDescriptionElem)) {
            theme.SetDescription(child->value);
        } else if (IsNamed(child, kTFXML_CSS)) {
            theme.LoadFromCSS(child->value.ToUTF8());
        } else if (IsNamed(child, kTFXML_Metadata)) {
            ThemeMetadata metadata;
            ReadMetadataNode(child, metadata);
            theme.SetMetadata(metadata);
        } else if (child->firstAttribute && IsNamed(child, kTFXML_PreviewImage)) {
            // The type comes from the element's attribute; without one the picture cannot be stored.
            std::string bytes;
            if (!ConversionUtils::ConvertFromBase64(child->value.ToUTF8(), bytes)) continue;
            theme.SetPreviewPicture(BlobProxy(bytes),
                                    QuadChar::GetTypeFromFileExtension(child->firstAttribute->value, true));
        }
    }
    return {};
}

void XMLTheme::ReadMetadataNode(const TF_XML_Result* metadataElement, ThemeMetadata& metadata) {
    if (!metadataElement) return;
    // Every category and entry is taken, whatever its name.
    for (const TF_XML_Result* category = metadataElement->FirstChild(); category; category = category->next) {
        category->MarkRead();
        for (const TF_XML_Result* entry = category->FirstChild(); entry; entry = entry->next) {
            entry->MarkRead();
            if (!entry->name.empty() && !entry->value.empty()) {
                metadata.SetValue(category->name, entry->name, entry->value);
            }
        }
    }
}

}  // namespace Zelto
