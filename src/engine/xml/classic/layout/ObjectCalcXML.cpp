// The calculations of layout objects: each travels as a wrapper element that holds one "Calculation" element with the
// formula in name form.

#include <algorithm>
#include <vector>

#include "datacore/file/DBFileUser.h"
#include "datacore/resource/ErrorMessages.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/ObjectFlags.h"
#include "engine/layout/objects/buttons/ButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/xml/classic/XMLCalc.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;
using Node = TF_XML_Result;

// Writes the formulas of layout objects as XML and reads them back. On the way out, a Save method
// picks a tag and a getter, SaveCalcWrapper writes the element around whatever the getter puts
// into mText, and SaveCalculation translates that text. On the way in, a Set method hands
// ReadCalculations a setter, which receives the formula after ReadFormula has resolved its names.
// Both directions use the member mText as scratch space, so one formula must be consumed before
// the next is fetched. A formula that fails to resolve is reported in mCommentedOut together with
// its place in the layout.
constexpr const char* kToolTipTag = "ToolTip";
constexpr const char* kAccTitleTag = "AccTitle";
constexpr const char* kAccHelpTag = "AccHelp";
constexpr const char* kHideConditionTag = "HideCondition";
// Carries its leading space and the opening quote, so whoever appends the value must also append
// the closing quote.
constexpr const char* kFindModeAttr = " findMode=\"";
constexpr const char* kTitleCalcTag = "TitleCalc";
constexpr const char* kCanEntryCalcTag = "CanEntryCalc";
constexpr const char* kLabelCalcTag = "LabelCalc";
constexpr const char* kActiveSegmentCalcTag = "ActiveSegmentCalc";

}  // namespace

// Writing

void XMLOStreamLayout::SaveCalculation(const short* index, bool display) {
    // Empty text writes nothing, which leaves the caller's wrapper without a formula element.
    if (mText.GetSize() == 0) return;
    XMLCalc::TranslateToXML(mText, mOut, index);
    // The display form is added after the plain one, and needs both the caller's request and DDR
    // mode.
    if (display && mDDRMode) {
        RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(0);
        XMLCalc(GetFileUser(), tree).TranslateToDDRDisplayXML(mXML, mText, mOut);
    }
}

