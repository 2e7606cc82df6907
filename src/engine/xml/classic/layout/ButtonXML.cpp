// Buttons, popover buttons with the popovers they open, and button bars with their segments.

#include "basekit/thread/Task.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBBinaryData.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/State.h"
#include "engine/xml/classic/layout/GraphicXML.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;
using Node = TF_XML_Result;

// Writes buttons, popover buttons with their popovers, and button bars to layout XML, and rebuilds
// them from it. On the way out an object's common parts come first, then an inner element with
// what is special to its kind. On the way in, the Append methods hand a new object and a callback
// to AppendNew; the callback passes the inner element to a Set method and the rest to shared
// readers. Links between objects are made again with the new keys. The readers share the scratch
// text and mType, which nested reads overwrite, so mType is compared before anything further is
// appended.
constexpr const char* kButtonObjTag = "ButtonObj";
constexpr const char* kPopoverButtonObjTag = "PopoverButtonObj";
constexpr const char* kPopoverObjTag = "PopoverObj";
constexpr const char* kButtonBarObjTag = "ButtonBarObj";
// Attribute constants carry the leading space, the equals sign and the opening quote, so they can
// follow a tag name or another attribute directly. A new constant needs the same form, or the
// start tag comes out malformed.
constexpr const char* kButtonFlagsAttr = " buttonFlags=\"";
constexpr const char* kIconSizeAttr = " iconSize=\"";
constexpr const char* kDisplayTypeAttr = " displayType=\"";
constexpr const char* kKeyAttr = " key=\"";
constexpr const char* kFlagsAttr = " flags=\"";
constexpr const char* kPositionAttr = " position=\"";
constexpr const char* kSegmentKeyAttr = " segmentKey=\"";

unsigned long long Serial(const HBAbstractKey& key) { return static_cast<unsigned long long>(key.GetSerialKeyValue()); }

}  // namespace

// Writing

void XMLOStreamLayout::WriteStartTag(const char* tag) {
    // The start tag is left open on purpose. The caller appends its attributes next and must then
    // append endTag itself, even when there are no attributes.
    AppendToBuffer(beginTag);
    AppendToBuffer(tag);
}

