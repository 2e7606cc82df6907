/*
 * Carries the choice of a device or a table between a script step and its XML, together with the
 * options of the chosen device. The step's external ID holds the choice, and numbered slots hold
 * the options. The list writer and reader handle the choice, then pass the same List node to the
 * options methods for Insert from Device, or else deal with a table reference. Writing goes by the
 * choice to decide which options appear, while reading goes by the type of each parameter it finds
 * and does not consult the choice.
 */
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"
#include "strings/common.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"

namespace Zelto {
namespace {

namespace Device = StepChoice::Device;
namespace Slot = StepSlot::InsertFromDevice;

const unistring kCalculationName{kXMLEngine_Calculation_Tag};

/// The bar code kinds that a step reads when it names none: every one of the 22.
constexpr uint32_t kAllBarcodeTypes = 0x3FFFFF;
// One more than the 22 bits of kAllBarcodeTypes, so the loop that names the kinds also tests bit
// 22, which only a stored mask can have set.
constexpr int kBarcodeTypeBits = 23;
/// The choice of Truncate Table that names a table of its own.
constexpr int16_t kCurrentTable = 0;
// Reading looks for a table reference only with this value, while writing treats every choice but
// kCurrentTable as a named table.
constexpr int16_t kNamedTable = 1;

/// What the options of a device are called, by the step's choice; empty for the libraries, which have none.
std::u16string_view DeviceType(int16_t choice) {
    switch (choice) {
        case Device::kMusicLibrary:
        case Device::kPhotoLibrary: return {};
        case Device::kVideoCamera: return KXMLEngine_Video_Tag;
        case Device::kMicrophone: return KXMLEngine_Microphone_Tag;
        case Device::kBarcode: return KXMLEngine_BarCode_Tag;
        case Device::kSignature: return KXMLEngine_Signature_Tag;
        default: return kXMLEngine_Camera_Tag;
    }
}

// Either sentinel means that no field was found.
bool IsKnownKey(const HBAbstractKey& key) { return key != KUnknown && key != KNull; }

}  // namespace

// Builds a parameter of the given type around a List that holds the number and its label. Reading
// takes the number alone, so the label has no effect on what is restored.
ScriptStepXML::Node* V2_ScriptStepXML::AddDeviceList(Node* options, View type, int64_t value, const unistring& name) {
    Node* list = mXML->AddChild(kXMLEngine_List_Value, {}, AddParameter(options, type));
    SetAttribute(kXMLEngine_name_Attribute, name, list);
    SetNumberAttribute(kXMLEngine_value_Attribute, value, list);
    return list;
}

// The choice of a device or a table, kept in the step's list value

ScriptStepXML::Node* V2_ScriptStepXML::SerializeListOrSpecify(Node* element) {
    if (!element || !mXML) return nullptr;
    // The wrapping parameter is added only for a top-level element, which is why the reader
    // accepts a parameter or the element itself.
    Node* base = AddParameterIfTopLevel(element, kXMLEngine_List_Value);
    Node* list = mXML->AddChild(kXMLEngine_List_Value, {}, base);
    const int16_t choice = mStep.GetExternalID();
    // The cast keeps the attribute from going negative: a choice of -1 is written as 65535, and
    // the reader's narrowing to int16_t makes it -1 again.
    SetNumberAttribute(kXMLEngine_value_Attribute, static_cast<uint16_t>(choice), list);
    if (mStep.Id() == StepId::kInsertFromDevice) {
        // Device labels have consecutive ids, so choice 2 takes the id two past kStepDeviceSource.
        SetAttribute(kXMLEngine_name_Attribute, Label(StringId::kStepDeviceSource.id + choice), list);
        SerializeInsertFromDeviceOptions(list);
    } else if (choice == kCurrentTable) {
        SetAttribute(kXMLEngine_name_Attribute, Label(StringId::kStepTextCurrentTable.id), list);
    } else {
        DBTableCatalog& tables = mList.GetFileUser().GetTableCatalog();
        const HBAbstractKey key = mStep.GetReferenceKey();
        // The key may name a table that the catalog does not have. Then only a placeholder name is
        // written, with no table reference, and the reader leaves the step's reference key as it
        // is.
        if (tables.MemberExists(key)) {
            const auto transfer = MakeTransferObject(kObjectTransferType_Tables, &tables);
            const DBTable table(tables, key);
            ObjectTransferUtility::EmbedBaseTableReference(transfer.get(), *mXML, list, table);
            unistring name;
            table.GetMemberData(KName, name);
            SetAttribute(kXMLEngine_name_Attribute, name, list);
        } else {
            SetAttribute(kXMLEngine_name_Attribute, Localized(StringId::kMissingTable), list);
        }
    }
    return list;
}

void V2_ScriptStepXML::DeserializeListOrSpecify(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* list = mXML->GetNextChildByName(kXMLEngine_List_Value, FindParameterOrSelf(element, kXMLEngine_List_Value));
    // Nothing has been changed yet, so an element without a list leaves the step's flag and choice
    // alone.
    if (!list) return;
    mStep.SetFlag(StepFlag::kChoice, true);
    MarkModified();
    const auto choice = static_cast<int16_t>(AttributeNumber(kXMLEngine_value_Attribute, list));
    mStep.SetExternalID(choice);
    MarkModified();
    if (mStep.Id() == StepId::kInsertFromDevice) {
        DeserializeInsertFromDeviceOptions(list);
        return;
    }
    // The choice is already stored here, so a list without a reference still restores it and just
    // keeps the old key.
    if (choice != kNamedTable || !mXML->GetNextChildByName(kXMLEngine_BaseTableReference_Tag, list)) return;
    DBTableCatalog& tables = mList.GetFileUser().GetTableCatalog();
    const auto transfer = MakeTransferObject(kObjectTransferType_Tables, &tables);
    mStep.SetReferenceKey(ObjectTransferUtility::ExtractBaseTableReference(transfer.get(), *mXML, list, tables, {}));
}

// The options of the device that Insert from Device reads

ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFromDeviceOptions(Node* list) {
    // Adds an Options node under the list and fills it by choice. The libraries return null before
    // a node is made; otherwise the result is the list passed in, not the new node.
    const int16_t choice = mStep.GetExternalID();
    if (!list || !mXML || choice == Device::kMusicLibrary || choice == Device::kPhotoLibrary) return nullptr;
    Node* options = mXML->AddChild(kXMLEngine_Options_Tag, {}, list);
    SetAttribute(kXMLEngine_type_Attribute, DeviceType(choice), options);
    const auto number = [&](int16_t slot) { return mStep.GetNumericData<int32_t>(mList, slot); };

    // Stays true for the camera, the video camera and bar codes, which share the resolution, light
    // and side settings written at the end.
    bool camera = choice != Device::kMicrophone && choice != Device::kSignature;
    if (choice == Device::kBarcode) {
        auto types = static_cast<uint32_t>(number(Slot::kBarcodeTypes));
        // An empty mask is written as all kinds, so reading the document back stores 0x3FFFFF and
        // not 0.
        if (types == 0) types = kAllBarcodeTypes;
        Node* typeList = mXML->AddChild(kXMLEngine_List_Value, {}, AddParameter(options, kXMLEngine_type_Attribute));
        SetNumberAttribute(kXMLEngine_value_Attribute, types, typeList);
        // Goes from the highest bit to the lowest. A mask of 5 has bits 2 and 0 set, so it adds
        // the labels at offsets 3 and 1, in that order.
        for (int bit = kBarcodeTypeBits; bit-- > 0;) {
            if (types & (1u << bit)) {
                mXML->AddChild(kXMLEngine_name_Attribute, Label(StringId::kStepTextBarcodeTypes.id + 1 + bit),
                               typeList);
            }
        }
        if (number(Slot::kBarcodeSource) != 0) {
            // A bar code read from a field uses no camera, so the field reference takes the place
            // of the camera settings.
            camera = false;
            const DBFieldSpec field = mStep.GetFieldSpec(mList, Slot::kScanField);
            DBFileUser& file = mList.GetFileUser();
            const auto transfer =
                MakeTransferObject(kObjectTransferType_Fields, &file.GetFieldCatalog(field.GetTableKey()));
            ObjectTransferUtility::EmbedFieldReference(
                transfer.get(), *mXML, AddParameter(options, kXMLEngine_FieldReference_Tag), field, file, true, false);
        }
    }
    if (choice == Device::kSignature) {
        const int32_t presentation = number(Slot::kPresentation);
        // Labels start two ids past kStepTextSignaturePrompt, so a presentation of 1 uses offset
        // 3.
        AddDeviceList(options, kXMLEngine_Presentation_Tag, presentation,
                      Label(StringId::kStepTextSignaturePrompt.id + 2 + presentation));
        SerializeCalculation(options, DBDataType::kText, Slot::kSignaturePrompt, unistring(kXMLEngine_Prompt_Tag));
        SerializeCalculation(options, DBDataType::kText, Slot::kSignatureMessage, unistring(kXMLEngine_Message_Tag));
        SerializeCalculation(options, DBDataType::kText, Slot::kSignatureTitle, unistring(kXMLEngine_Title_Tag));
    }
    if (choice == Device::kVideoCamera || choice == Device::kMicrophone) {
        Node* start = mXML->AddChild(kXMLEngine_Boolean_Value, {}, AddParameter(options, kXMLEngine_Start_Tag));
        SetAttribute(kXMLEngine_value_Attribute, TrueFalse(number(Slot::kStartImmediately) != 0), start);
        SetAttribute(kXMLEngine_type_Attribute, Label(StringId::kStepTextStartImmediately.id), start);
        Node* duration = AddParameter(options, kXMLEngine_Duration_Tag);
        unistring formula;
        // The text is fetched first to learn whether a limit exists. The Boolean below records the
        // answer, and the reader ignores the calculation unless that Boolean is true.
        mStep.GetCalculationString(mList, formula, Slot::kMaxDuration);
        {
            // The enclosing braces end this form right after the calculation, so it applies to
            // nothing else in the method.
            InnerForm inner(*this);
            if (!formula.empty())
                SerializeCalculation(duration, DBDataType::kText, Slot::kMaxDuration, kCalculationName);
        }
        Node* limited = mXML->AddChild(kXMLEngine_Boolean_Value, {}, duration);
        SetAttribute(kXMLEngine_value_Attribute, TrueFalse(!formula.empty()), limited);
        SetAttribute(kXMLEngine_type_Attribute, Label(StringId::kStepTextMaximumDuration.id), limited);
    }
    if (camera) {
        const int32_t resolution = number(Slot::kResolution);
        const int32_t light = number(Slot::kLightMode);
        // A camera that the step does not name is the front one.
        const int32_t side =
            mStep.HasDataKey() && mStep.HasNumericData(mList, Slot::kCamera) ? number(Slot::kCamera) : 1;
        AddDeviceList(options, kXMLEngine_Resolution_Tag, resolution,
                      Label(StringId::kStepTextResolution.id + 1 + resolution));
        AddDeviceList(options, kXMLEngine_LightMode_Tag, light, Label(StringId::kStepTextTorch.id + 1 + light));
        // Since 0 is the back camera, the presence test above matters: a stored 0 stays at the
        // back, while an absent value becomes 1. Every value but 0 takes the front label.
        AddDeviceList(options, kXMLEngine_Camera_Tag, side,
                      Label(side == 0 ? StringId::kStepTextCameraBack.id : StringId::kStepTextCameraFront.id));
    }
    return list;
}

void V2_ScriptStepXML::DeserializeInsertFromDeviceOptions(Node* list) {
    // Fills the slots by parameter type, in whatever order the parameters come. Matching ignores
    // case, and unknown types and other nodes are passed over.
    if (!list || !mStep.IsStepIDValid()) return;
    Node* options = mXML->GetNextChildByName(kXMLEngine_Options_Tag, list);
    if (!options) return;
    const auto listValue = [&](const Node* parameter) -> std::optional<int32_t> {
        const Node* value = mXML->GetNextChildByName(kXMLEngine_List_Value, parameter);
        // Absence is kept apart from 0, which is a real setting; store then leaves the slot
        // untouched.
        if (!value) return std::nullopt;
        return static_cast<int32_t>(AttributeNumber(kXMLEngine_value_Attribute, value));
    };
    const auto store = [&](std::optional<int32_t> value, int16_t slot) {
        if (value) mStep.SetNumericData<int32_t>(mList, *value, slot);
    };
    // Held for the whole walk, because each calculation is looked up inside the parameter just
    // found, under the plain calculation name.
    InnerForm inner(*this);
    for (Node* node = mXML->GetFirstChild(options); node; node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) continue;
        const unistring type = Attribute(kXMLEngine_type_Attribute, node);
        const Node* flag = mXML->GetNextChildByName(kXMLEngine_Boolean_Value, node);
        if (type.CaseInsensitiveEqual(kXMLEngine_Camera_Tag)) {
            store(listValue(node), Slot::kCamera);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Resolution_Tag)) {
            store(listValue(node), Slot::kResolution);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_LightMode_Tag)) {
            store(listValue(node), Slot::kLightMode);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Duration_Tag)) {
            // A flag that gives no value counts as no limit, and a formula beside it is not read.
            if (ReadBooleanAsWritten(kXMLEngine_value_Attribute, flag).value_or(false)) {
                DeserializeCalculation(node, Slot::kMaxDuration, kCalculationName);
            }
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Start_Tag)) {
            // The default is the opposite of the duration's: only a value read as false stores 0,
            // and no value stores 1.
            const bool off = !ReadBooleanAsWritten(kXMLEngine_value_Attribute, flag).value_or(true);
            mStep.SetNumericData<int32_t>(mList, off ? 0 : 1, Slot::kStartImmediately);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_type_Attribute)) {
            store(listValue(node), Slot::kBarcodeTypes);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_FieldReference_Tag)) {
            DBFileUser& file = mList.GetFileUser();
            const auto transfer = MakeOccurrenceTransferObject();
            const DBFieldSpec field = ObjectTransferUtility::ExtractFieldReference(transfer.get(), *mXML, node,
                                                                                   file.GetTableAliasCatalog(), {});
            // The source is switched to 1 only along with a usable field. With an unresolved
            // reference, both slots keep what they had.
            if (IsKnownKey(field.GetFieldKey())) {
                mStep.SetNumericData<int32_t>(mList, 1, Slot::kBarcodeSource);
                mStep.SetFieldSpec(mList, field, Slot::kScanField);
            }
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Title_Tag)) {
            DeserializeCalculation(node, Slot::kSignatureTitle, kCalculationName);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Message_Tag)) {
            DeserializeCalculation(node, Slot::kSignatureMessage, kCalculationName);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Prompt_Tag)) {
            DeserializeCalculation(node, Slot::kSignaturePrompt, kCalculationName);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Presentation_Tag)) {
            store(listValue(node), Slot::kPresentation);
        }
    }
}

}  // namespace Zelto
