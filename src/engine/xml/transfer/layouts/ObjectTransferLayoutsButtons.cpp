/*
 * Writes buttons and the script steps behind them as XML, and reads them back into layout objects.
 * A step takes one of three forms. A Perform Script step that refers to its script by key stands
 * directly in the action element. Other steps go into a Step element, whose parameters are handled
 * here for documents below kVelmarXMLVersion and by ScriptStepXML from that version on. The reader
 * knows the first form by the missing Step element and the other two by the version, so the
 * writing and reading halves have to change together.
 */
#include <memory>

#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBDataType.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepId.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferText.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayoutsKinds.h"
#include "engine/xml/transfer/steps/ScriptStepXML.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

// The suffixes go to CalculationName together with the object, so that the label calculation and
// the script parameter of one button get separate names.
constexpr std::u16string_view kLabelSuffix = u"Label";
constexpr std::u16string_view kActionSuffix = u"action";

/// The script parameter of a Perform Script step.
constexpr int16_t kParameterSlot = 0;
/// The current-script choices that a Perform Script step writes: halt, exit, resume and pause.
constexpr uint16_t kFirstScriptChoice = 1;
// Zero and numbers above 4 lie outside the range. The writer leaves them out and the reader
// ignores them.
constexpr uint16_t kLastScriptChoice = 4;
/// The name of a step that is none.
constexpr int64_t kNoStepNameId = 642;

// The parameters that buttons wrote before the grammar's second version.
constexpr uint32_t kDeleteRowNoDialogStringId = 159;
// Tells SerializeBoolean which bit of the step's flags holds the choice: 0x80 is bit 7, counted
// from 0.
constexpr uint32_t kDeleteRowNoDialogFlag = 0x80;
constexpr int16_t kAnimationListIndex = 6;
// The two calculations of a Go to Object step live in separate slots, and the reader picks the
// slot by the parameter's type text. Writer and reader share these numbers, so changing one side
// alone would swap or lose values.
constexpr int16_t kObjectNameSlot = 0;
constexpr int16_t kObjectRepetitionSlot = 1;
constexpr uint32_t kTextDataType = 1;
// These texts are the type values of parameters in older documents. The reader compares them
// without regard to case, but they still have to stay as they are for existing documents to be
// understood.
constexpr std::u16string_view kAnimationType = u"Animation";
constexpr std::u16string_view kRepetitionType = u"repetition";
constexpr std::u16string_view kNameType = u"Name";
constexpr std::u16string_view kListType = u"List";

// The cast works on a pointer, so a layout whose file user is of another class gives null instead
// of throwing. Writing and reading of steps both stop on that null.
const TFFileUser* AsTFFile(const TFLayout& layout) { return dynamic_cast<const TFFileUser*>(&layout.GetFileUser()); }

/// The file that a data source of the file opens; null when it opens none.
std::shared_ptr<DBFileUser> OpenReferencedFile(const DBFileUser& file, const HBAbstractKey& source) {
    std::shared_ptr<DBFileUser> referenced;
    // A true result is an error. Whatever the call left in the pointer is then ignored and null is
    // returned.
    if (DBFileReference(file, source).GetReferencedFileUser(referenced, true)) return nullptr;
    return referenced;
}

/// The stored value of a button as text.
Text LoadLabel(const ButtonLayoutObject& button) {
    DBData data;
    button.LoadData(data);
    return data.GetAsText();
}

}  // namespace

// Writing

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Button(TF_XML_Results& xml, TF_XML_Result* element,
                                                                 LayoutObject* object, TFLayout& layout) {
    // WriteKind is given the button type and tag, and the lambda fills the button element that it
    // passes in.
    return WriteKind<ButtonLayoutObject>(xml, element, object, layout, kXMLEngine_Button_Tag,
                                         [&](ButtonLayoutObject* button, Node* buttonElement) {
                                             XMLSerialize_Object_Button_INTERNAL(xml, buttonElement, button, layout);
                                         });
}

