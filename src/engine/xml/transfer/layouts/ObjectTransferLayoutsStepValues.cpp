/*
 * Turns the values of a button's script step into parameter elements and reads them back into a
 * step. Each parameter names its type in an attribute, and the value sits in or below it, mostly
 * in a child of that same name. The option chosen for a step travels through its external ID,
 * which the layout, window and list values all use. References to layouts and table occurrences
 * can also be copied to the modify action of a template: the layout writer hands out that second
 * node, and the occurrence writer accepts it or asks for one.
 */
#include <memory>

#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepFlags.h"
#include "engine/script/StepId.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

// The string of a flag that is written the other way round: a set flag reads "False".
constexpr uint32_t kWaitForCompletionString = 448;
// Both directions turn this flag round, so it survives the trip: set, it is written as false with
// the id 128, and the reader turns false back into set.
constexpr uint32_t kInvertedFlag = 0x80;
// Of the step that runs a script on the server, this flag too is read the other way round.
constexpr uint32_t kServerInvertedFlag = 0x100;

/// The calculation of the layout a step goes to, and that of a window it addresses.
constexpr int16_t kLayoutCalculationSlot = 5;
constexpr int16_t kWindowCalculationSlot = 0;
/// The slot of a list value that is the step's option.
constexpr int16_t kOptionListIndex = 0;
// The same slot number is used for writing and reading the occurrence, so the two must change
// together. The same goes for the calculation slots above.
constexpr int16_t kTableAliasSlot = 0;

// The option words of a layout reference.
constexpr uint16_t kCurrentLayout = 1;
// These words are written as the type of the reference, and the reader chooses its path by them.
// Changing a number would change the meaning of documents already written.
constexpr uint16_t kLayoutByNameCalculation = 3;
constexpr uint16_t kLayoutByNumberCalculation = 4;
constexpr uint16_t kLayoutByReference = 5;
constexpr uint16_t kCurrentWindow = 0;

// The writer leaves the data type 1 out of the document, and the reader assumes 1 when the
// attribute is missing.
constexpr DBDataType kTextData = static_cast<DBDataType>(1);
constexpr DBDataType kNumberData = static_cast<DBDataType>(2);

// Besides being a kind, this word is the context of a window limited to the current file. The
// reader compares it there without regard to case.
constexpr std::u16string_view kCurrentKind = u"current";
constexpr std::u16string_view kOriginalKind = u"Original";

// For these steps the reader parses a list value and then stops, leaving the external ID and flags
// of the step as they are.
bool ListValueChangesNothing(StepId id) {
    return id == StepId::kOpenFile || id == StepId::kCloseFile || id == StepId::kInstallMenuSet ||
           id == StepId::kPlugIn;
}

Node* AddParameter(TF_XML_Results& xml, Node* node, std::u16string_view type) {
    Node* parameter = xml.AddChild(kXMLEngine_Parameter_Tag, {}, node);
    xml.SetAttribute(kXMLEngine_type_Attribute, type, parameter);
    return parameter;
}

// Calculations, list values and table occurrences of a step are kept outside the step, in this
// list of its layout. Reading and writing have to go through the same one.
DBCatalogItemList& StoreOf(TFLayout& layout) { return layout.GetObjectStore(false); }

}  // namespace

// Writing

TF_XML_Result* ObjectTransferLayouts::SerializeBoolean(TF_XML_Results& xml, TF_XML_Result* node, ScriptStep& step,
                                                       uint32_t stringId, uint32_t flag) {
    if (!node) return nullptr;
    bool value = step.Has(flag);
    // Inversion is decided by the string or by the flag, and once at most: if both match, the
    // value is still turned just once.
    if (stringId == kWaitForCompletionString || flag == kInvertedFlag) value = !value;
    Node* parameter = AddParameter(xml, node, kXMLEngine_Boolean_Value);
    Node* boolean = xml.AddChild(kXMLEngine_Boolean_Value, {}, parameter);
    xml.SetAttribute(kXMLEngine_value_Attribute, BoolText(value), boolean);
    xml.SetAttribute(kXMLEngine_name_Attribute, DBResource::GetResourceString(StringTable::kGeneral, stringId),
                     boolean);
    // The id is the flag itself in decimal, and the reader needs it to know which flag to set. The
    // name beside it is display text that the reader here does not look at.
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(flag), boolean);
    return parameter;
}

