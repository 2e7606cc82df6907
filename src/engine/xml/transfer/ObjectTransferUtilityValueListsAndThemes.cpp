// References to value lists and themes.

#include "basekit/text/DotStringsManager.h"
#include "datacore/catalog/IObjectTransfer.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/session/TFFileUser.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/theme/ThemeFileMgr.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto::ObjectTransferUtility {

namespace {

bool IsBelowVelmar(const TF_XML_Results& xml) { return ObjectTransferXMLVersion(GetVersion(xml)) < kVelmarXMLVersion; }

/// The theme that a document names by its id, loaded into the file when it is not there yet; KUnknown when the file
/// manager knows none.
HBAbstractKey ThemeKeyByID(const unistring& id, TFThemeCatalog& catalog) {
    HBAbstractKey key = KUnknown;
    // The file manager takes a TFFileUser, so a catalog whose file is of another kind fails the
    // cast and the key stays KUnknown.
    const auto* file = dynamic_cast<const TFFileUser*>(&catalog.GetFileUser());
    // The result is dropped, so callers judge by the key alone.
    if (file) (void)ThemeFileMgr::Instance(TM_ClientType::kDesktop).GetThemeKeyByID(id, *file, key);
    return key;
}

// Walks the catalog in key order and takes the first match. Text that is no hexadecimal UUID gives
// KUnknown before the walk starts. Unlike ThemeKeyByID, this searches only the themes that the
// catalog already holds.
HBAbstractKey ThemeKeyByUUID(const unistring& uuidText, TFThemeCatalog& catalog) {
    UUniqueID uuid;
    if (!uuid.SetFromHex(uuidText)) return KUnknown;
    const auto themes = catalog.MakeThemeIterator(DBCatalog::OrderingID::kKey);
    if (!themes) return KUnknown;
    while (themes->Next()) {
        const TFTheme& theme = themes->Current();
        // Either way of comparing is enough for a match.
        if (theme.IsSameUUID(uuid, true) || theme.IsSameUUID(uuid, false)) return themes->GetCurrentKey();
    }
    return KUnknown;
}

}  // namespace

// A null key, or one whose value list does not exist, still gets an element, marked with the
// missing-member id. A reader can thus tell a reference to a lost list from no reference at all,
// for which ExtractValueListReference returns KNull.
TF_XML_Result* EmbedValueListReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                       const HBAbstractKey* key, DBValueListCatalog& catalog) {
    if (!parent) return nullptr;
    TF_XML_Result* element = xml.AddChild(kXMLEngine_ValueListReference_Tag, {}, parent);
    DBValueList list(catalog, key ? *key : KUnknown);
    if (!key || !list.Exists()) {
        SetReferenceAttributes(xml, element, {}, {}, unistring(kMissingMemberIdText));
        return element;
    }
    // The transfer object is used only on this path, where it must not be null; the name written
    // is what its map gives back for the list's name.
    SetReferenceAttributes(xml, element, UUIDToTransferText(list.GetUUID()),
                           transfer->SetValueToMap(unistring(kDotStringsValueList), list.GetName(), true),
                           SerialToTransferText(key->GetSerialKeyValue()));
    return element;
}

HBAbstractKey ExtractValueListReference(IObjectTransfer*, const TF_XML_Results& xml, const TF_XML_Result* parent,
                                        DBValueListCatalog& catalog) {
    TF_XML_Result* element = xml.GetNextChildByName(kXMLEngine_ValueListReference_Tag, parent);
    if (!element) return KNull;
    return FindValueList(xml.GetAttribute(kXMLEngine_id_Attribute, element),
                         xml.GetAttribute(kXMLEngine_name_Attribute, element),
                         xml.GetAttribute(kXMLEngine_UUID_Tag, element), catalog);
}

// Takes the three texts on their own, so that a caller that holds no reference element can run the
// same match as ExtractValueListReference.
HBAbstractKey FindValueList(const unistring& id, const unistring& name, const unistring& uuid,
                            DBValueListCatalog& catalog) {
    return ObjectTransfer_FindMatchingCatalogMemberUUID(&catalog, id, name, uuid, {}, nullptr);
}

// The element is added before the theme is judged, so a theme that EmbedThemeReference_INTERNAL
// declines leaves an element without attributes, and the caller still gets a non-null result.
TF_XML_Result* EmbedThemeReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                   const TFTheme* theme) {
    if (!parent || !theme) return nullptr;
    TF_XML_Result* element = xml.AddChild(kXMLEngine_LayoutThemeReference_Tag, {}, parent);
    EmbedThemeReference_INTERNAL(transfer, xml, element, theme);
    return element;
}

void EmbedThemeReference_INTERNAL(IObjectTransfer*, TF_XML_Results& xml, TF_XML_Result* element, const TFTheme* theme) {
    if (!element || !theme) return;
    // Themes that every file has need no description, and older readers know no custom themes.
    if (!theme->Exists() || theme->IsDeprecatedTheme() || theme->IsClassicTheme()) return;
    if (IsBelowVelmar(xml) && (theme->IsCustom() || theme->IsClassicRefinedTheme())) return;
    xml.SetAttribute(kXMLEngine_Base_Tag, theme->GetBaseThemeName(), element);
    // ExtractThemeReference takes a non-empty display name as the sign of a custom theme and then
    // searches by UUID. Without this attribute it would look the theme up by its name instead.
    if (theme->IsCustom()) xml.SetAttribute(kXMLEngine_Display_Tag, theme->GetDisplayName(), element);
    SetReferenceAttributes(xml, element, UUIDToTransferText(theme->GetUUID()), theme->GetName(),
                           SerialToTransferText(theme->GetKey().GetSerialKeyValue()));
}

// KNull means that the document holds no theme reference, KUnknown that it holds one for which
// neither the first search nor the base theme gave a key.
HBAbstractKey ExtractThemeReference(IObjectTransfer*, const TF_XML_Results& xml, const TF_XML_Result* parent,
                                    TFThemeCatalog& catalog) {
    if (!parent) return KNull;
    TF_XML_Result* element = xml.GetNextChildByName(kXMLEngine_LayoutThemeReference_Tag, parent);
    if (!element) return KNull;
    const unistring display = IsBelowVelmar(xml) ? unistring() : xml.GetAttribute(kXMLEngine_Display_Tag, element);
    HBAbstractKey key = KUnknown;
    // Just one of the two searches runs: a custom theme whose UUID is not found is not tried by
    // name but goes on to its base theme.
    if (!display.empty()) {
        key = ThemeKeyByUUID(xml.GetAttribute(kXMLEngine_UUID_Tag, element), catalog);
    } else if (const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element); !name.empty()) {
        key = ThemeKeyByID(name, catalog);
    }
    // The last resort for both branches, and for a reference with neither name. A custom theme
    // that the catalog lacks, for example, resolves to the theme it was based on.
    if (key == KUnknown) key = ThemeKeyByID(xml.GetAttribute(kXMLEngine_Base_Tag, element), catalog);
    return key;
}

}  // namespace Zelto::ObjectTransferUtility
