// Groups, tab controls and slide controls with their panels. Members are written and read through the general object
// writer and reader, so containers nest to any depth.

#include "basekit/thread/Task.h"
#include "datacore/file/DBFileUser.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/State.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;
using Node = TF_XML_Result;

// Writes groups, tab controls and slide controls with their panels to layout XML, and builds them
// again on reading. Attributes are read before children, because a control has to know which panel
// keys to look for while its panels are being made. Tab and slide controls share
// ReadControlChildren, which creates each panel, compares its key in the copy with the wanted ones
// and selects the matching panel. Members inside a group or panel go back through the general
// reader, and the counts of appended objects are summed on the way out.
constexpr const char* kGroupButtonObjTag = "GroupButtonObj";
constexpr const char* kNumOfObjsAttr = " numOfObjs=\"";
constexpr const char* kTabControlObjTag = "TabControlObj";
constexpr const char* kTabHeightAttr = " tabHeight=\"";
constexpr const char* kVisPanelKeyAttr = " visPanelKey=\"";
constexpr const char* kDefaultVisPanelKeyAttr = " defaultVisPanelKey=\"";
constexpr const char* kVisPanelIndexAttr = " visPanelIndex=\"";
constexpr const char* kDefaultVisPanelIndexAttr = " defaultVisPanelIndex=\"";
constexpr const char* kTabWidthModifierAttr = " tabWidthModifier=\"";
constexpr const char* kTabJustificationAttr = " tabJustification=\"";
constexpr const char* kTabFlagSetAttr = " tabFlagSet=\"";
constexpr const char* kTabPanelObjTag = "TabPanelObj";
constexpr const char* kTabLeftEdgeAttr = " tabLeftEdge=\"";
constexpr const char* kTabWidthAttr = " tabWidth=\"";
constexpr const char* kTabPanelFlagSetAttr = " tabPanelFlagSet=\"";
constexpr const char* kSlideControlObjTag = "SlideControlObj";
constexpr const char* kDotSizeAttr = " dotSize=\"";
constexpr const char* kSlideFlagSetAttr = " slideFlagSet=\"";
constexpr const char* kSlidePanelObjTag = "SlidePanelObj";
constexpr const char* kSlidePanelFlagSetAttr = " slidePanelFlagSet=\"";

/// Without a tab width modifier the width rule of the flags means nothing.
constexpr uint16_t kTabFlagsWithoutWidthRule = 0xFF0F;

/// The panel's position among its control's panels; -1 when the key names no object of the store.
int64_t PanelIndex(const LayoutObject& control, const HBAbstractKey& key) {
    // Each step allows for a null from the one before. The result is therefore also -1 when the
    // control has no store, or when the key names an object that is not a panel.
    const LayoutObjectStore* store = control.GetLayoutObjectStore();
    const LayoutObject* object = store ? store->Get(key) : nullptr;
    const auto* panel = object ? object->As<PanelContainerLayoutObject::Panel>() : nullptr;
    return panel ? panel->GetPanelIndex() : -1;
}

/// The key of an "Object" element as its copy numbered it; null without one.
HBAbstractKey SourceKey(const TF_XML_Results& tree, const Node* objectNode) {
    HBAbstractKey key = KNull;
    // An object element without a key attribute leaves the key null. Callers have to test for that
    // before comparing, since two null keys are equal.
    if (const Node* attribute = tree.FindAttribute(kTFXML_LayObjAttribKeyTag, objectNode)) {
        key.SetSerialKeyValue(tree.GetNodeValueAsUnsignedNumber(attribute));
    }
    return key;
}

/// A key attribute as it is read signed: sign-extended into the key.
HBAbstractKey SignedKey(const TF_XML_Results& tree, const Node* attribute) {
    HBAbstractKey key = KNull;
    // The signed number is widened to 64 bits before it becomes unsigned, so -2 turns into
    // 0xFFFFFFFFFFFFFFFE. Brace initialization makes the compiler reject a narrowing conversion at
    // this point.
    key.SetSerialKeyValue(static_cast<uint64_t>(int64_t{tree.GetNodeValueAsSignedNumber(attribute)}));
    return key;
}

}  // namespace

// Writing

void XMLOStreamLayout::SaveMembers(ContainerLayoutObject& container) {
    // The same setting is passed for both arguments, as it is for the segments of a button bar.
    // Since SaveLayoutObjects may come back here for a member that is itself a container, the
    // setting applies at every depth.
    const bool members = mGlobalBoundsForMembers;
    for (LayoutObject* member : container) SaveLayoutObjects(*member, members, members);
}

