/*
 * Writes and reads the sections that layout objects of different kinds have in common: local CSS,
 * tooltip, accessibility, field entry calculation, hide condition, conditional formats and script
 * triggers. They come in pairs, where the writer returns null if the object has nothing to write
 * and the reader leaves the object alone if the section is missing. The hide condition and the
 * conditional formats live under one shared parent element. Some work outlasts a call: label
 * references and library picture keys are collected in members, to be dealt with after the objects
 * are read.
 */
#include <vector>

#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/conditions/CFCondition.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/triggers/ScriptTrigger.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/values/background/Image.h"
#include "engine/theme/ImageMemoryManager.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

// The suffixes of the names of an object's calculations. The field entry calculation shares that of the hide
// condition, as documents have always named it.
constexpr std::u16string_view kHideSuffix = u"Hide";
constexpr std::u16string_view kTitleSuffix = u"Accessibility_Title";
constexpr std::u16string_view kDescriptionSuffix = u"Accessibility_Description";
// The position of the condition is appended, so the first one gets the suffix Condition_0 and the
// third Condition_2.
constexpr std::u16string_view kConditionSuffix = u"Condition_";

/// Reads the calculation of the named child; false, and `text` as it was, when there is none.
bool ReadCalculation(IObjectTransfer* transfer, TF_XML_Results& xml, const Node* parent, std::u16string_view name,
                     const DBFileUser& file, Text& text) {
    // Callers may pass the result of a lookup that found nothing, so a missing section needs no
    // check of their own.
    if (!parent) return false;
    Text read;
    // The context is read because the extraction asks for it, but it is not handed back. The
    // writers of this group pass KUnknown in its place, so nothing is lost between them.
    HBAbstractKey context = KUnknown;
    if (!ObjectTransferUtility::ExtractCalculation(transfer, xml, parent, read, context, file.GetTableAliasCatalog(),
                                                   file, name)) {
        return false;
    }
    text = std::move(read);
    return true;
}

/// The child of that name of the object's "Conditions", which the hide condition and the conditional formats share.
const Node* ConditionsChild(const TF_XML_Results& xml, const Node* element, std::u16string_view name) {
    // Either level may be missing: without the element or its conditions the result is null, which
    // callers take as nothing to read.
    const Node* conditions = element ? xml.GetNextChildByName(kXMLEngine_Conditions_Tag, element) : nullptr;
    return conditions ? xml.GetNextChildByName(name, conditions) : nullptr;
}

}  // namespace

// Picks the image manager by precedence: the transfer's own, then that of the layout, then a new
// one made for the file. In the last case `temporary` owns the manager, so the caller has to keep
// that pointer alive for as long as it uses the returned reference.
ImageMemoryManager& ObjectTransferLayouts::ChooseImageManager(TFLayout* layout, const DBFileUser& file,
                                                              std::unique_ptr<ImageMemoryManager>& temporary) const {
    if (ImageMemoryManager* own = GetImageManager()) return *own;
    if (layout) return layout->GetImageMemoryManager();
    temporary = std::make_unique<ImageMemoryManager>(file);
    return *temporary;
}

// Local CSS

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_LocalCSS(TF_XML_Results& xml, TF_XML_Result* element,
                                                                   LayoutObject* object, const DBFileUser& file,
                                                                   TFLayout* layout) {
    if (!object) return nullptr;
    // A group of a directive takes its look from its members.
    if (object->GetType() == LayoutObjectType::kGroup && mWriteFullCSS) return nullptr;
    // The style is fetched once and used twice below, for the CSS itself and for finding the
    // custom style type that goes with it.
    const ObjectStyle style = object->GetStyle();
    return ObjectTransferUtility::EmbedLocalCSS(this, xml, element, style, file, unistring(kXMLEngine_LocalCSS_Tag),
                                                layout, ObjectTransferUtility::GetCustomStyleType(style, layout));
}

