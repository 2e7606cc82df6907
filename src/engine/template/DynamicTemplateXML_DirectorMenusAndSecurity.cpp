// The custom menu and menu set sections and the security sections. The transfer objects write and read each of these
// catalogs whole, from the keys that the director collects.

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "datacore/store/Keys.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransfer_ReferenceMapper.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferAccounts.h"
#include "engine/xml/transfer/catalogs/ObjectTransferExtendedPrivileges.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenuSets.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenus.h"

#include <functional>

namespace Zelto {

namespace {

/// A new file's menu catalog starts with this many standard menus, which lead the custom order of every document.
constexpr size_t kStandardMenuCount = 24;

/// The keys of the catalog, from the last member to the first, that `keep` accepts.
IObjectTransfer::KeyList CollectKeys(DBCatalog& catalog, const std::function<bool(const HBAbstractKey&)>& keep) {
    IObjectTransfer::KeyList keys;
    const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(DBCatalog::OrderingID::kKey);
    members->Reset(DBMemberIterator::Position::kEnd);
    while (members->Prev()) {
        const HBAbstractKey key = members->GetCurrentKey();
        if (keep(key)) keys.push_back(key);
    }
    return keys;
}

/// The element that the transfer object has just added under `parent`, when it has that name.
TF_XML_Result* NewChild(TF_XML_Results& xml, TF_XML_Result* parent, std::u16string_view name) {
    TF_XML_Result* child = xml.GetFirstChild(parent);
    return child && child->name.CaseInsensitiveEqual(name) ? child : nullptr;
}

}  // namespace

// The whole-catalog pattern of these sections

uint32_t DynamicTemplateXML_Director::WriteWholeCatalog(DBCatalog& catalog, DBCatalog* second, uint16_t type,
                                                        Document& document, TF_XML_Result* parent,
                                                        const std::function<bool(const HBAbstractKey&)>& keep,
                                                        std::u16string_view indexedElement) {
    if (!document || mXMLVersion < kVelmarXMLVersion || catalog.GetMemberCount(false) == 0) return 0;
    const std::unique_ptr<ObjectTransferBase> transfer = MakeWritingTransfer(type, &catalog, second);
    if (!transfer) return 0;
    if (auto* menus = dynamic_cast<ObjectTransferMenus*>(transfer.get())) menus->SetClipboardFlag(false);
    IObjectTransfer::KeyList keys = CollectKeys(catalog, keep);
    transfer->SetKeys(&keys);
    (void)transfer->SerializeToXML(*document, parent);
    if (!indexedElement.empty()) {
        if (TF_XML_Result* element = NewChild(*document, parent, indexedElement)) {
            ObjectTransfer_ReferenceMapper index(&catalog);
            for (const HBAbstractKey& key : keys) {
                index.AddReference({}, unistring::NumToString(key.GetSerialKeyValue()));
            }
            index.SaveReferences(*document, element);
        }
    }
    transfer->SetKeys(nullptr);
    return 1;
}

uint32_t DynamicTemplateXML_Director::ReadWholeCatalog(DBFileUser* file, DBCatalog& catalog, DBCatalog* second,
                                                       uint16_t type, Document& document, TF_XML_Result* element,
                                                       const std::function<void(ObjectTransferBase&)>& prepare) {
    if (!document || !element || mDocumentVersion < kVelmarXMLVersion || !dynamic_cast<TFFileUser*>(file)) return 0;
    LogReadingCatalog(catalog);
    if (!OpenCatalogToRead(catalog, document, element)) return 0;
    IObjectTransfer::KeyList keys;
    if (const std::unique_ptr<ObjectTransferBase> transfer = MakeReadingTransfer(type, &catalog, second)) {
        transfer->SetKeys(&keys);
        if (prepare) prepare(*transfer);
        (void)transfer->DeserializeFromXML(*document, element);
        // One line and one count for the whole catalog.
        TallyMemberElement(*transfer, /*memberElement*/ true, 0, 0);
        transfer->SetKeys(nullptr);
    }
    (void)catalog.Commit(false);
    return static_cast<uint32_t>(keys.size());
}

void DynamicTemplateXML_Director::ReadCustomOrder(ObjectTransferBase& transfer, DBCatalog& catalog, Document& document,
                                                  TF_XML_Result* element, std::vector<HBAbstractKey> order,
                                                  const HBAbstractKey& keyAfter, size_t memberCount) {
    (void)catalog.SetMemberDataSwapped<uint8_t>(
        KLastViewOrdering,
        static_cast<uint8_t>(ObjectTransferUtility::ExtractSortOrder(&transfer, *document, element, catalog)));
    (void)catalog.SetCustomList(
        ObjectTransferUtility::GetCustomListForNewFile(order, GetProcessingMode(), KBegin, keyAfter), memberCount);
}

// Custom menus and menu sets

uint32_t DynamicTemplateXML_Director::CreateCustomMenusXML(const DBFileUser* file, Document& document,
                                                           TF_XML_Result* parent) {
    const auto* engineFile = dynamic_cast<const TFFileUser*>(file);
    if (!engineFile) return 0;
    TFCustomMenuCatalog& catalog = engineFile->GetMenuCatalog();
    const bool addonPackage = GetProcessingMode() == ObjectTransferProcessingMode::kAddon;
    return WriteWholeCatalog(
        catalog, nullptr, kObjectTransferType_Menus, document, parent,
        [&](const HBAbstractKey& key) {
            if (IXMLPackageCreator::SkipSerializationBasedOnName(catalog.GetMemberName(key), GetProcessingMode())) {
                return false;
            }
            return !addonPackage || !TFCustomMenu(catalog, key).Has(TFCustomMenu::kStandardMenu);
        },
        kXMLEngine_CustomMenuCatalog_Tag);
}

uint32_t DynamicTemplateXML_Director::CreateCustomMenuSetsXML(const DBFileUser* file, Document& document,
                                                              TF_XML_Result* parent) {
    const auto* engineFile = dynamic_cast<const TFFileUser*>(file);
    if (!engineFile) return 0;
    TFCustomMenuSetCatalog& catalog = engineFile->GetMenuSetCatalog();
    return WriteWholeCatalog(
        catalog, &engineFile->GetMenuCatalog(), kObjectTransferType_MenuSets, document, parent,
        [&](const HBAbstractKey& key) {
            return key != KStandardMenuSet &&
                   !IXMLPackageCreator::SkipSerializationBasedOnName(catalog.GetMemberName(key), GetProcessingMode());
        },
        kXMLEngine_CustomMenuSetCatalog_Tag);
}

uint32_t DynamicTemplateXML_Director::ProcessCustomMenusXML(DBFileUser* file, Document& document,
                                                            TF_XML_Result* element) {
    auto* engineFile = dynamic_cast<TFFileUser*>(file);
    if (!engineFile) return 0;
    TFCustomMenuCatalog& catalog = engineFile->GetMenuCatalog();
    return ReadWholeCatalog(
        file, catalog, nullptr, kObjectTransferType_Menus, document, element, [&](ObjectTransferBase& transfer) {
            // The menu sets of the document find the menus that it brings, whatever keys they take.
            mDocumentMenus.clear();
            if (auto* menus = dynamic_cast<ObjectTransferMenus*>(&transfer)) menus->SetDocumentMenus(&mDocumentMenus);
            if (mDeleteAllDefaultCustomMenus) {
                for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
                    (void)TFCustomMenu(catalog, key).Delete();
                }
            }
            // The standard menus lead the order; the file has its own.
            std::vector<HBAbstractKey> order =
                ObjectTransferUtility::ExtractCustomList(&transfer, *document, element, catalog);
            order.erase(order.begin(),
                        order.begin() + static_cast<std::ptrdiff_t>(std::min(order.size(), kStandardMenuCount)));
            ReadCustomOrder(transfer, catalog, document, element, std::move(order), catalog.GetLastMemberKey(),
                            catalog.GetMemberCount(false));
        });
}

