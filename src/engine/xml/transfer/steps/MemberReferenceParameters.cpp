/*
 * Carries a script step's references to a menu set, a privilege set or a data source between the
 * step and its XML, along with switches stored as a boolean. The serializers fetch the key from
 * the step and hand a callback to EmbedMemberReference; the deserializers hand one to
 * ExtractMemberReference. Those two do the shared work of finding the file, building the transfer
 * object and picking the node to work on, so a callback holds just the call for its own kind of
 * reference.
 */
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"
#include "strings/step_labels.h"

namespace Zelto {
namespace {

/// Install Menu Set's switch that makes the set the file's default.
constexpr uint32_t kUseAsFileDefault = StepFlag::InstallMenuSet::kUseAsFileDefault;

}  // namespace

// Runs `write` against a parameter added for the reference, or against `element` itself where no
// parameter is needed. The transfer object lives until this method returns, so the callback must
// not keep the pointer. Null comes back when the element, the document or the file is missing, and
// when the callback produces no node.
ScriptStepXML::Node* V2_ScriptStepXML::EmbedMemberReference(Node* element, View type, const ReferenceWriter& write) {
    if (!element || !mXML) return nullptr;
    TFFileUser* file = GetTFFileUser();
    if (!file) return nullptr;
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
    Node* parent = AddParameterIfTopLevel(element, type);
    if (Node* reference = write(transfer.get(), parent, *file)) return reference;
    // A failed write takes its freshly added parameter with it, so no empty wrapper stays in the
    // document. When `parent` is `element`, the node belongs to the caller and is left in place.
    if (parent != element) mXML->DeleteChild(element, parent);
    return nullptr;
}

// Counterpart of EmbedMemberReference. Without a valid step ID or a file the callback never runs,
// and the step keeps what it had.
void V2_ScriptStepXML::ExtractMemberReference(Node* element, View type, const ReferenceReader& read) {
    if (!element || !mStep.IsStepIDValid()) return;
    TFFileUser* file = GetTFFileUser();
    if (!file) return;
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
    read(transfer.get(), FindParameterOrSelf(element, type), *file);
}

// Install Menu Set

ScriptStepXML::Node* V2_ScriptStepXML::SerializeInstallMenuSet(Node* element) {
    const HBAbstractKey menuSet = mStep.GetReferenceKey();
    Node* reference = EmbedMemberReference(
        element, kXMLEngine_CustomMenuSet_Tag, [&](ObjectTransferBase* transfer, Node* parent, TFFileUser& file) {
            return ObjectTransferUtility::EmbedCustomMenuSetReference(transfer, *mXML, parent, menuSet, file);
        });
    // The switch goes beneath the reference node, so it needs a node to hang on and a known menu
    // set.
    if (reference && menuSet != KUnknown) {
        InnerForm inner(*this);
        SerializeBoolean(reference, StringId::kStepUseAsFileDefault.id, kUseAsFileDefault);
    }
    return reference;
}

void V2_ScriptStepXML::DeserializeInstallMenuSet(Node* element) {
    ExtractMemberReference(
        element, kXMLEngine_CustomMenuSet_Tag, [&](ObjectTransferBase* transfer, Node* source, TFFileUser& file) {
            const HBAbstractKey menuSet =
                ObjectTransferUtility::ExtractCustomMenuSetReference(transfer, *mXML, source, file, nullptr);
            // The key is stored even when the lookup gave KUnknown or KNull; NameUnresolved is
            // then told that nothing was resolved.
            mStep.SetMenuSetKey(menuSet);
            Node* reference = mXML->GetNextChildByName(kXMLEngine_CustomMenuSetReference_Tag, source);
            Older().NameUnresolved(reference, menuSet != KUnknown && menuSet != KNull);
            // With no boolean below the reference, the flag is not touched.
            if (reference && mXML->GetNextChildByName(kXMLEngine_Boolean_Value, reference)) {
                InnerForm inner(*this);
                DeserializeBoolean(reference, StringId::kStepUseAsFileDefault.id, kUseAsFileDefault);
            }
        });
}

// Privilege sets

ScriptStepXML::Node* V2_ScriptStepXML::SerializePrivilegeSet(Node* element) {
    const HBAbstractKey privilegeSet = mStep.GetReferenceKey();
    return EmbedMemberReference(element, kXMLEngine_PrivilegeSetReference_Tag,
                                [&](ObjectTransferBase* transfer, Node* parent, TFFileUser& file) {
                                    return ObjectTransferUtility::EmbedPrivilegeSetReference(transfer, *mXML, parent,
                                                                                             privilegeSet, file);
                                });
}

// Same pattern as for the menu set, but with no switch below the reference: the key is stored
// first, then NameUnresolved learns whether it is a real one.
void V2_ScriptStepXML::DeserializePrivilegeSet(Node* element) {
    ExtractMemberReference(
        element, kXMLEngine_PrivilegeSetReference_Tag,
        [&](ObjectTransferBase* transfer, Node* source, TFFileUser& file) {
            const HBAbstractKey set =
                ObjectTransferUtility::ExtractPrivilegeSetReference(transfer, *mXML, source, file, nullptr);
            mStep.SetPrivilegeKey(set);
            Older().NameUnresolved(mXML->GetNextChildByName(kXMLEngine_PrivilegeSetReference_Tag, source),
                                   set != KUnknown && set != KNull);
        });
}

// The data source (another file) that a step works on

ScriptStepXML::Node* V2_ScriptStepXML::SerializeDataSourceReference(Node* element, bool placeholder) {
    // This key is looked up through `mList`, unlike the menu set and privilege set keys, which
    // come from the step alone.
    const HBAbstractKey dataSource = mStep.GetFileReferenceKey(mList);
    return EmbedMemberReference(element, kXMLEngine_DataSourceReference_Tag,
                                [&](ObjectTransferBase* transfer, Node* parent, TFFileUser& file) {
                                    return ObjectTransferUtility::EmbedDataSourceReference(
                                        transfer, *mXML, parent, dataSource, file, placeholder);
                                });
}

void V2_ScriptStepXML::DeserializeDataSourceReference(Node* element) {
    ExtractMemberReference(
        element, kXMLEngine_DataSourceReference_Tag, [&](ObjectTransferBase* transfer, Node* source, TFFileUser& file) {
            mStep.SetFileReferenceKey(mList,
                                      ObjectTransferUtility::ExtractDataSourceReference(transfer, *mXML, source, file));
        });
}

// A switch kept as the step's list value: 1 on, 0 off

ScriptStepXML::Node* V2_ScriptStepXML::SerializeBooleanWithStepValue(Node* element, int64_t label) {
    // The external ID serves as the switch here: 0 is written as false, and another number, say 1
    // or 5, as true.
    if (!element || !mXML) return nullptr;
    Node* parent = AddParameterIfTopLevel(element, kXMLEngine_Boolean_Value);
    Node* value = mXML->AddChild(kXMLEngine_Boolean_Value, {}, parent);
    SetAttribute(kXMLEngine_value_Attribute, TrueFalse(mStep.GetExternalID() != 0), value);
    // Without a label nothing may remain. If a parameter was added, deleting it removes the value
    // too; otherwise just the value goes, because `element` is the caller's.
    if (label == 0) {
        parent == element ? mXML->DeleteChild(element, value) : mXML->DeleteChild(element, parent);
        return nullptr;
    }
    SetAttribute(kXMLEngine_type_Attribute, Label(label), value);
    return value;
}

void V2_ScriptStepXML::DeserializeBooleanWithStepValue(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    const Node* value =
        mXML->GetNextChildByName(kXMLEngine_Boolean_Value, FindParameterOrSelf(element, kXMLEngine_Boolean_Value));
    // A value that can't be read counts as on, so just an explicit false stores 0.
    const bool off = !ReadBoolean(kXMLEngine_value_Attribute, value).value_or(true);
    mStep.SetExternalID(off ? 0 : 1);
    MarkModified();
}

}  // namespace Zelto
