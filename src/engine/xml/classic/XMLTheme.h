#pragma once

#include <map>

#include "datacore/store/DBError.h"
#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class ItemImportEventLogger;
class TFTheme;
class ThemeDef;
class ThemeMetadata;

/// A theme in the classic XML grammar: a "Theme" element with its names, versions and platform, and its CSS,
/// metadata and preview picture; or, in the styles form, which is written only, the list of its named styles.
class XMLTheme : public TF_XML_CatalogMember<TFTheme> {
public:
    /// From a named style's stored name to the name it is given.
    using RenameMap = std::map<unistring, unistring>;

    /// A writer.
    XMLTheme(const RefCountedObjPtr<TF_XML_Results>& results, const TFTheme& theme);
    /// A writer that can also read into the theme.
    XMLTheme(const RefCountedObjPtr<TF_XML_Results>& results, TFTheme& theme);

    /// Appends the "Theme" element; null without a parent or for the key KNull. `stylesForm` lists the named styles
    /// in place of the CSS; `withNames` writes the catalog and display names, unless `withoutDisplayName`.
    TF_XML_Result* Write(TF_XML_Result* parent, bool stylesForm, bool withNames, bool withoutDisplayName) const;
    /// A short "Theme" element with the display name and, when asked, the member id.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withId) const;

    void WriteIDAttribute(TF_XML_Result* node) const;
    void WriteNameAttribute(TF_XML_Result* node) const;
    void WriteVersionAttribute(TF_XML_Result* node) const;
    void WriteBaseThemeAttribute(TF_XML_Result* node) const;
    void WriteLocaleAttribute(TF_XML_Result* node) const;
    void WriteDisplayNameAttribute(TF_XML_Result* node) const;
    void WriteDescriptionNode(TF_XML_Result* node) const;
    void WriteGroupAttribute(TF_XML_Result* node, bool stylesForm) const;
    void WriteCSSNode(TF_XML_Result* node) const;
    void WritePlatformAttribute(TF_XML_Result* node) const;
    void WriteMetadataNode(TF_XML_Result* node) const;
    void WritePreviewImageNode(TF_XML_Result* node) const;

    /// The named styles of `styles` under "CustomStyles", with those deleted and those renamed, and the type styles
    /// under "DefaultStyles". `renames` may be null.
    static void WriteThemeDDRNode(TF_XML_Results& results, TF_XML_Result* themeElement, const TFTheme& theme,
                                  const ThemeDef* styles, const RenameMap* renames);

    /// Reads the element into the open theme of a reader; `skipNames` keeps its catalog name, display name and group.
    /// Always no error: what it does not know it passes over.
    DBError Read(const TF_XML_Result* themeElement, ItemImportEventLogger* log, bool skipNames);

    /// Each child of the element is a category, and each of its children an entry. Entries without text are skipped.
    static void ReadMetadataNode(const TF_XML_Result* metadataElement, ThemeMetadata& metadata);

private:
    TFTheme* mTheme = nullptr;
};

}  // namespace Zelto