// Writes the step, icon, label and flags of a button into its element. A button that is no script
// step button gets no action element, but has the other three.
void ObjectTransferLayouts::XMLSerialize_Object_Button_INTERNAL(TF_XML_Results& xml, TF_XML_Result* buttonElement,
                                                                LayoutObject* object, TFLayout& layout) {
    auto* button = object ? object->As<ButtonLayoutObject>() : nullptr;
    if (!buttonElement || !button) return;
    const DBFileUser& file = layout.GetFileUser();
    if (auto* scripted = button->As<ScriptStepButtonLayoutObject>()) {
        XMLSerialize_Object_Step(xml, buttonElement, &scripted->GetScriptStep(), scripted, layout);
    }

    Node* icon = xml.AddChild(kXMLEngine_IconData_Tag, {}, buttonElement);
    ObjectTransferUtility::EmbedLibraryBinaryData(this, xml, icon, file, button->GetLibraryKey(), KUnknown, nullptr);
    xml.SetAttribute(kXMLEngine_size_Attribute, unistring::NumToString(button->GetIconSize()), icon);
    xml.SetAttribute(kXMLEngine_type_Attribute, unistring::NumToString(static_cast<uint32_t>(button->GetDisplayType())),
                     icon);

    Node* label = xml.AddChild(kXMLEngine_Label_Tag, {}, buttonElement);
    // The flag decides which of two sources the label comes from: stored text or a calculation.
    // Only one of them is written.
    if (!button->HasButtonFlag(ButtonLayoutObject::kButtonFlagLabelCalc)) {
        const Text text = LoadLabel(*button);
        if (Node* textElement = ObjectTransferUtility::EmbedLayoutText(
                this, xml, label, text, button->HasTextFlag(ITextFlags::kTextFlagHasSymbols), file,
                unistring(kDotStringsLayoutObject))) {
            // The text flags sit inside the text element, apart from the button flags that are
            // written further down. They are left out when no text element was made.
            xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(button->GetTextFlags()), textElement);
        }
    } else if (Text calculation; !button->GetLabelCalcText(calculation)) {
        // Reached when GetLabelCalcText reports no error. If it does report one, the Label element
        // stays empty.
        ObjectTransferUtility::EmbedCalculation(this, xml, label, calculation, KUnknown, file,
                                                kXMLEngine_Calculation_Tag, CalculationName(*button, kLabelSuffix));
    }
    xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(button->GetButtonFlags()), buttonElement);
}

