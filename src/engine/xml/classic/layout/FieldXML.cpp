// Field objects and the extended attributes (font height, graphic format and display formats) that several kinds
// carry.

#include "basekit/locale/Locale.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/style/vocabulary/State.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;
using Node = TF_XML_Result;

// The opening constant runs on into the first attribute, so it is passed to WriteAttribute like an
// attribute name. The start tag stays open until the picture format has been written, and all
// other attributes have to come in between.
constexpr const char* kFieldObjOpen = "<FieldObj numOfReps=\"";
constexpr const char* kFieldObjClose = "</FieldObj>\n";
constexpr const char* kFieldFlagsAttr = " flags=\"";
constexpr const char* kInputModeAttr = " inputMode=\"";
constexpr const char* kKeyboardTypeAttr = " keyboardType=\"";
constexpr const char* kDisplayTypeAttr = " displayType=\"";
constexpr const char* kTableViewVisibilityAttr = " tableViewVisibility=\"";
// These three attributes are complete with their value and are either written whole or left out;
// there is no form with a zero. SetFieldObject does not read them, since the graphic format itself
// travels in the extended attributes.
constexpr const char* kWebContainerAttr = " webContainer=\"1\"";
constexpr const char* kAutoPlayAttr = " autoPlay=\"1\"";
constexpr const char* kNoContextMenuAttr = " noContextMenu=\"1\"";
constexpr const char* kQuickFindAttr = " quickFind=\"";
constexpr const char* kPictFormatAttr = " pictFormat=\"";
constexpr const char* kNameTag = "Name";
constexpr const char* kValueListTag = "ValueList";
constexpr const char* kPlaceholderOpen = "<PlaceholderText findMode=\"";
constexpr const char* kPlaceholderClose = "</PlaceholderText>\n";
constexpr const char* kDDRInfoOpen = "<DDRInfo>\n";
constexpr const char* kDDRInfoClose = "</DDRInfo>\n";
constexpr const char* kDDRFieldOpen = "<Field name=\"";
constexpr const char* kDDRValueListOpen = "<ValueList name=\"";
constexpr const char* kIdAttr = " id=\"";
constexpr const char* kRepetitionAttr = " repetition=\"";
constexpr const char* kMaxRepetitionAttr = " maxRepetition=\"";
constexpr const char* kTableAttr = " table=\"";
constexpr const char* kExtendedAttrsOpen = "<ExtendedAttributes fontHeight=\"";
constexpr const char* kGraphicFormatAttr = " graphicFormat=\"";
constexpr const char* kExtendedAttrsClose = "</ExtendedAttributes>\n";
constexpr const char* kTrue = "True";
constexpr const char* kFalse = "False";

/// Graphic format bits of a web container that the document reports.
constexpr uint16_t kGraphicFormatAutoPlay = 0x200;
// Both bits are tested with a mask and may be set together: a graphic format of 0xA00 yields both
// attributes, 0x200 only the auto-play one.
constexpr uint16_t kGraphicFormatNoContextMenu = 0x800;

/// The locale of attribute defaults.
constexpr auto kAttributeLocale = static_cast<Locale::Type>(1);

/// The bag of extended attributes as a new object of this file has them.
TLayoutObjectAttrs InitialisedAttributes(const DBFileUser& file) {
    // Reader and writer both start from this bag. A value that the object or the document does not
    // supply therefore keeps the default that Init took from the file, and is not left unset.
    TLayoutObjectAttrs attrs(nullptr);
    attrs.Init(file, Locale(kAttributeLocale), -1, -1);
    return attrs;
}

}  // namespace

// Writing

void XMLOStreamLayout::SaveFieldObj(FieldLayoutObject& field, int tableViewVisibility) {
    // The entry calculation and the hide condition are children of the object element, beside the
    // field element and not inside it. AppendFieldObject relies on this when it sorts the children
    // by name.
    SaveObjectHead(field, fieldType);
    SaveFieldInfo(field, tableViewVisibility);
    SaveFieldEntryCalc(field);
    SaveHideCondition(field);
    EndObjectTag();
}

