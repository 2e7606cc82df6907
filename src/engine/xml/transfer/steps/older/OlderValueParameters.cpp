/*
 * Writes and reads parameters of script steps as XML elements: switches, calculations, list
 * choices, file paths with workbook options, and persistent data entries. The methods come in
 * pairs, one building elements from the values in `mStep`, the other finding those elements again
 * and storing what they hold. Several switches or calculations can share one parent, so a
 * `position` attribute tells them apart, while lists, names and markers are found by element name
 * alone. Formulas pass through `ObjectTransferUtility` in both directions. The file path and
 * persistent data pairs are built on the calculation pair, so a change to how positions are
 * matched reaches them too.
 */
#include <initializer_list>

#include "basekit/io/UniversalPath.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/impexp/spec/TFExcelProfile.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"

namespace Zelto {

namespace {

// Writer and reader must pass the same inner name, because extraction is asked for the formula
// under it.
const unistring kCalculationName{kXMLEngine_Calculation_Tag};

/// Whether a "Boolean" of that "position" answers for the switch of `mask` asked for under `label`: older documents
/// wrote some switches under labels that have been renamed since.
bool IsAcceptedPosition(uint32_t mask, int64_t label, int64_t position) {
    const auto among = [position](std::initializer_list<int64_t> ids) {
        for (int64_t id : ids) {
            if (id == position) return true;
        }
        return false;
    };
    // The mask picks the list, so one number can serve two switches: 619 answers for 0x100 and for
    // 0x1000. Apart from 0x200, the cases with a list don't look at `label`, so a new label for
    // one of these masks must be added to its list, or a switch written under it won't be found
    // again. With mask 0x80, position 158 is accepted for any label; with a mask that reaches
    // `default`, it is accepted only for label 158.
    switch (mask) {
        case 0x80: return among({157, 158, 159});
        case 0x100: return among({442, 448, 619, 620, 630, 631, 680, 691});
        // 158 also answers for 0x80; here it counts only while the label asked for is at most 159,
        // and 160 only while it is at most 161. Asked for label 161, position 160 is accepted and
        // 158 refused; asked for label 290, both are refused.
        case 0x200:
            return among({161, 163, 290, 296, 621, 632}) || (position == 158 && label <= 159) ||
                   (position == 160 && label <= 161);
        case 0x800: return among({142, 144});
        case 0x1000: return among({184, 186, 608, 619});
        // Both masks take position 0 whatever the label. An element with no position at all is
        // accepted by `DeserializeBoolean` before this function is asked.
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

// These numbers are written to documents as the list's `value`, so changing them changes how
// stored documents are read.
constexpr int32_t kScriptFromList = 1;
constexpr int32_t kScriptByName = 2;
/// Loop keeps its flush choice as a list value under this flag.
constexpr int16_t kLoopFlushSlot = 1;

// Gives the readable text that is written beside the number. `DeserializeList` reads only the
// number, so the wording has no influence on what comes back.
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
            // For the steps that choose a script the text follows from the flags, and `value`
            // isn't used.
            if (ChoosesScript(id)) return ScriptStepXML::GetFromListByNameList(flags);
            return ParameterListFactory::GetMenuSelectionValue(id, choice, 2, false);
    }
}

}  // namespace

// The value is the flag itself, or its opposite for the switches that `IsInvertedSwitch` names:
// with such a mask, a set flag is written as false. A `label` of 0 means that neither position nor
// type is written.
ScriptStepXML::Node* V1_ScriptStepXML::SerializeBoolean(Node* element, int64_t label, uint32_t mask) {
    if (!element || !mXML) return nullptr;
    Node* value = mXML->AddChild(kXMLEngine_Boolean_Value, {}, element);
    const bool set = mStep.Has(mask);
    SetAttribute(kXMLEngine_value_Attribute, TrueFalse(IsInvertedSwitch(mStep.Id(), mask) ? !set : set), value);
    if (label != 0) {
        SetNumberAttribute(kXMLEngine_position_Attribute, label, value);
        // The ampersand is dropped from the descriptive type only. The reader matches by the
        // number in `position` and doesn't look at the type.
        unistring text = Label(label);
        text.DeleteChar(u'&');
        SetAttribute(kXMLEngine_type_Attribute, text, value);
    }
    return value;
}

// If no element answers for the switch, the step keeps its present flag, so an absent switch is
// not the same as one written as false.
void V1_ScriptStepXML::DeserializeBoolean(Node* element, int64_t label, uint32_t mask) {
    if (!element || !mStep.IsStepIDValid()) return;
    const auto answers = [&](const Node* node) {
        const unistring position = Attribute(kXMLEngine_position_Attribute, node);
        return position.empty() || IsAcceptedPosition(mask, label, position.StringToNum());
    };
    Node* value = mXML->GetNextChildByName(kXMLEngine_Boolean_Value, element);
    if (!value) return;
    // Only the first element may lack a position; later ones must have one that fits, or an
    // unlabelled element further on could be taken for a switch it doesn't belong to. With
    // positions 157 and 442 and mask 0x100, 157 is refused and the walk stops at 442. The name is
    // tested again at each step because `next` leads to siblings of other names too.
    if (!answers(value)) {
        do {
            value = value->next;
        } while (value && !(value->name.CaseInsensitiveStartsWith(kXMLEngine_Boolean_Value) &&
                            !Attribute(kXMLEngine_position_Attribute, value).empty() && answers(value)));
        if (!value) return;
    }
    MarkRepeatsRead(value, nullptr);
    const bool on = IsTrue(kXMLEngine_value_Attribute, value);
    ApplySwitch(mask, on);
}

// The text is fetched before anything is added, so a missing or empty calculation gives nullptr
// and leaves no `Calculation` behind. A wrapper that the caller has already made stays in the
// document, empty.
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
    // The index is appended to the step's UUID text so that the calculations of one step get
    // different texts: index 2 ends in `_2`.
    ObjectTransferUtility::EmbedCalculation(transfer.get(), *mXML, calculation, text, context, file, name,
                                            GetStepUUIDText() + u"_" + unistring::NumToString(index));
    return calculation;
}