uint32_t DynamicTemplateXML_Director::ProcessCustomMenuSetsXML(DBFileUser* file, Document& document,
                                                               TF_XML_Result* element) {
    auto* engineFile = dynamic_cast<TFFileUser*>(file);
    if (!engineFile) return 0;
    TFCustomMenuSetCatalog& catalog = engineFile->GetMenuSetCatalog();
    const uint32_t read =
        ReadWholeCatalog(file, catalog, &engineFile->GetMenuCatalog(), kObjectTransferType_MenuSets, document, element,
                         [&](ObjectTransferBase& transfer) {
                             if (auto* sets = dynamic_cast<ObjectTransferMenuSets*>(&transfer))
                                 sets->SetDocumentMenus(&mDocumentMenus);
                             std::vector<HBAbstractKey> order =
                                 ObjectTransferUtility::ExtractCustomList(&transfer, *document, element, catalog);
                             // The file has its own standard menu set.
                             if (catalog.GetMemberCount(false) > 0) std::erase(order, KStandardMenuSet);
                             ReadCustomOrder(transfer, catalog, document, element, std::move(order),
                                             catalog.GetLastMemberKey(), catalog.GetMemberCount(false));
                         });
    mDocumentMenus.clear();
    return read;
}

// Security

uint32_t DynamicTemplateXML_Director::CreateFileAccessXML(const DBFileUser* file, Document& document,
                                                          TF_XML_Result* parent) {
    if (!file) return 0;
    return WriteWholeCatalog(file->GetAuthFileCatalog(), nullptr, kObjectTransferType_AuthFile, document, parent,
                             [](const HBAbstractKey&) { return true; });
}

