/*
 * Carries parameters of a script step between mStep and an XML tree: layout references, transition
 * animations, sort orders, the restore flag, and the field or variable a step works on, with its
 * repetition. The serializers add child nodes below the element they are given, and the
 * deserializers look for the same children and store what they find in the step held by mList. The
 * choice or flag that selects a variant is handled before the content that depends on it. A field
 * is stored before its repetition is read, because the repetition is merged into the field
 * specification already in the slot.
 */
#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/LayoutTransitionAnimations.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"
#include "strings/step_labels.h"

namespace Zelto {
namespace {

const unistring kCalculationName{kXMLEngine_Calculation_Tag};
const unistring kVariableName{kXMLEngine_Variable_Tag};

/// What a layout reference names, by the step's list value.
constexpr int16_t kOriginalLayout = 1;
// The value 2 has no constant here: a step with that choice gets a reference that carries the
// number alone, and reading it back sets nothing but the number.
constexpr int16_t kLayoutByNameCalculation = 3;
constexpr int16_t kLayoutByNumberCalculation = 4;
constexpr int16_t kSpecificLayout = 5;

/// Whether the specification names no field.
bool NamesNoField(const DBFieldSpec& field) {
    // The variable test comes first, so a variable counts as a target whatever its field key
    // holds.
    return !ScriptStep::IsVariable(field) && (field.GetFieldKey() == KUnknown || field.GetFieldKey() == KNull);
}

// Both constants stand for "no usable key", so a key that was looked up has to pass this test
// before it is stored in the step.
bool IsKnownKey(const HBAbstractKey& key) { return key != KUnknown && key != KNull; }

}  // namespace

// Layout reference

ScriptStepXML::Node* V1_ScriptStepXML::SerializeLayoutReference(Node* element) {
    if (!element || !mXML) return nullptr;
    // The tag depends on IsEmbedded(), and DeserializeLayoutReference picks it by the same test.
    // If the two differed, the reader would find no reference and leave the step as it was.
    Node* reference = mXML->AddChild(
        IsEmbedded() ? kXMLEngine_LayoutReferenceContainer_Tag : kXMLEngine_LayoutReference_Tag, {}, element);
    const int16_t choice = mStep.GetExternalID();
    // The number is written for every choice, since the reader decides from it alone which content
    // to expect.
    SetNumberAttribute(kXMLEngine_value_Attribute, choice, reference);

    if (choice == kLayoutByNameCalculation || choice == kLayoutByNumberCalculation) {
        SerializeCalculation(reference, DBDataType::kText, StepSlot::Layout::kCalculation, kCalculationName);
    } else if (choice == kOriginalLayout) {
        // The label is for whoever reads the XML; the reader takes this choice from the number and
        // ignores the text.
        mXML->AddChild(kXMLEngine_Label_Value, Label(StringId::kStepOriginalLayout.id), reference);
    } else if (choice == kSpecificLayout) {
        // Starts from the step's own file and moves to another only if the step uses external
        // layouts and its table occurrence yields the file of its base table.
        DBFileUser* file = &mList.GetFileUser();
        HBAbstractKey dataSource = KNull;
        if (mStep.Has(StepFlag::GoToRelatedRecord::kUseExternalLayouts)) {
            const DBTableAlias occurrence(file->GetTableAliasCatalog(), mStep.GetTableAliasKey(mList, StepSlot::kMain));
            if (DBFileUser* other = occurrence.GetBaseTableFile()) file = other;
            dataSource = occurrence.GetDefinition().dataSource;
            // A source that is the file itself is treated as no source. The reader takes a missing
            // data source reference to mean its own file, so none may be written here.
            if (dataSource == KLocalToFile) dataSource = KNull;
        }
        // The layout key has meaning only within the file that holds the layout, so the catalog is
        // built on the file chosen above.
        TFLayoutCatalog layouts(*file);
        const auto transfer = MakeTransferObject(kObjectTransferType_Layouts, &layouts);
        ObjectTransferUtility::EmbedLayoutReference(transfer.get(), *mXML, reference,
                                                    TFLayout(layouts, mStep.GetReferenceKey()));
        if (dataSource != KNull) {
            // The data source is looked up in the step's own file, even when the layout came from
            // the other one.
            ObjectTransferUtility::EmbedDataSourceReference(transfer.get(), *mXML, reference, dataSource,
                                                            mList.GetFileUser(), true);
        }
    }
    return reference;
}

void V1_ScriptStepXML::DeserializeLayoutReference(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* reference = mXML->GetNextChildByName(
        IsEmbedded() ? kXMLEngine_LayoutReferenceContainer_Tag : kXMLEngine_LayoutReference_Tag, element);
    if (!reference) return;
    const auto choice = static_cast<int16_t>(AttributeNumber(kXMLEngine_value_Attribute, reference));
    // The choice is stored before any content is resolved, so it stays set even if the layout
    // cannot be found later.
    mStep.SetExternalID(choice);
    MarkModified();
    if (choice == kLayoutByNameCalculation || choice == kLayoutByNumberCalculation) {
        DeserializeCalculation(reference, StepSlot::Layout::kCalculation, kCalculationName);
        return;
    }
    if (choice != kSpecificLayout) return;

    DBFileUser& own = mList.GetFileUser();
    HBAbstractKey layout;
    // Without a data source reference the layout is sought in the step's own file.
    if (!mXML->GetNextChildByName(kXMLEngine_DataSourceReference_Tag, reference)) {
        TFLayoutCatalog layouts(own);
        const auto transfer = MakeTransferObject(kObjectTransferType_Layouts, &layouts);
        layout = ObjectTransferUtility::ExtractLayoutReference(transfer.get(), *mXML, reference, layouts);
        // The node to report is the layout reference nested in this one, or this one itself if
        // none is nested.
        Node* named = mXML->GetNextChildByName(kXMLEngine_LayoutReference_Tag, reference);
        // A layout that is not found goes to the taker when one is set, which can deal with
        // layouts that are read later; otherwise it is named as unresolved. A layout that is found
        // takes the else branch with true.
        if (!IsKnownKey(layout) && mTakeLayoutReference) {
            mTakeLayoutReference(named ? named : reference);
        } else {
            NameUnresolved(named ? named : reference, IsKnownKey(layout));
        }
    } else {
        // The layout lies in the file of a data source: find it there, or keep its id when that file is out of reach.
        TFLayoutCatalog ownLayouts(own);
        const auto transfer = MakeTransferObject(kObjectTransferType_Layouts, &ownLayouts);
        // The data source key belongs to the step's own file, hence the transfer object built on
        // that file's layouts. The search for the layout itself needs a second one, built on the
        // other file.
        const HBAbstractKey dataSource =
            ObjectTransferUtility::ExtractDataSourceReference(transfer.get(), *mXML, reference, own);
        std::shared_ptr<DBFileUser> other;
        // The key is tested before the file is asked for, and the file counts as reached only if
        // the call reports no error and also fills the pointer.
        if (IsKnownKey(dataSource) && DBFileReference(own, dataSource).GetReferencedFileUser(other) == Error::kNone &&
            other) {
            TFLayoutCatalog layouts(*other);
            const auto remote = MakeTransferObject(kObjectTransferType_Layouts, &layouts);
            layout = ObjectTransferUtility::ExtractLayoutReference(remote.get(), *mXML, reference, layouts);
        } else {
            layout = KeyOfWrittenId(
                Attribute(kXMLEngine_id_Attribute, mXML->GetNextChildByName(kXMLEngine_LayoutReference_Tag, reference)),
                KUnknown);
        }
    }
    // A key that is still unknown is not stored, so the step keeps the layout key it had.
    if (IsKnownKey(layout)) mStep.SetLayoutKey(layout);
}

// Transition animation

ScriptStepXML::Node* V1_ScriptStepXML::SerializeTransitionAnimation(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* animation = mXML->AddChild(kXMLEngine_Animation_Tag, {}, element);
    // A step without a value in this slot is written as 0.
    const int32_t value = mStep.GetListValueOr(mList, ScriptStep::kAnimationSlot, 0);
    unistring name;
    for (const auto& entry : LayoutTransitionAnimations::menuItemValuesAndStrIDs) {
        // If no menu entry has this value, the name stays empty while the number is still written.
        // Only the number is read back.
        if (static_cast<int32_t>(entry.value) == value) name = Label(entry.name.id);
    }
    SetAttribute(kXMLEngine_name_Attribute, name, animation);
    SetNumberAttribute(kXMLEngine_value_Attribute, value, animation);
    return animation;
}

void V1_ScriptStepXML::DeserializeTransitionAnimation(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    const unistring value =
        Attribute(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_Animation_Tag, element));
    // A missing or empty value leaves the slot alone, whereas a written "0" is stored as 0.
    if (!value.empty())
        mStep.SetListValue(mList, ScriptStep::kAnimationSlot, static_cast<int32_t>(value.StringToNum()));
}