// Every calculation stands in an outer "Calculation" told apart by its "position"; the inner element bears the
// caller's name, so that calculations named otherwise come back too.
bool V1_ScriptStepXML::DeserializeCalculation(Node* element, int16_t index, const unistring& name) {
    // Returns true only when a non-empty formula was extracted and the step accepted it. When no
    // fitting element is found, the slot keeps what it held, which matters to callers that ignore
    // the result.
    if (!element || !mStep.IsStepIDValid()) return false;
    const auto atIndex = [&](const Node* node) {
        const unistring position = Attribute(kXMLEngine_position_Attribute, node);
        return !position.empty() && static_cast<int16_t>(position.StringToNum()) == index;
    };
    Node* calculation = mXML->GetNextChildByName(kXMLEngine_Calculation_Tag, element);
    if (!calculation) return false;
    // A first element without a position is taken for whichever index is asked for. Otherwise the
    // walk needs an exact match: with positions 0, 1 and 2 and index 2, it passes two elements and
    // takes the third.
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
    // An empty formula is refused just like a failed extraction, so reading can't replace a stored
    // calculation with an empty one.
    if (!ObjectTransferUtility::ExtractCalculation(transfer.get(), *mXML, calculation, text, context,
                                                   file.GetTableAliasCatalog(), file, name) ||
        text.GetString().empty()) {
        return false;
    }
    const auto type = static_cast<DBDataType>(AttributeNumber(kXMLEngine_datatype_Attribute, calculation));
    return mStep.SetCalculation(mList, context, text, type, index) == Error::kNone;
}

// Writes a formula handed in as text instead of one fetched from the step, so there is no context
// key to go with it and `KUnknown` is passed. The outer element carries datatype and position as
// in `SerializeCalculation`.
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

// Leaves the step unchanged and hands the formula and its context key to the caller. The first
// `Calculation` is taken whatever its position. `text` is untouched when nothing can be extracted
// and becomes empty when the formula is empty; the result is false in both cases.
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

