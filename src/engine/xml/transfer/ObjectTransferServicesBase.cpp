#include "engine/xml/transfer/ObjectTransferServicesBase.h"

#include <functional>

#include "datacore/resource/DBLogger.h"
#include "engine/xml/transfer/ObjectTransferClipboardInterface.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferAccounts.h"
#include "engine/xml/transfer/catalogs/ObjectTransferAuthFile.h"
#include "engine/xml/transfer/catalogs/ObjectTransferBaseDirectory.h"
#include "engine/xml/transfer/catalogs/ObjectTransferCalcsForFunctions.h"
#include "engine/xml/transfer/catalogs/ObjectTransferExtendedPrivileges.h"
#include "engine/xml/transfer/catalogs/ObjectTransferExternalDataSources.h"
#include "engine/xml/transfer/catalogs/ObjectTransferFields.h"
#include "engine/xml/transfer/catalogs/ObjectTransferFunctions.h"
#include "engine/xml/transfer/catalogs/ObjectTransferLibrary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenuItems.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenuSets.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenus.h"
#include "engine/xml/transfer/catalogs/ObjectTransferPersistentDatas.h"
#include "engine/xml/transfer/catalogs/ObjectTransferPrivilegeSets.h"
#include "engine/xml/transfer/catalogs/ObjectTransferRelationships.h"
#include "engine/xml/transfer/catalogs/ObjectTransferScriptSteps.h"
#include "engine/xml/transfer/catalogs/ObjectTransferScripts.h"
#include "engine/xml/transfer/catalogs/ObjectTransferTableOccurrenceNotes.h"
#include "engine/xml/transfer/catalogs/ObjectTransferTableOccurrences.h"
#include "engine/xml/transfer/catalogs/ObjectTransferTables.h"
#include "engine/xml/transfer/catalogs/ObjectTransferThemes.h"
#include "engine/xml/transfer/catalogs/ObjectTransferValueLists.h"
#include "engine/xml/transfer/catalogs/ObjectTransferValueListsOptions.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

namespace {

// Set once by the host before transfers run, and only read while they do.
struct Services {
    std::unique_ptr<ObjectTransferClipboardInterface> clipboard;
    TF_XML* xml = nullptr;
    unistring source;
};

Services& GetServices() {
    static Services services;
    return services;
}

using Maker = std::unique_ptr<ObjectTransferBase> (*)();

template <class Transfer>
std::unique_ptr<ObjectTransferBase> Make() {
    return std::make_unique<Transfer>();
}

std::unique_ptr<ObjectTransferBase> MakeMenuItems() {
    return std::make_unique<ObjectTransferMenuItems>(unistring(kXMLEngine_CustomMenuItemList_Tag));
}

struct TransferMaker {
    uint16_t type;
    Maker make;
};

constexpr TransferMaker kTransferMakers[] = {
    {kObjectTransferType_MenuSets, Make<ObjectTransferMenuSets>},
    {kObjectTransferType_Menus, Make<ObjectTransferMenus>},
    {kObjectTransferType_MenuItems, MakeMenuItems},
    {kObjectTransferType_ExternalDataSources, Make<ObjectTransferExternalDataSources>},
    {kObjectTransferType_BaseDirectories, Make<ObjectTransferBaseDirectory>},
    {kObjectTransferType_Themes, Make<ObjectTransferThemes>},
    {kObjectTransferType_Tables, Make<ObjectTransferTables>},
    {kObjectTransferType_Fields, Make<ObjectTransferFields>},
    {kObjectTransferType_TableOccurrences, Make<ObjectTransferTableOccurrences>},
    {kObjectTransferType_TableOccurrenceNotes, Make<ObjectTransferTableOccurrenceNotes>},
    {kObjectTransferType_Layouts, Make<ObjectTransferLayouts>},
    {kObjectTransferType_Relationships, Make<ObjectTransferRelationships>},
    {kObjectTransferType_ValueLists, Make<ObjectTransferValueLists>},
    {kObjectTransferType_Scripts, Make<ObjectTransferScripts>},
    {kObjectTransferType_ScriptSteps, Make<ObjectTransferScriptSteps>},
    {kObjectTransferType_AuthFile, Make<ObjectTransferAuthFile>},
    {kObjectTransferType_ExtendedPrivileges, Make<ObjectTransferExtendedPrivileges>},
    {kObjectTransferType_PrivilegeSets, Make<ObjectTransferPrivilegeSets>},
    {kObjectTransferType_Accounts, Make<ObjectTransferAccounts>},
    {kObjectTransferType_Functions, Make<ObjectTransferFunctions>},
    {kObjectTransferType_CalcsForFunctions, Make<ObjectTransferCalcsForFunctions>},
    {kObjectTransferType_Library, Make<ObjectTransferLibrary>},
    {kObjectTransferType_ValueListsOptions, Make<ObjectTransferValueListsOptions>},
    {kObjectTransferType_PersistentDatas, Make<ObjectTransferPersistentDatas>},
};

}  // namespace

void ObjectTransferServicesBase::AdoptClipboard(ObjectTransferClipboardInterface* clipboard) {
    GetServices().clipboard.reset(clipboard);
}

void ObjectTransferServicesBase::DestroyClipboard() { GetServices().clipboard.reset(); }

ObjectTransferClipboardInterface* ObjectTransferServicesBase::GetClipboard() { return GetServices().clipboard.get(); }

void ObjectTransferServicesBase::SetXMLSupport(TF_XML* xml) { GetServices().xml = xml; }

TF_XML* ObjectTransferServicesBase::GetXMLSupport() { return GetServices().xml; }

void ObjectTransferServicesBase::SetSource(const unistring& source) { GetServices().source = source; }

const unistring& ObjectTransferServicesBase::GetSource() { return GetServices().source; }

std::unique_ptr<ObjectTransferBase> ObjectTransferServicesBase::CREATE(uint16_t type,
                                                                       const ObjectTransferXMLVersion& version,
                                                                       const HBAbstractKey* memberKey,
                                                                       std::shared_ptr<DBLogger> logger,
                                                                       std::shared_ptr<int> /*unused*/) {
    for (const TransferMaker& maker : kTransferMakers) {
        if (maker.type != type) continue;
        std::unique_ptr<ObjectTransferBase> transfer = maker.make();
        transfer->SetXMLVersion(version);
        transfer->SetCatalogMemberKey(memberKey);
        transfer->SetXMLDeserializeLogger(std::move(logger));
        return transfer;
    }
    return nullptr;
}

}  // namespace Zelto