TF_XML_Result* ObjectTransferLayouts::SerializeCalculation(TF_XML_Results& xml, TF_XML_Result* node, ScriptStep& step,
                                                           LayoutObjectStore& store, int16_t number,
                                                           const unistring& typeName, uint32_t dataType) {
    // The catalog is needed for its file, so without one nothing is written, not even an empty
    // parameter.
    if (!node || !GetCatalog()) return nullptr;
    Node* parameter = AddParameter(xml, node, typeName);
    HBAbstractKey table = KUnknown;
    Text text;
    // A false result is success. On failure the parameter stays in place with its type but without
    // a calculation, and the reader then leaves the step unchanged.
    if (!step.GetCalculationText(store, table, text, number)) {
        Node* calculation = ObjectTransferUtility::EmbedCalculation(this, xml, parameter, text, table,
                                                                    GetCatalog()->GetFileUser(), typeName);
        // Type 1 is the reader's default and is not written. A calculation of type 2 gets the
        // attribute.
        if (calculation && dataType != 1) {
            xml.SetAttribute(kXMLEngine_datatype_Attribute, unistring::NumToString(dataType), calculation);
        }
    }
    return parameter;
}

TF_XML_Result* ObjectTransferLayouts::SerializeListValue(TF_XML_Results& xml, TF_XML_Result* node, ScriptStep& step,
                                                         LayoutObjectStore& store, uint32_t flag, int16_t index,
                                                         const unistring& typeName) {
    if (!node) return nullptr;
    int32_t value = 0;
    // List 0 is the step's option and comes from the external ID. The cast keeps it from going
    // negative: an ID of -1 is written as 65535. Plug-in steps are excepted and take this value
    // from the list like the other indexes.
    if (index == kOptionListIndex && step.Id() != StepId::kPlugIn) {
        value = static_cast<uint16_t>(step.GetExternalID());
    } else if (flag == 0 || step.Has(flag)) {
        // Reached when no flag guards the value or the guarding flag is set. A true result is a
        // failure and falls back to 0, which is also what is written when the flag is off.
        if (step.GetListValue(store, index, value)) value = 0;
    }
    Node* parameter = AddParameter(xml, node, typeName);
    Node* choice = xml.AddChild(typeName, {}, parameter);
    xml.SetAttribute(kXMLEngine_key_Attribute, unistring::NumToString(flag), choice);
    xml.SetAttribute(kXMLEngine_value_Attribute, unistring::NumToString(value), choice);
    xml.SetAttribute(
        kXMLEngine_name_Attribute,
        ParameterListFactory::GetMenuSelectionValue(step.Id(), static_cast<uint16_t>(value), step.GetFlags(), false),
        choice);
    // The index tells the reader which list the value belongs to, and the key holds the guarding
    // flag, with 0 for none.
    xml.SetAttribute(kXMLEngine_index_Attribute, unistring::NumToString(index), choice);
    return parameter;
}

// Fills one container, and is called once for the parameter and once for its copy in the modify
// action. The copy passes false for `withCalculation`, so it records the kind and type while the
// calculation text is written in the first place alone.
void ObjectTransferLayouts::FillLayoutReference(TF_XML_Results& xml, TF_XML_Result* container, ScriptStep& step,
                                                LayoutObject& button, bool withCalculation) {
    const auto option = static_cast<uint16_t>(step.GetExternalID());
    TFLayout* layout = button.GetLayout();
    switch (option) {
        case kCurrentLayout:
            // One option has two names: for the step that goes to a layout it is the original
            // layout, for other steps the current one.
            xml.SetAttribute(kXMLEngine_kind_Attribute, step.Id() == StepId::kGoToLayout ? kOriginalKind : kCurrentKind,
                             container);
            break;
        case kLayoutByNameCalculation:
        case kLayoutByNumberCalculation: {
            xml.SetAttribute(kXMLEngine_kind_Attribute, kXMLEngine_Calculated_Value, container);
            HBAbstractKey table = KUnknown;
            Text text;
            // The order guards the work: the text is fetched only if it is wanted and there is a
            // layout to fetch it from.
            if (withCalculation && layout &&
                !step.GetCalculationText(StoreOf(*layout), table, text, kLayoutCalculationSlot)) {
                // The calculation is named after the button's identifier in hexadecimal, or gets
                // an empty name when the identifier is null.
                const UUniqueID uuid = StoreOf(*layout).GetUUID(button.GetKey(), true);
                ObjectTransferUtility::EmbedCalculation(this, xml, container, text, table, layout->GetFileUser(),
                                                        kXMLEngine_Calculation_Tag,
                                                        uuid.IsNull() ? unistring() : uuid.ConvertToHex());
            }
            break;
        }
        case kLayoutByReference:
            xml.SetAttribute(kXMLEngine_kind_Attribute, kXMLEngine_LayoutReference_Tag, container);
            if (layout) {
                // A layout object is built on the stack just to describe the target by its catalog
                // and key. It is gone after the reference has been written.
                const TFLayout target(layout->GetLayoutCatalog(), step.GetReferenceKey());
                ObjectTransferUtility::EmbedLayoutReference(this, xml, container, target);
            }
            break;
        default: break;
    }
    // Written for unknown options too, which get no kind. The reader goes by this number and does
    // not look at the kind.
    xml.SetAttribute(kXMLEngine_type_Attribute, unistring::NumToString(option), container);
}

