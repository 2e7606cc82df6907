/*
 * Writes and reads the XML of the step parameters that name a script or pass values to one. The
 * plain perform-script elements are handed on to the Older() form, while web-script parameters,
 * the server callback and script references are handled here. A reference is resolved in the file
 * that holds the script: ScriptFile picks that file, and ExtractScriptOfFile reads the reference
 * against its catalog. A writer of a script reference takes its wrapper away again when the script
 * cannot be named. Readers store what they find in the flags and slots of mStep, which the writers
 * read back.
 */
#include <algorithm>

#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {
namespace {

namespace Flag = StepFlag::PerformScript;
namespace Slot = StepSlot::PerformScript;

const unistring kCalculationName{kXMLEngine_Calculation_Tag};

/// Where a web-script step keeps the count of its parameters and the first of them.
struct WebParameters {
    // Slot of the number of parameters; after a read it counts up to the last one found, gaps
    // included.
    int16_t countSlot;
    // Parameter i lies at firstSlot + i, so a position in the document is a slot number and not an
    // index from zero.
    int16_t firstSlot;
};

// A step that is none of these three gets 0 as its first slot, which lets the reader accept
// positions from 0 up to INT16_MAX.
WebParameters WebParametersOf(StepId id) {
    if (id == StepId::kLLMRequest || id == StepId::kLLMRequestWithTools) {
        return {StepSlot::LLM::kWebViewerParameterCount, StepSlot::LLM::kWebViewerFirstParameter};
    }
    if (id == StepId::kPerformWebScript) {
        return {StepSlot::PerformWebScript::kParameterCount, StepSlot::PerformWebScript::kFirstParameter};
    }
    return {StepSlot::PerformWebScript::kParameterCount, 0};
}

/// The callback chooses its script by name when this is its selector.
constexpr int32_t kCallbackByReference = 0;
constexpr int32_t kCallbackByCalculation = 1;

/// The file that holds the script of a step: this one, or the one that its data source names (null when that cannot be
/// opened). `keep` holds an opened file for as long as the caller needs it.
TFFileUser* ScriptFile(TFFileUser& own, const HBAbstractKey& dataSource, std::shared_ptr<DBFileUser>& keep) {
    // Without a data source the script belongs to the step's own file, and `keep` is left
    // untouched.
    if (dataSource == KNull) return &own;
    if (DBFileReference(own, dataSource).GetReferencedFileUser(keep) != Error::kNone) return nullptr;
    // The object is owned by `keep`, so the pointer must not outlive it. It is null too when the
    // opened file is not a TFFileUser.
    return dynamic_cast<TFFileUser*>(keep.get());
}

}  // namespace

// Perform Script: its older elements, each in a "Parameter" of its own

