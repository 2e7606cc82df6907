#include <initializer_list>

#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the older path and persistent-data forms.

void V1_ScriptStepXML::DeserializeSetPersistentData(Node*) { TransferNotBuilt("DeserializeSetPersistentData"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeSetPersistentData(Node*) {
    TransferNotBuilt("SerializeSetPersistentData");
}
void V1_ScriptStepXML::DeserializeFileNames(Node*, int16_t) { TransferNotBuilt("DeserializeFileNames"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeFileNames(Node*, int16_t) { TransferNotBuilt("SerializeFileNames"); }

namespace {

/// Whether a "Boolean" of that "position" answers for the switch of `mask` asked for under `label`: older documents
/// wrote some switches under labels that have been renamed since.
bool IsAcceptedPosition(uint32_t mask, int64_t label, int64_t position) {
    const auto among = [position](std::initializer_list<int64_t> ids) {
        for (int64_t id : ids) {
            if (id == position) return true;
        }
        return false;
    };
    switch (mask) {
        case 0x80: return among({157, 158, 159});
        case 0x100: return among({442, 448, 619, 620, 630, 631, 680, 691});
        case 0x200:
            return among({161, 163, 290, 296, 621, 632}) || (position == 158 && label <= 159) ||
                   (position == 160 && label <= 161);
        case 0x800: return among({142, 144});
        case 0x1000: return among({184, 186, 608, 619});
        case 0x10000:
        case 0x20000: return position == 0;
        case 0x80000: return among({637, 648});
        case 0x1000000: return among({180, 182});
        case 0x8000000: return among({170, 171});
        case 0x10000000: return among({314, 320});
        default: return position == label;
    }
}

/// The steps whose list tells how their script is chosen.
bool ChoosesScript(StepId id) {
    return id == StepId::kPerformScript || id == StepId::kPerformScriptOnServer ||
           id == StepId::kPerformScriptOnServerWithCallback;
}

constexpr int32_t kScriptFromList = 1;
constexpr int32_t kScriptByName = 2;
/// Loop keeps its flush choice as a list value under this flag.
constexpr int16_t kLoopFlushSlot = 1;

unistring ListLabel(StepId id, int32_t value, uint32_t flags) {
    const auto choice = static_cast<uint16_t>(value);
    switch (id) {
        case StepId::kToggleStatusArea:
        case StepId::kToggleTextRuler:
        case StepId::kToggleMenubar: return ScriptStepXML::GetShowHideToggleList(choice);
        case StepId::kViewAs: return ScriptStepXML::GetViewAsList(choice);
        case StepId::kAdjustWindow: return ScriptStepXML::GetAdjustWindowList(choice);
        case StepId::kSaveACopyAs: return ScriptStepXML::GetSaveACopyAsList(choice);
        case StepId::kUndoRedo: return ScriptStepXML::GetUndoRedoList(choice);
        case StepId::kLoop: return ScriptStepXML::GetLoopList(choice);
        case StepId::kScrollWindow: return ScriptStepXML::GetScrollWindowList(choice);
        case StepId::kSetMultiUser: return ScriptStepXML::GetSetMultiUserList(choice);
        case StepId::kSetZoomLevel: return ScriptStepXML::GetZoomLevelList(choice);
        case StepId::kArrangeAllWindows: return ScriptStepXML::GetArrangeAllWindowsList(choice);
        case StepId::kSaveAsReferenceFile: return ScriptStepXML::GetSaveAsReferenceFileList(choice);
        case StepId::kToggleTouchKeyboard: return ScriptStepXML::GetOnOffToggleList(choice);
        case StepId::kAVPlayerSetPlaybackState: return ScriptStepXML::GetPausedPlayingStoppedList(choice);
        default:
            if (ChoosesScript(id)) return ScriptStepXML::GetFromListByNameList(flags);
            return ParameterListFactory::GetMenuSelectionValue(id, choice, 2, false);
    }
}

}  // namespace

ScriptStepXML::Node* V1_ScriptStepXML::SerializeBoolean(Node* element, int64_t label, uint32_t mask) {
    if (!element || !mXML) return nullptr;
    Node* value = mXML->AddChild(kXMLEngine_Boolean_Value, {}, element);
    const bool set = mStep.Has(mask);
    SetAttribute(kXMLEngine_value_Attribute, TrueFalse(IsInvertedSwitch(mStep.Id(), mask) ? !set : set), value);
    if (label != 0) {
        SetNumberAttribute(kXMLEngine_position_Attribute, label, value);
        unistring text = Label(label);
        text.DeleteChar(u'&');
        SetAttribute(kXMLEngine_type_Attribute, text, value);
    }
    return value;
}

void V1_ScriptStepXML::DeserializeBoolean(Node* element, int64_t label, uint32_t mask) {
    if (!element || !mStep.IsStepIDValid()) return;
    const auto answers = [&](const Node* node) {
        const unistring position = Attribute(kXMLEngine_position_Attribute, node);
        return position.empty() || IsAcceptedPosition(mask, label, position.StringToNum());
    };
    Node* value = mXML->GetNextChildByName(kXMLEngine_Boolean_Value, element);
    if (!value) return;
    if (!answers(value)) {
        do {
            value = value->next;
        } while (value && !(value->name.CaseInsensitiveStartsWith(kXMLEngine_Boolean_Value) &&
                            !Attribute(kXMLEngine_position_Attribute, value).empty() && answers(value)));
        if (!value) return;
    }
    const bool on = IsTrue(Attribute(kXMLEngine_value_Attribute, value));
    ApplySwitch(mask, on);
}

ScriptStepXML::Node* V1_ScriptStepXML::SerializeCalculation(Node* element, DBDataType type, int16_t index,
                                                            const unistring& name) {
    if (!element || !mXML) return nullptr;
    HBAbstractKey context = KUnknown;
    Text text;
    if (mStep.GetCalculationText(mList, context, text, index) != Error::kNone || text.GetString().empty()) {
        return nullptr;
    }
    DBFileUser& file = mList.GetFileUser();
    const auto transfer = MakeOccurrenceTransferObject();
    Node* calculation = mXML->AddChild(kXMLEngine_Calculation_Tag, {}, element);
    SetNumberAttribute(kXMLEngine_datatype_Attribute, static_cast<int>(type), calculation);
    SetNumberAttribute(kXMLEngine_position_Attribute, index, calculation);
    ObjectTransferUtility::EmbedCalculation(transfer.get(), *mXML, calculation, text, context, file, name,
                                            GetStepUUIDText() + u"_" + unistring::NumToString(index));
    return calculation;
}

// Every calculation stands in an outer "Calculation" told apart by its "position"; the inner element bears the
// caller's name, so that calculations named otherwise come back too.
bool V1_ScriptStepXML::DeserializeCalculation(Node* element, int16_t index, const unistring& name) {
    if (!element || !mStep.IsStepIDValid()) return false;
    const auto atIndex = [&](const Node* node) {
        const unistring position = Attribute(kXMLEngine_position_Attribute, node);
        return !position.empty() && static_cast<int16_t>(position.StringToNum()) == index;
    };
    Node* calculation = mXML->GetNextChildByName(kXMLEngine_Calculation_Tag, element);
    if (!calculation) return false;
    if (!Attribute(kXMLEngine_position_Attribute, calculation).empty() && !atIndex(calculation)) {
        do {
            calculation = calculation->next;
        } while (calculation &&
                 !(calculation->name.CaseInsensitiveStartsWith(kXMLEngine_Calculation_Tag) && atIndex(calculation)));
        if (!calculation) return false;
    }

    DBFileUser& file = mList.GetFileUser();
    const auto transfer = MakeOccurrenceTransferObject();
    Text text;
    HBAbstractKey context = KUnknown;
    if (!ObjectTransferUtility::ExtractCalculation(transfer.get(), *mXML, calculation, text, context,
                                                   file.GetTableAliasCatalog(), file, name) ||
        text.GetString().empty()) {
        return false;
    }
    const auto type = static_cast<DBDataType>(AttributeNumber(kXMLEngine_datatype_Attribute, calculation));
    return mStep.SetCalculation(mList, context, text, type, index) == Error::kNone;
}

ScriptStepXML::Node* V1_ScriptStepXML::SerializeRepetitionCalcByString(Node* element, DBDataType type,
                                                                       const unistring& text, int16_t index,
                                                                       const unistring& name) {
    if (!element || !mXML || text.empty()) return nullptr;
    const auto transfer = MakeOccurrenceTransferObject();
    Node* calculation = mXML->AddChild(kXMLEngine_Calculation_Tag, {}, element);
    SetNumberAttribute(kXMLEngine_datatype_Attribute, static_cast<int>(type), calculation);
    SetNumberAttribute(kXMLEngine_position_Attribute, index, calculation);
    ObjectTransferUtility::EmbedCalculation(transfer.get(), *mXML, calculation, Text(text), KUnknown,
                                            mList.GetFileUser(), name,
                                            GetStepUUIDText() + u"_" + unistring::NumToString(index));
    return calculation;
}

bool V1_ScriptStepXML::ReadRepetitionText(Node* repetition, unistring& text, HBAbstractKey& context) {
    Node* calculation = mXML->GetNextChildByName(kXMLEngine_Calculation_Tag, repetition);
    if (!calculation) return false;
    DBFileUser& file = mList.GetFileUser();
    const auto transfer = MakeOccurrenceTransferObject();
    Text formula;
    if (!ObjectTransferUtility::ExtractCalculation(transfer.get(), *mXML, calculation, formula, context,
                                                   file.GetTableAliasCatalog(), file, kXMLEngine_Calculation_Tag)) {
        return false;
    }
    text = formula.GetString();
    return !text.empty();
}

bool V1_ScriptStepXML::DeserializeRepetitionCalcByString(Node* element, unistring& text, int16_t index,
                                                         const unistring& name) {
    if (!element || !mStep.IsStepIDValid()) return false;
    Node* calculation = mXML->GetNextChildByName(name, element);
    if (!calculation) return false;
    DBFileUser& file = mList.GetFileUser();
    const auto transfer = MakeOccurrenceTransferObject();
    Text formula;
    HBAbstractKey context = KUnknown;
    if (!ObjectTransferUtility::ExtractCalculation(transfer.get(), *mXML, calculation, formula, context,
                                                   file.GetTableAliasCatalog(), file, name) ||
        formula.GetString().empty()) {
        return false;
    }
    text = formula.GetString();
    const auto type = static_cast<DBDataType>(AttributeNumber(kXMLEngine_datatype_Attribute, calculation));
    return mStep.SetCalculation(mList, context, formula, type, index) == Error::kNone;
}

ScriptStepXML::Node* V1_ScriptStepXML::SerializeList(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* list = mXML->AddChild(kXMLEngine_List_Value, {}, element);
    const StepId id = mStep.Id();
    int32_t value = static_cast<uint16_t>(mStep.GetExternalID());
    if (ChoosesScript(id)) {
        value = mStep.Has(StepFlag::PerformScript::kByName) ? kScriptByName : kScriptFromList;
    } else if (id == StepId::kLoop) {
        value = 1;
        if (mStep.Has(StepFlag::Loop::kFlushType)) mStep.GetListValue(mList, kLoopFlushSlot, value);
    }
    SetAttribute(kXMLEngine_name_Attribute, ListLabel(id, value, mStep.GetFlags()), list);
    SetNumberAttribute(kXMLEngine_value_Attribute, value, list);
    return list;
}

void V1_ScriptStepXML::DeserializeList(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* list = mXML->GetNextChildByName(kXMLEngine_List_Value, element);
    const unistring text = list ? Attribute(kXMLEngine_value_Attribute, list) : unistring();
    if (text.empty()) return;
    const StepId id = mStep.Id();
    if (id != StepId::kLoop && id != StepId::kAVPlayerSetPlaybackState) {
        mStep.SetFlag(StepFlag::kChoice, true);
        MarkModified();
    }
    const int64_t value = text.StringToNum();
    if (ChoosesScript(id)) {
        if (value == kScriptByName) {
            mStep.SetFlag(StepFlag::PerformScript::kByName, true);
            MarkModified();
        }
    } else if (id == StepId::kLoop) {
        mStep.SetListValue(mList, kLoopFlushSlot, static_cast<int32_t>(value));
        mStep.SetFlag(StepFlag::Loop::kFlushType, true);
    } else {
        mStep.SetExternalID(static_cast<int16_t>(value));
        MarkModified();
    }
}

}  // namespace Zelto