// Hands the formula to the caller and also stores it in the step. `index` plays no part in the
// search, which takes the first child called `name`; it only chooses the slot. `text` is filled
// before the step is asked to store the formula, so it can hold a formula even when the result is
// false.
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
    // The id is widened without its sign, so -1 is written as 65535. The cast to `int16_t` in
    // `DeserializeList` turns 65535 back into -1.
    int32_t value = static_cast<uint16_t>(mStep.GetExternalID());
    if (ChoosesScript(id)) {
        // Here the number comes from the flag, 2 when `kByName` is set and 1 otherwise, and the
        // external id isn't written.
        value = mStep.Has(StepFlag::PerformScript::kByName) ? kScriptByName : kScriptFromList;
    } else if (id == StepId::kLoop) {
        value = StepChoice::LoopFlush::kAlways;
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
    // A missing list and a list without a number are treated alike: the step stays as it is.
    if (text.empty()) return;
    const StepId id = mStep.Id();
    const int64_t value = text.StringToNum();
    // A step without a choice is written with the value 0, and a loop without a flush type as flushing always; both
    // are read back as they were.
    if (id != StepId::kLoop && id != StepId::kAVPlayerSetPlaybackState && (value != 0 || ChoosesScript(id))) {
        mStep.SetFlag(StepFlag::kChoice, true);
        MarkModified();
    }
    if (ChoosesScript(id)) {
        // Only 2 has an effect. With 1 the flag isn't touched, so choosing from the list relies on
        // `kByName` being clear beforehand.
        if (value == kScriptByName) {
            mStep.SetFlag(StepFlag::PerformScript::kByName, true);
            MarkModified();
        }
    } else if (id == StepId::kLoop) {
        if (value == StepChoice::LoopFlush::kAlways) return;
        // The value and its flag belong together: `SerializeList` looks into the slot only when
        // `kFlushType` is set.
        mStep.SetListValue(mList, kLoopFlushSlot, static_cast<int32_t>(value));
        mStep.SetFlag(StepFlag::Loop::kFlushType, true);
    } else {
        mStep.SetExternalID(static_cast<int16_t>(value));
        MarkModified();
    }
}

// File paths, and the options of a workbook that a step saves

namespace {

/// The slots of a workbook's options.
constexpr int16_t kUseFieldNamesSlot = 0;
// Both slots are used with the numeric data calls. The table below numbers calculation slots,
// where 0 and 1 mean the worksheet and the title.
constexpr int16_t kWorkbookRecordsSlot = 1;

struct WorkbookCalculation {
    std::u16string_view type;
    int16_t slot;
};
// Each `type` names the parameter when writing and selects the slot when reading. Both directions
// use this table, so a new entry takes effect in both.
constexpr WorkbookCalculation kWorkbookCalculations[] = {
    {kXMLEngine_Worksheet_Tag, 0}, {kXMLEngine_Title_Tag, 1}, {kXMLEngine_Subject_Tag, 2}, {kXMLEngine_Author_Tag, 3}};
/// Which records the workbook holds: its labels.
constexpr int16_t kBrowsedRecords = 1;
constexpr int16_t kCurrentRecord = 2;

}  // namespace