// Writes the field element from its start tag to its end tag: attributes, names, extended
// attributes, styles, placeholder and finally the report section. The order matters up to the end
// of the start tag, because the attributes are appended straight to the open tag.
void XMLOStreamLayout::SaveFieldInfo(FieldLayoutObject& field, int tableViewVisibility) {
    const DBFileUser& file = GetFileUser();
    WriteAttribute(kFieldObjOpen, static_cast<short>(field.GetNumOfReps()));
    WriteAttribute(kFieldFlagsAttr, static_cast<unsigned int>(field.GetFieldFlags()));
    WriteAttribute(kInputModeAttr, static_cast<int>(field.GetInputMode()));
    WriteAttribute(kKeyboardTypeAttr, static_cast<unsigned char>(field.GetKeyboardType()));
    WriteAttribute(kDisplayTypeAttr, static_cast<unsigned char>(field.GetDisplayType()));
    // A negative argument means that there is no visibility to report and leaves the attribute
    // out, whereas 0 is a real value and is written.
    if (tableViewVisibility >= 0) WriteAttribute(kTableViewVisibilityAttr, tableViewVisibility);
    if (field.IsWebContainer()) {
        AppendToBuffer(kWebContainerAttr);
        // This bag serves only to look at the graphic format bits; the full set of attributes is
        // fetched again by SaveExtendedAttributes.
        TLayoutObjectAttrs attrs(nullptr);
        (void)field.GetExtendedAttrs(attrs);
        if (attrs.graphicFormat & kGraphicFormatAutoPlay) AppendToBuffer(kAutoPlayAttr);
        if (attrs.graphicFormat & kGraphicFormatNoContextMenu) AppendToBuffer(kNoContextMenuAttr);
    }
    AppendToBuffer(kQuickFindAttr);
    // Unlike the web container attributes, this one is written in both cases, as 1 or 0.
    AppendToBuffer(field.IsEnabledForQuickFind() ? "1" : "0");
    AppendToBuffer(quote);
    AppendToBuffer(kPictFormatAttr);
    // The picture format is the last attribute, so the constant that follows closes both its quote
    // and the start tag.
    WriteValue<unsigned short>(field.GetPictFormat());
    AppendToBuffer(quoteWEndTag);
    AppendToBuffer(lineFeed);

    const DBFieldSpec& spec = field.GetFieldSpec();
    // The qualified name is what SetFieldObject uses to find the field again in the file that
    // receives it. The numeric key goes only into the report section below.
    AppendTagAndValueToBuffer(kNameTag, spec.GetName(file, DBFieldSpec::NameForm::kQualified));
    const DBValueList valueList(file, field.GetValueListKey());
    // The name is written only when a key is set and the list still exists, because the reader
    // looks the list up by this name.
    if (field.GetValueListKey() != KNull && valueList.Exists()) {
        AppendTagAndValueToBuffer(kValueListTag, valueList.GetName());
    }
    // The definition and the table occurrence are needed only for the report section at the end of
    // the element.
    const DBField definition(file, spec);
    const DBTableAlias occurrence(file, spec.GetTableKey());

    SaveExtendedAttributes(field);
    SaveObjectIStyle(field.GetStyle(), true, nullptr, true);

    if (field.IsPlaceholderTextApplicable() && field.HasPlaceholderText()) {
        AppendToBuffer(kPlaceholderOpen);
        // The reader compares this text with its own word for true and takes every other text as
        // false.
        AppendToBuffer(field.HasPlaceholderTextInFindMode() ? kTrue : kFalse);
        AppendToBuffer(quoteWEndTag);
        AppendToBuffer(lineFeed);
        (void)mText.TextBuffer::Reset();
        // The scratch text may still hold an earlier formula, so its text and styles are cleared
        // before the placeholder is fetched into it.
        mText.ResetAllStyleBuffers();
        // Zero again means success. A field has a single placeholder formula, so no index is
        // passed, unlike for the calculations of a web viewer. If the formula cannot be fetched,
        // the element is still closed, just without a calculation.
        if (!field.GetPlaceholderTextCalcText(mText)) SaveCalculation(nullptr, true);
        AppendToBuffer(lineFeed);
        AppendToBuffer(kPlaceholderClose);
    }

    // What the design report reads of the field; a paste ignores it.
    AppendToBuffer(kDDRInfoOpen);
    AppendToBuffer(kDDRFieldOpen);
    AppendAttributeWithEscapes(definition.GetName());
    AppendToBuffer(quote);
    // The key is written as its serial number, which identifies the field within the file that was
    // saved.
    WriteAttribute(kIdAttr, static_cast<unsigned long long>(spec.GetFieldKey().GetSerialKeyValue()));
    WriteAttribute(kRepetitionAttr, static_cast<short>(spec.GetRepetition()));
    WriteAttribute(kMaxRepetitionAttr, static_cast<unsigned short>(definition.GetMaxRepetitions()));
    AppendToBuffer(kTableAttr);
    AppendAttributeWithEscapes(occurrence.GetName());
    AppendToBuffer(quote);
    AppendToBuffer(endTagWLineFeed);
    // Here the key alone decides, without the Exists test used above, so the ID of a value list is
    // reported even when the list can no longer be found.
    if (field.GetValueListKey() != KNull) {
        AppendToBuffer(kDDRValueListOpen);
        AppendAttributeWithEscapes(valueList.GetName());
        AppendToBuffer(quote);
        WriteAttribute(kIdAttr, static_cast<unsigned long long>(field.GetValueListKey().GetSerialKeyValue()));
        AppendToBuffer(endTagWLineFeed);
    }
    AppendToBuffer(kDDRInfoClose);
    AppendToBuffer(kFieldObjClose);
}