// Serves whole objects as well as single conditional formats, which pass no layout. A false result
// means that no CSS was extracted, and then no picture key is recorded either.
bool ObjectTransferLayouts::XMLDeserialize_LocalCSS(TF_XML_Results& xml, TF_XML_Result* element, ObjectStyle& style,
                                                    const DBFileUser& file, TFLayout* layout,
                                                    const unistring& elementName) {
    if (!element) return false;
    // Declared ahead of the reference below because it may own the manager that the reference
    // names. It lives until the function returns, which covers the extraction.
    std::unique_ptr<ImageMemoryManager> temporary;
    ImageMemoryManager& images = ChooseImageManager(layout, file, temporary);
    if (!ObjectTransferUtility::ExtractLocalCSS(this, xml, element, style, &images, file, elementName,
                                                mTargetUsesTouchTheme)) {
        return false;
    }
    // The reader took a reference to a picture of the library that the layout will hold on its own.
    using namespace TFStyle;
    // The check covers the background image of the object itself in its normal state, and of that
    // list the first entry.
    const auto& pictures = style.GetValue(kSelf, kNormal, kBackgroundImage);
    if (!pictures.empty() && pictures.front().type == ImageType::kPicture) {
        const HBAbstractKey key = pictures.front().libraryKey;
        // KNull and KUnknown stand for no picture and are left out. Keys are not made unique: a
        // picture read for two objects is listed twice, once for each reference taken.
        if (key != KNull && key != KUnknown) mLibraryKeysToRelease.push_back(key);
    }
    return true;
}

// Tooltip

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Tooltip(TF_XML_Results& xml, TF_XML_Result* element,
                                                                  LayoutObject& object, const DBFileUser& file) {
    if (!element || !object.HasFlag(ObjectFlag::kHasTooltip)) return nullptr;
    // The element is looked up again afterwards because the result of the embedding is not used
    // here. The caller thus gets the tooltip's own node, or null if none came about.
    ObjectTransferUtility::EmbedTooltip(this, xml, element, object, file);
    return xml.GetNextChildByName(kXMLEngine_Tooltip_Tag, element);
}

void ObjectTransferLayouts::XMLDeserialize_Object_Tooltip(TF_XML_Results& xml, TF_XML_Result* element,
                                                          LayoutObject& object, const DBFileUser& file) {
    if (!element) return;
    Text tooltip;
    // The setter runs only after a successful extraction, so an object without a tooltip section
    // keeps what it has.
    if (ObjectTransferUtility::ExtractTooltip(this, xml, element, tooltip, file)) {
        (void)object.SetTooltipCalcText(tooltip);
    }
}

// Accessibility

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Accessibility(TF_XML_Results& xml, TF_XML_Result* element,
                                                                        LayoutObject& object, const DBFileUser& file) {
    // An object has a label when its label key differs from kNoObjectKey. One of label, title or
    // help is enough to create the section.
    const bool hasLabel = object.GetLabelKey() != LayoutObject::kNoObjectKey;
    if (!element || (!hasLabel && !object.HasAccTitle() && !object.HasAccHelp())) return nullptr;
    Node* section = xml.AddChild(kXMLEngine_Accessibility_Tag, {}, element);
    Text text;
    // The getters return true on failure. A calculation whose text cannot be got is skipped, and
    // the rest of the section is still written.
    if (object.HasAccHelp() && !object.GetAccHelpCalcText(text)) {
        ObjectTransferUtility::EmbedCalculation(this, xml, section, text, KUnknown, file, kXMLEngine_Description_Tag,
                                                CalculationName(object, kDescriptionSuffix));
    }
    if (object.HasAccTitle() && !object.GetAccTitleCalcText(text)) {
        ObjectTransferUtility::EmbedCalculation(this, xml, section, text, KUnknown, file, kXMLEngine_Title_Tag,
                                                CalculationName(object, kTitleSuffix));
    }
    if (hasLabel) {
        // The key is written as it stands in this layout. It has no meaning in another one, which
        // is why the reader stores it as pending instead of setting it.
        unistring label;
        DBKeyToUnistring(object.GetLabelKey(), label);
        xml.AddChild(kXMLEngine_Label_Tag, label, section);
    }
    return section;
}

