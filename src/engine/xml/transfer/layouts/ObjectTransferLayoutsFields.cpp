/*
 * Writes layout fields to XML and reads them back, and writes the display calculations that an
 * object carries in design reports. The field writer emits the shared sections, then a field
 * element with usage, display, options and field reference, and the base properties last. The
 * field reader places a new field, in its container or over the object being replaced, then reads
 * the shared sections and the field element, and refreshes the style at the end. It also passes
 * the value list and field keys that it reads to NameUnresolved.
 */
#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayoutsKinds.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

constexpr std::u16string_view kPlaceholderSuffix = u"Placeholder";
constexpr std::u16string_view kDisplayCalculationSuffix = u"DisplayCalculations_";

/// Whether a field shown so offers the values of a value list: the lists, menus, sets and those beyond the calendar
/// and the concealed edit box.
bool ShowsValueList(FieldDisplayType type) {
    // The test compares numeric codes, so it depends on the order of the enumerators in
    // FieldDisplayType. A display type inserted between kDropDownList and kSelectionList, or
    // placed after kConcealedEditBox, counts as showing a value list without any change here.
    const auto code = static_cast<uint8_t>(type);
    return (code >= static_cast<uint8_t>(FieldDisplayType::kDropDownList) &&
            code <= static_cast<uint8_t>(FieldDisplayType::kSelectionList)) ||
           code > static_cast<uint8_t>(FieldDisplayType::kConcealedEditBox);
}

}  // namespace

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Field(TF_XML_Results& xml, TF_XML_Result* element,
                                                                LayoutObject* object, TFLayout& layout) {
    if (!object) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    // Unlike the other kinds, an object of another class still gets its sections and base properties.
    WriteKindSections(xml, element, *object, layout);

    Node* fieldElement = nullptr;
    // For an object of another class fieldElement stays null, so the method returns null even
    // though it has written sections and base properties to the element. A null result therefore
    // does not mean that nothing was written.
    if (const auto* field = object->As<FieldLayoutObject>()) {
        fieldElement = xml.AddChild(kXMLEngine_Field_Tag, {}, element);
        Node* usage = xml.AddChild(kXMLEngine_Usage_Tag, {}, fieldElement);
        xml.SetAttribute(kXMLEngine_type_Attribute, unistring::NumToString(field->GetKeyboardType()), usage);
        xml.SetAttribute(kXMLEngine_inputMode_Attribute,
                         unistring::NumToString(static_cast<uint32_t>(field->GetInputMode())), usage);

        Node* display = xml.AddChild(kXMLEngine_Display_Tag, {}, fieldElement);
        const HBAbstractKey& valueList = field->GetValueListKey();
        // A field can hold a value list key while its display type does not use one, such as an
        // edit box. The reference is written only when the key is real and the display type shows
        // it, so such a leftover key does not reach the document.
        if (valueList != KUnknown && valueList != KNull && ShowsValueList(field->GetDisplayType())) {
            ObjectTransferUtility::EmbedValueListReference(this, xml, display, &valueList, file.GetValueListCatalog());
        }
        Text placeholder;
        if (field->IsPlaceholderTextApplicable() && field->HasPlaceholderText() &&
            !field->GetPlaceholderTextCalcText(placeholder)) {
            // This element hides the parameter of the same name up to the end of the block. The
            // base properties below go to the parameter, the element of the whole object.
            Node* element = xml.AddChild(kXMLEngine_Placeholder_Tag, {}, display);
            xml.SetAttribute(kXMLEngine_findMode_Attribute, BoolText(field->HasPlaceholderTextInFindMode()), element);
            ObjectTransferUtility::EmbedCalculation(this, xml, element, placeholder, KUnknown, file,
                                                    kXMLEngine_Calculation_Tag,
                                                    CalculationName(*field, kPlaceholderSuffix));
        }
        xml.SetAttribute(kXMLEngine_show_Attribute, unistring::NumToString(field->GetNumOfReps()), display);
        xml.SetAttribute(kXMLEngine_Style_Tag, unistring::NumToString(static_cast<uint32_t>(field->GetDisplayType())),
                         display);

        xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(field->GetFieldFlags()), fieldElement);
        ObjectTransferUtility::EmbedFieldReference(this, xml, fieldElement, field->GetFieldSpec(), file, false, false);
    }
    // This stays last because it stores a hash of the element's data. Anything added to the
    // element afterwards would not be covered by the hash.
    XMLSerialize_Object_BaseProperties(xml, element, *object);
    return fieldElement;
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_Field(TF_XML_Results& xml, TF_XML_Result* element,
                                                                 LayoutPart*, ContainerLayoutObject* container,
                                                                 TFLayout& layout) {
    bool replaced = false;
    // The object is already placed and has its base properties when this returns. A null result
    // means that there was no element or that the field could not be placed, and nothing more is
    // read.
    auto* field = BeginKindRead<FieldLayoutObject>(xml, element, container, replaced);
    if (!field) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *field);
    ReadSharedSections(xml, element, *field, file, true);

    if (Node* fieldElement = xml.GetNextChildByName(kXMLEngine_Field_Tag, element)) {
        // Children are matched by name without regard to case, so their order in the document does
        // not matter, and a child that is absent leaves its settings as they were.
        for (Node* child = xml.GetFirstChild(fieldElement); child; child = child->next) {
            if (child->name.CaseInsensitiveEqual(kXMLEngine_Options_Tag)) {
                field->SetFieldFlags(static_cast<uint32_t>(xml.GetNodeValueWithoutCDATAIfPresent(child).StringToNum()));
            } else if (child->name.CaseInsensitiveEqual(kXMLEngine_Display_Tag)) {
                field->SetDisplayType(static_cast<FieldDisplayType>(
                    static_cast<uint8_t>(xml.GetAttribute(kXMLEngine_Style_Tag, child).StringToNum())));
                field->SetNumOfReps(
                    static_cast<int16_t>(xml.GetAttribute(kXMLEngine_show_Attribute, child).StringToNum()));
                if (Node* placeholder = xml.GetNextChildByName(kXMLEngine_Placeholder_Tag, child)) {
                    Text text;
                    HBAbstractKey context = KUnknown;
                    if (ObjectTransferUtility::ExtractCalculation(this, xml, placeholder, text, context,
                                                                  file.GetTableAliasCatalog(), file,
                                                                  kXMLEngine_Calculation_Tag)) {
                        (void)field->SetPlaceholderTextCalcText(text);
                    }
                    // A placeholder without a readable findMode attribute counts as shown in find
                    // mode. The setting is applied even if the calculation itself could not be
                    // extracted.
                    field->SetPlaceholderTextInFindMode(
                        ObjectTransferUtility::ReadBoolean(xml, placeholder, kXMLEngine_findMode_Attribute)
                            .value_or(true));
                }
                const HBAbstractKey valueList =
                    ObjectTransferUtility::ExtractValueListReference(this, xml, child, file.GetValueListCatalog());
                NameUnresolved(xml, kXMLEngine_ValueListReference_Tag, child, valueList);
                // KNull leaves the field's present value list key alone. Any other result,
                // KUnknown included, is stored.
                if (valueList != KNull) field->SetValueListKey(valueList);
            } else if (child->name.CaseInsensitiveEqual(kXMLEngine_Usage_Tag)) {
                field->SetInputMode(
                    static_cast<int>(xml.GetAttribute(kXMLEngine_inputMode_Attribute, child).StringToNum()));
                field->SetKeyboardType(
                    static_cast<uint8_t>(xml.GetAttribute(kXMLEngine_type_Attribute, child).StringToNum()));
            }
        }
        // The reference is looked up from the field element itself, not from the child in the
        // loop, so it is read once after the loop. The spec is stored whether or not its field key
        // was resolved.
        const DBFieldSpec spec = ObjectTransferUtility::ExtractFieldReference(
            this, xml, fieldElement, file.GetTableAliasCatalog(), GetOwnerID());
        field->SetFieldSpec(spec);
        NameUnresolved(xml, kXMLEngine_FieldReference_Tag, fieldElement, spec.GetFieldKey());
    }
    // The refresh takes the style from the object as it stands, so it has to follow the flags,
    // display type and field reference set above.
    ReadObjectStyle(xml, element, *field, file, true);
    if (replaced) CountReplacedObject();
    return field;
}