// Sort order

ScriptStepXML::Node* V1_ScriptStepXML::SerializeSpecifySort(Node* element) {
    // A sort order is written only while the step's restore flag is set, and an empty one yields
    // no node at all.
    if (!element || !mXML || !mStep.Has(StepFlag::kRestore)) return nullptr;
    DBSortSpec sort;
    mStep.GetSortSpec(mList, sort);
    if (sort.empty()) return nullptr;
    const auto transfer = MakeOccurrenceTransferObject();
    return ObjectTransferUtility::EmbedSortSpecification(transfer.get(), *mXML, element, sort, mList.GetFileUser());
}

void V1_ScriptStepXML::DeserializeSpecifySort(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    const auto transfer = MakeOccurrenceTransferObject();
    const DBSortSpec sort = ObjectTransferUtility::ExtractSortSpecification(transfer.get(), *mXML, element, KUnknown,
                                                                            mList.GetFileUser(), {});
    // The order read replaces the step's own without a look at the restore flag, so this does not
    // depend on whether DeserializeRestore has run.
    mStep.SetSortSpec(mList, sort);
}

// Restore

ScriptStepXML::Node* V1_ScriptStepXML::SerializeRestore(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* restore = mXML->AddChild(kXMLEngine_Restore_Tag, {}, element);
    SetAttribute(kXMLEngine_value_Attribute, TrueFalse(mStep.Has(StepFlag::kRestore)), restore);
    return restore;
}