void V2_ScriptStepXML::DeserializePerformScript(Node* element) {
    // The older form reads the content; only the surrounding element is dealt with here.
    // SerializePerformScript has to use the same type name, or the two would not meet.
    UnwrapOlderAlways(element, kXMLEngine_List_Value, [&](Node* node) { Older().DeserializePerformScript(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializePerformScript(Node* element) {
    return WrapOlderAlways(element, kXMLEngine_List_Value,
                           [&](Node* node) { return Older().SerializePerformScript(node); });
}

void V2_ScriptStepXML::DeserializePerformScriptParameter(Node* element) {
    UnwrapOlderAlways(element, kXMLEngine_Parameter_Tag,
                      [&](Node* node) { Older().DeserializePerformScriptParameter(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializePerformScriptParameter(Node* element) {
    return WrapOlderAlways(element, kXMLEngine_Parameter_Tag,
                           [&](Node* node) { return Older().SerializePerformScriptParameter(node); });
}

// The parameters that a web viewer's function is given, one calculation each

ScriptStepXML::Node* V2_ScriptStepXML::SerializePerformWebScriptParameter(Node* element) {
    if (!element || !mXML) return nullptr;
    const WebParameters where = WebParametersOf(mStep.Id());
    // The stored count is limited before use: below zero it becomes 0, and it is capped so that
    // the last slot, firstSlot + count - 1, still fits an int16_t. With a first slot of 0 the cap
    // is 32768 and the last slot 32767.
    const int32_t count = std::clamp(mStep.GetNumericData<int32_t>(mList, where.countSlot), 0,
                                     static_cast<int32_t>(INT16_MAX - where.firstSlot + 1));
    Node* parameter = IsTopLevel() ? AddParameter(element, kXMLEngine_Parameter_Tag) : nullptr;
    Node* parent = parameter ? parameter : element;
    Node* last = nullptr;
    bool wroteAny = false;
    // Runs from the last parameter down to the first. The reader goes by the position of each
    // calculation, so the order in the document does not decide the slot.
    for (int32_t i = count; i-- > 0;) {
        last = Older().SerializeCalculation(parent, DBDataType::kText, static_cast<int16_t>(where.firstSlot + i),
                                            kCalculationName);
        wroteAny = wroteAny || last;
    }
    // One empty parameter among others keeps its place: the list goes only when it holds nothing.
    if (!wroteAny) {
        if (parameter) mXML->DeleteChild(element, parameter);
        return nullptr;
    }
    return parameter ? parameter : last;
}

void V2_ScriptStepXML::DeserializePerformWebScriptParameter(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    const WebParameters where = WebParametersOf(mStep.Id());
    // Below the top level no parameter is read, and the count is set to 0 so that it does not
    // cover slots filled earlier.
    if (!IsTopLevel()) {
        mStep.SetNumericData<int32_t>(mList, 0, where.countSlot);
        return;
    }
    DBFileUser& file = mList.GetFileUser();
    const auto transfer = MakeOccurrenceTransferObject();
    // Stays -1 when no calculation is accepted, which makes the stored count 0.
    int32_t highest = -1;
    for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element); node; node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag) ||
            !Attribute(kXMLEngine_type_Attribute, node).CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) {
            continue;
        }
        for (Node* calculation = mXML->GetNextChildByName(kXMLEngine_Calculation_Tag, node); calculation;
             calculation = calculation->next) {
            if (!calculation->name.CaseInsensitiveEqual(kXMLEngine_Calculation_Tag)) continue;
            // A position outside the step's parameters would land in a slot of another option.
            const int64_t position = AttributeNumber(kXMLEngine_position_Attribute, calculation);
            if (position < where.firstSlot || position > INT16_MAX) continue;
            Text text;
            HBAbstractKey context = KUnknown;
            // A calculation that cannot be extracted leaves its slot alone and does not raise the
            // count.
            if (!ObjectTransferUtility::ExtractCalculation(transfer.get(), *mXML, calculation, text, context,
                                                           file.GetTableAliasCatalog(), file, kCalculationName)) {
                continue;
            }
            const auto type = static_cast<DBDataType>(AttributeNumber(kXMLEngine_datatype_Attribute, calculation));
            mStep.SetCalculation(mList, context, text, type, static_cast<int16_t>(position));
            // Tracks the highest index, not the number of calculations read, so gaps survive: with
            // a first slot of 5, positions 5 and 7 give indexes 0 and 2 and a count of 3, and the
            // parameter missing at 6 keeps its place.
            highest = std::max(highest, static_cast<int32_t>(position - where.firstSlot));
        }
    }
    mStep.SetNumericData<int32_t>(mList, highest + 1, where.countSlot);
}

// The callback of a script performed on the server: its script, its parameter and its state

ScriptStepXML::Node* V2_ScriptStepXML::SerializeCallbackScript(Node* element) {
    if (!element || !mXML) return nullptr;
    // The flag picks one of two forms with different parameter types, and the reader picks its
    // branch by that type. In the by-name form the parameter stays even if the calculation writes
    // nothing, so the choice itself is still told.
    if (mStep.Has(Flag::kCallbackByName)) {
        SerializeCalculation(AddParameter(element, kXMLEngine_CallbackScriptByName_Tag), DBDataType::kText,
                             Slot::kCallbackName, kCalculationName);
    } else {
        SerializeSpecifyScript_withStorePosition(element, Flag::kCallbackScript, Slot::kCallbackScript,
                                                 Flag::kCallbackFile, Slot::kCallbackFile, Flag::kCallbackParameter,
                                                 Slot::kCallbackParameter);
    }
    return element;
}

void V2_ScriptStepXML::DeserializeCallbackScript(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    // The first parameter of either type decides the callback, and the search ends there.
    for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element); node; node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) continue;
        const unistring type = Attribute(kXMLEngine_type_Attribute, node);
        if (type.CaseInsensitiveEqual(kXMLEngine_CallbackScriptReference_Tag)) {
            // The selector is stored before the script is resolved, so the callback counts as by
            // reference even if its script cannot be found.
            mStep.SetListValue(mList, Slot::kCallbackSelector, kCallbackByReference);
            DeserializeSpecifyScript_withStorePosition(node, Flag::kCallbackScript, Slot::kCallbackScript,
                                                       Flag::kCallbackFile, Slot::kCallbackFile,
                                                       Flag::kCallbackParameter, Slot::kCallbackParameter);
            return;
        }
        if (type.CaseInsensitiveEqual(kXMLEngine_CallbackScriptByName_Tag)) {
            mStep.SetFlag(Flag::kCallbackByName | Flag::kCallbackNameCalculation, true);
            MarkModified();
            mStep.SetListValue(mList, Slot::kCallbackSelector, kCallbackByCalculation);
            DeserializeCalculation(node, Slot::kCallbackName, kCalculationName);
            return;
        }
    }
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeCallbackScriptParameter(Node* element) {
    if (!element || !mXML) return nullptr;
    // Written only when there is a parameter: its reader switches the parameter on.
    Node* parameter = AddParameter(element, kXMLEngine_CallbackScriptParameter_Tag);
    if (!SerializeCalculation(parameter, DBDataType::kText, Slot::kCallbackParameter, kCalculationName)) {
        mXML->DeleteChild(element, parameter);
    }
    return element;
}

void V2_ScriptStepXML::DeserializeCallbackScriptParameter(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* parameter = FindParameter(element, kXMLEngine_CallbackScriptParameter_Tag);
    // Without the parameter the flag keeps the value it had, for instance the one from the options
    // word.
    if (!parameter) return;
    mStep.SetFlag(Flag::kCallbackParameter, true);
    MarkModified();
    DeserializeCalculation(parameter, Slot::kCallbackParameter, kCalculationName);
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeCallbackScriptState(Node* element) {
    if (!element || !mXML || !IsTopLevel()) return nullptr;
    Node* list = mXML->AddChild(kXMLEngine_List_Value, {}, AddParameter(element, kXMLEngine_CallbackScriptState_Tag));
    // Goes through uint16_t so that the number in the document is not negative: an external ID of
    // -1 is written as 65535, and the reader's cast to int16_t turns it back into -1.
    const auto value = static_cast<uint16_t>(mStep.GetExternalID());
    SetAttribute(kXMLEngine_name_Attribute, ParameterListFactory::GetMenuSelectionValue(mStep.Id(), value, 2, false),
                 list);
    SetNumberAttribute(kXMLEngine_value_Attribute, value, list);
    return list;
}

void V2_ScriptStepXML::DerializeCallbackScriptState(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element); node; node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag) ||
            !Attribute(kXMLEngine_type_Attribute, node).CaseInsensitiveEqual(kXMLEngine_CallbackScriptState_Tag)) {
            continue;
        }
        const unistring value =
            Attribute(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_List_Value, node));
        // A state without a value is passed over and the search goes on to the next one, so the
        // flag and the ID change only when a value was written.
        if (value.empty()) continue;
        mStep.SetFlag(StepFlag::kChoice, true);
        mStep.SetExternalID(static_cast<int16_t>(value.StringToNum()));
        MarkModified();
        return;
    }
}

