#include "engine/xml/classic/XMLMergeField.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/layout/symbols/TFTextSymbolScanner.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"

namespace Zelto {

TF_XML_Result* XMLMergeField::GetFieldList(TF_XML_Result* parent, bool asList) const {
    if (!mResults) return nullptr;
    TF_XML_Result* list = asList ? TF_XML_Translation::AppendChild(mResults, parent, sFieldListElem, {}) : parent;
    const bool classic = (mResults->GetXMLOutputFlags() & TF_XML_Results::kClipboardForms) != 0;
    std::unique_ptr<ObjectTransferBase> transfer;
    using SymbolType = TFTextSymbolScanner::SymbolType;
    while (mSymbols.GetNextSymbol()) {
        DBFieldSpec spec;
        const SymbolType type = mSymbols.GetSymbolType();
        const bool resolved = type == SymbolType::kMergeFieldName
                                  ? mSymbols.GetUnTokenizedMergeFieldSpec(mFile, mTable, spec)
                                  : type == SymbolType::kMergeFieldKey && mSymbols.GetTokenizedMergeFieldSpec(spec);
        if (!resolved) continue;
        if (classic) {
            const DBTableAlias occurrence(mFile.GetTableAliasCatalog(), spec.GetTableKey());
            const DBField field(mFile.GetFieldCatalog(spec.GetTableKey()), spec.GetFieldKey());
            XMLField(mResults, field).GetNode(list, occurrence, true, spec.GetRepetition(), true, false);
            continue;
        }
        if (!transfer) {
            const ObjectTransferXMLVersion version(ObjectTransferUtility::GetVersion(*mResults));
            transfer = ObjectTransferServicesBase::CREATE(kObjectTransferType_Fields, version, nullptr);
        }
        if (transfer)
            ObjectTransferUtility::EmbedFieldReference(transfer.get(), *mResults, list, spec, mFile, false, false);
    }
    return list;
}

}  // namespace Zelto