// Takes any layout object and writes nothing for one that does not offer IExtendedAttrs, so
// callers need not test for it. Fields, web viewers and charts all come through here.
void XMLOStreamLayout::SaveExtendedAttributes(LayoutObject& object) {
    const auto* extended = object.As<IExtendedAttrs>();
    if (!extended) return;
    TLayoutObjectAttrs attrs = InitialisedAttributes(GetFileUser());
    // This getter returns true on success, the reverse of the formula getters. The test stands
    // before the first output, so that a failure leaves no half-written element behind.
    if (!extended->GetExtendedAttrs(attrs)) return;
    WriteAttribute(kExtendedAttrsOpen, static_cast<short>(attrs.fontHeight));
    WriteAttribute(kGraphicFormatAttr, static_cast<unsigned short>(attrs.graphicFormat));
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    SaveNumFormat(attrs.numberFormat);
    SaveDateFormat(attrs.dateFormat);
    SaveTimeFormat(attrs.timeFormat);
    // The text style goes only into the clipboard flavour. When it is read back it becomes the
    // reader's default character style and not a part of the attribute bag.
    if (mOutputFlavour == LayoutXMLFlavour::kClipboard) {
        SaveCharacterStyle(attrs.GetTextStyle(TFStyle::kNormal), object);
    }
    AppendToBuffer(kExtendedAttrsClose);
}

// Reading

uint32_t XMLIStreamLayout::AppendFieldObject(ContainerLayoutObject& container, const Node* objectNode) {
    // Only the entry calculation and the field element are particular to fields; all other
    // children go to ReadCommonChild, whose result is dropped. The handler returns 0 for each
    // child.
    return AppendNew(container, objectNode, std::make_unique<FieldLayoutObject>(),
                     [this](FieldLayoutObject& field, const Node* child) -> uint32_t {
                         if (child->name == kTFXML_LayObjFieldEntryCalcTag) {
                             SetFieldEntryCalc(field, child);
                         } else if (child->name == kTFXML_LayObjFieldObjTag) {
                             SetFieldObject(field, child);
                         } else {
                             (void)ReadCommonChild(field, child);
                         }
                         return 0;
                     });
}

