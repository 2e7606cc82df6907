#include "datacore/schema/DBFieldSpec.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"
#include "strings/scripts.h"
#include "strings/step_labels.h"

namespace Zelto {
namespace {

const unistring kHiddenStepsCount{kXMLEngine_HiddenStepsCount_Tag};
const unistring kCalculationName{kXMLEngine_Calculation_Tag};

/// Where a PDF file step takes its file from, or puts it.
constexpr int32_t kPDFInFile = 0;
constexpr int32_t kPDFInTarget = 1;

unistring PDFPlaceLabel(int32_t place) {
    if (place == kPDFInFile) return ScriptStepXML::Label(StringId::kFrameFile.id);
    if (place == kPDFInTarget) return ScriptStepXML::Label(StringId::kStepPDFTarget.id);
    return {};
}

/// The kinds of account that Add Account makes, with their labels.
struct AccountKindLabel {
    int32_t kind;
    ResourceId label;
};
constexpr AccountKindLabel kAccountKindLabels[] = {
    {0, StringId::kStepAccountFile},          {1, StringId::kStepAccountExternal},
    {18, StringId::kStepAccountAmazon},       {26, StringId::kStepAccountGoogle},
    {34, StringId::kStepAccountAzure},        {35, StringId::kStepAccountAzure},
    {50, StringId::kStepAccountAppleConnect}, {51, StringId::kStepAccountAppleConnect},
    {66, StringId::kStepAccountCustomOAuth},  {67, StringId::kStepAccountCustomOAuth},
    {74, StringId::kStepAccountAppleID},
};
constexpr int32_t kFileAccount = 0;
/// What a document without an account kind reads as; it takes the file account's parameters.
constexpr int32_t kNoAccountKind = -1;

unistring AccountKindName(int32_t kind) {
    for (const AccountKindLabel& entry : kAccountKindLabels) {
        if (entry.kind == kind) return ScriptStepXML::Label(entry.label.id);
    }
    return {};
}

}  // namespace

ScriptStepXML::Node* V2_ScriptStepXML::SerializeListValueItem(Node* element, View type, int32_t value,
                                                              const unistring& name) {
    Node* parameter = AddParameter(element, type);
    Node* list = mXML->AddChild(kXMLEngine_List_Value, {}, parameter);
    SetAttribute(kXMLEngine_name_Attribute, name, list);
    SetNumberAttribute(kXMLEngine_value_Attribute, value, list);
    return parameter;
}

// Hidden steps

ScriptStepXML::Node* V2_ScriptStepXML::SerializeDisableCollapsedStep(Node* element) {
    if (!element || !mXML) return nullptr;
    if (mStep.Has(StepFlag::kDisabledStepCollapsed)) {
        SerializeText(element, false, kHiddenStepsCount, ScriptStep::kHiddenStepsCountSlot);
    }
    return element;
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeComment(Node* element) {
    if (!element || !mXML) return nullptr;
    if (mStep.Has(StepFlag::Block::kCollapsed)) {
        SerializeText(element, false, kHiddenStepsCount, ScriptStep::kHiddenStepsCountSlot);
    }
    return element;
}

namespace {

/// Every "Parameter" of the type, up to the first element that is no "Parameter".
template <class Act>
void ForEachParameterRun(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view type, Act act) {
    for (TF_XML_Result* node = xml.GetNextChildByName(kXMLEngine_Parameter_Tag, element); node; node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) return;
        if (xml.GetAttribute(kXMLEngine_type_Attribute, node).CaseInsensitiveEqual(type)) act(node);
    }
}

}  // namespace

void V2_ScriptStepXML::DeserializeDisableCollapsedStep(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    ForEachParameterRun(*mXML, element, kHiddenStepsCount, [&](Node* parameter) {
        Older().DeserializeText(parameter, kHiddenStepsCount, ScriptStep::kHiddenStepsCountSlot);
        mStep.SetFlag(StepFlag::kDisabledStepCollapsed, true);
    });
}

void V2_ScriptStepXML::DeserializeComment(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    ForEachParameterRun(*mXML, element, kHiddenStepsCount, [&](Node* parameter) {
        Older().DeserializeText(parameter, kHiddenStepsCount, ScriptStep::kHiddenStepsCountSlot);
        mStep.SetFlag(StepFlag::Block::kCollapsed, true);
    });
}

// Go to Record List

ScriptStepXML::Node* V2_ScriptStepXML::SerializeGoToRecordList(Node* element) {
    if (!element || !mXML) return nullptr;
    if (mStep.Has(StepFlag::GoToRelatedRecord::kShowInNewWindow)) {
        Node* window = SerializeNewWindowFooter(element);
        if (!window) window = element;
        SerializeWindowOptions(window);
        SerializeNewWindowHeader(window);
    }
    SerializeTransitionAnimation(element);
    SerializeLayoutReference(element);
    SerializeCalculation(element, DBDataType::kText, StepSlot::Layout::kRecordList, kCalculationName);
    return element;
}

void V2_ScriptStepXML::DeserializeGoToRecordList(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element); node; node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) return;
        const unistring type = Attribute(kXMLEngine_type_Attribute, node);
        if (type.CaseInsensitiveEqual(kXMLEngine_Calculation_Tag)) {
            Older().DeserializeCalculation(node, StepSlot::Layout::kRecordList, kCalculationName);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_LayoutReferenceContainer_Tag)) {
            Older().DeserializeLayoutReference(node);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Animation_Tag)) {
            Older().DeserializeTransitionAnimation(node);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_WindowReference_Tag)) {
            mStep.SetFlag(StepFlag::GoToRelatedRecord::kShowInNewWindow, true);
            DeserializeNewWindowHeader(node);
            DeserializeWindowOptions(node);
            DeserializeNewWindowFooter(node);
        }
    }
}