void ObjectTransferLayouts::XMLDeserialize_Object_Accessibility(TF_XML_Results& xml, TF_XML_Result* element,
                                                                LayoutObject& object, const DBFileUser& file) {
    const Node* section = element ? xml.GetNextChildByName(kXMLEngine_Accessibility_Tag, element) : nullptr;
    for (const Node* child = xml.GetFirstChild(section); child; child = child->next) {
        // Declared inside the loop, so the text of one child cannot carry over into the next.
        Text text;
        // The pending entry goes from the new serial key of the object to the label key as the
        // document has it. If a section had two labels, the later one would overwrite the earlier,
        // as both use the same map key.
        if (child->name.CaseInsensitiveEqual(kXMLEngine_Label_Tag)) {
            // Labels are resolved once every object of the layout has its new key.
            mPendingLabelReferences[object.GetKey().GetSerialKeyValue()] =
                static_cast<uint64_t>(xml.GetNodeValueWithoutCDATAIfPresent(child).StringToNum());
        } else if (child->name.CaseInsensitiveEqual(kXMLEngine_Title_Tag)) {
            // The lookup starts from the section, not from the child at hand, because the named
            // child is itself the element that holds the calculation. Passing `child` would search
            // one level too deep.
            if (ReadCalculation(this, xml, section, kXMLEngine_Title_Tag, file, text)) {
                (void)object.SetAccTitleCalcText(text);
            }
        } else if (child->name.CaseInsensitiveEqual(kXMLEngine_Description_Tag)) {
            if (ReadCalculation(this, xml, section, kXMLEngine_Description_Tag, file, text)) {
                (void)object.SetAccHelpCalcText(text);
            }
        }
    }
}

// The field entry calculation

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_FieldEntryCalc(TF_XML_Results& xml, TF_XML_Result* element,
                                                                         LayoutObject& object, const DBFileUser& file) {
    // The cast gives null for objects that are not fields, which is how this section stays limited
    // to fields.
    const auto* field = object.As<FieldLayoutObject>();
    Text text;
    // The order of the tests matters: the pointer is checked before it is used, and the text is
    // fetched last. A true result from that last call is a failure and ends the write before a
    // section exists.
    if (!element || !field || !field->HasFieldEntryCalc() || field->GetFieldEntryCalcText(text)) return nullptr;
    Node* section = ObjectTransferUtility::EmbedChildNode(xml, element, kXMLEngine_CanEntryCalc_Tag);
    ObjectTransferUtility::EmbedCalculation(this, xml, section, text, KUnknown, file, kXMLEngine_Calculation_Tag,
                                            CalculationName(object, kHideSuffix));
    return section;
}

void ObjectTransferLayouts::XMLDeserialize_Object_FieldEntryCalc(TF_XML_Results& xml, TF_XML_Result* element,
                                                                 LayoutObject& object, const DBFileUser& file) {
    auto* field = object.As<FieldLayoutObject>();
    const Node* section = element ? xml.GetNextChildByName(kXMLEngine_CanEntryCalc_Tag, element) : nullptr;
    Text text;
    // A missing section needs no test here, since ReadCalculation returns false for a null parent.
    if (field && ReadCalculation(this, xml, section, kXMLEngine_Calculation_Tag, file, text)) {
        (void)field->SetFieldEntryCalcText(text);
    }
}

// The hide condition

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_HideCondition(TF_XML_Results& xml, TF_XML_Result* element,
                                                                        LayoutObject& object, const DBFileUser& file) {
    if (!element || !object.HasHideCondition()) return nullptr;
    Text text;
    // The text is fetched before a node is made, so a failure leaves no empty conditions element
    // behind.
    if (object.GetHideConditionCalcText(text)) return nullptr;
    // This parent is shared with the conditional formats, whose writer asks for it through the
    // same helper. The hide element is then added as a child of its own beneath it.
    Node* conditions = ObjectTransferUtility::EmbedChildNode(xml, element, kXMLEngine_Conditions_Tag);
    Node* hide = xml.AddChild(kXMLEngine_Hide_Tag, {}, conditions);
    ObjectTransferUtility::EmbedCalculation(this, xml, hide, text, KUnknown, file, kXMLEngine_Calculation_Tag,
                                            CalculationName(object, kHideSuffix));
    xml.SetAttribute(kXMLEngine_findMode_Attribute, BoolText(object.HasEvaluateHideConditionInFindMode()), hide);
    return hide;
}

