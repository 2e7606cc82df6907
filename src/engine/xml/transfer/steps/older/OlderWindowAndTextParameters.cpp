/*
 * Writes and reads step parameters for plain text, related records, URLs, text selections and
 * windows. Window settings are gathered in a `WindowReference` element: the writers for options,
 * header and footer each return it so that a caller can pass it on to the next, while the matching
 * readers take the parent and look the element up themselves. Header and footer share one style
 * word, which both write from `GetWindowStyle` and store through `SetWindowStyle`. Go to Related
 * Record combines these window parts, or a transition, with a layout and a table occurrence.
 */
#include "basekit/text/DotStringsManager.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"
#include "strings/step_labels.h"

namespace Zelto {

ScriptStepXML::Node* V1_ScriptStepXML::SerializeText(Node* element, bool localize, const unistring& name,
                                                     int16_t index) {
    if (!element || !mXML) return nullptr;
    // The element is added even when the step has no text; only its `value` attribute depends on
    // there being some.
    Node* text = mXML->AddChild(name, {}, element);
    unistring value = mStep.GetTextData(mList, index);
    if (value.empty()) return text;
    // Only the written copy is localized. The step's own text stays unchanged.
    if (localize) {
        const auto transfer = MakeOccurrenceTransferObject();
        value = ObjectTransferUtility::GetLocalizedTextIfNeeded(transfer.get(), value, kDotStringsScriptStep,
                                                                kDotStringsText);
    }
    SetAttribute(kXMLEngine_value_Attribute, value, text);
    return text;
}

void V1_ScriptStepXML::DeserializeText(Node* element, const unistring& name, int16_t index) {
    if (!element || !mStep.IsStepIDValid()) return;
    const unistring value = Attribute(kXMLEngine_value_Attribute, mXML->GetNextChildByName(name, element));
    // A missing element and an empty value both leave the step's text as it is.
    if (!value.empty()) mStep.SetTextData(mList, value, index);
}

namespace {

const unistring kCalculationName{kXMLEngine_Calculation_Tag};
namespace Related = StepFlag::GoToRelatedRecord;
namespace Window = StepSlot::Window;

/// What a new window is when the step keeps no style of its own: a document window that can be closed, minimised,
/// maximised and resized, with its menu bar and toolbar, dimming its parent.
constexpr uint32_t kDefaultWindowStyle = 0x370602;

/// The parts of a new window's style that the document spells out, in the order of writing.
struct StyleBit {
    std::u16string_view name;
    uint32_t bit;
};
// These bits add up to 0x370600. The default style 0x370602 also contains 0x2, which has no
// element here and is carried only by the numeric `value`.
constexpr StyleBit kStyleBits[] = {{kXMLEngine_DimParentWindow_Tag, 0x100000},
                                   {kXMLEngine_Toolbar_Tag, 0x200000},
                                   {kXMLEngine_MenuBar_Tag, 0x400},
                                   {kXMLEngine_Resize_Tag, 0x200},
                                   {kXMLEngine_Maximize_Tag, 0x40000},
                                   {kXMLEngine_Minimize_Tag, 0x20000},
                                   {kXMLEngine_Close_Tag, 0x10000}};

// For these steps the window element holds a layout, where other steps name the window they act
// on.
bool ShowsLayoutInWindow(StepId id) { return id == StepId::kGoToRelatedRecord || id == StepId::kNewWindow; }

bool HasBounds(StepId id) { return ShowsLayoutInWindow(id) || id == StepId::kMoveResizeWindow; }

}  // namespace

// Go to Related Record

ScriptStepXML::Node* V1_ScriptStepXML::SerializeGoToRelatedRecord(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* options = mXML->AddChild(kXMLEngine_Options_Tag, {}, element);
    if (mStep.Has(Related::kShowOnlyRelated)) {
        SetAttribute(kXMLEngine_ShowRelated_Tag, kXMLEngine_True_Value, options);
        // The match option is written only together with the restriction to related records;
        // without `kShowOnlyRelated` it doesn't appear in the document.
        if (mStep.Has(Related::kMatchAllRecords)) {
            SetAttribute(kXMLEngine_matchFoundSet_Attribute, kXMLEngine_True_Value, options);
        }
    }
    if (mStep.Has(Related::kShowInNewWindow)) {
        // The first call creates the `WindowReference`, and the next two receive it and add to it.
        // Passing `element` to each of them would create three separate ones.
        Node* window = SerializeNewWindowFooter(element);
        SerializeWindowOptions(window);
        SerializeNewWindowHeader(window);
    } else {
        SerializeTransitionAnimation(element);
    }
    // This layout stands directly under `element`. With a new window, `SerializeWindowOptions` has
    // already placed a layout inside the window as well.
    if (Node* layout = SerializeLayoutReference(element); layout && mStep.Has(Related::kUseExternalLayouts)) {
        SetAttribute(kXMLEngine_External_Tag, kXMLEngine_True_Value, layout);
    }
    DBTableAliasCatalog& occurrences = mList.GetFileUser().GetTableAliasCatalog();
    const HBAbstractKey occurrence = mStep.GetTableAliasKey(mList, StepSlot::kMain);
    const auto transfer = MakeOccurrenceTransferObject();
    ObjectTransferUtility::EmbedTableAliasReference(transfer.get(), *mXML, element, occurrences, &occurrence, false);
    return element;
}

void V1_ScriptStepXML::DeserializeGoToRelatedRecord(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    DBTableAliasCatalog& occurrences = mList.GetFileUser().GetTableAliasCatalog();
    const auto transfer = MakeOccurrenceTransferObject();
    const HBAbstractKey occurrence =
        ObjectTransferUtility::ExtractTableAliasReference(transfer.get(), *mXML, element, occurrences, {});
    // Either of the two keys means that no occurrence was found. The step then keeps the one it
    // has.
    if (occurrence != KNull && occurrence != KUnknown) mStep.SetTableAliasKey(mList, occurrence, StepSlot::kMain);
    NameUnresolved(mXML->GetNextChildByName(kXMLEngine_TableOccurrenceReference_Tag, element),
                   occurrence != KNull && occurrence != KUnknown);

    DeserializeLayoutReference(element);
    // The layout's element has a different name in the embedded form. The flag is set or cleared
    // from the attribute, but only if that element exists.
    if (Node* layout = mXML->GetNextChildByName(
            IsEmbedded() ? kXMLEngine_LayoutReferenceContainer_Tag : kXMLEngine_LayoutReference_Tag, element)) {
        mStep.SetFlag(Related::kUseExternalLayouts, IsTrue(kXMLEngine_External_Tag, layout));
        MarkModified();
    }
    // The presence of the window element decides between window and transition. The three readers
    // get `element`, not the window, because they search its children for the `WindowReference`.
    // The footer is read last, so its style number prevails if the header holds another.
    if (mXML->GetNextChildByName(kXMLEngine_WindowReference_Tag, element)) {
        mStep.SetFlag(Related::kShowInNewWindow, true);
        MarkModified();
        DeserializeNewWindowHeader(element);
        DeserializeWindowOptions(element);
        DeserializeNewWindowFooter(element);
    } else {
        mStep.SetFlag(Related::kShowInNewWindow, false);
        MarkModified();
        DeserializeTransitionAnimation(element);
    }
    if (Node* options = mXML->GetNextChildByName(kXMLEngine_Options_Tag, element)) {
        if (IsTrue(kXMLEngine_ShowRelated_Tag, options)) {
            mStep.SetFlag(Related::kShowOnlyRelated, true);
            // Without a `matchFoundSet` value the step keeps its present setting. When
            // `ShowRelated` isn't true, the match flag isn't touched either.
            if (const std::optional<bool> match = ReadBoolean(kXMLEngine_matchFoundSet_Attribute, options))
                mStep.SetFlag(Related::kMatchAllRecords, *match);
        } else {
            mStep.SetFlag(Related::kShowOnlyRelated, false);
        }
        MarkModified();
    }
}

// URLs

ScriptStepXML::Node* V1_ScriptStepXML::SerializeURL(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* url = mXML->AddChild(kXMLEngine_URL_Tag, {}, element);
    // The flag says not to encode and the attribute says to encode, so a step without the flag is
    // written as true.
    SetAttribute(kXMLEngine_AutoEncode_Attribute, TrueFalse(!mStep.Has(StepFlag::InsertFromURL::kDontEncodeURL)), url);
    SerializeCalculation(url, DBDataType::kText, StepSlot::kMain, kCalculationName);
    return element;
}

void V1_ScriptStepXML::DeserializeURL(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* url = mXML->GetNextChildByName(kXMLEngine_URL_Tag, element);
    if (!url) return;
    DeserializeCalculation(url, StepSlot::kMain, kCalculationName);
    // A missing attribute counts as true and clears the flag. Without a `URL` element this line
    // isn't reached and the flag stays.
    mStep.SetFlag(StepFlag::InsertFromURL::kDontEncodeURL,
                  !ReadBoolean(kXMLEngine_AutoEncode_Attribute, url).value_or(true));
    MarkModified();
}

// Set Selection

ScriptStepXML::Node* V1_ScriptStepXML::SerializeSetSelection(Node* element) {
    namespace Slot = StepSlot::SetSelection;
    if (!element || !mXML) return nullptr;
    // Both wrappers are written even if their calculations are empty. The reader finds each by
    // name, so their order has no effect on it.
    SerializeCalculation(mXML->AddChild(kXMLEngine_End_Tag, {}, element), DBDataType::kText, Slot::kEnd,
                         kCalculationName);
    SerializeCalculation(mXML->AddChild(kXMLEngine_Start_Tag, {}, element), DBDataType::kText, Slot::kStart,
                         kCalculationName);
    return element;
}

void V1_ScriptStepXML::DeserializeSetSelection(Node* element) {
    namespace Slot = StepSlot::SetSelection;
    if (!element || !mStep.IsStepIDValid()) return;
    DeserializeCalculation(mXML->GetNextChildByName(kXMLEngine_Start_Tag, element), Slot::kStart, kCalculationName);
    DeserializeCalculation(mXML->GetNextChildByName(kXMLEngine_End_Tag, element), Slot::kEnd, kCalculationName);
}

// Window options, and the header and footer of a new window, all in one "WindowReference"

ScriptStepXML::Node* V1_ScriptStepXML::WindowReferenceOf(Node* element) {
    if (element->name.CaseInsensitiveEqual(kXMLEngine_WindowReference_Tag)) return element;
    // No search is made for an existing child, so each call with another kind of element adds a
    // new `WindowReference`. Callers that want a single one must pass on the returned node.
    return mXML->AddChild(kXMLEngine_WindowReference_Tag, {}, element);
}

uint32_t V1_ScriptStepXML::GetWindowStyle() const {
    uint32_t style = 0;
    if (mStep.HasDataKey()) mStep.GetNumericData(mList, style, Window::kStyle);
    // The result is never 0: a step without a data key and a stored style of 0 both give the
    // default.
    return style == 0 ? kDefaultWindowStyle : style;
}

void V1_ScriptStepXML::SetWindowStyle(const unistring& value) {
    if (value.empty()) return;
    const auto style = static_cast<uint32_t>(value.StringToNum());
    // A written 0 is stored as the default, 3606018 in decimal, while an empty value has already
    // returned and left the stored style alone.
    mStep.SetNumericData<uint32_t>(mList, style == 0 ? kDefaultWindowStyle : style, Window::kStyle);
}

ScriptStepXML::Node* V1_ScriptStepXML::SerializeWindowOptions(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* window = WindowReferenceOf(element);
    const StepId id = mStep.Id();
    // Renaming needs two names in separate slots: the new title goes under `Rename`, and the
    // window to be renamed goes under `Select` below.
    if (id == StepId::kSetWindowTitle) {
        SerializeCalculation(mXML->AddChild(kXMLEngine_Rename_Tag, {}, window), DBDataType::kText, Window::kNewTitle,
                             kCalculationName);
    }
    if (HasBounds(id)) {
        Node* bounds = mXML->AddChild(kXMLEngine_Bounds_Tag, {}, window);
        for (const WindowSide& side : WindowSides()) {
            SerializeCalculation(mXML->AddChild(side.name, {}, bounds), DBDataType::kText, side.slot, kCalculationName);
        }
    }
    if (ShowsLayoutInWindow(id)) {
        SerializeLayoutReference(window);
    } else {
        Node* name = mXML->AddChild(kXMLEngine_Name_Tag, {}, mXML->AddChild(kXMLEngine_Select_Tag, {}, window));
        // An external id of 0 stands for the current window. It gets a label as plain text and no
        // calculation, which is how the reader tells the two cases apart.
        if (mStep.GetExternalID() != 0) {
            SerializeCalculation(name, DBDataType::kText, Window::kName, kCalculationName);
            SetAttribute(kXMLEngine_current_Attribute, TrueFalse(mStep.Has(StepFlag::kLimitToCurrentFile)), name);
        } else {
            name->value = Label(StringId::kStepCurrentWindow.id);
        }
    }
    return window;
}

void V1_ScriptStepXML::DeserializeWindowOptions(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* window = mXML->GetNextChildByName(kXMLEngine_WindowReference_Tag, element);
    if (!window) return;
    const StepId id = mStep.Id();
    if (ShowsLayoutInWindow(id)) {
        DeserializeLayoutReference(window);
    } else {
        Node* select = mXML->GetNextChildByName(kXMLEngine_Select_Tag, window);
        Node* name = select ? mXML->GetNextChildByName(kXMLEngine_Name_Tag, select) : nullptr;
        // The presence of a calculation marks a named window. The label written for the current
        // window isn't read, so its wording and language don't matter.
        if (name && mXML->GetNextChildByName(kXMLEngine_Calculation_Tag, name)) {
            mStep.SetExternalID(1);
            MarkModified();
            mStep.SetFlag(StepFlag::kChoice, true);
            DeserializeCalculation(name, Window::kName, kCalculationName);
            mStep.SetFlag(StepFlag::kLimitToCurrentFile, IsTrue(kXMLEngine_current_Attribute, name));
        } else {
            mStep.SetExternalID(0);
        }
        MarkModified();
    }
    if (HasBounds(id)) {
        if (Node* bounds = mXML->GetNextChildByName(kXMLEngine_Bounds_Tag, window)) {
            // The writer walks the same list, which keeps each side's name paired with its slot. A
            // side missing from the document leaves its slot as it was.
            for (const WindowSide& side : WindowSides()) {
                DeserializeCalculation(mXML->GetNextChildByName(side.name, bounds), side.slot, kCalculationName);
            }
        }
    }
    if (id == StepId::kSetWindowTitle) {
        DeserializeCalculation(mXML->GetNextChildByName(kXMLEngine_Rename_Tag, window), Window::kNewTitle,
                               kCalculationName);
    }
}

ScriptStepXML::Node* V1_ScriptStepXML::SerializeNewWindowHeader(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* window = WindowReferenceOf(element);
    // The new window's name stands directly in the window element, not under `Select` as in
    // `SerializeWindowOptions`, though both use the slot `kName`.
    SerializeCalculation(mXML->AddChild(kXMLEngine_Name_Tag, {}, window), DBDataType::kText, Window::kName,
                         kCalculationName);
    const uint32_t style = GetWindowStyle();
    Node* styleElement = mXML->AddChild(kXMLEngine_Style_Tag, {}, window);
    // The name only describes the style; the reader takes the number.
    SetAttribute(kXMLEngine_name_Attribute, Label(ParameterListFactory::GetWindowStyleString(style).id), styleElement);
    SetNumberAttribute(kXMLEngine_value_Attribute, style, styleElement);
    return window;
}

void V1_ScriptStepXML::DeserializeNewWindowHeader(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* window = mXML->GetNextChildByName(kXMLEngine_WindowReference_Tag, element);
    if (!window) return;
    SetWindowStyle(Attribute(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_Style_Tag, window)));
    DeserializeCalculation(mXML->GetNextChildByName(kXMLEngine_Name_Tag, window), Window::kName, kCalculationName);
}

ScriptStepXML::Node* V1_ScriptStepXML::SerializeNewWindowFooter(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* window = WindowReferenceOf(element);
    Node* options = mXML->AddChild(kXMLEngine_Options_Tag, {}, window);
    const uint32_t style = GetWindowStyle();
    // Each part is written as true or false. A style of 0x600 gives true for the menu bar and
    // resizing, and false for the other five.
    for (const StyleBit& part : kStyleBits) {
        mXML->AddChild(part.name, TrueFalse((style & part.bit) != 0), options);
    }
    SetNumberAttribute(kXMLEngine_value_Attribute, style, options);
    return window;
}

void V1_ScriptStepXML::DeserializeNewWindowFooter(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* window = mXML->GetNextChildByName(kXMLEngine_WindowReference_Tag, element);
    if (!window) return;
    const Node* options = mXML->GetNextChildByName(kXMLEngine_Options_Tag, window);
    // The style is taken from this number alone. Changing one of the elements inside without
    // changing the number has no effect on the step.
    const unistring style = Attribute(kXMLEngine_value_Attribute, options);
    SetWindowStyle(style);
    // The elements inside spell out the bits of the word that was taken.
    if (!style.empty()) mXML->MarkReadWhole(options);
}

}  // namespace Zelto
