// The layout and theme sections, and the layout objects that a document adds to layouts the file has.

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/LayoutPartListIter.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

#include <set>

namespace Zelto {

namespace {

TF_XML_Result* FirstChildNamed(TF_XML_Results& xml, TF_XML_Result* element, std::u16string_view name) {
    return element ? xml.GetNextChildByName(name, element) : nullptr;
}

}  // namespace

// Layouts

uint32_t DynamicTemplateXML_Director::CreateLayoutsXML(const DBFileUser* file, Document& document,
                                                       TF_XML_Result* parent) {
    const auto* engineFile = dynamic_cast<const TFFileUser*>(file);
    if (!engineFile || !document) return 0;
    TFLayoutCatalog& catalog = engineFile->GetLayoutCatalog();
    if (catalog.GetMemberCount(false) == 0) return 0;
    return WriteCatalogSection(catalog, &engineFile->GetTableAliasCatalog(), document, parent,
                               {kXMLEngine_LayoutCatalog_Tag, kObjectTransferType_Layouts, /*skipByName*/ true,
                                kTagListAlways | kSourceUUID | kOwnUUID, DBCatalog::OrderingID::kCustom});
}

uint32_t DynamicTemplateXML_Director::ProcessLayoutsXML(DBFileUser* file, Document& document, TF_XML_Result* element) {
    auto* engineFile = dynamic_cast<TFFileUser*>(file);
    if (!engineFile || !document || !element) return 0;
    TFLayoutCatalog& catalog = engineFile->GetLayoutCatalog();
    LogReadingCatalog(catalog);
    // The catalog is neither opened nor committed here: the transfer object commits each new layout itself.
    const std::unique_ptr<ObjectTransferBase> transfer =
        MakeReadingTransfer(kObjectTransferType_Layouts, &catalog, &engineFile->GetTableAliasCatalog());
    if (!transfer) return 0;
    const std::unique_ptr<DBCatalogMember> scratch = catalog.MakeMember(KUnknown);
    for (TF_XML_Result* child = document->GetFirstChild(element); child; child = child->next) {
        const uint32_t createdBefore = transfer->GetCreatedCount();
        const uint32_t errorsBefore = transfer->GetClashCount();
        (void)scratch->CallDeserializeFromXML(*document, child, transfer.get());
        TallyMemberElement(*transfer, child->name.CaseInsensitiveEqual(kXMLEngine_Layout_Tag), createdBefore,
                           errorsBefore);
        if (!ContinueTask()) break;
    }
    // What the layouts name of each other is looked for once every one is in.
    transfer->Replay_ProcessList();
    return 0;
}

std::unique_ptr<ObjectTransferBase> DynamicTemplateXML_Director::MakeLayoutChanger(TFFileUser& file,
                                                                                   bool withProcessingInfo) {
    std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_Layouts, mDocumentVersion, nullptr);
    if (!dynamic_cast<ObjectTransferLayouts*>(transfer.get())) return nullptr;
    transfer->SetCatalogs(&file.GetLayoutCatalog(), &file.GetTableAliasCatalog());
    SetUpTransfer(*transfer, withProcessingInfo);
    return transfer;
}

uint32_t DynamicTemplateXML_Director::ProcessLayoutObjectXML(DBFileUser* file, Document& document,
                                                             TF_XML_Result* element) {
    auto* engineFile = dynamic_cast<TFFileUser*>(file);
    if (!engineFile || !document || !element) return 0;
    const std::unique_ptr<ObjectTransferBase> transfer = MakeLayoutChanger(*engineFile, /*withProcessingInfo*/ true);
    if (!transfer) return 0;
    auto& layouts = static_cast<ObjectTransferLayouts&>(*transfer);
    TF_XML_Results& xml = *document;

    TF_XML_Result* uuidElement = FirstChildNamed(xml, element, kXMLEngine_UUID_Tag);
    const unistring uuid = uuidElement ? xml.GetNodeValueWithoutCDATAIfPresent(uuidElement) : unistring();
    if (uuid.empty()) return 0;
    TFLayoutCatalog& catalog = engineFile->GetLayoutCatalog();
    const HBAbstractKey key =
        ObjectTransfer_FindMatchingCatalogMemberUUID(&catalog, {}, {}, uuid, mOwnerContext, transfer.get());
    if (key == KNull || key == KUnknown) return 0;
    TFLayout layout(catalog, key);
    if (layout.Open(false, false)) {
        layout.Abort();
        return 0;
    }
    TF_XML_Result* parts = FirstChildNamed(xml, element, kXMLEngine_PartsList_Tag);
    for (TF_XML_Result* part = parts ? xml.GetFirstChild(parts) : nullptr; part; part = part->next) {
        const unistring kind = xml.GetAttribute(kXMLEngine_kind_Attribute, part);
        TF_XML_Result* objects = FirstChildNamed(xml, part, kXMLEngine_ObjectList_Tag);
        for (TF_XML_Result* object = objects ? xml.GetFirstChild(objects) : nullptr; object; object = object->next) {
            // An object that cannot be added is skipped.
            (void)layouts.Add_LayoutObject(xml, object, kind, layout);
        }
    }
    layout.GetObjectStore().UpdateLayoutPartObjectList(true);
    layouts.PostCatalogMemberCleanup(layout);
    (void)layout.Commit(true, nullptr, true);
    return 0;
}