void V1_ScriptStepXML::DeserializeRestore(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    const std::optional<bool> value =
        ReadBoolean(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_Restore_Tag, element));
    // No value is different from false: without one the flag keeps its state and the step is not
    // marked modified.
    if (!value) return;
    mStep.SetFlag(StepFlag::kRestore, *value);
    MarkModified();
}

// The field a step works on, and the field or variable it puts its result into

ScriptStepXML::Node* V1_ScriptStepXML::EmbedStepFieldReference(Node* element, const DBFieldSpec& field) {
    const auto transfer = MakeTransferObject(kObjectTransferType_Fields, nullptr);
    return ObjectTransferUtility::EmbedFieldReference(transfer.get(), *mXML, element, field, mList.GetFileUser(), true,
                                                      false);
}

DBFieldSpec V1_ScriptStepXML::ExtractStepFieldReference(Node* element) {
    // Reading resolves the field against the table occurrences of the step's file, so the transfer
    // object is one for occurrences, not the one for fields used in writing.
    const auto transfer = MakeOccurrenceTransferObject();
    return ObjectTransferUtility::ExtractFieldReference(transfer.get(), *mXML, element,
                                                        mList.GetFileUser().GetTableAliasCatalog(), {});
}

ScriptStepXML::Node* V1_ScriptStepXML::SerializeSpecifyField(Node* element) {
    if (!element || !mXML || !mStep.Has(StepFlag::kField)) return nullptr;
    const DBFieldSpec field = mStep.GetFieldSpec();
    Node* reference = EmbedStepFieldReference(element, field);
    // The repetition hangs below the field reference, so it can be written only once that node
    // exists.
    if (reference) SerializeRepetition_INTERNAL(reference, field, ScriptStep::kTargetRepetitionSlot);
    return reference;
}

void V1_ScriptStepXML::DeserializeSpecifyField(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    const DBFieldSpec field = ExtractStepFieldReference(element);
    if (!IsKnownKey(field.GetFieldKey())) {
        // A field that cannot be resolved is passed over, and the step keeps its flag, field and
        // repetition.
        mXML->PassOverUnresolved(mXML->GetNextChildByName(kXMLEngine_FieldReference_Tag, element));
        return;
    }
    mStep.SetFlag(StepFlag::kField, true);
    MarkModified();
    // Must precede the repetition: DeserializeRepetition_INTERNAL fetches the specification from
    // slot 0, changes its repetition and stores it again.
    mStep.SetFieldSpec(mList, field, 0);
    DeserializeRepetition_INTERNAL(mXML->GetNextChildByName(kXMLEngine_FieldReference_Tag, element),
                                   ScriptStep::kTargetRepetitionSlot, 0);
}

// A target's repetition calculation stands in the slot where the step keeps the repetition of its field, which is
// where running the step looks for it; the target's own slot holds the name of a variable.
ScriptStepXML::Node* V1_ScriptStepXML::SerializeSpecifyTarget(Node* element, const DBFieldSpec& given, int16_t index) {
    if (!element || !mXML) return nullptr;
    DBFieldSpec field = given;
    // A caller that passes no field gets the one the step keeps in slot 0, provided the field flag
    // says there is one. With neither, nothing is written.
    if (NamesNoField(given)) {
        if (!mStep.Has(StepFlag::kField)) return nullptr;
        field = mStep.GetFieldSpec(mList, 0);
    }
    // For a variable, index is the slot of its name; a field does not use index at all.
    Node* target = ScriptStep::IsVariable(field) ? SerializeText(element, false, kVariableName, index)
                                                 : EmbedStepFieldReference(element, field);
    if (target) SerializeRepetition_INTERNAL(target, field, ScriptStep::kTargetRepetitionSlot);
    return target;
}