// The start tag is out before the getter runs, so the end tag must follow whatever the getter
// returns. The getter is called here and not kept, which is why callers can pass lambdas that
// capture their arguments by reference.
void XMLOStreamLayout::SaveCalcWrapper(const char* tag, const char* attributes,
                                       const std::function<Error(Text&)>& getText) {
    AppendToBuffer(beginTag);
    AppendToBuffer(tag);
    // Null gives a bare start tag. Other strings are copied as they are, so they must bring their
    // own leading space and quotes.
    if (attributes) AppendToBuffer(attributes);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    (void)mText.TextBuffer::Reset();
    // The scratch text may still hold the previous formula. Characters and styles are cleared by
    // separate calls, and skipping either would carry old content into this formula.
    mText.ResetAllStyleBuffers();
    // A formula that cannot be given leaves the wrapper empty.
    if (!getText(mText)) SaveCalculation(nullptr, true);
    AppendToBuffer(bEndTag);
    AppendToBuffer(tag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
}

// Without the flag no element is written at all, whereas a flagged object whose getter fails still
// gets an empty wrapper.
void XMLOStreamLayout::SaveToolTip(LayoutObject& object) {
    if (!object.HasFlag(ObjectFlag::kHasTooltip)) return;
    SaveCalcWrapper(kToolTipTag, nullptr, [&](Text& text) { return object.GetTooltipCalcText(text); });
}

void XMLOStreamLayout::SaveAccessibilityTitle(LayoutObject& object) {
    if (!object.HasAccTitle()) return;
    SaveCalcWrapper(kAccTitleTag, nullptr, [&](Text& text) { return object.GetAccTitleCalcText(text); });
}

void XMLOStreamLayout::SaveAccessibilityHelp(LayoutObject& object) {
    if (!object.HasAccHelp()) return;
    SaveCalcWrapper(kAccHelpTag, nullptr, [&](Text& text) { return object.GetAccHelpCalcText(text); });
}

void XMLOStreamLayout::SaveHideCondition(LayoutObject& object) {
    if (!object.HasHideCondition()) return;
    // With the find mode option on, the finished string is findMode="True" preceded by a space. It
    // is a local that outlives the call below, so passing its c_str() is valid.
    std::string attributes = kFindModeAttr;
    attributes += object.HasEvaluateHideConditionInFindMode() ? "True" : "False";
    attributes += quote;
    SaveCalcWrapper(kHideConditionTag, attributes.c_str(),
                    [&](Text& text) { return object.GetHideConditionCalcText(text); });
}

// A popover gets the wrapper without a prior check, so it can come out empty. A tab panel gets one
// only if it has a panel formula, and other kinds of object write nothing.
void XMLOStreamLayout::SaveTitleCalcText(LayoutObject& object) {
    if (auto* popover = object.As<PopoverLayoutObject>()) {
        SaveCalcWrapper(kTitleCalcTag, nullptr, [&](Text& text) { return popover->GetTitleCalcText(text); });
    } else if (auto* panel = object.As<TabLayoutObject::Panel>(); panel && panel->HasPanelCalc()) {
        SaveCalcWrapper(kTitleCalcTag, nullptr, [&](Text& text) { return panel->GetPanelCalcText(text); });
    }
}

void XMLOStreamLayout::SaveFieldEntryCalc(FieldLayoutObject& field) {
    if (!field.HasFieldEntryCalc()) return;
    SaveCalcWrapper(kCanEntryCalcTag, nullptr, [&](Text& text) { return field.GetFieldEntryCalcText(text); });
}

void XMLOStreamLayout::SaveButtonLabelCalc(ButtonLayoutObject& button) {
    if (!button.HasButtonFlag(ButtonLayoutObject::kButtonFlagLabelCalc)) return;
    SaveCalcWrapper(kLabelCalcTag, nullptr, [&](Text& text) { return button.GetLabelCalcText(text); });
}

void XMLOStreamLayout::SaveSegmentedBarActiveSegmentCalc(SegmentedBarLayoutObject& bar) {
    if (!bar.HasSegmentedBarFlag(SegmentedBarLayoutObject::kSegmentedBarFlagActiveSegmentCalc)) return;
    SaveCalcWrapper(kActiveSegmentCalcTag, nullptr, [&](Text& text) { return bar.GetActiveSegmentCalcText(text); });
}

// Reading

unistring XMLIStreamLayout::ReadFormula(const Node* calculation) {
    unistring formula = calculation->value;
    unistring asWritten;
    const Error error =
        XMLReadDocumentCalc(formula, GetFileUser().GetTableAliasCatalog(), KUnknown, nullptr, false, asWritten);
    // An unresolved formula does not stop the import: a message is queued and the formula is still
    // returned to be stored.
    if (error) {
        // The text as written lets the error name what was not found. If the result has no
        // extended detail, the message falls back to the general text of the first error.
        const Error named = ObjectTransferUtility::NameUnresolved(error, asWritten);
        const ExtendedError* detail = named.GetExtendedError();
        mCommentedOut.push_back(
            FormatLocalized(StringId::kTransferFormulaCommentedOut,
                            {DescribePlace(calculation), detail ? detail->GetText() : GetErrorMessage(error)}));
    }
    return formula;
}

// Climbs from the node to the root and names each layout object on the way. A Calculation inside
// ToolTip, inside a Field object named Total, inside a Portal object, gives: Portal, Field
// "Total", ToolTip.
unistring XMLIStreamLayout::DescribePlace(const Node* node) const {
    std::vector<unistring> places;
    // The node visited just before the holder, which is the holder's child on the path. The loop
    // header updates it even when the body continues early.
    const Node* held = nullptr;
    for (const Node* holder = node; holder; held = holder, holder = holder->parent) {
        if (holder->name != kTFXML_LayoutObjectTag) continue;
        // Runs for the innermost object only, as places is empty just then. The child is left out
        // when it is the starting node itself, since that name would say nothing about the place.
        if (places.empty() && held && held != node) places.push_back(held->name);
        unistring place = mTree->GetAttribute(kTFXML_LayoutObjectTypeAttr, holder);
        if (const unistring name = mTree->GetAttribute(kTFXML_LayObjAttribNameTag, holder); !name.empty())
            place += (place.empty() ? u"\"" : u" \"") + name + u"\"";
        places.push_back(place);
    }
    // The climb collects from the inside out, while the text reads from the outermost object
    // inwards.
    std::ranges::reverse(places);
    return unistring::Join(places, u", ");
}

// The formula reaches the setter through the emptied scratch text. If the text cannot be set, the
// setter is not called and the object keeps what it had; an error from the setter itself is
// dropped.
void XMLIStreamLayout::ReadCalculation(const Node* calculation, const std::function<Error(const Text&)>& setText) {
    const unistring formula = ReadFormula(calculation);
    EmptyScratchText();
    if (!mText.Set(formula)) (void)setText(mText);
}

// The setter runs once per matching child, in document order. A wrapper without one, as the writer
// leaves for a failed getter, changes nothing on the object.
void XMLIStreamLayout::ReadCalculations(const Node* wrapper, const std::function<Error(const Text&)>& setText) {
    for (const Node* child = mTree->GetFirstChild(wrapper); child; child = child->next) {
        if (child->name == kTFXML_LayObjCalculationTag) ReadCalculation(child, setText);
    }
}

void XMLIStreamLayout::SetToolTip(LayoutObject& object, const Node* node) {
    ReadCalculations(node, [&](const Text& text) { return object.SetTooltipCalcText(text); });
}

void XMLIStreamLayout::SetAccessibilityTitle(LayoutObject& object, const Node* node) {
    ReadCalculations(node, [&](const Text& text) { return object.SetAccTitleCalcText(text); });
}

void XMLIStreamLayout::SetAccessibilityHelp(LayoutObject& object, const Node* node) {
    ReadCalculations(node, [&](const Text& text) { return object.SetAccHelpCalcText(text); });
}

void XMLIStreamLayout::SetHideCondition(LayoutObject& object, const Node* node) {
    // Whether the condition holds in find mode travels in the object's flags, not in "findMode".
    ReadCalculations(node, [&](const Text& text) { return object.SetHideConditionCalcText(text); });
}

// The counterpart of SaveTitleCalcText, with the same order of kinds. For other objects the
// formula is still read, so an unresolved name is still reported, but the text is then discarded
// without an error. The lambda states its return type because the empty braces at its end could
// not be deduced.
void XMLIStreamLayout::SetObjectCalc(LayoutObject& object, const Node* node) {
    ReadCalculations(node, [&](const Text& text) -> Error {
        if (auto* popover = object.As<PopoverLayoutObject>()) return popover->SetTitleCalcText(text);
        if (auto* panel = object.As<TabLayoutObject::Panel>()) return panel->SetPanelCalcText(text);
        return {};
    });
}

void XMLIStreamLayout::SetFieldEntryCalc(FieldLayoutObject& field, const Node* node) {
    ReadCalculations(node, [&](const Text& text) { return field.SetFieldEntryCalcText(text); });
}

void XMLIStreamLayout::SetLabelCalc(ButtonLayoutObject& button, const Node* node) {
    ReadCalculations(node, [&](const Text& text) { return button.SetLabelCalcText(text); });
}

void XMLIStreamLayout::SetActiveSegmentCalc(SegmentedBarLayoutObject& bar, const Node* node) {
    ReadCalculations(node, [&](const Text& text) { return bar.SetActiveSegmentCalcText(text); });
}

}  // namespace Zelto
