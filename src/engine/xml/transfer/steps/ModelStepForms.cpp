#include "engine/xml/transfer/steps/ModelStepForms.h"

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"

namespace Zelto {
namespace {

const unistring kCalculationName{kXMLEngine_Calculation_Tag};

}  // namespace

namespace StepForms {

unistring LabelOf(std::span<const StepValueLabel> labels, int32_t value) {
    for (const StepValueLabel& entry : labels) {
        if (entry.value == value) return ScriptStepXML::Label(entry.label);
    }
    return {};
}

int32_t ListValueOf(const TF_XML_Results& xml, const TF_XML_Result* parameter) {
    const TF_XML_Result* list = parameter ? xml.GetNextChildByName(kXMLEngine_List_Value, parameter) : nullptr;
    return list ? static_cast<int32_t>(xml.GetAttribute(kXMLEngine_value_Attribute, list).StringToNum()) : 0;
}

}  // namespace StepForms

ScriptStepXML::Node* V2_ScriptStepXML::WriteModelItem(Node* element, const ModelItem& item) {
    if (!element || !mXML) return nullptr;
    if (item.form == ModelItem::kCalculation) {
        return SerializeCalculation(element, item.dataType, item.slot, unistring(item.type));
    }
    const int32_t value = mStep.GetListValueOr(mList, item.slot, 0);
    return SerializeListValueItem(element, item.type, value, StepForms::LabelOf(item.labels, value));
}

bool V2_ScriptStepXML::ReadModelItem(Node* parameter, std::span<const ModelItem> items) {
    const unistring type = Attribute(kXMLEngine_type_Attribute, parameter);
    if (type.empty()) return false;
    for (const ModelItem& item : items) {
        if (!type.CaseInsensitiveEqual(item.type)) continue;
        if (item.form == ModelItem::kCalculation) {
            ReadCalculationIn(parameter, item.slot);
        } else {
            mStep.SetListValue(mList, item.slot, StepForms::ListValueOf(*mXML, parameter));
        }
        if (item.flag != 0) {
            mStep.SetFlag(item.flag, true);
            MarkModified();
        }
        return true;
    }
    return false;
}

void V2_ScriptStepXML::ReadCalculationIn(Node* element, int16_t slot) {
    Older().DeserializeCalculation(element, slot, kCalculationName);
}

void V2_ScriptStepXML::WriteBareCalculation(Node* element, int16_t slot) {
    InnerForm inner(*this);
    SerializeCalculation(element, DBDataType::kText, slot, kCalculationName);
}

void V2_ScriptStepXML::ReadBareCalculation(Node* element, int16_t slot) {
    InnerForm inner(*this);
    DeserializeCalculation(element, slot, kCalculationName);
}

ScriptStepXML::Node* V2_ScriptStepXML::EmbedStepField(Node* element, View type, const DBFieldSpec& field,
                                                      bool omitRepetition) {
    if (!element || !mXML) return nullptr;
    DBFileUser& file = mList.GetFileUser();
    Node* parameter = AddParameter(element, type);
    const auto transfer = MakeTransferObject(kObjectTransferType_Fields, &file.GetFieldCatalog(field.GetTableKey()));
    ObjectTransferUtility::EmbedFieldReference(transfer.get(), *mXML, parameter, field, file, omitRepetition, false);
    return parameter;
}

bool V2_ScriptStepXML::ExtractStepField(Node* parameter, DBFieldSpec& field) {
    if (!parameter) return false;
    const auto transfer = MakeOccurrenceTransferObject();
    const DBFieldSpec found = ObjectTransferUtility::ExtractFieldReference(
        transfer.get(), *mXML, parameter, mList.GetFileUser().GetTableAliasCatalog(), {});
    if (found.GetFieldKey() == KUnknown || found.GetFieldKey() == KNull) return false;
    field = found;
    return true;
}

ScriptStepXML::Node* V2_ScriptStepXML::EmbedStepTableOccurrence(Node* element, View type,
                                                                const HBAbstractKey& occurrence) {
    if (!element || !mXML) return nullptr;
    Node* parameter = AddParameter(element, type);
    if (TFFileUser* file = GetTFFileUser()) {
        const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
        ObjectTransferUtility::EmbedTableAliasReference(transfer.get(), *mXML, parameter, file->GetTableAliasCatalog(),
                                                        &occurrence, false);
    }
    return parameter;
}

HBAbstractKey V2_ScriptStepXML::ExtractStepTableOccurrence(Node* parameter) {
    TFFileUser* file = GetTFFileUser();
    if (!file || !parameter) return KNull;
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
    return ObjectTransferUtility::ExtractTableAliasReference(transfer.get(), *mXML, parameter,
                                                             file->GetTableAliasCatalog(), {});
}

}  // namespace Zelto
