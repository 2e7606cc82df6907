/*
 * Puts the common parts of a step into typed "Parameter" elements and leaves most of their content
 * to the older form reached through Older(). WrapOlder and UnwrapOlder carry that scheme: at top
 * level they add or find the parameter, and deeper down they work on the given element directly.
 * Calculations need a search of their own because several may share a type, and switches are found
 * by their mask. Window options are composed here from calculations, a layout reference and
 * attributes, with an InnerForm in place while the nested parts are handled.
 */
#include "datacore/schema/DBFieldSpec.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {
namespace {

/// The calculation element inside every calculation parameter bears this name; the parameter's type carries the
/// caller's.
const unistring kCalculationName{kXMLEngine_Calculation_Tag};

/// The window steps that show a layout write a layout reference in place of "Select".
bool ShowsLayout(StepId id) {
    return id == StepId::kGoToRelatedRecord || id == StepId::kNewWindow || id == StepId::kGoToRecordList;
}

// Moving or resizing a window has bounds but no layout, so that step gets both "Bounds" and
// "Select". Setting a window title has neither bounds nor layout and gets "Rename" and "Select".
bool HasBounds(StepId id) { return ShowsLayout(id) || id == StepId::kMoveResizeWindow; }

/// Set LLM Account keeps its certificate switch only for one kind of account.
constexpr int16_t kAccountKindWithCertificateSwitch = 20;

}  // namespace

// Wrapping the older forms

ScriptStepXML::Node* V2_ScriptStepXML::WrapOlder(Node* element, View type, const Writer& write) {
    if (!element || !mXML) return nullptr;
    // The parameter has to exist before the older writer runs, as it is the element that the
    // writer fills.
    Node* parameter = IsTopLevel() ? AddParameter(element, type) : nullptr;
    Node* result = write(parameter ? parameter : element);
    // A null result means that nothing was written, and an empty parameter would otherwise remain.
    // In an inner form nothing was added, so there is nothing to remove.
    if (parameter && !result) {
        mXML->DeleteChild(element, parameter);
        return nullptr;
    }
    // This is the node that the older writer returned, not the parameter around it.
    return result;
}

void V2_ScriptStepXML::UnwrapOlder(Node* element, View type, const Reader& read) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* parameter = IsTopLevel() ? FindParameter(element, type) : nullptr;
    // If no parameter of this type is found, the reader gets the element itself, so content that
    // stands there without a wrapper is still read.
    read(parameter ? parameter : element);
}

// Unlike WrapOlder, this adds the parameter at any depth, keeps it whatever the writer returns,
// and gives back the outer element.
ScriptStepXML::Node* V2_ScriptStepXML::WrapOlderAlways(Node* element, View type, const Writer& write) {
    if (!element || !mXML) return nullptr;
    write(AddParameter(element, type));
    return element;
}

void V2_ScriptStepXML::UnwrapOlderAlways(Node* element, View type, const Reader& read) {
    if (!element || !mStep.IsStepIDValid()) return;
    // Has no fallback to the element, unlike UnwrapOlder: without the parameter, read isn't
    // called.
    if (Node* parameter = FindParameter(element, type)) read(parameter);
}

// The wrapped kinds