uint32_t DynamicTemplateXML_Director::CreateExtendedPrivilegesXML(const DBFileUser* file, Document& document,
                                                                  TF_XML_Result* parent) {
    if (!file) return 0;
    return WriteWholeCatalog(file->GetPrivilegeExtensionsCatalog(), nullptr, kObjectTransferType_ExtendedPrivileges,
                             document, parent, [](const HBAbstractKey&) { return true; });
}

uint32_t DynamicTemplateXML_Director::CreatePrivilegeSetsXML(const DBFileUser* file, Document& document,
                                                             TF_XML_Result* parent) {
    if (!file) return 0;
    return WriteWholeCatalog(file->GetPrivilegesCatalog(), nullptr, kObjectTransferType_PrivilegeSets, document, parent,
                             [](const HBAbstractKey&) { return true; });
}

uint32_t DynamicTemplateXML_Director::CreateAccountsXML(const DBFileUser* file, Document& document,
                                                        TF_XML_Result* parent) {
    if (!file) return 0;
    return WriteWholeCatalog(file->GetUserAccountCatalog(), &file->GetPrivilegesCatalog(), kObjectTransferType_Accounts,
                             document, parent, [](const HBAbstractKey&) { return true; });
}

uint32_t DynamicTemplateXML_Director::ProcessFileAccessXML(DBFileUser* file, Document& document,
                                                           TF_XML_Result* element) {
    if (!file) return 0;
    return ReadWholeCatalog(file, file->GetAuthFileCatalog(), nullptr, kObjectTransferType_AuthFile, document, element,
                            {});
}

uint32_t DynamicTemplateXML_Director::ProcessExtendedPrivilegesXML(DBFileUser* file, Document& document,
                                                                   TF_XML_Result* element) {
    if (!file) return 0;
    return ReadWholeCatalog(file, file->GetPrivilegeExtensionsCatalog(), nullptr,
                            kObjectTransferType_ExtendedPrivileges, document, element,
                            [&](ObjectTransferBase& transfer) {
                                if (auto* privileges = dynamic_cast<ObjectTransferExtendedPrivileges*>(&transfer)) {
                                    privileges->SetDeleteExisting(mCreatingTFITemplates);
                                }
                            });
}

uint32_t DynamicTemplateXML_Director::ProcessPrivilegeSetsXML(DBFileUser* file, Document& document,
                                                              TF_XML_Result* element) {
    if (!file) return 0;
    DBPrivilegesCatalog& catalog = file->GetPrivilegesCatalog();
    return ReadWholeCatalog(file, catalog, nullptr, kObjectTransferType_PrivilegeSets, document, element,
                            [&](ObjectTransferBase& transfer) {
                                ReadCustomOrder(
                                    transfer, catalog, document, element,
                                    ObjectTransferUtility::ExtractCustomList(&transfer, *document, element, catalog),
                                    KBegin, 0);
                            });
}

uint32_t DynamicTemplateXML_Director::ProcessAccountsXML(DBFileUser* file, Document& document, TF_XML_Result* element) {
    if (!file) return 0;
    return ReadWholeCatalog(file, file->GetUserAccountCatalog(), &file->GetPrivilegesCatalog(),
                            kObjectTransferType_Accounts, document, element, [&](ObjectTransferBase& transfer) {
                                if (auto* accounts = dynamic_cast<ObjectTransferAccounts*>(&transfer)) {
                                    accounts->SetDeleteExisting(mCreatingTFITemplates);
                                }
                            });
}

}  // namespace Zelto