// Works in three steps: attributes, children, then a check of the repetitions. The check has to
// come last because it needs both the count from an attribute and the field that the name child
// resolves to.
void XMLIStreamLayout::SetFieldObject(FieldLayoutObject& field, const Node* fieldObjNode) {
    const DBFileUser& file = GetFileUser();
    for (const Node* attribute = mTree->GetFirstAttribute(fieldObjNode); attribute; attribute = attribute->next) {
        const unistring& name = attribute->name;
        if (name == kTFXML_LayObjAttribNumOfRepsTag) {
            field.SetNumOfReps(static_cast<int16_t>(mTree->GetNodeValueAsSignedNumber(attribute)));
        } else if (name == kTFXML_LayObjAttribFlagsTag) {
            // The flags are stored before any child is read. SetPlaceholderText depends on this,
            // as it saves and restores the flags it finds on the field.
            field.SetFieldFlags(mTree->GetNodeValueAsUnsignedNumber(attribute));
        } else if (name == kTFXML_LayObjAttribInputModeTag) {
            field.SetInputMode(static_cast<int>(mTree->GetNodeValueAsUnsignedNumber(attribute)));
        } else if (name == kTFXML_LayObjAttribKeyboardTypeTag) {
            field.SetKeyboardType(static_cast<uint8_t>(mTree->GetNodeValueAsUnsignedNumber(attribute)));
        } else if (name == kTFXML_LayObjAttribDisplayTypeTag) {
            // Only the low byte counts: a value of 0x102 gives display type 2.
            field.SetDisplayType(static_cast<FieldDisplayType>(mTree->GetNodeValueAsUnsignedNumber(attribute) & 0xFF));
        } else if (name == kTFXML_LayObjAttribPictFormatTag) {
            field.SetPictFormat(static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(attribute)));
        }
    }

    DBFieldSpec spec;
    // Both keys start as unknown, so without a name child the repetition check below works on a
    // spec that points to no field.
    spec.Set(KUnknown, KUnknown, 1);
    for (const Node* child = mTree->GetFirstChild(fieldObjNode); child; child = child->next) {
        const unistring& name = child->name;
        if (name == kTFXML_LayObjValueListTag) {
            HBAbstractKey valueList = KNull;
            // The list is matched by name in the receiving file, not by the key it had where it
            // was copied. If no list of that name is found, the field keeps the value list key it
            // has.
            if (file.GetValueListCatalog().GetKeyByName(child->value, valueList) && valueList != KUnknown) {
                field.SetValueListKey(valueList);
            }
        } else if (name.CaseInsensitiveEqual(kTFXML_LayObjAttribNameTag)) {
            // A fresh spec is used for each name, so nothing of an earlier one remains. The result
            // of the lookup is dropped, and the field receives the spec whether or not the name
            // was found. This tag is compared without regard to case, unlike the others here.
            DBFieldSpec named;
            named.Set(KUnknown, KUnknown, 1);
            (void)named.Set(file, child->value, KUnknown);
            // The copy outlives the loop because the repetition check needs the same spec that the
            // field was given.
            spec = named;
            field.SetFieldSpec(spec);
        } else if (name == kTFXML_LayObjExtendedAttrsTag) {
            SetExtendedAttributes(field, child);
        } else if (name == kTFXML_StylesTag) {
            SetObjectIStyle(field.GetStyle(), child);
        } else if (name == kTFXML_PlaceholderTextTag) {
            SetPlaceholderText(field, child);
        }
    }

    // A field cannot show more repetitions than it has; at least one is always shown.
    const int maximum = DBField(file, spec).GetMaxRepetitions();
    // The spec names the first repetition shown, counted from 1, so the last one shown is first +
    // count - 1.
    const int first = spec.GetRepetition();
    const int count = field.GetRepetitionCount();
    // With a maximum of 5, a first repetition of 3 and a count of 4, 3 + 4 is greater than 6 and
    // the count becomes 5 - 3 + 1 = 3, which shows repetitions 3 to 5. A count of 3 fits exactly
    // and is left alone. If the first repetition were 8, the difference would give -2, and the
    // lower limit raises it to 1.
    if (first + count > maximum + 1) field.SetNumOfReps(static_cast<int16_t>(std::max(maximum - first + 1, 1)));
}