// The script that a step names: of this file, or of the file of a data source

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyScript(Node* element, int16_t index) {
    if (!element || !mXML) return nullptr;
    // Equals `element` below the top level, which is how giveUp knows whether there is a wrapper
    // to delete.
    Node* parent = AddParameterIfTopLevel(element, kXMLEngine_ScriptReference_Tag);
    const auto giveUp = [&]() -> Node* {
        if (parent != element) mXML->DeleteChild(element, parent);
        return nullptr;
    };

    unistring name;
    mStep.AppendScriptName(mList, name, false, true);
    const HBAbstractKey script = mStep.GetReferenceKey();
    TFFileUser* own = GetTFFileUser();
    // A script without a name or a definite key cannot be referred to, so no reference is written
    // at all.
    if (name.empty() || script == KNull || script == KUnknown || !own) return giveUp();
    const HBAbstractKey dataSource = mStep.GetFileReferenceKey(mList);
    // Must live to the end of the method: the catalog, the transfer object and the TFScript below
    // all work on the file that it keeps open.
    std::shared_ptr<DBFileUser> opened;
    TFFileUser* file = ScriptFile(*own, dataSource, opened);
    if (!file) return giveUp();

    TFScriptCatalog& scripts = file->GetScriptCatalog();
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &scripts);
    Node* reference =
        ObjectTransferUtility::EmbedScriptReference(transfer.get(), *mXML, parent, TFScript(scripts, script));
    if (!reference) return giveUp();
    // Comes after the script reference has succeeded, because giveUp cannot remove a data source
    // written straight into `element`. It goes under the same parent as the reference, where
    // ExtractScriptOfFile looks for it.
    if (dataSource != KNull) {
        ObjectTransferUtility::EmbedDataSourceReference(transfer.get(), *mXML, parent, dataSource, *own, true);
    }
    Older().SerializeRepetitionCalc_INTERNAL(mXML->AddChild(kXMLEngine_repetition_Attribute, {}, reference), index);
    return reference;
}

