// The records section, definition files, template packages and files, and new databases from documents. Each body stops
// the process until its section is built.

#include "engine/template/DynamicTemplateXML_Director.h"

#include "basekit/thread/Task.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/DataServicesBase.h"
#include "engine/xml/transfer/DataTransferBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

uint32_t DynamicTemplateXML_Director::CreateRecordsXML(const DBFileUser* file, Document& document,
                                                       TF_XML_Result* node) {
    if (!file || !document || !node) return 0;
    DBTableCatalog& tables = file->GetTableCatalog();
    if (tables.GetMemberCount(false) == 0) return 0;
    std::unique_ptr<DataTransferBase> transfer = DataServicesBase::CREATE(kDataTransferType_Records, nullptr);
    if (!transfer) return 0;
    transfer->SetCatalogs(&tables);
    if (LocalisationHandedOn()) transfer->SetStringsManager(mStringsManager);

    // Each "Records" goes first under the node, so the tables are walked from the last key to the first.
    uint32_t written = 0;
    auto iterator = tables.MakeIterator(DBCatalog::OrderingID::kKey);
    iterator->Reset(DBMemberIterator::Position::kEnd);
    while (iterator->Prev()) {
        const HBAbstractKey key = iterator->GetCurrentKey();
        const DBTable table(tables, key);
        if (!table.IsShadowTable() && DBRecordSet::Create(*file, key)->GetRowCount() >= 1) {
            transfer->SetCatalogMemberKey(&key);
            transfer->SerializeToXML(*document, node);
            ++written;
        }
        if (mTask) (void)mTask->Continue();
    }
    document->SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(written), node);
    return written;
}

uint32_t DynamicTemplateXML_Director::ProcessRecordsXML(DBFileUser* file, DBSchema& schema, Document& document,
                                                        TF_XML_Result* node) {
    if (!file || !document) return 0;
    DBTableCatalog& tables = schema.GetTableCatalog();
    if (tables.Open(false)) return 0;
    std::unique_ptr<DataTransferBase> transfer = DataServicesBase::CREATE(kDataTransferType_Records, nullptr);
    if (transfer) {
        transfer->SetCatalogs(&tables);
        if (mTask) (void)mTask->Continue();
        transfer->DeserializeFromXML(*document, node);
    }
    (void)schema.Commit();
    return 0;
}

Error DynamicTemplateXML_Director::CreateDefaultFieldsFile(const DBFileUser*, UniversalPath&, bool) {
    // TODO(template): definition files.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateDefaultFieldsFile");
}

Error DynamicTemplateXML_Director::CreateFieldDefsFile(const DBFileUser*, DBFieldCatalog*, UniversalPath&, bool) {
    // TODO(template): definition files.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateFieldDefsFile");
}

Error DynamicTemplateXML_Director::CreateFunctionsDefsFile(const DBFileUser*, DBFunctionCatalog*, UniversalPath&,
                                                           bool) {
    // TODO(template): definition files.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateFunctionsDefsFile");
}

Error DynamicTemplateXML_Director::CreateStepsDefsFile(const DBFileUser*, TFScript*, UniversalPath&, bool) {
    // TODO(template): definition files.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateStepsDefsFile");
}

Error DynamicTemplateXML_Director::CreateTemplateFile(const DBFileUser*, UniversalPath&, bool, bool, bool) {
    // TODO(template): template packages and template files.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateTemplateFile");
}

UniversalPath DynamicTemplateXML_Director::CreateTemplatePackage(const DBFileUser*, UniversalPath*) {
    // TODO(template): template packages and template files.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateTemplatePackage");
}

bool DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXML(const UniversalPath&, const UniversalPath&,
                                                                       DBSession&, std::shared_ptr<DBFileUser>&,
                                                                       DBError&) {
    // TODO(template): creating a database from a template document.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXML");
}

bool DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXML(const UniversalPath&, const UniversalPath&,
                                                                       DBSession&, std::shared_ptr<DBFileUser>&,
                                                                       DBError&, const UniversalPath&) {
    // TODO(template): creating a database from a template document.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXML");
}

bool DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXMLString(const unistring&, const UniversalPath&,
                                                                             DBSession&, std::shared_ptr<DBFileUser>&,
                                                                             DBError&, const unistring&, bool) {
    // TODO(template): creating a database from a template document.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXMLString");
}

}  // namespace Zelto