void V1_ScriptStepXML::DeserializeSpecifyTarget(Node* element, int32_t fieldIndex, int16_t index) {
    if (!element || !mStep.IsStepIDValid()) return;
    const auto slot = static_cast<int16_t>(fieldIndex);
    // Starts with no known key, so that nothing is stored unless one of the branches below
    // supplies a target.
    DBFieldSpec field(KUnknown, KUnknown);
    Node* variable = mXML->GetNextChildByName(kXMLEngine_Variable_Tag, element);
    // A variable element takes precedence: if one is present, a field reference beside it is not
    // read.
    if (variable) {
        field = DBFieldSpec::Variable();
        DeserializeText(element, kVariableName, index);
    } else {
        field = ExtractStepFieldReference(element);
        NameUnresolved(mXML->GetNextChildByName(kXMLEngine_FieldReference_Tag, element),
                       IsKnownKey(field.GetFieldKey()));
    }
    if (IsKnownKey(field.GetFieldKey())) {
        mStep.SetFlag(StepFlag::kField, true);
        MarkModified();
        mStep.SetFieldSpec(mList, field, slot);
    }
    // Runs after the target is stored, since it changes the specification in that same slot. The
    // repetition is looked for below whichever element named the target.
    DeserializeRepetition_INTERNAL(
        variable ? variable : mXML->GetNextChildByName(kXMLEngine_FieldReference_Tag, element),
        ScriptStep::kTargetRepetitionSlot, slot);
}

// Repetitions of fields and targets

ScriptStepXML::Node* V1_ScriptStepXML::SerializeRepetition_INTERNAL(Node* element, const DBFieldSpec& field,
                                                                    int16_t index) {
    if (!element || !mXML) return nullptr;
    Node* repetition = mXML->AddChild(kXMLEngine_repetition_Attribute, {}, element);
    // A fixed repetition is written as the text of a calculation, so 3 becomes a calculation
    // reading "3". For 0 or less, the calculation in the step's slot is written instead, and the
    // repetition node stays empty if that slot has no text.
    if (field.GetRepetition() > 0) {
        SerializeRepetitionCalcByString(repetition, DBDataType::kText, unistring::NumToString(field.GetRepetition()),
                                        index, kCalculationName);
    } else {
        SerializeRepetitionCalc_INTERNAL(repetition, index);
    }
    // Returns the field or variable node it was given, not the repetition node added below it.
    return element;
}

// Only a text that is wholly a decimal number is a fixed repetition; a formula, even one that begins with digits,
// stays a calculation.
void V1_ScriptStepXML::DeserializeRepetition_INTERNAL(Node* element, int16_t index, int32_t fieldIndex) {
    Node* repetition = element ? mXML->GetNextChildByName(kXMLEngine_repetition_Attribute, element) : nullptr;
    if (!repetition || !mStep.IsStepIDValid()) return;
    const auto slot = static_cast<int16_t>(fieldIndex);
    DBFieldSpec field = mStep.GetFieldSpec(mList, slot);

    unistring text;
    HBAbstractKey context = KUnknown;
    const bool hasCalculation = ReadRepetitionText(repetition, text, context);
    // Without a calculation, the number may stand in the value attribute of the repetition.
    if (!hasCalculation) text = Attribute(kXMLEngine_value_Attribute, repetition);
    const std::optional<int64_t> fixed = text.ToInteger();
    // The specification holds 16 bits, so only 1 to 32767 is fixed. "3" gives repetition 3; "3 +
    // 1" is no integer, and "0" or "40000" is out of range, so these go to the branch below.
    // Without the upper bound, the cast would turn 40000 into -25536.
    if (fixed && *fixed > 0 && *fixed <= INT16_MAX) {
        field.SetRepetition(static_cast<int16_t>(*fixed));
    } else {
        // Drops any fixed number the specification held, so that the calculation decides the
        // repetition.
        field.SetRepetition(DBFieldSpec::kAnyRepetition);
        if (hasCalculation) {
            DeserializeRepetitionCalcByString(repetition, text, index, kCalculationName);
        } else {
            // Reached when no calculation text was read; the call does nothing if the node has no
            // calculation child.
            DeserializeRepetitionCalc_INTERNAL(repetition, index);
        }
    }
    // field is a local copy, so the new repetition takes effect only when it is stored back in the
    // same slot.
    mStep.SetFieldSpec(mList, field, slot);
}

}  // namespace Zelto