void XMLIStreamLayout::SetPlaceholderText(FieldLayoutObject& field, const Node* node) {
    for (const Node* attribute = mTree->GetFirstAttribute(node); attribute; attribute = attribute->next) {
        if (attribute->name == kTFXML_ShowPlaceholderInFindMode) {
            field.SetPlaceholderTextInFindMode(attribute->value == kTFXML_True);
        }
    }
    // Setting the formula works out whether it is constant; the flags of the copy say what it was.
    const uint32_t flags = field.GetFieldFlags();
    ReadCalculations(node, [&](const Text& text) { return field.SetPlaceholderTextCalcText(text); });
    field.SetFieldFlags(flags);
}

// Collects everything in a local bag and hands it to the object once at the end, so values missing
// from the element are replaced by the file's defaults and not left as the object had them.
void XMLIStreamLayout::SetExtendedAttributes(LayoutObject& object, const Node* node) {
    // The scratch text is shared with the other reading methods and is emptied before a new
    // default style may be set on it.
    EmptyScratchText();
    TLayoutObjectAttrs attrs = InitialisedAttributes(GetFileUser());
    for (const Node* attribute = mTree->GetFirstAttribute(node); attribute; attribute = attribute->next) {
        if (attribute->name == kTFXML_LayObjAttribFontHeightTag) {
            // The writer puts the height out as a signed short. A height of 40000 is therefore
            // written as -25536, and reading it signed and casting it to sixteen unsigned bits
            // gives 40000 again.
            attrs.fontHeight = static_cast<uint16_t>(mTree->GetNodeValueAsSignedNumber(attribute));
        } else if (attribute->name == kTFXML_LayObjAttribGraphicFormatTag) {
            attrs.graphicFormat = static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(attribute));
        }
    }
    for (const Node* child = mTree->GetFirstChild(node); child; child = child->next) {
        const unistring& name = child->name;
        if (name == kTFXML_LayObjNumFormatTag) {
            // The format readers change the bag in place, so a format that has no child element
            // stays at its default.
            SetNumFormat(attrs.numberFormat, child);
        } else if (name == kTFXML_LayObjDateFormatTag) {
            SetDateFormat(attrs.dateFormat, child);
        } else if (name == kTFXML_LayObjTimeFormatTag) {
            SetTimeFormat(attrs.timeFormat, child);
        } else if (name == kTFXML_LayObjCharacterStyleTag) {
            // The text style is the default of the text that follows, not part of the bag.
            mCharacterStyle = CharacterStyle(kNoFont, 0, 0, BaseCharacterStyle::kColor_Black, 0);
            // The member was reset just before, so properties that this element does not mention
            // cannot carry over from an object read earlier.
            SetCharacterStyle(mCharacterStyle, child);
            mText.SetDefaultStyle(mCharacterStyle);
        }
    }
    // The bag's style goes to the object without local properties; the formatting of the object
    // itself arrives through the styles element.
    attrs.style.ClearAllLocalProperties();
    // An object without the interface drops the bag, but the default text style set above stays in
    // force for the reader.
    if (auto* extended = object.As<IExtendedAttrs>()) extended->SetExtendedAttrs(attrs);
}

}  // namespace Zelto