// Writes nothing unless the step has `kPath`. The path list comes first because the mail and open
// switches, the file type and the workbook are all attached to its element.
ScriptStepXML::Node* V1_ScriptStepXML::SerializeFileNames(Node* element, int16_t list) {
    if (!element || !mXML || !mStep.Has(StepFlag::kPath)) return nullptr;
    std::vector<UniversalPath> paths;
    mStep.GetUniversalPathList(mList, paths, list, false);
    Node* pathList = ObjectTransferUtility::EmbedUniversalPathList(*mXML, element, paths);
    if (!pathList) return nullptr;
    if (mStep.Has(StepFlag::kCreateEmail))
        SetAttribute(kXMLEngine_CreateMail_Attribute, kXMLEngine_True_Value, pathList);
    if (mStep.Has(StepFlag::kAutoOpen)) SetAttribute(kXMLEngine_AutoOpen_Attribute, kXMLEngine_True_Value, pathList);

    const std::unique_ptr<TFTranslationProfile> profile = mStep.GetProfile(mList);
    if (!profile) return pathList;
    SetAttribute(kXMLEngine_fileType_Attribute, profile->GetFileType().GetQuadAsText(), pathList);
    if (profile->GetFileType() != TFTranslationData::FTExcel2007Export) return pathList;

    Node* workbook = mXML->AddChild(kXMLEngine_Excel_Tag, {}, pathList);
    // The table is walked from its end, so the author is handled first and the worksheet last. The
    // reader goes by type and doesn't depend on this order.
    for (auto it = std::rbegin(kWorkbookCalculations); it != std::rend(kWorkbookCalculations); ++it) {
        SerializeCalculation(AddParameter(workbook, it->type), DBDataType::kText, it->slot, kCalculationName);
    }
    Node* names = mXML->AddChild(kXMLEngine_Boolean_Value, {}, workbook);
    SetAttribute(kXMLEngine_type_Attribute, Label(StringId::kStepUseFieldNamesAsHeaders.id), names);
    // The stored number runs opposite to the document: 0 means that field names are used and is
    // written as true. The reader stores 0 for true and 1 for false.
    SetAttribute(kXMLEngine_value_Attribute, TrueFalse(mStep.GetNumericData<int16_t>(mList, kUseFieldNamesSlot) == 0),
                 names);
    const auto records = mStep.GetNumericData<int16_t>(mList, kWorkbookRecordsSlot);
    // For 0 neither name nor number is written. For 1 and 2 the name is a label; another number,
    // such as 5, is written as its own digits.
    if (records != 0) {
        const unistring name = records == kBrowsedRecords  ? Label(StringId::kStepBrowsedRecords.id)
                               : records == kCurrentRecord ? Label(StringId::kStepCurrentRecord.id)
                                                           : unistring::NumToString(records);
        SetAttribute(kXMLEngine_name_Attribute, name, workbook);
        SetNumberAttribute(kXMLEngine_value_Attribute, records, workbook);
    }
    return pathList;
}

// A document without a path list leaves the step's paths as they are.
void V1_ScriptStepXML::DeserializeFileNames(Node* element, int16_t list) {
    if (!element || !mStep.IsStepIDValid()) return;
    std::vector<UniversalPath> paths;
    Node* pathList = ObjectTransferUtility::ExtractUniversalPathList(*mXML, element, paths);
    if (!pathList) return;
    mStep.SetUniversalPathList(mList, paths, list);
    uint32_t flags = mStep.GetFlags() | StepFlag::kPath;

    const unistring type = Attribute(kXMLEngine_fileType_Attribute, pathList);
    if (!type.empty()) {
        std::unique_ptr<TFTranslationProfile> profile = mStep.GetProfile(mList);
        // The step's own profile is preferred, so settings it already carries are kept. The type
        // in the document creates a profile only where there is none.
        if (!profile) profile = TFTranslationProfile::Create(QuadChar::FromText(type));
        const QuadChar fileType = QuadChar::FromText(type);
        if (fileType == TFTranslationData::FTExcel2007Export) {
            if (Node* workbook = mXML->GetNextChildByName(kXMLEngine_Excel_Tag, pathList)) {
                const unistring records = Attribute(kXMLEngine_value_Attribute, workbook);
                // A workbook without a number is read as holding the browsed records, which is 1.
                mStep.SetNumericData<int16_t>(
                    mList, records.empty() ? int16_t{kBrowsedRecords} : static_cast<int16_t>(records.StringToNum()),
                    kWorkbookRecordsSlot);
                const bool useNames =
                    IsTrue(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_Boolean_Value, workbook));
                mStep.SetNumericData<int16_t>(mList, useNames ? 0 : 1, kUseFieldNamesSlot);
                for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, workbook); node;
                     node = node->next) {
                    const unistring parameterType = Attribute(kXMLEngine_type_Attribute, node);
                    // The type attribute alone decides where a calculation goes, so parameters may
                    // come in any order, and one with an unlisted type has no effect.
                    for (const WorkbookCalculation& calculation : kWorkbookCalculations) {
                        if (parameterType.CaseInsensitiveEqual(calculation.type)) {
                            DeserializeCalculation(node, calculation.slot, kCalculationName);
                        }
                    }
                }
            }
            // The flag follows from the file type and is set even if the path list has no workbook
            // element.
            flags |= StepFlag::kCalculation;
        } else if ((fileType == TFTranslationData::FTExcel2003 || fileType == TFTranslationData::FTExcel2007) &&
                   !paths.empty() && !paths.front().GetUserEntryFormat().empty()) {
            // Only a `TFExcelProfile` can take the file name. A profile of another kind is stored
            // below without it.
            if (auto* workbook = dynamic_cast<TFExcelProfile*>(profile.get())) {
                workbook->SetFileName(paths.front().GetUserEntryFormat());
            }
        }
        // `profile` is an object owned by this method, so changes made to it reach the step only
        // through this call.
        if (profile) mStep.SetProfile(mList, *profile);
    }
    if (IsTrue(kXMLEngine_AutoOpen_Attribute, pathList)) flags |= StepFlag::kAutoOpen;
    if (IsTrue(kXMLEngine_CreateMail_Attribute, pathList)) flags |= StepFlag::kCreateEmail;
    // Flags that the step gained during the calls above are kept by joining them with the
    // collected ones. This method therefore adds flags but clears none: without `AutoOpen` in the
    // document, `kAutoOpen` stays as it was.
    mStep.SetFlags(flags | mStep.GetFlags());
    MarkModified();
}