TF_XML_Result* ObjectTransferLayouts::SerializeLayoutReference(TF_XML_Results& xml, TF_XML_Result* node,
                                                               ScriptStep& step, LayoutObject& button,
                                                               TF_XML_Result*& mirror) {
    // Cleared before the first return, so the caller can test it even when nothing was written.
    mirror = nullptr;
    if (!node || !GetCatalog()) return nullptr;
    Node* parameter = AddParameter(xml, node, kXMLEngine_LayoutReferenceContainer_Tag);
    FillLayoutReference(xml, xml.AddChild(kXMLEngine_LayoutReferenceContainer_Tag, {}, parameter), step, button, true);
    // A template also records the reference in its modify action for the button's layout.
    if (TFLayout* layout = button.GetLayout()) {
        // Either call may give null, and then the parameter stands alone without a copy.
        if (Node* part = XMLSerialize_ModifyAction_Part(xml, *layout)) {
            mirror = XMLSerialize_ModifyAction_Button_StepParameterValues(xml, part, node, step, button);
        }
    }
    if (mirror) {
        Node* copy = AddParameter(xml, mirror, kXMLEngine_LayoutReferenceContainer_Tag);
        FillLayoutReference(xml, xml.AddChild(kXMLEngine_LayoutReferenceContainer_Tag, {}, copy), step, button, false);
    }
    return parameter;
}

TF_XML_Result* ObjectTransferLayouts::SerializeWindowReference(TF_XML_Results& xml, TF_XML_Result* node,
                                                               ScriptStep& step, TFLayout& layout) {
    if (!node) return nullptr;
    Node* parameter = AddParameter(xml, node, kXMLEngine_WindowReference_Tag);
    Node* window = xml.AddChild(kXMLEngine_WindowReference_Tag, {}, parameter);
    const auto option = static_cast<uint16_t>(step.GetExternalID());
    if (option == kCurrentWindow) {
        xml.SetAttribute(kXMLEngine_kind_Attribute, kCurrentKind, window);
    } else {
        // The context is either the current file or all of them, taken from a flag of the step. It
        // is written only for a window found by calculation, since the current window needs
        // neither.
        xml.SetAttribute(kXMLEngine_Context_Tag,
                         step.Has(StepFlag::kLimitToCurrentFile) ? kCurrentKind : kXMLEngine_All_Value, window);
        HBAbstractKey table = KUnknown;
        Text text;
        if (!step.GetCalculationText(StoreOf(layout), table, text, kWindowCalculationSlot)) {
            ObjectTransferUtility::EmbedCalculation(this, xml, window, text, table, layout.GetFileUser(),
                                                    kXMLEngine_Calculation_Tag);
        }
        xml.SetAttribute(kXMLEngine_kind_Attribute, kXMLEngine_Calculated_Value, window);
    }
    xml.SetAttribute(kXMLEngine_type_Attribute, unistring::NumToString(option), window);
    return parameter;
}