// Returns the element that carries the step, or null when nothing could be written. A step with
// the ID 0 adds no action element at all, so on reading the button keeps the step it was made
// with.
TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Step(TF_XML_Results& xml, TF_XML_Result* buttonElement,
                                                               ScriptStep* step, LayoutObject* object,
                                                               TFLayout& layout) {
    if (!buttonElement || !object || !step || !AsTFFile(layout) || step->GetSignedID() == 0) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    LayoutObjectStore& store = layout.GetObjectStore(false);
    Node* action = xml.AddChild(kXMLEngine_action_Attribute, {}, buttonElement);

    // A Perform Script step that finds its script by name does not qualify, because it has no
    // script key to write as a reference. It takes the general route below.
    if (step->Id() == StepId::kPerformScript && !step->Has(StepFlag::PerformScript::kByName)) {
        HBAbstractKey context = KUnknown;
        Text parameter;
        if (!step->GetCalculationText(store, context, parameter, kParameterSlot) && !parameter.empty()) {
            ObjectTransferUtility::EmbedCalculation(this, xml, action, parameter, context, file,
                                                    kXMLEngine_Calculation_Tag,
                                                    CalculationName(*object, kActionSuffix));
        }
        // KNull stands for the layout's own file. Any other key names a data source whose file has
        // to be opened to describe the script.
        const HBAbstractKey source = step->GetFileReferenceKey(store);
        std::shared_ptr<DBFileUser> referenced;
        const TFFileUser* scriptFile = AsTFFile(layout);
        if (source != KNull) {
            // The shared pointer keeps the other file in existence while scriptFile points to it.
            // If the file cannot be opened, scriptFile becomes null and both references are left
            // out, while the parameter and the option are still written.
            referenced = OpenReferencedFile(file, source);
            scriptFile = dynamic_cast<const TFFileUser*>(referenced.get());
        }
        if (scriptFile) {
            const TFScript script(scriptFile->GetScriptCatalog(), step->GetReferenceKey());
            ObjectTransferUtility::EmbedScriptReference(this, xml, action, script);
            // Written for a script of another file only. The reader takes a missing data source
            // reference as a sign that the script belongs to this file.
            if (source != KNull) ObjectTransferUtility::EmbedDataSourceReference(this, xml, action, source, file, true);
        }
        // The cast to unsigned folds negative numbers into the upper range: -1 becomes 65535,
        // fails the upper bound and is not written.
        if (const auto choice = static_cast<uint16_t>(step->GetExternalID());
            choice >= kFirstScriptChoice && choice <= kLastScriptChoice) {
            xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(choice), action);
        }
        return action;
    }

    if (GetXMLVersion() < kVelmarXMLVersion) {
        Node* stepElement = xml.AddChild(kXMLEngine_Step_Tag, {}, action);
        Node* parameters = xml.AddChild(kXMLEngine_ParameterValues_Tag, {}, stepElement);
        // The count is set by hand in each case and has to equal the number of parameters written
        // there. A case that gains a parameter needs its count raised as well.
        uint32_t count = 0;
        TF_XML_Result* mirror = nullptr;
        switch (step->Id()) {
            case StepId::kGoToLayout:
                SerializeListValue(xml, parameters, *step, store, 0, kAnimationListIndex, unistring(kAnimationType));
                SerializeLayoutReference(xml, parameters, *step, *object, mirror);
                count = 2;
                break;
            case StepId::kGoToRelatedRecord:
                SerializeLayoutReference(xml, parameters, *step, *object, mirror);
                SerializeTableAliasReference(xml, parameters, *step, *object, mirror);
                count = 2;
                break;
            case StepId::kDeletePortalRow:
                SerializeBoolean(xml, parameters, *step, kDeleteRowNoDialogStringId, kDeleteRowNoDialogFlag);
                count = 1;
                break;
            case StepId::kCloseWindow:
                SerializeWindowReference(xml, parameters, *step, layout);
                count = 1;
                break;
            case StepId::kGoToObject:
                // A step without stored data has no calculations to write. The count stays 0 and
                // the empty parameter element is removed below.
                if (!step->HasDataKey()) break;
                // The repetition goes out before the name. The reader selects by type and not by
                // position, so it does not depend on this order.
                SerializeCalculation(xml, parameters, *step, store, kObjectRepetitionSlot, unistring(kRepetitionType),
                                     kTextDataType);
                SerializeCalculation(xml, parameters, *step, store, kObjectNameSlot, unistring(kNameType),
                                     kTextDataType);
                count = 2;
                break;
            default: break;
        }
        if (count > 0) {
            xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(count), parameters);
        } else {
            // Steps without a case above, such as a Perform Script step by name, end up here and
            // keep just their basics.
            xml.DeleteChild(stepElement, parameters);
        }
        // Runs last, so the Options element follows the parameters within the Step element.
        return XMLSerialize_Object_Step_Basics(xml, stepElement, *step, layout);
    }

    const auto serializer = ScriptStepXML::CREATE(step, &store, GetXMLVersion(), RefCountedObjPtr<TF_XML_Results>(&xml),
                                                  action, GetStringsManager());
    if (!serializer) return nullptr;
    // The serializer is linked to this object for the one call only, and the link is cut again
    // before returning.
    serializer->SetTransferObject(this);
    Node* written = serializer->SerializeScriptStep(0);
    serializer->SetTransferObject(nullptr);
    return written;
}

// Adds the name, ID and flags to an existing Step element. A step with the ID 0 gets the resource
// name for no step and its ID, but no enable attribute and no options. That case cannot come from
// XMLSerialize_Object_Step, which returns earlier.
TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Step_Basics(TF_XML_Results& xml, TF_XML_Result* stepElement,
                                                                      ScriptStep& step, TFLayout&) {
    if (!stepElement) return nullptr;
    const bool isStep = step.GetSignedID() != 0;
    unistring name;
    if (isStep) {
        xml.SetAttribute(kXMLEngine_enable_Attribute, BoolText(step.IsStepEnabled()), stepElement);
        name = step.GetName();
    } else {
        name = DBResource::GetResourceString(StringTable::kGeneral, kNoStepNameId);
    }
    xml.SetAttribute(kXMLEngine_name_Attribute, name, stepElement);
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(static_cast<uint32_t>(step.Id())), stepElement);
    if (isStep) {
        // The flags are written as a signed number, so 0x80000000 appears as -2147483648. The
        // reader casts the number back to unsigned.
        xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(static_cast<int32_t>(step.GetFlags())),
                     stepElement);
    }
    return stepElement;
}