// The head is written out step by step and not with SaveObjectHead, as that would add the tooltip
// and the accessibility texts. The hide condition follows the group's own element, which the
// reader allows because it looks at names and not at order.
void XMLOStreamLayout::SaveGroupObj(GroupLayoutObject& group) {
    BeginObjectTag(groupButtonType);
    SaveObjectAttrs(group);
    SaveBounds(group);
    SaveGroupInfo(group);
    SaveHideCondition(group);
    EndObjectTag();
}

void XMLOStreamLayout::SaveGroupInfo(GroupLayoutObject& group) {
    AppendToBuffer(beginTag);
    AppendToBuffer(kGroupButtonObjTag);
    // The number of members is information for whoever reads the XML. SetGroupObject does not use
    // it and appends as many objects as it finds.
    WriteAttribute(kNumOfObjsAttr, static_cast<unsigned int>(group.Size()));
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    SaveScriptStep(group);
    SaveObjectIStyle(group.GetStyle(), true, nullptr, false);
    SaveMembers(group);
    AppendToBuffer(bEndTag);
    AppendToBuffer(kGroupButtonObjTag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
}

void XMLOStreamLayout::SaveTabControlObj(TabLayoutObject& tab) {
    BeginObjectTag(tabControlType);
    SaveObjectAttrs(tab);
    SaveBounds(tab);
    SaveHideCondition(tab);
    SaveTabControlInfo(tab);
    EndObjectTag();
}

// The visible and default panels are each given twice, by key and by index. The reader in this
// file uses the keys.
void XMLOStreamLayout::SaveTabControlInfo(TabLayoutObject& tab) {
    const HBAbstractKey visible = tab.GetVisiblePanelKey();
    const HBAbstractKey defaultPanel = tab.GetDefaultPanelKey();
    AppendToBuffer(beginTag);
    AppendToBuffer(kTabControlObjTag);
    WriteAttribute(kTabHeightAttr, short{tab.GetTabHeight()});
    WriteAttribute(kVisPanelKeyAttr, static_cast<unsigned long long>(visible.GetSerialKeyValue()));
    WriteAttribute(kDefaultVisPanelKeyAttr, static_cast<unsigned long long>(defaultPanel.GetSerialKeyValue()));
    WriteAttribute(kVisPanelIndexAttr, static_cast<int>(PanelIndex(tab, visible)));
    // The default index comes from the panel object that the control returns, not from the stored
    // default key. If the control returns none, -1 is written.
    const LayoutObject* shownFirst = tab.GetDefaultPanel();
    WriteAttribute(kDefaultVisPanelIndexAttr,
                   static_cast<int>(shownFirst ? PanelIndex(tab, shownFirst->GetKey()) : -1));
    WriteAttribute(kTabWidthModifierAttr, short{tab.GetTabWidthModifier()});
    TLayoutObjectAttrs attrs(nullptr);
    // The justification appears only when the control has extended attributes. SetTabControlObject
    // does not read this attribute; the extended attributes themselves are written and read as an
    // element of their own.
    if (tab.GetExtendedAttrs(attrs)) {
        WriteAttribute(kTabJustificationAttr, attrs.GetParaStyle(TFStyle::kNormal).justification);
    }
    WriteAttribute(kTabFlagSetAttr, static_cast<unsigned short>(tab.GetTabFlags()));
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    // Extended attributes, style and panels follow in this order inside the element. The reader
    // takes the children as they come, so a style placed after the panels would be applied after
    // they had been made.
    SaveExtendedAttributes(tab);
    SaveObjectIStyle(tab.GetStyle(), true, nullptr, true);
    SaveMembers(tab);
    AppendToBuffer(bEndTag);
    AppendToBuffer(kTabControlObjTag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
}

void XMLOStreamLayout::SaveTabPanelObj(LayoutObject& object) {
    // The cast is not checked at run time. The caller must have made sure that the object is a tab
    // panel; for anything else the behaviour is undefined.
    auto& panel = static_cast<TabLayoutObject::Panel&>(object);
    SaveObjectHead(panel, tabPanelType);
    SaveObjectIStyle(panel.GetStyle(), true, nullptr, true);
    // A panel's label is either a calculation or fixed text, so exactly one of the two is written.
    // Both come after the style, because the reader resets the scratch text when it meets the
    // style.
    if (panel.HasPanelCalc()) {
        SaveTitleCalcText(panel);
    } else {
        SaveTextInfo(panel);
    }
    SaveTabPanelInfo(panel);
    EndObjectTag();
}

void XMLOStreamLayout::SaveTabPanelInfo(TabLayoutObject::Panel& panel) {
    AppendToBuffer(beginTag);
    AppendToBuffer(kTabPanelObjTag);
    // Tab position and width are written as short values, and SetTabPanelObject narrows them to 16
    // bits again. Braces are used here so that a wider type would fail to compile.
    WriteAttribute(kTabLeftEdgeAttr, short{panel.GetTabLeftEdge()});
    WriteAttribute(kTabWidthAttr, short{panel.GetTabWidth()});
    WriteAttribute(kTabPanelFlagSetAttr, static_cast<unsigned short>(panel.GetPanelFlags()));
    AppendToBuffer(endTag);
    // No line feed separates the start tag from the first member, unlike in the elements of the
    // controls. A panel without members thus becomes a start tag followed directly by its end tag.
    SaveMembers(panel);
    AppendToBuffer(bEndTag);
    AppendToBuffer(kTabPanelObjTag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
}

void XMLOStreamLayout::SaveDotControlObj(DotLayoutObject& dot) {
    BeginObjectTag(slideControlType);
    SaveObjectAttrs(dot);
    SaveBounds(dot);
    SaveHideCondition(dot);
    SaveDotControlInfo(dot);
    EndObjectTag();
}

void XMLOStreamLayout::SaveDotControlInfo(DotLayoutObject& dot) {
    // A slide control records just its visible panel. It has no default panel, so there are no
    // matching attributes here.
    const HBAbstractKey visible = dot.GetVisiblePanelKey();
    AppendToBuffer(beginTag);
    AppendToBuffer(kSlideControlObjTag);
    WriteAttribute(kVisPanelKeyAttr, static_cast<unsigned long long>(visible.GetSerialKeyValue()));
    WriteAttribute(kVisPanelIndexAttr, static_cast<int>(PanelIndex(dot, visible)));
    WriteAttribute(kDotSizeAttr, static_cast<int>(dot.GetDotSize().AsInt()));
    WriteAttribute(kSlideFlagSetAttr, static_cast<unsigned short>(dot.GetDotFlags()));
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    SaveObjectIStyle(dot.GetStyle(), true, nullptr, true);
    SaveMembers(dot);
    AppendToBuffer(bEndTag);
    AppendToBuffer(kSlideControlObjTag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
}

void XMLOStreamLayout::SaveDotPanelObj(LayoutObject& object) {
    // As with tab panels, the cast relies on the caller having identified the object as a slide
    // panel. Slide panels are written without a style, a title calculation or a text element.
    auto& panel = static_cast<DotLayoutObject::Panel&>(object);
    SaveObjectHead(panel, slidePanelType);
    SaveDotPanelInfo(panel);
    EndObjectTag();
}

void XMLOStreamLayout::SaveDotPanelInfo(DotLayoutObject::Panel& panel) {
    AppendToBuffer(beginTag);
    AppendToBuffer(kSlidePanelObjTag);
    WriteAttribute(kSlidePanelFlagSetAttr, static_cast<unsigned short>(panel.GetPanelFlags()));
    AppendToBuffer(endTag);
    SaveMembers(panel);
    AppendToBuffer(bEndTag);
    AppendToBuffer(kSlidePanelObjTag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
}

// Reading

bool XMLIStreamLayout::ReadCommonChild(LayoutObject& object, const Node* child) {
    // Reads the elements that any kind of object may have, and returns false for other names.
    // Styles, text and the inner element of each kind are not among them, so callers deal with
    // those themselves. A caller whose kind lacks one of these parts has to filter it out before
    // calling, as groups do with tooltips and tab panels do with hide conditions.
    const unistring& name = child->name;
    if (name == kTFXML_LayObjBoundsTag) {
        SetBoundsFromNode(object, child);
    } else if (name == kTFXML_LayObjToolTipTag) {
        SetToolTip(object, child);
    } else if (name == kTFXML_LayObjAccTitleTag) {
        SetAccessibilityTitle(object, child);
    } else if (name == kTFXML_LayObjAccHelpTag) {
        SetAccessibilityHelp(object, child);
    } else if (name == kTFXML_LayObjHideConditionTag) {
        SetHideCondition(object, child);
    } else if (name == kTFXML_LayObjConditionalFormattingTag) {
        SetConditionalFormatting(object, child);
    } else if (name == kTFXML_LayObjScriptTriggersTag) {
        SetScriptTriggers(object, child);
    } else {
        return false;
    }
    return true;
}

uint32_t XMLIStreamLayout::AppendGroupObject(ContainerLayoutObject& container, const Node* objectNode) {
    return AppendNew(container, objectNode, std::make_unique<GroupLayoutObject>(),
                     [this](GroupLayoutObject& group, const Node* child) -> uint32_t {
                         const unistring& name = child->name;
                         // The members' count goes back through the callback. All other children
                         // belong to the group itself and add 0.
                         if (name == kTFXML_LayObjGroupButtonObjTag) return SetGroupObject(group, child);
                         // A group is written without these.
                         if (name != kTFXML_LayObjToolTipTag && name != kTFXML_LayObjAccTitleTag &&
                             name != kTFXML_LayObjAccHelpTag) {
                             (void)ReadCommonChild(group, child);
                         }
                         return 0;
                     });
}

uint32_t XMLIStreamLayout::SetGroupObject(GroupLayoutObject& group, const Node* groupNode) {
    uint32_t count = 0;
    for (const Node* child = mTree->GetFirstChild(groupNode); child; child = child->next) {
        const unistring& name = child->name;
        if (name == kTFXML_StylesTag) {
            SetObjectIStyle(group.GetStyle(), child);
        } else if (name == kTFXML_LayObjStepTag) {
            SetScriptStep(&group, child);
        } else if (name == kTFXML_LayoutObjectTag) {
            // The general reader decides what kind of object the child is, and this is how a group
            // within a group is read. Its result includes everything nested below the child.
            count += AppendLayoutObject(group, child);
            // The task is asked after each member, not after styles or steps. On a stop the
            // members already appended stay in the group, and the count returned matches them.
            if (mTask && !mTask->Continue()) break;
        }
    }
    return count;
}

uint32_t XMLIStreamLayout::AppendTabControlObject(ContainerLayoutObject& container, const Node* objectNode) {
    return AppendNew(container, objectNode, std::make_unique<TabLayoutObject>(),
                     [this](TabLayoutObject& tab, const Node* child) -> uint32_t {
                         if (child->name == kTFXML_LayObjTabControlObjTag) return SetTabControlObject(tab, child);
                         (void)ReadCommonChild(tab, child);
                         return 0;
                     });
}

uint32_t XMLIStreamLayout::SetTabControlObject(TabLayoutObject& tab, const Node* tabNode) {
    // Null means that the copy named no such panel. The keys are only collected here; the panels
    // do not exist until ReadControlChildren makes them.
    HBAbstractKey visible = KNull;
    HBAbstractKey defaultPanel = KNull;
    bool hasWidthModifier = false;
    for (const Node* attribute = mTree->GetFirstAttribute(tabNode); attribute; attribute = attribute->next) {
        const unistring& name = attribute->name;
        if (name == kTFXML_LayObjAttribTabHeightTag) {
            tab.SetTabHeight(static_cast<int16_t>(mTree->GetNodeValueAsSignedNumber(attribute)));
        } else if (name == kTFXML_LayObjAttribVisPanelKeyTag) {
            visible = SignedKey(*mTree, attribute);
        } else if (name == kTFXML_LayObjAttribDefaultVisPanelKeyTag) {
            defaultPanel = SignedKey(*mTree, attribute);
        } else if (name == kTFXML_LayObjAttribTabFlagSetTag) {
            tab.SetTabFlags(static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(attribute)));
        } else if (name == kTFXML_LayObjAttribTabWidthModifierTag) {
            tab.SetTabWidthModifier(static_cast<int16_t>(mTree->GetNodeValueAsSignedNumber(attribute)));
            hasWidthModifier = true;
        }
    }
    // This waits until the loop is done, because the flags and the width modifier may come in
    // either order. Flags of 0x0135 become 0x0105: bits 4 to 7 are cleared and the others stay.
    if (!hasWidthModifier) tab.SetTabFlags(tab.GetTabFlags() & kTabFlagsWithoutWidthRule);

    return ReadControlChildren(tab, tabNode, visible, defaultPanel);
}

uint32_t XMLIStreamLayout::ReadControlChildren(PanelContainerLayoutObject& control, const Node* controlNode,
                                               const HBAbstractKey& visible, const HBAbstractKey& defaultPanel) {
    // A control is either a tab control or a slide control, so one of these pointers is null. That
    // choice sets the panel type to look for and the method that makes the panels.
    auto* tab = control.As<TabLayoutObject>();
    auto* dot = control.As<DotLayoutObject>();
    const XMLWord panelType = tab ? kTFXML_LayoutObjectTabPanelTag : kTFXML_LayoutObjectDotPanelTag;
    uint32_t count = 0;
    for (const Node* child = mTree->GetFirstChild(controlNode); child; child = child->next) {
        const unistring& name = child->name;
        // Extended attributes are taken for tab controls only. In a slide control the element
        // matches no branch and is skipped.
        if (name == kTFXML_LayObjExtendedAttrsTag && tab) {
            SetExtendedAttributes(*tab, child);
        } else if (name == kTFXML_StylesTag) {
            SetObjectIStyle(control.GetStyle(), child);
        } else if (name == kTFXML_LayoutObjectTag) {
            const Node* type = mTree->FindAttribute(kTFXML_LayoutObjectTYPETag, child);
            mType = type ? type->value : unistring();
            // A control holds nothing but panels of its own kind, so any other object is passed
            // over with its whole content and is not counted.
            if (mType != panelType) continue;
            // The copy names its visible and default panels by the keys the panels had there.
            HBSerialKey<5> oldKey = KNull;
            PanelContainerLayoutObject::Panel* panel = nullptr;
            if (tab) {
                TabLayoutObject::Panel* made = nullptr;
                count += AppendTabPanelObject(*tab, child, oldKey, &made);
                // The null test matters: a panel without a key would otherwise equal a control
                // that names no default panel and become the default by accident. If the copy
                // holds panels 21 and 22 with 21 as default and 22 as visible, the first is made
                // default here and the second is made visible below.
                if (made && oldKey != KNull && defaultPanel == oldKey) tab->SetDefaultPanel(*made);
                panel = made;
            } else if (dot) {
                DotLayoutObject::Panel* made = nullptr;
                count += AppendDotPanelObject(*dot, child, oldKey, &made);
                panel = made;
            }
            // This happens after the panel has been read completely, members included. If no panel
            // matches, the control's visible panel is not set here.
            if (panel && oldKey != KNull && visible == oldKey) control.SetVisiblePanel(*panel);
            if (mTask && !mTask->Continue()) break;
        }
    }
    return count;
}

bool XMLIStreamLayout::BeginPanel(PanelContainerLayoutObject::Panel* panel, const Node* objectNode,
                                  HBSerialKey<5>& oldKey) {
    // The control may fail to create a panel. Returning false tells the caller to stop and count
    // nothing, and oldKey is then left unchanged.
    if (!panel) return false;
    RecordAppended(*panel);
    SetObjectAttributes(*panel, objectNode);
    // The key is read from the element and not from the panel, as the comparison in
    // ReadControlChildren is between keys of the copy.
    oldKey = SourceKey(*mTree, objectNode);
    return true;
}

uint32_t XMLIStreamLayout::AppendTabPanelObject(TabLayoutObject& tab, const Node* objectNode, HBSerialKey<5>& oldKey,
                                                TabLayoutObject::Panel** made) {
    // The control creates its panel itself, so this does not go through AppendNew. BeginPanel
    // records the panel and reads its attributes instead.
    TabLayoutObject::Panel* panel = tab.CreatePanel();
    *made = panel;
    if (!BeginPanel(panel, objectNode, oldKey)) return 0;
    // The count starts at 1 for the panel itself. A panel with three simple members returns 4.
    uint32_t count = 1;
    for (const Node* child = mTree->GetFirstChild(objectNode); child; child = child->next) {
        const unistring& name = child->name;
        if (name == kTFXML_LayObjTextObjTag) {
            SetTextObject(*panel, child);
        } else if (name == kTFXML_LayObjTitleCalcTag) {
            // An element for the calculated title and one for the text are both accepted, in the
            // order they come, though the writer produces one of them at most.
            SetObjectCalc(*panel, child);
        } else if (name == kTFXML_LayObjTabPanelObjTag) {
            count += SetTabPanelObject(*panel, child);
        } else if (name == kTFXML_StylesTag) {
            SetObjectIStyle(panel->GetStyle(), child);
            // The label that follows starts from the panel's own styles.
            EmptyScratchText();
            mText.SetDefaultStyle(panel->GetStyle().GetCharacterStyle(TFStyle::kSelf, TFStyle::kNormal));
            mText.SetDefaultStyle(panel->GetStyle().GetParagraphStyle(TFStyle::kSelf, TFStyle::kNormal));
        } else if (name != kTFXML_LayObjHideConditionTag) {
            // A tab panel has no hide condition of its own.
            (void)ReadCommonChild(*panel, child);
        }
    }
    return count;
}

uint32_t XMLIStreamLayout::SetTabPanelObject(TabLayoutObject::Panel& panel, const Node* panelNode) {
    for (const Node* attribute = mTree->GetFirstAttribute(panelNode); attribute; attribute = attribute->next) {
        const unistring& name = attribute->name;
        if (name == kTFXML_LayObjAttribTabLeftEdgeTag) {
            // Values are read as signed numbers and cut to 16 bits, which keeps a negative left
            // edge intact.
            panel.SetTabLeftEdge(static_cast<int16_t>(mTree->GetNodeValueAsSignedNumber(attribute)));
        } else if (name == kTFXML_LayObjAttribTabWidthTag) {
            panel.SetTabWidth(static_cast<int16_t>(mTree->GetNodeValueAsSignedNumber(attribute)));
        } else if (name == kTFXML_LayObjAttribTabPanelFlagSetTag) {
            panel.SetPanelFlags(static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(attribute)));
        }
    }
    // The members become children of the panel, and the result counts them without the panel,
    // which AppendTabPanelObject has already counted.
    return AppendLayoutObjects(panel, mTree->GetFirstChild(panelNode));
}

uint32_t XMLIStreamLayout::AppendDotControlObject(ContainerLayoutObject& container, const Node* objectNode) {
    return AppendNew(container, objectNode, std::make_unique<DotLayoutObject>(),
                     [this](DotLayoutObject& dot, const Node* child) -> uint32_t {
                         // The inner element holds the panels, so its count is passed on. The
                         // remaining children describe the control itself.
                         if (child->name == kTFXML_LayObjDotControlObjTag) return SetDotControlObject(dot, child);
                         (void)ReadCommonChild(dot, child);
                         return 0;
                     });
}

uint32_t XMLIStreamLayout::SetDotControlObject(DotLayoutObject& dot, const Node* dotNode) {
    // If the attribute is missing the key stays null, and ReadControlChildren then selects no
    // panel whatever keys the panels have.
    HBAbstractKey visible = KNull;
    for (const Node* attribute = mTree->GetFirstAttribute(dotNode); attribute; attribute = attribute->next) {
        if (attribute->name == kTFXML_LayObjAttribVisPanelKeyTag) {
            visible = SignedKey(*mTree, attribute);
        } else if (attribute->name == kTFXML_LayObjAttribDotFlagSetTag) {
            dot.SetDotFlags(static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(attribute)));
        }
    }
    // Slide controls have no default panel.
    return ReadControlChildren(dot, dotNode, visible, KNull);
}

uint32_t XMLIStreamLayout::AppendDotPanelObject(DotLayoutObject& dot, const Node* objectNode, HBSerialKey<5>& oldKey,
                                                DotLayoutObject::Panel** made) {
    DotLayoutObject::Panel* panel = dot.CreatePanel();
    *made = panel;
    // When no panel was created, the caller receives a null pointer and a count of 0, and the
    // content of the element is not read.
    if (!BeginPanel(panel, objectNode, oldKey)) return 0;
    uint32_t count = 1;
    for (const Node* child = mTree->GetFirstChild(objectNode); child; child = child->next) {
        // A slide panel takes its own element and the common ones. Unlike a tab panel it may have
        // a hide condition, because nothing is filtered out before ReadCommonChild.
        if (child->name == kTFXML_LayObjDotPanelObjTag) {
            count += SetDotPanelObject(*panel, child);
        } else {
            (void)ReadCommonChild(*panel, child);
        }
    }
    return count;
}

// The flags are the single attribute read here, cut to 16 bits. Without the attribute the new
// panel keeps the flags it was created with, and its members are read all the same.
uint32_t XMLIStreamLayout::SetDotPanelObject(DotLayoutObject::Panel& panel, const Node* panelNode) {
    for (const Node* attribute = mTree->GetFirstAttribute(panelNode); attribute; attribute = attribute->next) {
        if (attribute->name == kTFXML_LayObjAttribDotPanelFlagSetTag) {
            panel.SetPanelFlags(static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(attribute)));
        }
    }
    return AppendLayoutObjects(panel, mTree->GetFirstChild(panelNode));
}

}  // namespace Zelto