// Save Records as XML: its JSON output

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSaXMLJSONOptions(Node* element) {
    if (!element || !mXML) return nullptr;
    return SerializeCalculation(element, DBDataType::kText, StepSlot::SaveAsXML::kJSONOptions,
                                unistring(kXMLEngine_JSONOutput_Tag));
}

void V2_ScriptStepXML::DeserializeSaXMLJSONOptions(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element); node; node = node->next) {
        if (node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag) &&
            Attribute(kXMLEngine_type_Attribute, node).CaseInsensitiveEqual(kXMLEngine_JSONOutput_Tag)) {
            Older().DeserializeCalculation(node, StepSlot::SaveAsXML::kJSONOptions, kCalculationName);
        }
    }
}

// Add Account

ScriptStepXML::Node* V2_ScriptStepXML::SerializeAddAccount(Node* element) {
    namespace Slot = StepSlot::Account;
    if (!element || !mXML) return nullptr;
    int32_t kind = kFileAccount;
    mStep.GetListValue(mList, Slot::kType, kind);
    if (kind == kFileAccount) {
        SerializeBooleanWithStepValue(element, StringId::kStepExpirePassword.id);
        SerializePrivilegeSet(element);
        SerializeCalculation(element, DBDataType::kText, Slot::kPassword, unistring(kXMLEngine_Password_Tag));
    } else {
        SerializePrivilegeSet(element);
    }
    SerializeCalculation(element, DBDataType::kText, Slot::kName, unistring(kXMLEngine_Name_Tag));
    SerializeListValueItem(element, kXMLEngine_AccountType_Tag, kind, AccountKindName(kind));
    return element;
}

void V2_ScriptStepXML::DeserializeAddAccount(Node* element) {
    namespace Slot = StepSlot::Account;
    if (!element || !mStep.IsStepIDValid()) return;
    int32_t kind = kFileAccount;
    if (Node* type = FindParameter(element, kXMLEngine_AccountType_Tag)) {
        kind = static_cast<int32_t>(
            AttributeNumber(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_List_Value, type)));
    }
    mStep.SetListValue(mList, Slot::kType, kind);
    DeserializeCalculation(element, Slot::kName, unistring(kXMLEngine_Name_Tag));
    if (kind == kFileAccount || kind == kNoAccountKind) {
        DeserializeCalculation(element, Slot::kPassword, unistring(kXMLEngine_Password_Tag));
        DeserializePrivilegeSet(element);
        DeserializeBooleanWithStepValue(element);
    } else {
        DeserializePrivilegeSet(element);
    }
}

// The PDF file steps

ScriptStepXML::Node* V2_ScriptStepXML::SerializeCreatePDFFile(Node* element) {
    if (!element || !mXML) return nullptr;
    SerializeCreatePDFFileOptions(element);
    SerializeRestore(element);
    return element;
}