// Reading

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_Button(TF_XML_Results& xml, TF_XML_Result* element,
                                                                  LayoutPart* part, ContainerLayoutObject* container,
                                                                  TFLayout& layout) {
    // A LayoutObject element creates a button, and a LayoutObjectReference element updates one
    // that the layout has. Both then run through the same reading steps below, and an element of
    // any other name gives null.
    if (!element) return nullptr;
    unistring sourceUUID;
    bool replaced = false;
    ScriptStepButtonLayoutObject* button = nullptr;
    if (element->name.CaseInsensitiveEqual(kXMLEngine_LayoutObject_Tag)) {
        auto made = std::make_unique<ScriptStepButtonLayoutObject>();
        // Has to come before PlaceObject, which takes over the ownership and leaves this pointer
        // empty.
        KeepDocumentKey(xml, element, *made);
        button =
            static_cast<ScriptStepButtonLayoutObject*>(PlaceObject(std::move(made), container, sourceUUID, replaced));
    } else if (element->name.CaseInsensitiveEqual(kXMLEngine_LayoutObjectReference_Tag)) {
        // A modify action names a button of the layout.
        const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
        // An empty name would equal that of an object without a name, so the search could pick an
        // unrelated object.
        if (name.empty()) return nullptr;
        LayoutObjectStore& store = layout.GetObjectStore();
        for (LayoutObject* object : store.GetRoot().GetPreorderList()) {
            if (!object->GetObjectName().CaseInsensitiveEqual(name)) continue;
            // The search ends at the first object of this name in preorder, even if it is no
            // script step button. In that case the button stays null and nothing is changed,
            // although a later object might have the same name.
            button = object->As<ScriptStepButtonLayoutObject>();
            break;
        }
        if (!button) return nullptr;
        const UUniqueID source = store.GetUUID(button->GetKey(), false);
        // The found button's own UUID takes the place of the one that PlaceObject reports for a
        // created button. It stays empty when the store has none.
        sourceUUID = source.IsNull() ? unistring() : source.ConvertToHex();
    }
    if (!button) return nullptr;

    const DBFileUser& file = layout.GetFileUser();
    XMLDeserialize_Object_BasicProperties(xml, element, *button, sourceUUID);
    ReadSharedSections(xml, element, *button, file, true);
    if (Node* buttonElement = xml.GetNextChildByName(kXMLEngine_Button_Tag, element)) {
        XMLDeserialize_Object_Button_INTERNAL(xml, buttonElement, part, button, layout);
    }
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *button);
    ReadObjectStyle(xml, element, *button, file, true);
    // Only PlaceObject can set this, so a button updated through a reference is not counted.
    if (replaced) CountReplacedObject();
    return button;
}

// Applies just the elements that are present. For a button reached through a reference, a missing
// Options, Label or IconData element therefore leaves the stored value in place.
void ObjectTransferLayouts::XMLDeserialize_Object_Button_INTERNAL(TF_XML_Results& xml, TF_XML_Result* buttonElement,
                                                                  LayoutPart*, LayoutObject* object, TFLayout& layout) {
    auto* button = object ? object->As<ButtonLayoutObject>() : nullptr;
    if (!buttonElement || !button) return;
    const DBFileUser& file = layout.GetFileUser();
    if (const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, buttonElement)) {
        button->SetButtonFlags(static_cast<uint32_t>(xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum()));
    }
    if (Node* label = xml.GetNextChildByName(kXMLEngine_Label_Tag, buttonElement)) {
        if (Node* textElement = xml.GetNextChildByName(kXMLEngine_Text_Tag, label)) {
            // The flags have to be set before the text is extracted, because the symbol flag
            // tested in the call below comes from them.
            if (const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, textElement)) {
                button->SetTextFlags(
                    static_cast<uint16_t>(xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum()));
            }
            Text text;
            if (ObjectTransferUtility::ExtractLayoutText(this, xml, label, text,
                                                         button->HasTextFlag(ITextFlags::kTextFlagHasSymbols), file,
                                                         layout.GetTableAliasKey())) {
                // The text is wrapped as a text value and saved the way LoadLabel reads it. When
                // nothing was extracted, the earlier label stays.
                DBData data;
                (void)data.SetAsText(text, file, DBDataType::kText);
                button->SaveData(data);
            }
        }
        // Tested apart from the text, not as its alternative, so a label that holds both elements
        // has both stored.
        if (xml.GetNextChildByName(kXMLEngine_Calculation_Tag, label)) {
            Text calculation;
            HBAbstractKey context = KUnknown;
            if (ObjectTransferUtility::ExtractCalculation(this, xml, label, calculation, context,
                                                          file.GetTableAliasCatalog(), file,
                                                          kXMLEngine_Calculation_Tag)) {
                (void)button->SetLabelCalcText(calculation);
            }
        }
    }
    if (Node* icon = xml.GetNextChildByName(kXMLEngine_IconData_Tag, buttonElement)) {
        button->SetDisplayType(static_cast<ButtonLayoutObject::DisplayType>(
            static_cast<uint8_t>(xml.GetAttribute(kXMLEngine_type_Attribute, icon).StringToNum())));
        button->SetIconSize(static_cast<uint32_t>(xml.GetAttribute(kXMLEngine_size_Attribute, icon).StringToNum()));
        button->SetLibraryKey(ReadLibraryPicture(xml, icon, file));
    }
    // Only a script step button has a step to fill. For other buttons an action element in the
    // document is ignored.
    if (auto* scripted = button->As<ScriptStepButtonLayoutObject>()) {
        XMLDeserialize_Object_Step(xml, buttonElement, scripted->GetScriptStep(), layout);
    }
}