void XMLOStreamLayout::WriteEndTag(const char* tag) {
    AppendToBuffer(bEndTag);
    AppendToBuffer(tag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
}

// Opens the object element and leaves it open, so each caller has to finish with EndObjectTag. Tab
// panels and slide panels use this head too. Groups, tab controls and slide controls do not,
// because they are written without the tooltip and the accessibility texts.
void XMLOStreamLayout::SaveObjectHead(LayoutObject& object, const char* typeValue) {
    BeginObjectTag(typeValue);
    SaveObjectAttrs(object);
    SaveBounds(object);
    SaveToolTip(object);
    SaveAccessibilityTitle(object);
    SaveAccessibilityHelp(object);
}

void XMLOStreamLayout::SaveButtonObj(ScriptStepButtonLayoutObject& button) {
    SaveObjectHead(button, buttonType);
    SaveTextInfo(button);
    SaveButtonInfo(button);
    SaveHideCondition(button);
    // The label calculation follows the ButtonObj element for a reason: ReadButtonChild keeps
    // whatever flags the button has when it meets the calculation, so the flags of the copy must
    // have been read by then.
    SaveButtonLabelCalc(button);
    EndObjectTag();
}

void XMLOStreamLayout::SaveButtonInfo(ScriptStepButtonLayoutObject& button) {
    WriteStartTag(kButtonObjTag);
    WriteAttribute(kButtonFlagsAttr, static_cast<unsigned int>(button.GetButtonFlags()));
    WriteAttribute(kIconSizeAttr, static_cast<unsigned int>(button.GetIconSize()));
    WriteAttribute(kDisplayTypeAttr, static_cast<int>(button.GetDisplayType()));
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    // The script step is the one part of this element that a popover button lacks.
    // ReadButtonContent accepts a step just for script step buttons.
    SaveScriptStep(button);
    SaveGraphicData(button, button.GetLibraryKey(), true);
    WriteEndTag(kButtonObjTag);
}

void XMLOStreamLayout::SavePopoverButtonObj(PopoverButtonLayoutObject& button) {
    SaveObjectHead(button, popoverButtonType);
    SaveTextInfo(button);
    SavePopoverButtonInfo(button);
    SaveHideCondition(button);
    SaveButtonLabelCalc(button);
    EndObjectTag();
}

// The popover is written inside the element of the button that opens it, and that nesting is what
// ties the two together on reading. The key attribute records the popover's key, but
// SetButtonAttributes does not read it back.
void XMLOStreamLayout::SavePopoverButtonInfo(PopoverButtonLayoutObject& button) {
    WriteStartTag(kPopoverButtonObjTag);
    WriteAttribute(kButtonFlagsAttr, static_cast<unsigned int>(button.GetButtonFlags()));
    WriteAttribute(kKeyAttr, Serial(button.GetPopoverKey()));
    WriteAttribute(kIconSizeAttr, static_cast<unsigned int>(button.GetIconSize()));
    WriteAttribute(kDisplayTypeAttr, static_cast<int>(button.GetDisplayType()));
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    SaveGraphicData(button, button.GetLibraryKey(), true);
    // A button without a popover still gets a complete element; there is simply no nested object
    // in it, and the reader then leaves the popover key alone.
    if (PopoverLayoutObject* popover = button.GetPopoverObject()) SavePopoverObj(*popover);
    WriteEndTag(kPopoverButtonObjTag);
}

void XMLOStreamLayout::SavePopoverObj(PopoverLayoutObject& popover) {
    SaveObjectHead(popover, popoverType);
    // The style goes before the title calculation, since AppendPopoverObject takes the default
    // character and paragraph styles of the scratch text from the popover's style as soon as it
    // has read it.
    SaveObjectIStyle(popover.GetStyle(), true, nullptr, true);
    SaveHideCondition(popover);
    SaveTitleCalcText(popover);
    SavePopoverInfo(popover);
    EndObjectTag();
}

void XMLOStreamLayout::SavePopoverInfo(PopoverLayoutObject& popover) {
    WriteStartTag(kPopoverObjTag);
    WriteAttribute(kFlagsAttr, static_cast<unsigned int>(popover.GetPopoverFlags()));
    WriteAttribute(kPositionAttr, static_cast<int>(popover.GetPosition()));
    // This key is the button's, the counterpart of the key the button writes for its popover.
    // SetPopoverObject ignores it, because the button has a new key in the destination and
    // ReadButtonContent sets that one.
    WriteAttribute(kKeyAttr, Serial(popover.GetButtonKey()));
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    SaveMembers(popover);
    WriteEndTag(kPopoverObjTag);
}

void XMLOStreamLayout::SaveSegmentedBarObj(SegmentedBarLayoutObject& bar) {
    SaveObjectHead(bar, segmentedBarType);
    SaveObjectIStyle(bar.GetStyle(), true, nullptr, true);
    SaveHideCondition(bar);
    SaveSegmentedBarObjInfo(bar);
    EndObjectTag();
}

// The flags and the active segment key are attributes, and the calculation for the active segment
// comes ahead of the segments. The key is the one the segment has in this layout, so it is useful
// to a reader only in comparison with the keys written on the segments themselves.
void XMLOStreamLayout::SaveSegmentedBarObjInfo(SegmentedBarLayoutObject& bar) {
    WriteStartTag(kButtonBarObjTag);
    WriteAttribute(kFlagsAttr, static_cast<unsigned int>(bar.GetSegmentedBarFlags()));
    WriteAttribute(kSegmentKeyAttr, Serial(bar.GetActiveSegmentKey()));
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    SaveSegmentedBarActiveSegmentCalc(bar);
    // A copy of selected segments takes only those, unless the host asks for whole bars.
    const bool selectedOnly = mSubSelectionCopy && bar.HasSelectedSegments() && !mCopyWholeBars;
    const bool members = mGlobalBoundsForMembers;
    // With segments A, B and C of which B alone is selected, a sub-selection copy writes just B.
    // If nothing in the bar is selected, or whole bars are wanted, all three are written. The
    // active segment may therefore be absent from the copy, in which case the reader finds no
    // match and sets no active segment.
    for (LayoutObject* segment : bar) {
        if (!selectedOnly || segment->IsSelected()) SaveLayoutObjects(*segment, members, members);
    }
    WriteEndTag(kButtonBarObjTag);
}

// Reading

bool XMLIStreamLayout::ReadButtonChild(ButtonLayoutObject& button, const Node* child) {
    // Handles what both kinds of button have in common and returns whether the element was
    // recognised. The inner button element is not handled here, so callers must test for it first;
    // they ignore the result, which means that unknown elements are skipped silently.
    const unistring& name = child->name;
    if (name == kTFXML_LayObjTextObjTag) {
        SetTextObject(button, child);
    } else if (name == kTFXML_LayObjLabelCalcTag) {
        // Setting the formula works out whether the label is dynamic; the flags of the copy say what it was.
        const uint32_t flags = button.GetButtonFlags();
        SetLabelCalc(button, child);
        button.SetButtonFlags(flags);
    } else {
        return ReadCommonChild(button, child);
    }
    return true;
}

// The callback returns the number of further objects it appended. That is 0 here, because nothing
// inside a script step button becomes a layout object of its own.
uint32_t XMLIStreamLayout::AppendButtonObject(ContainerLayoutObject& container, const Node* objectNode) {
    return AppendNew(container, objectNode, std::make_unique<ScriptStepButtonLayoutObject>(),
                     [this](ScriptStepButtonLayoutObject& button, const Node* child) -> uint32_t {
                         if (child->name == kTFXML_LayObjButtonObjTag) {
                             SetButtonObject(button, child);
                         } else {
                             (void)ReadButtonChild(button, child);
                         }
                         return 0;
                     });
}

// Attributes may come in any order, and a missing one leaves the button's present value as it is.
// Unknown names are passed over.
void XMLIStreamLayout::SetButtonAttributes(ButtonLayoutObject& button, const Node* node) {
    for (const Node* attribute = mTree->GetFirstAttribute(node); attribute; attribute = attribute->next) {
        const unistring& name = attribute->name;
        if (name == kTFXML_LayObjButtonFlagsTag) {
            button.SetButtonFlags(mTree->GetNodeValueAsUnsignedNumber(attribute));
        } else if (name == kTFXML_LayObjAttribIconSizeTag) {
            button.SetIconSize(mTree->GetNodeValueAsUnsignedNumber(attribute));
        } else if (name == kTFXML_LayObjAttribDisplayTypeTag) {
            // Just the low byte is kept before the cast to the enumeration: a value of 259, or
            // 0x103, becomes 3.
            button.SetDisplayType(
                static_cast<ButtonLayoutObject::DisplayType>(mTree->GetNodeValueAsUnsignedNumber(attribute) & 0xFF));
        }
    }
}

// Serves both kinds of button and finds out which one it has through As. The result counts the
// popover and the objects inside it, so it stays 0 for a button that cannot open one.
uint32_t XMLIStreamLayout::ReadButtonContent(ButtonLayoutObject& button, const Node* node) {
    DBBinaryData icon;
    QuadChar type;
    bool hasIcon = false;
    uint32_t count = 0;
    for (const Node* child = mTree->GetFirstChild(node); child; child = child->next) {
        const unistring& name = child->name;
        if (name == kTFXML_LayObjStreamTag) {
            SetGraphicData(child, hasIcon, icon, type);
        } else if (name == kTFXML_LayObjStepTag) {
            if (button.As<ScriptStepButtonLayoutObject>()) SetScriptStep(&button, child);
        } else if (name == kTFXML_LayoutObjectTag) {
            auto* opener = button.As<PopoverButtonLayoutObject>();
            const Node* typeNode = mTree->FindAttribute(kTFXML_LayoutObjectTYPETag, child);
            mType = typeNode ? typeNode->value : unistring();
            // A nested object is accepted only if it is a popover and its button can open one. The
            // button must also be attached to a layout already, since the popover is appended to
            // the root and not to the button.
            if (!opener || mType != kTFXML_LayoutObjectPopoverTag || !opener->GetRoot()) continue;
            // A popover lives at the top of the layout, wherever its button is.
            PopoverLayoutObject* popover = nullptr;
            count += AppendPopoverObject(*opener->GetRoot(), child, &popover);
            // The pointer stays null when no popover was made, and then neither side is linked.
            // Otherwise both keys are taken from the new objects, so button and popover point at
            // each other within the destination.
            if (popover) {
                popover->SetButtonKey(opener->GetKey());
                opener->SetPopoverKey(popover->GetKey());
            }
        }
    }
    // The icon is stored once all children have been read. The save comes before the library key
    // is asked for, and the button itself holds just that key, not the picture.
    if (hasIcon) {
        SaveButtonIconToFile(icon, GetFileUser());
        button.SetLibraryKey(icon.GetLibraryKey());
    }
    return count;
}

// The count from ReadButtonContent can be dropped because this is called for script step buttons,
// and they append nothing. Popover buttons go through SetPopoverButtonObject, which passes the
// count on.
void XMLIStreamLayout::SetButtonObject(ButtonLayoutObject& button, const Node* buttonNode) {
    SetButtonAttributes(button, buttonNode);
    (void)ReadButtonContent(button, buttonNode);
}

uint32_t XMLIStreamLayout::AppendPopoverButtonObject(ContainerLayoutObject& container, const Node* objectNode) {
    return AppendNew(container, objectNode, std::make_unique<PopoverButtonLayoutObject>(),
                     [this](PopoverButtonLayoutObject& button, const Node* child) -> uint32_t {
                         // The count returned here covers the popover and its contents, although
                         // they end up at the root and not in this container. Dropping it would
                         // make the total too small.
                         if (child->name == kTFXML_LayObjPopoverButtonObjTag)
                             return SetPopoverButtonObject(button, child);
                         (void)ReadButtonChild(button, child);
                         return 0;
                     });
}

uint32_t XMLIStreamLayout::SetPopoverButtonObject(PopoverButtonLayoutObject& button, const Node* buttonNode) {
    SetButtonAttributes(button, buttonNode);
    return ReadButtonContent(button, buttonNode);
}

// The new popover is reported through made so that the caller can link it to its button. No link
// is made here, and the button's key is not known at this point.
uint32_t XMLIStreamLayout::AppendPopoverObject(ContainerLayoutObject& container, const Node* objectNode,
                                               PopoverLayoutObject** made) {
    return AppendNew(
        container, objectNode, std::make_unique<PopoverLayoutObject>(),
        [this](PopoverLayoutObject& popover, const Node* child) -> uint32_t {
            const unistring& name = child->name;
            if (name == kTFXML_LayObjTitleCalcTag) {
                SetObjectCalc(popover, child);
            } else if (name == kTFXML_LayObjPopoverObjTag) {
                return SetPopoverObject(popover, child);
            } else if (name == kTFXML_StylesTag) {
                SetObjectIStyle(popover.GetStyle(), child);
                // The scratch text is shared by the whole reader. It is emptied and given this
                // popover's own styles, so that text read afterwards does not start from those of
                // an earlier object.
                EmptyScratchText();
                mText.SetDefaultStyle(popover.GetStyle().GetCharacterStyle(TFStyle::kSelf, TFStyle::kNormal));
                mText.SetDefaultStyle(popover.GetStyle().GetParagraphStyle(TFStyle::kSelf, TFStyle::kNormal));
            } else {
                (void)ReadCommonChild(popover, child);
            }
            return 0;
        },
        made);
}

uint32_t XMLIStreamLayout::SetPopoverObject(PopoverLayoutObject& popover, const Node* popoverNode) {
    for (const Node* attribute = mTree->GetFirstAttribute(popoverNode); attribute; attribute = attribute->next) {
        if (attribute->name == kTFXML_LayObjAttribFlagsTag) {
            popover.SetPopoverFlags(static_cast<uint32_t>(mTree->GetNodeValueAsSignedNumber(attribute)));
        } else if (attribute->name == kTFXML_LayObjPopoverPositionTag) {
            popover.SetPosition(static_cast<PopoverLayoutObject::Edge>(mTree->GetNodeValueAsSignedNumber(attribute)));
        }
    }
    // The members are read after the attributes, straight from the children of the inner element.
    // The result counts them without the popover itself.
    return AppendLayoutObjects(popover, mTree->GetFirstChild(popoverNode));
}

uint32_t XMLIStreamLayout::AppendSegmentedBarObject(ContainerLayoutObject& container, const Node* objectNode) {
    return AppendNew(container, objectNode, std::make_unique<SegmentedBarLayoutObject>(),
                     [this](SegmentedBarLayoutObject& bar, const Node* child) -> uint32_t {
                         const unistring& name = child->name;
                         if (name == kTFXML_SegmentedBarObjTag) return SetSegmentedBarObject(bar, child);
                         if (name == kTFXML_StylesTag) {
                             SetObjectIStyle(bar.GetStyle(), child);
                         } else if (name != kTFXML_LayObjScriptTriggersTag) {
                             // A bar has no triggers of its own.
                             (void)ReadCommonChild(bar, child);
                         }
                         return 0;
                     });
}

uint32_t XMLIStreamLayout::SetSegmentedBarObject(SegmentedBarLayoutObject& bar, const Node* barNode) {
    // kNoObjectKey stands for a bar without a segment key attribute, which makes the search below
    // unnecessary. The key is reset to KNull before the serial value is set, so nothing of that
    // marker remains in it.
    HBAbstractKey activeInCopy = LayoutObject::kNoObjectKey;
    for (const Node* attribute = mTree->GetFirstAttribute(barNode); attribute; attribute = attribute->next) {
        if (attribute->name == kTFXML_SegmentKey) {
            activeInCopy = KNull;
            activeInCopy.SetSerialKeyValue(
                static_cast<uint64_t>(int64_t{mTree->GetNodeValueAsSignedNumber(attribute)}));
        } else if (attribute->name == kTFXML_LayObjAttribFlagsTag) {
            bar.SetSegmentedBarFlags(mTree->GetNodeValueAsUnsignedNumber(attribute));
        }
    }
    // The active segment is found again by its place among the segments of the copy.
    size_t position = 0;
    // Example: the segments of the copy have the keys 11, 12 and 13, and the bar names 12. The
    // first does not match and raises position to 1; the second matches and leaves it there; the
    // third is no longer compared. The segment at index 1 of the new bar becomes the active one.
    bool matched = false;
    uint32_t count = 0;
    for (const Node* child = mTree->GetFirstChild(barNode); child; child = child->next) {
        const unistring& name = child->name;
        if (name == kTFXML_ActiveSegmentCalcTag) {
            SetActiveSegmentCalc(bar, child);
            continue;
        }
        if (name != kTFXML_LayoutObjectTag) continue;
        if (activeInCopy != LayoutObject::kNoObjectKey && !matched) {
            if (const Node* key = mTree->FindAttribute(kTFXML_LayObjAttribKeyTag, child)) {
                HBAbstractKey segmentKey = KNull;
                // Both keys go through the same signed conversion, so they are extended to 64 bits
                // alike and the comparison holds for negative values too.
                segmentKey.SetSerialKeyValue(static_cast<uint64_t>(int64_t{mTree->GetNodeValueAsSignedNumber(key)}));
                matched = segmentKey == activeInCopy;
            }
        }
        if (!matched) ++position;
        const Node* type = mTree->FindAttribute(kTFXML_LayoutObjectTYPETag, child);
        mType = type ? type->value : unistring();
        if (mType == kTFXML_LayoutObjectPopoverButtonTag) {
            count += AppendPopoverButtonObject(bar, child);
        } else if (mType == kTFXML_LayoutObjectButtonTag) {
            // A button segment starts with empty scratch text, so the label of a segment read
            // earlier cannot show up in it.
            EmptyScratchText();
            count += AppendButtonObject(bar, child);
        }
        // Without a task the read cannot be stopped. When it is stopped, the segments read so far
        // stay in the bar, and the active one is still set if it was among them.
        if (mTask && !mTask->Continue()) break;
    }
    // A match alone is not enough: the matching element may have produced no object, for instance
    // when it is the last one and nothing was appended. The size check keeps the walk within the
    // bar, and the key stored is that of the new segment.
    if (matched && position < bar.Size()) {
        size_t index = 0;
        for (LayoutObject* segment : bar) {
            if (index++ == position) {
                bar.SetActiveSegmentKey(segment->GetKey());
                break;
            }
        }
    }
    return count;
}

}  // namespace Zelto