void V2_ScriptStepXML::DeserializeSpecifyScript(Node* element, int16_t index) {
    if (!element || !mStep.IsStepIDValid()) return;
    // At the top level the reference sits in a typed parameter. When nested, or when that
    // parameter is missing, the element itself may be searched instead.
    Node* source = IsTopLevel() ? FindParameter(element, kXMLEngine_ScriptReference_Tag) : nullptr;
    if (!source) {
        // The callback step names its script in the perform-script parameters unless it has a reference.
        if (mStep.Id() == StepId::kPerformScriptOnServerWithCallback) return;
        source = element;
    }
    TFFileUser* own = GetTFFileUser();
    if (!own) return;

    Node* reference = mXML->GetNextChildByName(kXMLEngine_ScriptReference_Tag, source);
    const HBAbstractKey script =
        ExtractScriptOfFile(source, reference, &ObjectTransferUtility::ExtractScriptReference, *own,
                            [&](const HBAbstractKey& dataSource) { mStep.SetFileReferenceKey(mList, dataSource); });
    // Stored whatever the extraction gave, KUnknown included, whereas the callback form below
    // keeps its old script in that case.
    mStep.SetScriptKey(script);
    Older().DeserializeRepetitionCalc_INTERNAL(mXML->GetNextChildByName(kXMLEngine_repetition_Attribute, reference),
                                               index);
}

