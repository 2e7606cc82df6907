#include "basekit/text/unistring.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenuItems.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"
#include "strings/step_labels.h"
#include "strings/step_xml.h"

namespace Zelto {

namespace {

/// The steps whose repetition slot holds no repetition.
bool KeepsNoRepetition(StepId id) {
    return id == StepId::kInstallMenuSet || id == StepId::kSetWebViewer || id == StepId::kRefreshPortal;
}

/// The slot of a repetition asked for as -1.
int16_t RepetitionSlot(StepId id, int16_t index) {
    constexpr int16_t kObjectRepetition = 1;
    constexpr int16_t kMediaObjectRepetition = 4;
    if (index != -1) return index;
    return id == StepId::kAVPlayerPlay ? kMediaObjectRepetition : kObjectRepetition;
}

}  // namespace

ScriptStepXML::Node* V1_ScriptStepXML::SerializeRepetitionCalc_INTERNAL(Node* repetition, int16_t index) {
    if (!mXML || !mStep.HasDataKey()) return nullptr;
    const StepId id = mStep.Id();
    const int16_t slot = RepetitionSlot(id, index);
    if (KeepsNoRepetition(id)) return repetition;
    unistring text;
    // Timer and callback scripts keep a plain calculation where other steps keep a repetition.
    if (id == StepId::kInstallTimerScript || id == StepId::kPerformScriptOnServerWithCallback) {
        mStep.GetCalculationString(mList, text, slot);
    } else {
        mStep.GetRepetitionString(mList, text, slot);
    }
    if (!text.empty()) SerializeCalculation(repetition, DBDataType::kText, slot, unistring(kXMLEngine_Calculation_Tag));
    return repetition;
}

void V1_ScriptStepXML::DeserializeRepetitionCalc_INTERNAL(Node* repetition, int16_t index) {
    if (!repetition || !mStep.IsStepIDValid() ||
        !repetition->name.CaseInsensitiveEqual(kXMLEngine_repetition_Attribute) ||
        !mXML->GetNextChildByName(kXMLEngine_Calculation_Tag, repetition) || KeepsNoRepetition(mStep.Id())) {
        return;
    }
    DeserializeCalculation(repetition, RepetitionSlot(mStep.Id(), index), unistring(kXMLEngine_Calculation_Tag));
}

// Perform Script: the script, of this file or of another, or a calculation that names it

namespace {

namespace Flag = StepFlag::PerformScript;
namespace Slot = StepSlot::PerformScript;

const unistring kCalculationName{kXMLEngine_Calculation_Tag};

/// How list value 1 of the step says the script is chosen.
constexpr int32_t kScriptFromList = 0;
constexpr int32_t kScriptByCalculation = 1;

}  // namespace

ScriptStepXML::Node* V1_ScriptStepXML::SerializePerformScript(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* list = SerializeList(element);
    if (mStep.Has(Flag::kByName)) {
        SerializeCalculation(list, DBDataType::kText, Slot::kName, kCalculationName);
        return element;
    }
    unistring name;
    mStep.AppendScriptName(mList, name, false, true);
    const HBAbstractKey script = mStep.GetReferenceKey();
    TFFileUser* own = GetTFFileUser();
    if (name.empty() || script == KNull || script == KUnknown || !own) return element;

    const HBAbstractKey dataSource = mStep.GetFileReferenceKey(mList);
    std::shared_ptr<DBFileUser> opened;
    TFFileUser* file = own;
    if (dataSource != KNull) {
        if (DBFileReference(*own, dataSource).GetReferencedFileUser(opened) != Error::kNone) return element;
        file = dynamic_cast<TFFileUser*>(opened.get());
        if (!file) return element;
    }
    TFScriptCatalog& scripts = file->GetScriptCatalog();
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &scripts);
    ObjectTransferUtility::EmbedScriptReference(transfer.get(), *mXML, list, TFScript(scripts, script));
    if (dataSource != KNull) {
        ObjectTransferUtility::EmbedDataSourceReference(transfer.get(), *mXML, list, dataSource, *own, true);
    }
    return element;
}