void V2_ScriptStepXML::DeserializeCreatePDFFile(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    DeserializeRestore(element);
    DeserializeCreatePDFFileOptions(element);
}

/// The parameters of the PDF file steps that take or give a file: where (`placeType`), the file or the target, and a
/// calculation that one of them keeps (`extraType` at `extraSlot`, written when `extraFlag` is set or is 0).
struct V2_ScriptStepXML::PDFFileForm {
    std::u16string_view placeType;
    std::u16string_view extraType;
    int16_t extraSlot;
    uint32_t extraFlag;
    /// Whether the calculation goes with a target rather than with any place.
    bool extraWithTarget;
};

namespace {

using PDFFileForm = V2_ScriptStepXML::PDFFileForm;

constexpr PDFFileForm kAppendOrOpenForm{kXMLEngine_From_Tag, kXMLEngine_PDFPwd_Tag, StepSlot::PDFFile::kPassword,
                                        StepFlag::PDFFile::kPassword, false};
constexpr PDFFileForm kCloseForm{kXMLEngine_SaveTo_Tag, kXMLEngine_PDFName_Tag, StepSlot::PDFFile::kFileName, 0, true};

}  // namespace

ScriptStepXML::Node* V2_ScriptStepXML::SerializePDFFileStep(Node* element, const PDFFileForm& form) {
    if (!element || !mXML) return nullptr;
    int32_t place = kPDFInFile;
    mStep.GetListValue(mList, StepSlot::PDFFile::kSaveType, place);
    SerializeListValueItem(element, form.placeType, place, PDFPlaceLabel(place));
    if (place != kPDFInFile) {
        SerializeSpecifyTarget(element, DBFieldSpec(), ScriptStep::kTargetVariableSlot);
        if (form.extraWithTarget) {
            SerializeCalculation(element, DBDataType::kText, form.extraSlot, unistring(form.extraType));
        }
    } else {
        SerializeBoolean(element, StringId::kStepCreateFolders.id, StepFlag::kCreateDirectories);
        SerializeFileNames(element, 0);
    }
    if (!form.extraWithTarget && mStep.Has(form.extraFlag)) {
        SerializeCalculation(element, DBDataType::kText, form.extraSlot, unistring(form.extraType));
    }
    return element;
}

void V2_ScriptStepXML::DeserializePDFFileStep(Node* element, const PDFFileForm& form) {
    if (!element || !mStep.IsStepIDValid()) return;
    for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element); node; node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) continue;
        const unistring type = Attribute(kXMLEngine_type_Attribute, node);
        if (type.CaseInsensitiveEqual(form.placeType)) {
            const auto place = static_cast<int32_t>(
                AttributeNumber(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_List_Value, node)));
            mStep.SetListValue(mList, StepSlot::PDFFile::kSaveType, place);
            if (place == kPDFInTarget) {
                DeserializeSpecifyTarget(element, 0, ScriptStep::kTargetVariableSlot);
            } else if (place == kPDFInFile) {
                DeserializeFileNames(element, 0);
                DeserializeBoolean(element, StringId::kStepCreateFolders.id, StepFlag::kCreateDirectories);
            }
        } else if (type.CaseInsensitiveEqual(form.extraType)) {
            Older().DeserializeCalculation(node, form.extraSlot, kCalculationName);
            if (form.extraFlag != 0) mStep.SetFlag(form.extraFlag, true);
        }
    }
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeAppendPDFFile(Node* element) {
    return SerializePDFFileStep(element, kAppendOrOpenForm);
}

void V2_ScriptStepXML::DeserializeAppendPDFFile(Node* element) { DeserializePDFFileStep(element, kAppendOrOpenForm); }

ScriptStepXML::Node* V2_ScriptStepXML::SerializeOpenPDFFile(Node* element) {
    return SerializePDFFileStep(element, kAppendOrOpenForm);
}

void V2_ScriptStepXML::DeserializeOpenPDFFile(Node* element) { DeserializePDFFileStep(element, kAppendOrOpenForm); }

ScriptStepXML::Node* V2_ScriptStepXML::SerializeClosePDFFile(Node* element) {
    return SerializePDFFileStep(element, kCloseForm);
}

void V2_ScriptStepXML::DeserializeClosePDFFile(Node* element) { DeserializePDFFileStep(element, kCloseForm); }

}  // namespace Zelto