// Returns null and adds nothing unless the document has a DDR info node and the object has its
// layout calculation flag set. XMLSerialize_Object calls this for text and buttons before their
// own writers.
TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_LayCalcs(TF_XML_Results& xml, TF_XML_Result* element,
                                                                   LayoutObject* object, TFLayout& layout) {
    // Only design reports carry them.
    if (!element || !object || !xml.GetQuickMappedNode(kXMLEngine_DDR_INFO_Tag) ||
        !object->HasLayoutCalculation_textflag()) {
        return nullptr;
    }
    Node* calculations = xml.AddChild(kXMLEngine_DisplayCalculations_Tag, {}, element);
    const HBAbstractKey table = layout.GetTableAliasKey();
    uint32_t written = 0;
    for (unsigned index = 0; index < LayoutObject::kMaxLayoutCalculations; ++index) {
        Text text;
        // A nonzero result means no formula at this index and ends the loop, so formulas after a
        // gap are not written. With formulas at 0 and 1 and none at 2, the names end in
        // DisplayCalculations_0 and DisplayCalculations_1 and the member count is 2.
        if (object->GetLayoutCalculationFormulaText(index, text)) break;
        unistring suffix(kDisplayCalculationSuffix);
        suffix += unistring::NumToString(index);
        ObjectTransferUtility::EmbedCalculation_ChunksOnly(this, xml, calculations, text, table, layout.GetFileUser(),
                                                           CalculationName(*object, suffix));
        ++written;
    }
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(written), calculations);
    return calculations;
}

}  // namespace Zelto
