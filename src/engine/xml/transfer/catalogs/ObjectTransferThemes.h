#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class TFTheme;
class TFThemeCatalog;

/// The built-in theme ids: with `folders` false those that the first catalog asked holds (with the theme folders'),
/// else those of the theme folders found in one scan. Each list is made on first use and kept for the process.
const std::vector<unistring>& ObjectTransferThemes_GetBuiltInNames(TFThemeCatalog& catalog, bool folders);
/// Whether the name is in that list, ignoring case.
bool ObjectTransferThemes_IsBuiltInThemeName(TFThemeCatalog& catalog, const unistring& name, bool folders);

/// The transfer of themes: one "Theme" element each, with its identity, versions, metadata, style sheet and preview.
/// Built-in themes stay out of the documents and pastes that every file can do without. A pasted theme becomes a
/// custom theme that keeps the document's name, made unique.
class ObjectTransferThemes : public ObjectTransferMemberBase {
public:
    ObjectTransferThemes();
    ~ObjectTransferThemes() override;

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_ThemeCatalog_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// 0 once its inputs are there, unless the theme read was abandoned.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;

    void SerializeMetadata(TF_XML_Results& xml, TF_XML_Result* themeElement, const TFTheme& theme);
    void DeserializeMetadata(TF_XML_Results& xml, TF_XML_Result* themeElement, TFTheme& theme);
    void SerializePreviewImage(TF_XML_Results& xml, TF_XML_Result* themeElement, const TFTheme& theme);
    void DeserializePreviewImage(TF_XML_Results& xml, TF_XML_Result* themeElement, TFTheme& theme);

    /// The ids of the maker's built-in themes, which a document for tools keeps as built-in themes.
    static const std::vector<std::u16string_view>& GetBuiltInThemeNamesForTools();

private:
    /// Whether the theme is one that the mode leaves out of what is read.
    bool SkipsBuiltInTheme(TFThemeCatalog& catalog, const unistring& name);
    void ReadTheme(TF_XML_Results& xml, TF_XML_Result* element, TFThemeCatalog& catalog);
    /// Refuses a new theme whose name an earlier element of the same pass gave, as a clash (kIDExists) that names
    /// both ids; remembers the name of any other. False for the first of a name, and in a replacement.
    bool RefuseRepeatedName(const TF_XML_Results& xml, const TF_XML_Result* element, const unistring& name);

    /// The names that the elements of this pass gave, folded, with the id of the first of each.
    std::unordered_map<std::u16string, unistring> mNamesRead;
};

}  // namespace Zelto