// Fills the step from the button's action element, in whichever of the three forms it finds. A
// layout whose file is no TFFileUser leaves the step untouched.
void ObjectTransferLayouts::XMLDeserialize_Object_Step(TF_XML_Results& xml, TF_XML_Result* buttonElement,
                                                       ScriptStep& step, TFLayout& layout) {
    const TFFileUser* file = AsTFFile(layout);
    if (!buttonElement || !file) return;
    LayoutObjectStore& store = layout.GetObjectStore(false);
    // While an add-on is packaged, every button takes the parameter that the packager chose.
    if (GetProcessingInfo() && GetProcessingMode() == ObjectTransferProcessingMode::kAddonPackage) {
        (void)step.SetCalculation(store, KUnknown, Text(mStepReplacementText), DBDataType::kText, kParameterSlot);
    }
    Node* action = xml.GetNextChildByName(kXMLEngine_action_Attribute, buttonElement);
    if (!action) return;
    Node* stepElement = xml.GetNextChildByName(kXMLEngine_Step_Tag, action);

    // No Step element means a Perform Script step by reference. The document gives no step ID in
    // this form, so it is set here.
    if (!stepElement) {
        step.SetSignedID(static_cast<int16_t>(StepId::kPerformScript));
        step.SetStateFlag(ScriptStep::kChanged, true);
        // A script of another file is looked up there, never among this file's scripts. One of this file that the
        // file lacks is named.
        HBAbstractKey script = KUnknown;
        const auto ownScript = [&] {
            script = ObjectTransferUtility::ExtractScriptReference(this, xml, action, file->GetScriptCatalog(),
                                                                   GetOwnerID());
            NameUnresolved(xml, kXMLEngine_ScriptReference_Tag, action, script);
        };
        // There are four outcomes. Without a reference, or with one that resolves to KNull, the
        // script is sought in this file. With a key it is sought in the file behind that key. With
        // KUnknown nothing is sought and the script stays unknown.
        if (xml.GetNextChildByName(kXMLEngine_DataSourceReference_Tag, action)) {
            const HBAbstractKey source = ObjectTransferUtility::ExtractDataSourceReference(this, xml, action, *file);
            if (source == KNull) {
                ownScript();
            } else if (source != KUnknown) {
                // Stored before the other file is opened, so the step keeps its data source even
                // if that file is out of reach and the script key stays KUnknown.
                step.SetFileReferenceKey(store, source);
                const std::shared_ptr<DBFileUser> referenced = OpenReferencedFile(*file, source);
                if (const auto* other = dynamic_cast<const TFFileUser*>(referenced.get())) {
                    script = ObjectTransferUtility::ExtractScriptReference(this, xml, action, other->GetScriptCatalog(),
                                                                           GetOwnerID());
                }
            }
        } else {
            ownScript();
        }
        // Set on every route, including the failed ones, so that a reused button does not keep the
        // script key it had before.
        step.SetScriptKey(script);
        Text parameter;
        HBAbstractKey context;
        if (ObjectTransferUtility::ExtractCalculation(this, xml, action, parameter, context,
                                                      file->GetTableAliasCatalog(), *file,
                                                      kXMLEngine_Calculation_Tag)) {
            (void)step.SetCalculation(store, context, parameter, DBDataType::kText, kParameterSlot);
        }
        if (const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, action)) {
            const auto choice = static_cast<uint16_t>(xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum());
            // A value such as 0 or 7 leaves the step's current choice as it was.
            if (choice >= kFirstScriptChoice && choice <= kLastScriptChoice) {
                step.SetExternalID(static_cast<int16_t>(choice));
                step.SetStateFlag(ScriptStep::kChanged, true);
            }
        }
        return;
    }

    if (GetXMLVersion() < kVelmarXMLVersion) {
        // Takes the action element and not the Step, since it looks up the Step itself. The
        // writing counterpart is given the Step directly.
        XMLDeserialize_Object_Step_Basics(xml, action, step, layout);
        Node* parameters = xml.GetNextChildByName(kXMLEngine_ParameterValues_Tag, stepElement);
        for (Node* parameter = xml.GetFirstChild(parameters); parameter; parameter = parameter->next) {
            const unistring type = xml.GetAttribute(kXMLEngine_type_Attribute, parameter);
            if (type.CaseInsensitiveEqual(kXMLEngine_Boolean_Value)) {
                DeserializeBoolean(xml, parameter, step);
            } else if (type.CaseInsensitiveEqual(kXMLEngine_Calculation_Tag) || type.CaseInsensitiveEqual(kNameType)) {
                // Both type texts lead to slot 0, so a parameter marked as a plain calculation is
                // stored as the object name would be. A type that matches no branch is skipped.
                DeserializeCalculation(xml, parameter, step, kObjectNameSlot, layout);
            } else if (type.CaseInsensitiveEqual(kRepetitionType)) {
                DeserializeCalculation(xml, parameter, step, kObjectRepetitionSlot, layout);
            } else if (type.CaseInsensitiveEqual(kListType) || type.CaseInsensitiveEqual(kAnimationType)) {
                DeserializeListValue(xml, parameter, step, layout);
            } else if (type.CaseInsensitiveEqual(kXMLEngine_LayoutReferenceContainer_Tag)) {
                DeserializeLayoutReference(xml, parameter, step, layout);
            } else if (type.CaseInsensitiveEqual(kXMLEngine_WindowReference_Tag)) {
                DeserializeWindowReference(xml, parameter, step, layout);
            } else if (type.CaseInsensitiveEqual(kXMLEngine_TableOccurrenceReference_Tag)) {
                DeserializeTableAliasReference(xml, parameter, step, layout);
            }
        }
        return;
    }

    // The step is read with a transfer object of its own for script steps. It shares nothing with
    // this one by itself, so catalog, strings manager, template setting and owner ID are passed on
    // by hand, and a further setting that steps need has to be added here.
    const std::unique_ptr<ObjectTransferBase> steps =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_ScriptSteps, GetXMLVersion(), nullptr);
    if (!steps) return;
    steps->SetCatalogs(&file->GetScriptCatalog(), nullptr);
    if (GetStringsManager()) steps->SetStringsManager(GetStringsManager());
    steps->CreatingTFITemplates(IsCreatingTFITemplates());
    steps->SetOwnerID(GetOwnerID());
    const auto serializer = ScriptStepXML::CREATE(&step, &store, GetXMLVersion(),
                                                  RefCountedObjPtr<TF_XML_Results>(&xml), action, GetStringsManager());
    if (!serializer) return;
    serializer->SetTransferObject(steps.get());
    // Layout references go to KeepLaterLayout together with the step and layout they belong to.
    // The lambda holds references to this method's parameters, so it must not be called after the
    // method returns.
    serializer->SetLayoutReferenceTaker([&](const Node* reference) { KeepLaterLayout(xml, reference, step, layout); });
    serializer->DeserializeScriptStep();
    // The serializer holds a plain pointer to the local transfer object, so the link is cut before
    // that object is destroyed.
    serializer->SetTransferObject(nullptr);
}

// Changes nothing when the action or its Step element is missing. With a Step but no Options, the
// ID is set and the flags keep their earlier value.
void ObjectTransferLayouts::XMLDeserialize_Object_Step_Basics(TF_XML_Results& xml, TF_XML_Result* actionElement,
                                                              ScriptStep& step, TFLayout&) {
    const Node* stepElement = actionElement ? xml.GetNextChildByName(kXMLEngine_Step_Tag, actionElement) : nullptr;
    if (!stepElement) return;
    step.SetSignedID(ScriptStepXML::GetListedStepID(xml, stepElement));
    step.SetStateFlag(ScriptStep::kChanged, true);
    if (const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, stepElement)) {
        step.SetFlags(static_cast<uint32_t>(xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum()));
        step.SetStateFlag(ScriptStep::kChanged, true);
    }
}

}  // namespace Zelto