TF_XML_Result* ObjectTransferLayouts::SerializeTableAliasReference(TF_XML_Results& xml, TF_XML_Result* node,
                                                                   ScriptStep& step, LayoutObject& button,
                                                                   TF_XML_Result* mirror) {
    if (!node || !GetCatalog()) return nullptr;
    Node* parameter = AddParameter(xml, node, kXMLEngine_TableOccurrenceReference_Tag);
    DBTableAliasCatalog& occurrences = GetCatalog()->GetFileUser().GetTableAliasCatalog();
    // The occurrence is written by a transfer object of its own kind, with the same XML version.
    // It is owned here and lives until the function returns, long enough for both the parameter
    // and the copy.
    const std::unique_ptr<ObjectTransferBase> writer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_TableOccurrences, GetXMLVersion(), nullptr);
    writer->SetCatalogs(&occurrences, nullptr);
    // The strings manager is passed on when there is one, so this writer works with the same
    // manager as the layout transfer.
    if (GetStringsManager()) writer->SetStringsManager(GetStringsManager());
    TFLayout* layout = button.GetLayout();
    // The key is kept in the layout's store, so a button without a layout ends up with a parameter
    // that names no occurrence.
    if (!layout) return parameter;
    const HBAbstractKey key = step.GetTableAliasKey(StoreOf(*layout), kTableAliasSlot);
    ObjectTransferUtility::EmbedTableAliasReference(writer.get(), xml, parameter, occurrences, &key, false);
    // A mirror made earlier for the layout reference of the same step is used again, which keeps
    // both values under one node. A new one is asked for only when none was passed. The pointer is
    // a copy, so the caller does not see it change.
    if (!mirror) {
        if (Node* part = XMLSerialize_ModifyAction_Part(xml, *layout)) {
            mirror = XMLSerialize_ModifyAction_Button_StepParameterValues(xml, part, node, step, button);
        }
    }
    if (mirror) {
        Node* copy = AddParameter(xml, mirror, kXMLEngine_TableOccurrenceReference_Tag);
        ObjectTransferUtility::EmbedTableAliasReference(writer.get(), xml, copy, occurrences, &key, false);
    }
    return parameter;
}

// Reading

void ObjectTransferLayouts::DeserializeBoolean(TF_XML_Results& xml, TF_XML_Result* parameter, ScriptStep& step) {
    const Node* boolean = parameter ? xml.GetNextChildByName(kXMLEngine_Boolean_Value, parameter) : nullptr;
    const unistring id = xml.GetAttribute(kXMLEngine_id_Attribute, boolean);
    // Without an id there is no telling which flag is meant, so the step keeps its flags.
    if (id.empty()) return;
    const auto flag = static_cast<uint32_t>(id.StringToNum());
    bool value = IsTrue(xml, boolean, kXMLEngine_value_Attribute);
    // The reader has no string number to go by, so it decides by the flag alone. The two tests
    // name different flags and cannot both turn the same value.
    if (flag == kInvertedFlag) value = !value;
    if (flag == kServerInvertedFlag && step.Id() == StepId::kPerformScriptOnServer) value = !value;
    // The flag is set or cleared to match the document, whatever it was before.
    step.SetFlag(flag, value);
}

void ObjectTransferLayouts::DeserializeCalculation(TF_XML_Results& xml, TF_XML_Result* parameter, ScriptStep& step,
                                                   int16_t number, TFLayout& layout) {
    if (!parameter) return;
    // The writer uses one name for the type attribute and for the child, so the attribute tells
    // which child to look for.
    const unistring typeName = xml.GetAttribute(kXMLEngine_type_Attribute, parameter);
    const DBFileUser& file = layout.GetFileUser();
    Text text;
    HBAbstractKey table = KUnknown;
    if (!ObjectTransferUtility::ExtractCalculation(this, xml, parameter, text, table, file.GetTableAliasCatalog(), file,
                                                   typeName)) {
        return;
    }
    const unistring dataType =
        xml.GetAttribute(kXMLEngine_datatype_Attribute, xml.GetNextChildByName(typeName, parameter));
    // A missing data type becomes 1, matching what the writer leaves out.
    const auto type = static_cast<DBDataType>(dataType.empty() ? 1 : dataType.StringToNum());
    (void)step.SetCalculation(StoreOf(layout), table, text, type, number);
}

void ObjectTransferLayouts::DeserializeListValue(TF_XML_Results& xml, TF_XML_Result* parameter, ScriptStep& step,
                                                 TFLayout& layout) {
    if (!parameter) return;
    const unistring typeName = xml.GetAttribute(kXMLEngine_type_Attribute, parameter);
    const Node* choice = xml.GetNextChildByName(typeName, parameter);
    const auto key = static_cast<uint32_t>(xml.GetAttribute(kXMLEngine_key_Attribute, choice).StringToNum());
    const auto index = static_cast<int16_t>(xml.GetAttribute(kXMLEngine_index_Attribute, choice).StringToNum());
    const auto value = static_cast<int32_t>(xml.GetAttribute(kXMLEngine_value_Attribute, choice).StringToNum());
    if (ListValueChangesNothing(step.Id())) return;
    // The step that goes to a layout keeps its layout option in the external ID, so a list value
    // goes to its own index in the store instead. Writing it to the ID would overwrite that
    // option.
    if (step.Id() == StepId::kGoToLayout) {
        step.SetListValue(StoreOf(layout), index, value);
    } else {
        // The value is narrowed to 16 signed bits, so 65535 in the document becomes -1 again. The
        // index is not used on this path.
        step.SetExternalID(static_cast<int16_t>(value));
        step.SetStateFlag(ScriptStep::kChanged, true);
    }
    if (key != 0) step.SetFlag(key, true);
}