void V1_ScriptStepXML::DeserializePerformScript(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    DeserializeList(element);
    Node* list = mXML->GetNextChildByName(kXMLEngine_List_Value, element);
    if (!list) return;
    if (mStep.Has(Flag::kByName)) {
        mStep.SetFlag(Flag::kNameCalculation, true);
        MarkModified();
        mStep.SetListValue(mList, Slot::kSelector, kScriptByCalculation);
        DeserializeCalculation(list, Slot::kName, kCalculationName);
        return;
    }
    mStep.SetListValue(mList, Slot::kSelector, kScriptFromList);
    TFFileUser* own = GetTFFileUser();
    if (!own) return;
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &own->GetScriptCatalog());

    HBAbstractKey script;
    if (!mXML->GetNextChildByName(kXMLEngine_DataSourceReference_Tag, list)) {
        script =
            ObjectTransferUtility::ExtractScriptReference(transfer.get(), *mXML, list, own->GetScriptCatalog(), {});
        NameUnresolvedScript(list, script);
    } else {
        const HBAbstractKey dataSource =
            ObjectTransferUtility::ExtractDataSourceReference(transfer.get(), *mXML, list, *own);
        mStep.SetFileReferenceKey(mList, dataSource);
        std::shared_ptr<DBFileUser> opened;
        if (DBFileReference(*own, dataSource).GetReferencedFileUser(opened) != Error::kNone) {
            // The other file cannot be searched: the id that the document gives stands for the script.
            script = KeyOfWrittenId(
                Attribute(kXMLEngine_id_Attribute, mXML->GetNextChildByName(kXMLEngine_ScriptReference_Tag, list)),
                HBAbstractKey());
        } else if (auto* file = dynamic_cast<TFFileUser*>(opened.get())) {
            const auto other = MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
            script =
                ObjectTransferUtility::ExtractScriptReference(other.get(), *mXML, list, file->GetScriptCatalog(), {});
            NameUnresolvedScript(list, script);
        }
    }
    mStep.SetScriptKey(script);
}

// A script's step that performs a script that the file searched lacks names it so, as a field is, and keeps no script.
void V1_ScriptStepXML::NameUnresolvedScript(Node* list, const HBAbstractKey& script) {
    NameUnresolved(mXML->GetNextChildByName(kXMLEngine_ScriptReference_Tag, list),
                   script != KNull && script != KUnknown);
}

// A script's steps are read after every other member of a document, so that what one names and the file lacks is
// missing, whatever its kind: a layout, an occurrence, a field, a menu set or a privilege set is named as a script is.
// A button's step is read with its layout, after every other catalog but the layouts that come after its own, which
// the layout reader names (SetLayoutReferenceTaker). The steps of menu items are read again once a document's scripts
// are in, and are named only then.
void V1_ScriptStepXML::NameUnresolved(Node* reference, bool resolved) {
    const auto* items = dynamic_cast<const ObjectTransferMenuItems*>(mTransfer);
    if (!dynamic_cast<ScriptStepList*>(&mList) && !dynamic_cast<LayoutObjectStore*>(&mList) &&
        !(items && items->NamesWhatStepsLack())) {
        return;
    }
    ObjectTransferUtility::NameUnresolvedReference(*mXML, reference, resolved);
}

ScriptStepXML::Node* V1_ScriptStepXML::SerializePerformScriptParameter(Node* element) {
    if (!element || !mXML) return nullptr;
    SerializeCalculation(mXML->AddChild(kXMLEngine_Parameter_Tag, {}, element), DBDataType::kText, Slot::kParameter,
                         kCalculationName);
    return element;
}

void V1_ScriptStepXML::DeserializePerformScriptParameter(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    DeserializeCalculation(mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element), Slot::kParameter,
                           kCalculationName);
}

// Go to Record and Go to Portal Row: which record, and by calculation with or without a dialog

namespace {

namespace Record = StepChoice::Record;

/// The calculation that gives the record's number.
constexpr int16_t kRecordNumberSlot = 0;

}  // namespace