HBAbstractKey V2_ScriptStepXML::ExtractScriptOfFile(Node* holder, Node* reference, ScriptExtractor extract,
                                                    TFFileUser& own,
                                                    const std::function<void(const HBAbstractKey&)>& keepSource) {
    // Tied to the step's own catalog, which suits a script of this file and the lookup of the data
    // source.
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &own.GetScriptCatalog());
    if (!mXML->GetNextChildByName(kXMLEngine_DataSourceReference_Tag, holder)) {
        return extract(transfer.get(), *mXML, holder, own.GetScriptCatalog(), {});
    }
    // The script lies in the file of a data source, which the writer names beside it: resolve it there.
    const HBAbstractKey dataSource =
        ObjectTransferUtility::ExtractDataSourceReference(transfer.get(), *mXML, holder, own);
    // Handed over before the file is opened, so the step keeps its data source even when that file
    // is not available.
    keepSource(dataSource);
    std::shared_ptr<DBFileUser> opened;
    TFFileUser* file = ScriptFile(own, dataSource, opened);
    // The other file cannot be opened: the document's id stands for the script.
    if (!file) return KeyOfWrittenId(Attribute(kXMLEngine_id_Attribute, reference), KUnknown);
    // A second transfer object is needed, since the first one is tied to the catalog of the step's
    // own file.
    const auto other = MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
    return extract(other.get(), *mXML, holder, file->GetScriptCatalog(), {});
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyScript_withStorePosition(Node* element, uint32_t scriptFlag,
                                                                                int16_t scriptSlot, uint32_t fileFlag,
                                                                                int16_t fileSlot, uint32_t, int16_t) {
    if (!element || !mXML) return nullptr;
    // Same course as SerializeSpecifyScript, but script and data source come from the flags and
    // slots passed in, so that a step can hold this script beside its main one.
    Node* parent = AddParameterIfTopLevel(element, kXMLEngine_CallbackScriptReference_Tag);
    const auto giveUp = [&]() -> Node* {
        if (parent != element) mXML->DeleteChild(element, parent);
        return nullptr;
    };

    unistring name;
    mStep.AppendScriptName(mList, name, scriptFlag, scriptSlot, fileFlag, fileSlot, false, true);
    const HBAbstractKey script = mStep.GetScriptKeyWithStorePosition(mList, scriptFlag, scriptSlot);
    TFFileUser* own = GetTFFileUser();
    if (name.empty() || script == KNull || script == KUnknown || !own) return giveUp();
    const HBAbstractKey dataSource = mStep.GetFileReferenceKeyWithStorePosition(mList, fileFlag, fileSlot);
    std::shared_ptr<DBFileUser> opened;
    TFFileUser* file = ScriptFile(*own, dataSource, opened);
    if (!file) return giveUp();

    TFScriptCatalog& scripts = file->GetScriptCatalog();
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &scripts);
    Node* reference =
        ObjectTransferUtility::EmbedCallbackScriptReference(transfer.get(), *mXML, parent, TFScript(scripts, script));
    if (!reference) return giveUp();
    if (dataSource != KNull) {
        ObjectTransferUtility::EmbedDataSourceReference(transfer.get(), *mXML, parent, dataSource, *own, true);
    }
    return reference;
}

void V2_ScriptStepXML::DeserializeSpecifyScript_withStorePosition(Node* element, uint32_t scriptFlag,
                                                                  int16_t scriptSlot, uint32_t fileFlag,
                                                                  int16_t fileSlot, uint32_t repetitionFlag,
                                                                  int16_t repetitionSlot) {
    if (!element || !IsTopLevel() || !mStep.IsStepIDValid()) return;
    // The caller may pass the wanted parameter or an earlier sibling; the walk goes forward only.
    Node* parameter = element;
    while (parameter && !(parameter->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag) &&
                          Attribute(kXMLEngine_type_Attribute, parameter)
                              .CaseInsensitiveEqual(kXMLEngine_CallbackScriptReference_Tag))) {
        parameter = parameter->next;
    }
    if (!parameter) return;
    TFFileUser* own = GetTFFileUser();
    if (!own) return;

    Node* reference = mXML->GetNextChildByName(kXMLEngine_CallbackScriptReference_Tag, parameter);
    const HBAbstractKey script =
        ExtractScriptOfFile(parameter, reference, &ObjectTransferUtility::ExtractCallbackScriptReference, *own,
                            [&](const HBAbstractKey& dataSource) {
                                mStep.SetFileReferenceKeyWithStorePosition(mList, fileFlag, fileSlot, dataSource);
                            });
    // An unresolved script leaves the slot as it is, though the data source may have been stored
    // by then.
    if (script != KNull && script != KUnknown) {
        mStep.SetScriptKeyWithStorePosition(mList, scriptFlag, scriptSlot, script);
    }
    Node* repetition = mXML->GetNextChildByName(kXMLEngine_repetition_Attribute, reference);
    Older().DeserializeRepetitionCalc_INTERNAL(repetition, repetitionSlot);
    // A repetition in the document turns the option on. A flag that is kCalculation alone is left
    // out; with other bits present the whole of repetitionFlag is set. For the callback these
    // arguments are the flag and slot of its parameter.
    if (repetition && (repetitionFlag & ~StepFlag::kCalculation) != 0) mStep.SetFlag(repetitionFlag, true);
}

}  // namespace Zelto