uint32_t DynamicTemplateXML_Director::ProcessModifyLayoutsXML(DBFileUser* file, Document& document,
                                                              TF_XML_Result* element) {
    auto* engineFile = dynamic_cast<TFFileUser*>(file);
    if (!engineFile || !document || !element) return 0;
    const std::unique_ptr<ObjectTransferBase> transfer = MakeLayoutChanger(*engineFile, /*withProcessingInfo*/ false);
    if (!transfer) return 0;
    auto& layouts = static_cast<ObjectTransferLayouts&>(*transfer);
    TF_XML_Results& xml = *document;
    TFLayoutCatalog& catalog = engineFile->GetLayoutCatalog();

    uint32_t count = 0;
    for (TF_XML_Result* entry = FirstChildNamed(xml, element, kXMLEngine_Layout_Tag); entry; entry = entry->next) {
        const HBAbstractKey key = ObjectTransferUtility::ExtractLayoutReference(transfer.get(), xml, entry, catalog);
        if (key == KNull || key == KUnknown) continue;
        TFLayout layout(catalog, key);
        if (!layout.Exists() || layout.Open(false, false)) continue;
        TF_XML_Result* objects = FirstChildNamed(
            xml, FirstChildNamed(xml, FirstChildNamed(xml, entry, kXMLEngine_PartsList_Tag), kXMLEngine_Part_Tag),
            kXMLEngine_ObjectList_Tag);
        if (objects) {
            // New objects always go into the body; a layout without one takes none.
            LayoutPart* body = nullptr;
            if (LayoutPartListIter(layout).FindPart(PartType::kBody, body) >= 0 && body) {
                // The objects keep the identity that the document gives them, as those of an added layout do.
                LayoutObjectStore& store = layout.GetObjectStore();
                layouts.SetObjectStore(&store);
                for (TF_XML_Result* object = xml.GetFirstChild(objects); object; object = object->next) {
                    (void)layouts.XMLDeserialize_Object(xml, object, body, &store.GetRoot(), layout);
                    if (!ContinueTask()) break;
                }
                layouts.SetObjectStore(nullptr);
            }
        }
        layouts.PostCatalogMemberCleanup(layout);
        (void)layout.Commit(false, nullptr, true);
        ++count;
    }
    return count;
}

// Themes

uint32_t DynamicTemplateXML_Director::CreateThemesXML(const DBFileUser* file, Document& document,
                                                      TF_XML_Result* parent) {
    const auto* engineFile = dynamic_cast<const TFFileUser*>(file);
    if (!engineFile || !document || mXMLVersion < kVelmarXMLVersion) return 0;
    TFThemeCatalog& catalog = engineFile->GetThemeCatalog();
    if (catalog.GetMemberCount(false) == 0) return 0;
    TF_XML_Result* element = document->AddChild(kXMLEngine_ThemeCatalog_Tag, {}, parent);
    const std::unique_ptr<ObjectTransferBase> transfer =
        MakeWritingTransfer(kObjectTransferType_Themes, &catalog, nullptr);
    if (!transfer) return 0;

    // Built-in themes that no layout uses are left out.
    std::set<unistring> used;
    TFLayoutCatalog& layouts = engineFile->GetLayoutCatalog();
    for (const HBAbstractKey& key : layouts.GetMemberKeys()) {
        const TFLayout layout(layouts, key);
        if (const TFTheme* theme = layout.GetTheme(false); theme && theme->Exists()) used.insert(theme->GetName());
    }
    uint32_t count = 0;
    const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(DBCatalog::OrderingID::kKey);
    members->Reset(DBMemberIterator::Position::kEnd);
    while (members->Prev()) {
        const HBAbstractKey key = members->GetCurrentKey();
        TFTheme theme(catalog, key);
        const unistring name = theme.GetName();
        if (!theme.IsCustom() && !used.contains(name)) continue;
        if (!IXMLPackageCreator::SkipSerializationBasedOnName(name, GetProcessingMode())) {
            transfer->SetCatalogMemberKey(&key);
            (void)theme.CallSerializeToXML(*document, element, transfer.get());
            ++count;
        }
        if (!ContinueTask()) break;
    }
    EmbedCatalogLevels(*transfer, catalog, document, element, kTagListAlways | kSourceUUID | kOwnUUID, count);
    return 1;
}

uint32_t DynamicTemplateXML_Director::ProcessThemesXML(DBFileUser* file, Document& document, TF_XML_Result* element) {
    auto* engineFile = dynamic_cast<TFFileUser*>(file);
    if (!engineFile || !document || !element || mDocumentVersion < kVelmarXMLVersion) return 0;
    ReadCatalogSection(engineFile->GetThemeCatalog(), nullptr, document, element,
                       {kObjectTransferType_Themes, kXMLEngine_Theme_Tag, /*memberElementsOnly*/ false,
                        MemberEnd::kCommit, /*sortOrder*/ false, /*customOrder*/ false});
    return 0;
}

}  // namespace Zelto