void ObjectTransferLayouts::DeserializeLayoutReference(TF_XML_Results& xml, TF_XML_Result* parameter, ScriptStep& step,
                                                       TFLayout& layout) {
    Node* container = parameter ? xml.GetNextChildByName(kXMLEngine_LayoutReferenceContainer_Tag, parameter) : nullptr;
    if (!container) return;
    const auto option = static_cast<uint16_t>(xml.GetAttribute(kXMLEngine_type_Attribute, container).StringToNum());
    // The option is stored before its details are looked up. If the calculation or the layout
    // cannot be found, the step still keeps the kind of target it had.
    step.SetExternalID(static_cast<int16_t>(option));
    step.SetStateFlag(ScriptStep::kChanged, true);
    const DBFileUser& file = layout.GetFileUser();
    if (option == kLayoutByNameCalculation || option == kLayoutByNumberCalculation) {
        Text text;
        HBAbstractKey table = KUnknown;
        if (ObjectTransferUtility::ExtractCalculation(this, xml, container, text, table, file.GetTableAliasCatalog(),
                                                      file, kXMLEngine_Calculation_Tag)) {
            (void)step.SetCalculation(StoreOf(layout), table, text,
                                      option == kLayoutByNumberCalculation ? kNumberData : kTextData,
                                      kLayoutCalculationSlot);
        }
    } else if (option == kLayoutByReference) {
        // Both empty keys mean that the layout was not found in this catalog. The step is then
        // handed on together with its reference node, so the target is not simply dropped.
        const HBAbstractKey key =
            ObjectTransferUtility::ExtractLayoutReference(this, xml, container, layout.GetLayoutCatalog());
        if (key != KNull && key != KUnknown) {
            step.SetLayoutKey(key);
        } else {
            KeepLaterLayout(xml, xml.GetNextChildByName(kXMLEngine_LayoutReference_Tag, container), step, layout);
        }
    }
}

void ObjectTransferLayouts::DeserializeWindowReference(TF_XML_Results& xml, TF_XML_Result* parameter, ScriptStep& step,
                                                       TFLayout& layout) {
    Node* window = parameter ? xml.GetNextChildByName(kXMLEngine_WindowReference_Tag, parameter) : nullptr;
    if (!window) return;
    const auto option = static_cast<uint16_t>(xml.GetAttribute(kXMLEngine_type_Attribute, window).StringToNum());
    step.SetExternalID(static_cast<int16_t>(option));
    step.SetStateFlag(ScriptStep::kChanged, true);
    // The current window has no context or calculation, so the option alone completes the step.
    if (option == kCurrentWindow) return;
    // Only the word for the current file sets the flag. Another value, such as the one for all
    // files, leaves it as it is.
    if (xml.GetAttribute(kXMLEngine_Context_Tag, window).CaseInsensitiveEqual(kCurrentKind)) {
        step.SetFlag(StepFlag::kLimitToCurrentFile, true);
    }
    const DBFileUser& file = layout.GetFileUser();
    Text text;
    HBAbstractKey table = KUnknown;
    if (ObjectTransferUtility::ExtractCalculation(this, xml, window, text, table, file.GetTableAliasCatalog(), file,
                                                  kXMLEngine_Calculation_Tag)) {
        (void)step.SetCalculation(StoreOf(layout), table, text, kTextData, kWindowCalculationSlot);
    }
}

void ObjectTransferLayouts::DeserializeTableAliasReference(TF_XML_Results& xml, TF_XML_Result* parameter,
                                                           ScriptStep& step, TFLayout& layout) {
    if (!parameter) return;
    HBAbstractKey key = ObjectTransferUtility::ExtractTableAliasReference(
        this, xml, parameter, layout.GetFileUser().GetTableAliasCatalog(), GetOwnerID());
    // As for a portal, this has to run before KUnknown is replaced, or the missing occurrence
    // would pass unnoticed.
    NameUnresolved(xml, kXMLEngine_TableOccurrenceReference_Tag, parameter, key);
    // What matches nothing is stored as no occurrence at all.
    if (key == KUnknown) key = KNull;
    // The key is stored even when it is KNull, so an occurrence the step had before does not
    // remain.
    step.SetTableAliasKey(StoreOf(layout), key, kTableAliasSlot);
}

}  // namespace Zelto