void ObjectTransferLayouts::XMLDeserialize_Object_HideCondition(TF_XML_Results& xml, TF_XML_Result* element,
                                                                LayoutObject& object, const DBFileUser& file) {
    const Node* hide = ConditionsChild(xml, element, kXMLEngine_Hide_Tag);
    if (!hide) return;
    Text text;
    if (ReadCalculation(this, xml, hide, kXMLEngine_Calculation_Tag, file, text)) {
        (void)object.SetHideConditionCalcText(text);
    }
    // The flag is set whether or not a calculation was read. A document without the attribute
    // counts as true, so a hide element that lacks it still applies in find mode.
    object.SetEvaluateHideConditionInFindMode(
        ObjectTransferUtility::ReadBoolean(xml, hide, kXMLEngine_findMode_Attribute).value_or(true));
}

// Conditional formats

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_ConditionalFormatting(TF_XML_Results& xml,
                                                                                TF_XML_Result* element,
                                                                                LayoutObject& object,
                                                                                const DBFileUser& file) {
    std::vector<CFCondition> conditions;
    // The flag alone is not enough: the conditions also have to be fetched and be more than zero,
    // or no element is made.
    if (!element || !object.HasConditionalFormatting() || !object.GetCFConditions(conditions) || conditions.empty()) {
        return nullptr;
    }
    Node* container = ObjectTransferUtility::EmbedChildNode(xml, element, kXMLEngine_Conditions_Tag);
    Node* formatting = xml.AddChild(kXMLEngine_Formatting_Tag, {}, container);
    // Each condition goes first, so the last is written first.
    for (size_t index = conditions.size(); index-- > 0;) {
        // The index is unsigned, and the loop tests it before lowering it. Three conditions give
        // 2, 1 and 0, and the loop ends there without wrapping round.
        const CFCondition& condition = conditions[index];
        Node* node = xml.AddChild(kXMLEngine_Condition_Tag, {}, formatting);
        // The number is the zero-based position in the object's list, not the order of writing.
        // The reader does not use it and relies on the order of the nodes.
        xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(index), node);
        // Full CSS is switched off while a condition's style is written, and the caller's setting
        // is kept to be put back below. The member is shared by the whole transfer, so an exit
        // added between the two points would leave it off for the objects that follow.
        const bool fullCSS = mWriteFullCSS;
        mWriteFullCSS = false;
        ObjectTransferUtility::EmbedLocalCSS(this, xml, node, condition.style, file, unistring(kXMLEngine_LocalCSS_Tag),
                                             nullptr, unistring(kXMLEngine_ObjectCustomStyle_Tag));
        // One bound is enough to write the range, and then both ends are written, an empty one
        // included. A condition with neither has no range element.
        if (!condition.rangeBegin.empty() || !condition.rangeEnd.empty()) {
            Node* range = xml.AddChild(kXMLEngine_Range_Tag, {}, node);
            // The node tree escapes what it writes: texts converted beforehand would come back converted.
            xml.AddChild(kXMLEngine_End_Tag, condition.rangeEnd, range);
            // Added after the end so that it stands before it, for the same reason as the order of
            // the conditions.
            xml.AddChild(kXMLEngine_Start_Tag, condition.rangeBegin, range);
        }
        mWriteFullCSS = fullCSS;
        unistring suffix(kConditionSuffix);
        suffix += unistring::NumToString(index);
        // Unlike the other sections, the calculation is kept as a plain string and has to be
        // wrapped in a Text for the call.
        ObjectTransferUtility::EmbedCalculation(this, xml, node, Text(condition.calculation), KUnknown, file,
                                                kXMLEngine_Calculation_Tag, CalculationName(object, suffix));
        xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(condition.flags), node);
        xml.SetAttribute(kXMLEngine_type_Attribute, unistring::NumToString(condition.predefinedType), node);
    }
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(conditions.size()), formatting);
    return formatting;
}