// Set Persistent Data: a value or the deletion of the entry, its name and its instance

ScriptStepXML::Node* V1_ScriptStepXML::SerializeSetPersistentData(Node* element) {
    namespace Slot = StepSlot::SetPersistentData;
    if (!element || !mXML || !mStep.HasDataKey()) return nullptr;
    // The wrapper is added before it is known whether there is a calculation. A step without an
    // instance leaves an empty element, from which the reader takes nothing.
    SerializeCalculation(mXML->AddChild(kXMLEngine_instanceID_Attribute, {}, element), DBDataType::kText,
                         Slot::kInstanceID, kCalculationName);
    SetAttribute(kXMLEngine_value_Attribute, mStep.GetTextData(mList, StepSlot::kMain),
                 mXML->AddChild(kXMLEngine_Name_Tag, {}, element));
    // Deletion and value exclude each other. The `Delete` element has no content; its presence is
    // the whole message.
    if (mStep.Has(StepFlag::SetPersistentData::kDelete)) {
        mXML->AddChild(kXMLEngine_Delete_Value, {}, element);
    } else {
        SerializeCalculation(mXML->AddChild(kXMLEngine_value_Attribute, {}, element), DBDataType::kText, Slot::kValue,
                             kCalculationName);
    }
    return element;
}

void V1_ScriptStepXML::DeserializeSetPersistentData(Node* element) {
    namespace Slot = StepSlot::SetPersistentData;
    if (!element || !mStep.IsStepIDValid()) return;
    // The name is plain text, not a formula. Unlike in `DeserializeText`, an empty name is passed
    // to the step as well.
    mStep.SetTextData(mList,
                      Attribute(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_Name_Tag, element)),
                      StepSlot::kMain);
    DeserializeCalculation(mXML->GetNextChildByName(kXMLEngine_instanceID_Attribute, element), Slot::kInstanceID,
                           kCalculationName);
    // Once the marker is found, a `value` element beside it is not read.
    if (mXML->GetNextChildByName(kXMLEngine_Delete_Value, element)) {
        mStep.SetFlag(StepFlag::SetPersistentData::kDelete, true);
    } else {
        DeserializeCalculation(mXML->GetNextChildByName(kXMLEngine_value_Attribute, element), Slot::kValue,
                               kCalculationName);
    }
}

}  // namespace Zelto