void V2_ScriptStepXML::DeserializeSpecifyTarget(Node* element, int32_t fieldIndex, int16_t index) {
    // The type here must equal the one SerializeSpecifyTarget passes to WrapOlder, since the
    // parameter is found by nothing else. The same holds for each pair below.
    UnwrapOlder(element, kXMLEngine_Target_Value,
                [&](Node* node) { Older().DeserializeSpecifyTarget(node, fieldIndex, index); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyTarget(Node* element, const DBFieldSpec& field, int16_t index) {
    return WrapOlder(element, kXMLEngine_Target_Value,
                     [&](Node* node) { return Older().SerializeSpecifyTarget(node, field, index); });
}

void V2_ScriptStepXML::DeserializeRestore(Node* element) {
    UnwrapOlder(element, kXMLEngine_Restore_Tag, [&](Node* node) { Older().DeserializeRestore(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeRestore(Node* element) {
    return WrapOlder(element, kXMLEngine_Restore_Tag, [&](Node* node) { return Older().SerializeRestore(node); });
}

void V2_ScriptStepXML::DeserializeLayoutReference(Node* element) {
    UnwrapOlder(element, kXMLEngine_LayoutReferenceContainer_Tag,
                [&](Node* node) { Older().DeserializeLayoutReference(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeLayoutReference(Node* element) {
    // SerializeWindowOptions also comes through here with a window element, under an InnerForm.
    return WrapOlder(element, kXMLEngine_LayoutReferenceContainer_Tag,
                     [&](Node* node) { return Older().SerializeLayoutReference(node); });
}

void V2_ScriptStepXML::DeserializeTransitionAnimation(Node* element) {
    UnwrapOlder(element, kXMLEngine_Animation_Tag, [&](Node* node) { Older().DeserializeTransitionAnimation(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeTransitionAnimation(Node* element) {
    return WrapOlder(element, kXMLEngine_Animation_Tag,
                     [&](Node* node) { return Older().SerializeTransitionAnimation(node); });
}

void V2_ScriptStepXML::DeserializeSpecifySort(Node* element) {
    UnwrapOlder(element, kXMLEngine_SortSpecification_Tag, [&](Node* node) { Older().DeserializeSpecifySort(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifySort(Node* element) {
    return WrapOlder(element, kXMLEngine_SortSpecification_Tag,
                     [&](Node* node) { return Older().SerializeSpecifySort(node); });
}

void V2_ScriptStepXML::DeserializeSpecifyField(Node* element) {
    UnwrapOlder(element, kXMLEngine_FieldReference_Tag, [&](Node* node) { Older().DeserializeSpecifyField(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyField(Node* element) {
    return WrapOlder(element, kXMLEngine_FieldReference_Tag,
                     [&](Node* node) { return Older().SerializeSpecifyField(node); });
}

bool V2_ScriptStepXML::DeserializeCalculation(Node* element, int16_t index, const unistring& name) {
    // A null element is an accepted input: DeserializeWindowOptions passes the result of a child
    // lookup straight in, and an absent child leaves its slot alone.
    if (!element || !mStep.IsStepIDValid()) return false;
    Node* source = element;
    if (IsTopLevel()) {
        // Calculations of one name are told apart by the position of their "Calculation".
        for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element); node; node = node->next) {
            // Following next also reaches siblings of other names, hence the second check.
            if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) continue;
            const unistring type = Attribute(kXMLEngine_type_Attribute, node);
            if (type.empty() || !type.CaseInsensitiveEqual(name)) continue;
            Node* calculation = mXML->GetNextChildByName(kXMLEngine_Calculation_Tag, node);
            // Type and position must both fit. Given two parameters of one type with positions 2
            // and 5, an index of 5 passes over the first and takes the second.
            if (calculation && AttributeNumber(kXMLEngine_position_Attribute, calculation) == index) {
                source = node;
                break;
            }
        }
    }
    // With no match, source is still the element itself, so the older reader looks for an
    // unwrapped calculation there. It is given the fixed inner name, because the caller's name
    // stands only in the parameter's type.
    Older().DeserializeCalculation(source, index, kCalculationName);
    return false;
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeCalculation(Node* element, DBDataType type, int16_t index,
                                                            const unistring& name) {
    // The caller's name becomes the parameter's type, while the element within gets the fixed name
    // that DeserializeCalculation looks for.
    return WrapOlder(element, name,
                     [&](Node* node) { return Older().SerializeCalculation(node, type, index, kCalculationName); });
}

void V2_ScriptStepXML::DeserializeText(Node* element, const unistring& name, int16_t index) {
    UnwrapOlder(element, name, [&](Node* node) { Older().DeserializeText(node, name, index); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeText(Node* element, bool localize, const unistring& name,
                                                     int16_t index) {
    // A text uses the caller's name twice, for the parameter and for the older form, whereas a
    // calculation has a fixed inner name.
    return WrapOlder(element, name, [&](Node* node) { return Older().SerializeText(node, localize, name, index); });
}

void V2_ScriptStepXML::DeserializeFileNames(Node* element, int16_t list) {
    UnwrapOlder(element, kXMLEngine_UniversalPathList_Tag,
                [&](Node* node) { Older().DeserializeFileNames(node, list); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeFileNames(Node* element, int16_t list) {
    return WrapOlder(element, kXMLEngine_UniversalPathList_Tag,
                     [&](Node* node) { return Older().SerializeFileNames(node, list); });
}

void V2_ScriptStepXML::DeserializeList(Node* element) {
    UnwrapOlder(element, kXMLEngine_List_Value, [&](Node* node) { Older().DeserializeList(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeList(Node* element) {
    return WrapOlder(element, kXMLEngine_List_Value, [&](Node* node) { return Older().SerializeList(node); });
}

// The parts of a new window: inside the "WindowReference" that they share, or one of their own.

ScriptStepXML::Node* V2_ScriptStepXML::SerializeNewWindowHeader(Node* element) {
    if (!element || !mXML) return nullptr;
    // A caller that passes a "WindowReference" has header and footer written into that one
    // element. With any other element, each of the two calls adds a "WindowReference" of its own.
    if (element->name.CaseInsensitiveEqual(kXMLEngine_WindowReference_Tag)) {
        return Older().SerializeNewWindowHeader(element);
    }
    Node* parent = AddParameterIfTopLevel(element, kXMLEngine_WindowReference_Tag);
    return Older().SerializeNewWindowHeader(mXML->AddChild(kXMLEngine_WindowReference_Tag, {}, parent));
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeNewWindowFooter(Node* element) {
    if (!element || !mXML) return nullptr;
    if (element->name.CaseInsensitiveEqual(kXMLEngine_WindowReference_Tag)) {
        return Older().SerializeNewWindowFooter(element);
    }
    Node* parent = AddParameterIfTopLevel(element, kXMLEngine_WindowReference_Tag);
    return Older().SerializeNewWindowFooter(mXML->AddChild(kXMLEngine_WindowReference_Tag, {}, parent));
}

void V2_ScriptStepXML::DeserializeNewWindowHeader(Node* element) {
    // Hands over the parameter, or the element if there is none, and leaves it to the older reader
    // to find the window within.
    UnwrapOlder(element, kXMLEngine_WindowReference_Tag, [&](Node* node) { Older().DeserializeNewWindowHeader(node); });
}

void V2_ScriptStepXML::DeserializeNewWindowFooter(Node* element) {
    UnwrapOlder(element, kXMLEngine_WindowReference_Tag, [&](Node* node) { Older().DeserializeNewWindowFooter(node); });
}

// Switches

ScriptStepXML::Node* V2_ScriptStepXML::SerializeBoolean(Node* element, int64_t label, uint32_t mask) {
    if (!element || !mXML) return nullptr;
    Node* parent = AddParameterIfTopLevel(element, kXMLEngine_Boolean_Value);
    Node* value = mXML->AddChild(kXMLEngine_Boolean_Value, {}, parent);

    const StepId id = mStep.Id();
    View setText = kXMLEngine_True_Value;
    View clearText = kXMLEngine_False_Value;
    // For an inverted switch a set flag is written as false and a clear one as true.
    if (IsInvertedSwitch(id, mask)) std::swap(setText, clearText);
    // For an account of another kind the text for a set flag becomes false too, so a switch that
    // isn't inverted is written as false in either state. This has to follow the swap, which would
    // otherwise move the forced text to the clear state.
    if (mask == StepFlag::kVerifySSLCertificates && id == StepId::kSetLLMAccount &&
        mStep.GetExternalID() != kAccountKindWithCertificateSwitch) {
        setText = kXMLEngine_False_Value;
    }
    SetAttribute(kXMLEngine_value_Attribute, mStep.Has(mask) ? setText : clearText, value);
    // The mask serves as the identity of the switch, and DeserializeBoolean matches by it: mask 8
    // is written as id 8.
    SetNumberAttribute(kXMLEngine_id_Attribute, mask, value);
    // A label of 0 means that the switch has none, and the type attribute is left out.
    if (label != 0) {
        unistring text = Label(label);
        // An '&' in the label is dropped so that it doesn't end up in the attribute.
        text.DeleteChar(u'&');
        SetAttribute(kXMLEngine_type_Attribute, text, value);
    }
    return value;
}

// The label parameter is unnamed because it isn't used: label text may differ between languages,
// while the mask doesn't.
void V2_ScriptStepXML::DeserializeBoolean(Node* element, int64_t, uint32_t mask) {
    if (!element || !mStep.IsStepIDValid()) return;
    const auto hasMask = [&](const Node* node) {
        const unistring id = Attribute(kXMLEngine_id_Attribute, node);
        return !id.empty() && id.StringToNum() == static_cast<int64_t>(mask);
    };

    Node* container = element;
    if (IsTopLevel()) {
        for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element); node; node = node->next) {
            if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) continue;
            if (!Attribute(kXMLEngine_type_Attribute, node).CaseInsensitiveEqual(kXMLEngine_Boolean_Value)) continue;
            // Many switches can share the type "Boolean", so the type doesn't settle the match and
            // the id inside decides.
            if (hasMask(mXML->GetNextChildByName(kXMLEngine_Boolean_Value, node))) {
                container = node;
                break;
            }
        }
    }

    // If no parameter matched, container is still the element, and a switch standing directly in
    // it is looked for.
    Node* value = mXML->GetNextChildByName(kXMLEngine_Boolean_Value, container);
    if (!value) return;
    // A first value without an id is accepted as it is. One with another id starts a search
    // through its siblings: with ids 4 and 8 and a mask of 8, the first is passed over and the
    // second taken.
    if (!Attribute(kXMLEngine_id_Attribute, value).empty() && !hasMask(value)) {
        do {
            // Advances before testing, since the current value is already known not to match;
            // running out of siblings leaves the step's flag untouched.
            value = value->next;
        } while (value && !(value->name.CaseInsensitiveStartsWith(kXMLEngine_Boolean_Value) && hasMask(value)));
        if (!value) return;
    }

    MarkRepeatsRead(value, container == element ? nullptr : container);
    // This is the value as written, with no inversion undone here; ApplySwitch receives it
    // together with the mask.
    const bool on = IsTrue(kXMLEngine_value_Attribute, value);
    ApplySwitch(mask, on);
}

// Window options

ScriptStepXML::Node* V2_ScriptStepXML::SerializeWindowOptions(Node* element) {
    namespace Slot = StepSlot::Window;
    if (!element || !mXML) return nullptr;
    Node* window = element;
    // A "WindowReference" passed in is used directly, so its options join whatever the caller has
    // already put there.
    if (!element->name.CaseInsensitiveEqual(kXMLEngine_WindowReference_Tag)) {
        Node* parent = AddParameterIfTopLevel(element, kXMLEngine_WindowReference_Tag);
        window = mXML->AddChild(kXMLEngine_WindowReference_Tag, {}, parent);
    }

    // Must come after AddParameterIfTopLevel, which still has to see the outer level, and must
    // live until the method returns. The calls below consult IsTopLevel, and at top level they
    // would put parameters of their own inside the window.
    InnerForm inner(*this);
    const StepId id = mStep.Id();
    if (id == StepId::kSetWindowTitle) {
        SerializeCalculation(mXML->AddChild(kXMLEngine_Rename_Tag, {}, window), DBDataType::kText, Slot::kNewTitle,
                             kCalculationName);
    }
    if (HasBounds(id)) {
        Node* bounds = mXML->AddChild(kXMLEngine_Bounds_Tag, {}, window);
        // Both directions take the element names and slots from WindowSides(), so a side can't be
        // written under one name and read under another.
        for (const WindowSide& side : WindowSides()) {
            SerializeCalculation(mXML->AddChild(side.name, {}, bounds), DBDataType::kText, side.slot, kCalculationName);
        }
    }
    if (ShowsLayout(id)) {
        SerializeLayoutReference(window);
    } else {
        Node* select = mXML->AddChild(kXMLEngine_Select_Tag, {}, window);
        const int16_t choice = mStep.GetExternalID();
        // The external id holds the choice of window: 0 stands for the current one and needs no
        // name, while another value brings a calculated name.
        if (choice != 0) {
            SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_Calculated_Value, select);
            Node* name = mXML->AddChild(kXMLEngine_Name_Tag, {}, select);
            SerializeCalculation(name, DBDataType::kText, Slot::kName, kCalculationName);
            // Says whether the name is sought only among the windows of the current file; it is
            // unrelated to the type "current" written in the other branch.
            SetAttribute(kXMLEngine_current_Attribute, TrueFalse(mStep.Has(StepFlag::kLimitToCurrentFile)), name);
        } else {
            SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_current_Attribute, select);
        }
        // The cast keeps a negative choice out of the XML: -1 is written as 65535, and the
        // reader's cast to int16_t turns it back into -1.
        SetNumberAttribute(kXMLEngine_kind_Attribute, static_cast<uint16_t>(choice), select);
    }
    return window;
}

void V2_ScriptStepXML::DeserializeWindowOptions(Node* element) {
    namespace Slot = StepSlot::Window;
    if (!element || !mStep.IsStepIDValid()) return;
    Node* container = FindParameterOrSelf(element, kXMLEngine_WindowReference_Tag);
    Node* window = mXML->GetNextChildByName(kXMLEngine_WindowReference_Tag, container);
    // Nothing has been changed up to this point, so a step without a window element keeps its
    // options.
    if (!window) return;

    // Set up after the parameter has been looked up and before the nested reads, which mirrors the
    // writer.
    InnerForm inner(*this);
    const StepId id = mStep.Id();
    if (ShowsLayout(id)) {
        DeserializeLayoutReference(window);
    } else if (Node* select = mXML->GetNextChildByName(kXMLEngine_Select_Tag, window)) {
        mStep.SetExternalID(static_cast<int16_t>(AttributeNumber(kXMLEngine_kind_Attribute, select)));
        MarkModified();
        if (Node* name = mXML->GetNextChildByName(kXMLEngine_Name_Tag, select)) {
            // Follows from the presence of "Name" and not from the kind read above; the writer, in
            // turn, decides by the external id and doesn't consult this flag.
            mStep.SetFlag(StepFlag::kChoice, true);
            DeserializeCalculation(name, Slot::kName, kCalculationName);
            mStep.SetFlag(StepFlag::kLimitToCurrentFile, IsTrue(kXMLEngine_current_Attribute, name));
            MarkModified();
        }
    }
    if (HasBounds(id)) {
        if (Node* bounds = mXML->GetNextChildByName(kXMLEngine_Bounds_Tag, window)) {
            for (const WindowSide& side : WindowSides()) {
                // A side missing from the XML gives a null element, which DeserializeCalculation
                // ignores, so the other sides are still read.
                DeserializeCalculation(mXML->GetNextChildByName(side.name, bounds), side.slot, kCalculationName);
            }
        }
    }
    if (id == StepId::kSetWindowTitle) {
        // Relies on the same null check when there is no "Rename" element.
        DeserializeCalculation(mXML->GetNextChildByName(kXMLEngine_Rename_Tag, window), Slot::kNewTitle,
                               kCalculationName);
    }
}

}  // namespace Zelto