void ObjectTransferLayouts::XMLDeserialize_Object_ConditionalFormatting(TF_XML_Results& xml, TF_XML_Result* element,
                                                                        LayoutObject& object, const DBFileUser& file) {
    const Node* formatting = ConditionsChild(xml, element, kXMLEngine_Formatting_Tag);
    // Without a formatting element the object's conditions are left untouched. An element with no
    // condition in it goes on to the end and sets an empty list.
    if (!formatting) return;
    std::vector<CFCondition> conditions;
    for (Node* node = xml.GetNextChildByName(kXMLEngine_Condition_Tag, formatting); node;
         node = xml.GetNextChildByName(kXMLEngine_Condition_Tag, formatting, node)) {
        // The reference points into the vector and holds for this pass, in which nothing else is
        // appended. It must not be kept for the next pass, as growth may move the entries.
        CFCondition& condition = conditions.emplace_back();
        Text text;
        // A condition whose calculation cannot be read stays in the list with its other values, so
        // the ones after it keep their positions.
        if (ReadCalculation(this, xml, node, kXMLEngine_Calculation_Tag, file, text)) {
            condition.calculation = text.GetString();
        }
        condition.predefinedType =
            static_cast<uint16_t>(xml.GetAttribute(kXMLEngine_type_Attribute, node).StringToNum());
        if (const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, node)) {
            condition.flags = static_cast<uint16_t>(xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum());
        }
        // There is no layout to pass, so the pictures go to the transfer's own image manager or to
        // a temporary one. The result is ignored: a condition without CSS keeps the style it was
        // constructed with.
        XMLDeserialize_LocalCSS(xml, node, condition.style, file, nullptr, unistring(kXMLEngine_LocalCSS_Tag));
        if (const Node* range = xml.GetNextChildByName(kXMLEngine_Range_Tag, node)) {
            if (const Node* start = xml.GetNextChildByName(kXMLEngine_Start_Tag, range)) {
                condition.rangeBegin = xml.GetNodeValueWithoutCDATAIfPresent(start);
            }
            if (const Node* end = xml.GetNextChildByName(kXMLEngine_End_Tag, range)) {
                condition.rangeEnd = xml.GetNodeValueWithoutCDATAIfPresent(end);
            }
        }
    }
    object.SetCFConditions(conditions);
}

// Script triggers

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_ScriptTriggers(TF_XML_Results& xml, TF_XML_Result* element,
                                                                         LayoutObject& object, const DBFileUser& file) {
    std::vector<uint16_t> events;
    if (!element || !object.GetScriptTriggerIDs(events) || events.empty()) return nullptr;
    Node* triggers = xml.AddChild(kXMLEngine_ScriptTriggers_Tag, {}, element);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(events.size()), triggers);
    unistring owner;
    // The triggers carry the identifier of their object in hexadecimal. Without a store, or with a
    // null identifier, the owner is left empty and the triggers are written all the same.
    if (mObjectStore) {
        const UUniqueID uuid = mObjectStore->GetUUID(object.GetKey(), true);
        if (!uuid.IsNull()) owner = uuid.ConvertToHex();
    }
    // Walked from the back because each new child goes in front: events 1, 2, 3 are added as 3, 2,
    // 1 and stand in the document as 1, 2, 3.
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        if (const ScriptTrigger* trigger = object.GetScriptTrigger(*event, true)) {
            ObjectTransferUtility::EmbedScriptTrigger(this, xml, triggers, *trigger, file, owner);
        }
    }
    return triggers;
}

void ObjectTransferLayouts::XMLDeserialize_Object_ScriptTriggers(TF_XML_Results& xml, TF_XML_Result* element,
                                                                 LayoutObject& object, const DBFileUser& file) {
    Node* triggers = element ? xml.GetNextChildByName(kXMLEngine_ScriptTriggers_Tag, element) : nullptr;
    for (Node* child = xml.GetFirstChild(triggers); child; child = child->next) {
        // Children that give no trigger are passed over, so one unreadable entry does not stop
        // those after it.
        if (const auto trigger = ReadScriptTrigger(xml, child, file)) object.SetScriptTrigger(*trigger, false);
    }
}

}  // namespace Zelto