ScriptStepXML::Node* V1_ScriptStepXML::SerializeGoTo_INTERNAL(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* list = SerializeList(element);
    const int16_t choice = mStep.GetExternalID();
    if (choice == Record::kByCalculation) {
        SetAttribute(kXMLEngine_name_Attribute, Label(StringId::kStepXMLRecordByCalculation.id), list);
        SerializeCalculation(list, DBDataType::kText, kRecordNumberSlot, kCalculationName);
        SerializeBoolean(list, StringId::kStepWithDialog.id, StepFlag::kNoInteract);
    } else if (choice == Record::kPrevious || choice == Record::kNext) {
        SerializeBoolean(list, StringId::kStepExitAfterLast.id, StepFlag::kExitAfterLast);
    }
    return element;
}

void V1_ScriptStepXML::DeserializeGoTo_INTERNAL(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    DeserializeList(element);
    Node* list = mXML->GetNextChildByName(kXMLEngine_List_Value, element);
    if (!list) return;
    const int16_t choice = mStep.GetExternalID();
    if (choice == Record::kByCalculation) {
        DeserializeBoolean(list, StringId::kStepWithDialog.id, StepFlag::kNoInteract);
        DeserializeCalculation(list, kRecordNumberSlot, kCalculationName);
    } else if (choice == Record::kPrevious || choice == Record::kNext) {
        DeserializeBoolean(list, StringId::kStepExitAfterLast.id, StepFlag::kExitAfterLast);
    }
}

void V1_ScriptStepXML::DeserializeGoToRecord(Node* element) { DeserializeGoTo_INTERNAL(element); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeGoToRecord(Node* element) { return SerializeGoTo_INTERNAL(element); }
void V1_ScriptStepXML::DeserializeGoToPortalRow(Node* element) { DeserializeGoTo_INTERNAL(element); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeGoToPortalRow(Node* element) { return SerializeGoTo_INTERNAL(element); }

// Go to Object and its kin: the object's name and repetition

ScriptStepXML::Node* V1_ScriptStepXML::SerializeGoToObject(Node* element) {
    if (!element || !mXML || !mStep.HasDataKey()) return nullptr;
    if (mStep.Id() != StepId::kRefreshPortal) {
        SerializeRepetitionCalc_INTERNAL(mXML->AddChild(kXMLEngine_repetition_Attribute, {}, element), -1);
    }
    SerializeCalculation(mXML->AddChild(kXMLEngine_Name_Tag, {}, element), DBDataType::kText, StepSlot::Object::kName,
                         kCalculationName);
    return element;
}

void V1_ScriptStepXML::DeserializeGoToObject(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    DeserializeCalculation(mXML->GetNextChildByName(kXMLEngine_Name_Tag, element), StepSlot::Object::kName,
                           kCalculationName);
    if (mStep.Id() != StepId::kRefreshPortal) {
        DeserializeRepetitionCalc_INTERNAL(mXML->GetNextChildByName(kXMLEngine_repetition_Attribute, element), -1);
    }
}

// Set Variable: its value, name and repetition

ScriptStepXML::Node* V1_ScriptStepXML::SerializeSetVariable(Node* element) {
    if (!element || !mXML || !mStep.HasDataKey()) return nullptr;
    SerializeRepetitionCalc_INTERNAL(mXML->AddChild(kXMLEngine_repetition_Attribute, {}, element),
                                     ScriptStep::kVariableRepetitionSlot);
    SetAttribute(kXMLEngine_value_Attribute, mStep.GetTextData(mList, ScriptStep::kVariableNameSlot),
                 mXML->AddChild(kXMLEngine_Name_Tag, {}, element));
    SerializeCalculation(mXML->AddChild(kXMLEngine_value_Attribute, {}, element), DBDataType::kText,
                         StepSlot::Variable::kValue, kCalculationName);
    return element;
}

void V1_ScriptStepXML::DeserializeSetVariable(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    DeserializeCalculation(mXML->GetNextChildByName(kXMLEngine_value_Attribute, element), StepSlot::Variable::kValue,
                           kCalculationName);
    mStep.SetTextData(mList,
                      Attribute(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_Name_Tag, element)),
                      ScriptStep::kVariableNameSlot);
    DeserializeRepetitionCalc_INTERNAL(mXML->GetNextChildByName(kXMLEngine_repetition_Attribute, element),
                                       ScriptStep::kVariableRepetitionSlot);
}

}  // namespace Zelto
