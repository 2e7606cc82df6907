// References to layouts, scripts, base directories and custom menu sets, script triggers and tooltips in transfer
// documents. A reference carries the member's id, name and UUID, by which the reader finds the same member, or its
// copy, in the destination file.

#include "engine/xml/transfer/ObjectTransferUtility.h"

#include <memory>

#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/IObjectTransfer.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/triggers/ScriptTrigger.h"
#include "engine/layout/triggers/TriggerEvent.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/step_text.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

/// The menu set that stands for the standard menus, and the id of a reference to none.
constexpr int64_t kStandardMenuSetID = 1;
constexpr int64_t kNoMenuSetID = 0;
/// The ids that a writer gives a reference to no member, and to one that its file lacks.
constexpr std::u16string_view kNoneIDText = u"0";
constexpr std::u16string_view kMissingIDText = u"-1";
/// What older documents call a script's UUID.
constexpr std::u16string_view kOlderUUIDAttribute = u"uid";

// The decimal serial of a key is what the "id" attributes hold. ExtractScriptTrigger turns such an
// id back into a key with FromSerial.
unistring SerialText(const HBAbstractKey& key) { return unistring::NumToString(key.GetSerialKeyValue()); }

/// Whether a trigger's file reference names another file.
bool NamesOtherFile(const HBAbstractKey& fileReference) { return fileReference != KNull && fileReference != KUnknown; }

/// "UUID", the mapped "name" and "id" of an existing member, in a new child of `element`.
Node* EmbedMemberReference(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element, std::u16string_view tag,
                           const DBCatalogMember& member, std::u16string_view category) {
    // A member that does not exist gets no element at all, and the nullptr tells the caller so.
    // EmbedScriptTrigger uses this to leave out the parameter of a missing script. `transfer` is
    // dereferenced below and must not be null.
    if (!element || !member.Exists()) return nullptr;
    Node* reference = xml.AddChild(tag, {}, element);
    xml.SetAttribute(kXMLEngine_UUID_Tag, member.GetUUID().ConvertToHex(), reference);
    // What is written is the result of SetValueToMap for the category, so names pass through the
    // transfer's map and are not taken straight from the member.
    xml.SetAttribute(kXMLEngine_name_Attribute, transfer->SetValueToMap(unistring(category), member.GetName(), true),
                     reference);
    xml.SetAttribute(kXMLEngine_id_Attribute, SerialText(member.GetKey()), reference);
    return reference;
}

// The raw texts of a reference, before any conversion, so that an empty id can still be told from
// "0", as NamesMember needs.
struct ReferenceTexts {
    unistring id;
    unistring name;
    unistring uuid;
};

ReferenceTexts ReadReference(const TF_XML_Results& xml, const Node* reference) {
    return {xml.GetAttribute(kXMLEngine_id_Attribute, reference),
            xml.GetAttribute(kXMLEngine_name_Attribute, reference), xml.GetAttribute(kXMLEngine_UUID_Tag, reference)};
}

/// Scripts are matched also by the UUID of older documents, which call it "uid".
HBAbstractKey ExtractScriptLike(TF_XML_Results& xml, Node* element, std::u16string_view tag, TFScriptCatalog& scripts,
                                const unistring& ownerID, IObjectTransfer* matchingTransfer,
                                ObjectTransfer_MemberUUIDIndex* index = nullptr) {
    // A missing reference is not turned away here, as it is for layouts: the matcher is asked all
    // the same and decides the result.
    const Node* reference = element ? xml.GetNextChildByName(tag, element) : nullptr;
    ReferenceTexts texts = ReadReference(xml, reference);
    // The older attribute is only a substitute. When both are present, "UUID" wins.
    if (texts.uuid.empty()) texts.uuid = xml.GetAttribute(kOlderUUIDAttribute, reference);
    return ObjectTransfer_FindMatchingCatalogMemberUUID(&scripts, texts.id, texts.name, texts.uuid, ownerID,
                                                        matchingTransfer, index);
}

// Both special keys mean that there is no script to run, and ExtractScriptTrigger stops at either
// of them.
bool HasScript(const HBAbstractKey& key) { return key != KNull && key != KUnknown; }

/// The menu set whose name is `name` ignoring case, through the catalog's list of names; KNull when there is none.
HBAbstractKey FindMenuSetByName(const TFCustomMenuSetCatalog& catalog, const unistring& name) {
    // The catalog may have no list of names. That counts as a name not found.
    const M_DBNameList* names = catalog.GetNameList();
    HBAbstractKey key = KUnknown;
    return names && names->GetKeyByName(name, key) ? key : KNull;
}

}  // namespace

// Nothing is written for a layout that does not exist.
Node* ObjectTransferUtility::EmbedLayoutReference(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                  const TFLayout& layout) {
    return EmbedMemberReference(transfer, xml, element, kXMLEngine_LayoutReference_Tag, layout, kDotStringsLayout);
}

Node* ObjectTransferUtility::EmbedScriptReference(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                  const TFScript& script) {
    return EmbedMemberReference(transfer, xml, element, kXMLEngine_ScriptReference_Tag, script, kDotStringsScript);
}

// Differs from EmbedScriptReference only in its tag, so one element can hold a script and its
// callback without the reader mixing them up. Both use the script category, so their names go
// through the same map.
Node* ObjectTransferUtility::EmbedCallbackScriptReference(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                          const TFScript& script) {
    return EmbedMemberReference(transfer, xml, element, kXMLEngine_CallbackScriptReference_Tag, script,
                                kDotStringsScript);
}

// The entry is not asked whether it exists, so a reference is written for whatever the caller
// passes. Its id is the entry's own number and not the serial of a catalog key, and `transfer`
// must not be null.
Node* ObjectTransferUtility::EmbedBaseDirectoryReference(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                         const DBBaseDirectoryEntry& entry) {
    if (!element) return nullptr;
    Node* reference = xml.AddChild(kXMLEngine_BaseDirectoryReference_Tag, {}, element);
    xml.SetAttribute(kXMLEngine_UUID_Tag, entry.GetUUID().ConvertToHex(), reference);
    // The document stores the opposite of the entry's flag: a relative directory is written with
    // absolute "False". ExtractBaseDirectoryReference inverts it again.
    xml.SetAttribute(kXMLEngine_absolute_Attribute,
                     entry.GetRelative() ? kXMLEngine_False_Value : kXMLEngine_True_Value, reference);
    xml.SetAttribute(kXMLEngine_name_Attribute,
                     transfer->SetValueToMap(unistring(kDotStringsBaseDirectory), entry.GetName(), true), reference);
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(entry.GetID()), reference);
    return reference;
}

// Always writes a reference if there is an `element`, even for no menu set or a missing one. In
// those cases the name is a localized text for the reader of the document, and the UUID is empty.
Node* ObjectTransferUtility::EmbedCustomMenuSetReference(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                         const HBAbstractKey& menuSet, const DBFileUser& file) {
    if (!element) return nullptr;
    Node* reference = xml.AddChild(kXMLEngine_CustomMenuSetReference_Tag, {}, element);
    unistring name;
    unistring uuid;
    // Only an application's file has a menu set catalog. For any other file, a key other than
    // KUnknown is reported as missing.
    const auto* application = dynamic_cast<const TFFileUser*>(&file);
    // This test comes before the lookup, so that "no menu set" is not described as a missing one.
    if (menuSet == KUnknown) {
        name = Localized(StringId::kStepTextNoMenuSet);
    } else if (application) {
        const TFCustomMenuSet set(application->GetMenuSetCatalog(), menuSet);
        if (set.Exists()) {
            name = transfer->SetValueToMap(unistring(kDotStringsCustomMenuSet), set.GetName(), true);
            uuid = set.GetUUID().ConvertToHex();
        } else {
            name = Localized(StringId::kStepTextMissingMenuSet);
        }
    } else {
        name = Localized(StringId::kStepTextMissingMenuSet);
    }
    xml.SetAttribute(kXMLEngine_UUID_Tag, uuid, reference);
    xml.SetAttribute(kXMLEngine_name_Attribute, name, reference);
    // The id is written in every case, also for a set that could not be found, so the document
    // keeps the original key.
    xml.SetAttribute(kXMLEngine_id_Attribute, SerialText(menuSet), reference);
    return reference;
}

// KNull means that the document has no layout reference. No owner and no transfer are handed to
// the matcher, unlike for scripts.
HBAbstractKey ObjectTransferUtility::ExtractLayoutReference(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                                            TFLayoutCatalog& layouts) {
    const Node* reference = element ? xml.GetNextChildByName(kXMLEngine_LayoutReference_Tag, element) : nullptr;
    if (!reference) return KNull;
    const ReferenceTexts texts = ReadReference(xml, reference);
    return ObjectTransfer_FindMatchingCatalogMemberUUID(&layouts, texts.id, texts.name, texts.uuid, {}, nullptr);
}

// Matches without a UUID index. Callers that hold one use the overload below, which differs only
// in passing it on.
HBAbstractKey ObjectTransferUtility::ExtractScriptReference(IObjectTransfer* transfer, TF_XML_Results& xml,
                                                            Node* element, TFScriptCatalog& scripts,
                                                            const unistring& ownerID) {
    return ExtractScriptLike(xml, element, kXMLEngine_ScriptReference_Tag, scripts, ownerID, transfer);
}

HBAbstractKey ObjectTransferUtility::ExtractScriptReference(IObjectTransfer* transfer, TF_XML_Results& xml,
                                                            Node* element, TFScriptCatalog& scripts,
                                                            const unistring& ownerID,
                                                            ObjectTransfer_MemberUUIDIndex* index) {
    return ExtractScriptLike(xml, element, kXMLEngine_ScriptReference_Tag, scripts, ownerID, transfer, index);
}

// The transfer is deliberately ignored: the matcher gets a null one here, whereas plain script
// references pass theirs along.
HBAbstractKey ObjectTransferUtility::ExtractCallbackScriptReference(IObjectTransfer*, TF_XML_Results& xml,
                                                                    Node* element, TFScriptCatalog& scripts,
                                                                    const unistring& ownerID) {
    return ExtractScriptLike(xml, element, kXMLEngine_CallbackScriptReference_Tag, scripts, ownerID, nullptr);
}

// Expects the Remote element itself, not its parent. The return value is the directory's id, or 0
// when there is none. `name` and `relative` are outputs that are filled as soon as a reference is
// found, also when the result is 0, so the caller can create an entry from them. Absolute "False"
// makes `relative` true, and a missing attribute makes it false. Without a reference both keep the
// caller's values.
uint32_t ObjectTransferUtility::ExtractBaseDirectoryReference(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                                              DBBaseDirectoryCatalog& directories, unistring& name,
                                                              bool& relative, const unistring& ownerID) {
    if (!element || !element->name.CaseInsensitiveEqual(kXMLEngine_Remote_Tag)) return 0;
    const Node* reference = xml.GetNextChildByName(kXMLEngine_BaseDirectoryReference_Tag, element);
    if (!reference) return 0;
    name = xml.GetAttribute(kXMLEngine_name_Attribute, reference);
    // The flag is the element's also when this file lacks the directory: the entry made for it must keep it. A field
    // that names no directory, as one stored outside the file before it had one, carries it too.
    relative = !ReadBoolean(xml, reference, kXMLEngine_absolute_Attribute).value_or(true);
    // Without a name no match is attempted, even if the reference carries a UUID.
    if (name.empty()) return 0;
    // The id of another file means nothing here: the match is by name and UUID.
    const HBAbstractKey key = ObjectTransfer_FindMatchingCatalogMemberUUID(
        &directories, u"-1", name, xml.GetAttribute(kXMLEngine_UUID_Tag, reference), ownerID, nullptr);
    if (key == KUnknown) return 0;
    // The key becomes a number by way of its text, since the caller stores a plain id.
    unistring id;
    DBKeyToUnistring(key, id);
    return static_cast<uint32_t>(id.StringToNum());
}

// Two results without a menu set have to be kept apart: KUnknown is a reference that explicitly
// names none, while KNull means there was no reference, a context that cannot hold menu sets, or a
// name that was not found. `menuSets` replaces the file's own catalog when it is given.
HBAbstractKey ObjectTransferUtility::ExtractCustomMenuSetReference(IObjectTransfer* transfer, TF_XML_Results& xml,
                                                                   Node* element, const DBFileUser& file,
                                                                   TFCustomMenuSetCatalog* menuSets) {
    const auto* application = dynamic_cast<const TFFileUser*>(&file);
    if (!application || !transfer || !element) return KNull;
    const Node* reference = xml.GetNextChildByName(kXMLEngine_CustomMenuSetReference_Tag, element);
    if (!reference) return KNull;
    const ReferenceTexts texts = ReadReference(xml, reference);
    const int64_t id = texts.id.StringToNum();
    // The two reserved ids are settled before any catalog lookup, so the name and UUID do not
    // matter for them. An id that is missing converts to 0 and so also means no menu set.
    if (id == kStandardMenuSetID) return KStandardMenuSet;
    if (id == kNoMenuSetID) return KUnknown;
    TFCustomMenuSetCatalog& catalog = menuSets ? *menuSets : application->GetMenuSetCatalog();
    // Without a UUID the id alone proves nothing about another file's set, so it is ignored and
    // the name decides.
    if (texts.uuid.empty()) return FindMenuSetByName(catalog, texts.name);
    return ObjectTransfer_FindMatchingCatalogMemberUUID(&catalog, texts.id, texts.name, texts.uuid, {}, nullptr);
}

// Builds the trigger element in layers: modes and event first, then the script with its parameter
// inside, then the reference to another file. Each later layer may be missing, and the element is
// returned regardless. ExtractScriptTrigger reads the same structure back.
Node* ObjectTransferUtility::EmbedScriptTrigger(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                const ScriptTrigger& trigger, const DBFileUser& file,
                                                const unistring& localizationPrefix) {
    if (!element) return nullptr;
    Node* node = xml.AddChild(kXMLEngine_ScriptTrigger_Tag, {}, element);
    const std::pair<uint32_t, std::u16string_view> modes[] = {
        {ScriptTrigger::kPreviewMode, kXMLEngine_previewMode_Attribute},
        {ScriptTrigger::kFindMode, kXMLEngine_findMode_Attribute},
        {ScriptTrigger::kBrowseMode, kXMLEngine_browseMode_Attribute},
    };
    for (const auto& [flag, attribute] : modes) {
        // A mode that is off must be left out and not written as "False", because the reader takes
        // any value as on.
        if (trigger.HasFlag(flag)) xml.SetAttribute(attribute, kXMLEngine_True_Value, node);
    }
    const uint16_t event = trigger.GetEventID();
    if (event == TriggerEvent::kOnWindowTransaction) {
        // The field name is kept in the file's preferences, not in the trigger, so every trigger
        // for this event writes the same one.
        const unistring& field = file.GetPreferences().windowTransactionFieldName;
        if (!field.empty()) xml.SetAttribute(kXMLEngine_scriptParmFieldName_Attribute, field, node);
    }
    // The action name is descriptive: the reader rebuilds the event from the id alone.
    xml.SetAttribute(kXMLEngine_action_Attribute, ScriptTrigger::GetEventNameStr(event), node);
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(event), node);

    const auto* application = dynamic_cast<const TFFileUser*>(&file);
    // A file that is not an application's has no scripts, so its trigger carries only modes and
    // event.
    if (!application) return node;
    const bool otherFile = NamesOtherFile(trigger.GetFileRefKey());
    const TFFileUser* scriptFile = application;
    // Holds the opened file for the rest of the method, because `scriptFile` may be a plain
    // pointer into it.
    std::shared_ptr<DBFileUser> other;
    if (otherFile) {
        // A script of a file that cannot be opened cannot be named; this file's script of the same key is another one.
        const bool opened = !DBFileReference(file, trigger.GetFileRefKey()).GetReferencedFileUser(other) && other;
        scriptFile = opened ? dynamic_cast<const TFFileUser*>(other.get()) : nullptr;
    }
    Node* script = nullptr;
    // `script` stays null if the file could not be opened, and also if the script does not exist
    // there.
    if (scriptFile) {
        script =
            EmbedScriptReference(transfer, xml, node, TFScript(scriptFile->GetScriptCatalog(), trigger.GetScriptKey()));
    }
    const Text* parameter = trigger.GetParamText();
    // The parameter is a child of the script reference and not of the trigger, so it can be
    // written only when that reference was.
    if (script && parameter && !parameter->empty()) {
        // The event number keeps the keys of several triggers under one prefix apart. With prefix
        // "P" and event 7, the key is "P_", the trigger tag and "_7".
        const unistring key =
            localizationPrefix + u"_" + kXMLEngine_ScriptTrigger_Tag + u"_" + unistring::NumToString(event);
        EmbedCalculation(transfer, xml, script, *parameter, KUnknown, file, kXMLEngine_Calculation_Tag, key);
    }
    // Written even when the other file could not be opened, so that the destination still learns
    // which file was meant.
    if (otherFile) EmbedFileReference(transfer, xml, node, file, trigger.GetFileRefKey());
    return node;
}

// Expects the trigger element itself. nullptr means that the element is no trigger or has no id.
// In other cases a trigger comes back with at least its event and modes, also when its script
// cannot be found.
std::unique_ptr<ScriptTrigger> ObjectTransferUtility::ExtractScriptTrigger(IObjectTransfer* transfer,
                                                                           TF_XML_Results& xml, Node* element,
                                                                           const DBFileUser& file) {
    if (!element || !element->name.CaseInsensitiveEqual(kXMLEngine_ScriptTrigger_Tag)) return nullptr;
    const unistring id = xml.GetAttribute(kXMLEngine_id_Attribute, element);
    if (id.empty()) return nullptr;
    // The id is narrowed to 16 bits, the width of an event id.
    const auto event = static_cast<uint16_t>(id.StringToNum());
    auto trigger = std::make_unique<ScriptTrigger>(event);
    uint32_t flags = 0;
    const std::pair<uint32_t, std::u16string_view> modes[] = {
        {ScriptTrigger::kBrowseMode, kXMLEngine_browseMode_Attribute},
        {ScriptTrigger::kFindMode, kXMLEngine_findMode_Attribute},
        {ScriptTrigger::kPreviewMode, kXMLEngine_previewMode_Attribute},
    };
    // Any value sets a mode, "False" too.
    for (const auto& [flag, attribute] : modes) {
        if (!xml.GetAttribute(attribute, element).empty()) flags |= flag;
    }
    trigger->SetFlags(flags);
    if (event == TriggerEvent::kOnWindowTransaction) {
        // Besides building the trigger this changes the preferences of `file`. An element for this
        // event without the attribute empties the stored field name.
        file.GetPreferences().windowTransactionFieldName =
            xml.GetAttribute(kXMLEngine_scriptParmFieldName_Attribute, element);
    }

    Node* script = xml.GetNextChildByName(kXMLEngine_ScriptReference_Tag, element);
    const auto* application = dynamic_cast<const TFFileUser*>(&file);
    // Without a script reference the method stops here, so a file reference in the element is not
    // read either.
    if (!script || !application) return trigger;

    // The file reference has to be read before the script, as it decides in whose catalog the
    // script is looked up.
    const HBAbstractKey fileReference = ExtractFileReference(transfer, xml, element, file.GetFileRefCatalog());
    HBAbstractKey scriptKey;
    if (NamesOtherFile(fileReference)) {
        // The script lies in the other file: look it up there, or keep its key there for when the file can be opened.
        trigger->SetFileRefKey(fileReference);
        std::shared_ptr<DBFileUser> other;
        const bool opened = !DBFileReference(file, fileReference).GetReferencedFileUser(other) && other;
        if (auto* otherApplication = opened ? dynamic_cast<TFFileUser*>(other.get()) : nullptr) {
            scriptKey = ExtractScriptReference(transfer, xml, element, otherApplication->GetScriptCatalog(), {});
        } else {
            // No catalog is at hand to check against, so the document's id is taken as the key
            // unchecked. Name and UUID are not used here.
            scriptKey = HBAbstractKey::FromSerial(
                static_cast<uint64_t>(xml.GetAttribute(kXMLEngine_id_Attribute, script).StringToNum()));
        }
    } else {
        scriptKey = ExtractScriptReference(transfer, xml, element, application->GetScriptCatalog(), {});
    }
    // A script that was not found leaves the trigger without key and parameter, but a file
    // reference set above stays.
    if (!HasScript(scriptKey)) return trigger;
    trigger->SetScriptKey(scriptKey);
    Text parameter;
    HBAbstractKey context = KUnknown;
    // Read from the script reference, where EmbedScriptTrigger puts the calculation. The context
    // is required by the call and is then dropped.
    ExtractCalculation(transfer, xml, script, parameter, context, file.GetTableAliasCatalog(), file,
                       kXMLEngine_Calculation_Tag);
    if (!parameter.empty()) trigger->SetParamText(parameter);
    return trigger;
}

// Tells a reference that was meant to point at something from one that deliberately names nothing.
// Id "0" names nothing, whatever the name says. An empty id or "-1" counts only with a name: "-1"
// with "Print" names a member, "-1" alone does not. Any other id counts even without a name. The
// UUID plays no part.
bool ObjectTransferUtility::NamesMember(const TF_XML_Results& xml, const Node* reference) {
    if (!reference) return false;
    const ReferenceTexts texts = ReadReference(xml, reference);
    if (texts.id == kNoneIDText) return false;
    return !((texts.id.empty() || texts.id == kMissingIDText) && texts.name.empty());
}

// Reports a reference only if it was not resolved and did name a member, so an intentional "none"
// does not show up as a loss.
void ObjectTransferUtility::NameUnresolvedReference(const TF_XML_Results& xml, const Node* reference, bool resolved) {
    if (!resolved && NamesMember(xml, reference)) xml.PassOverUnresolved(reference);
}

void ObjectTransferUtility::EmbedTooltip(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                         const LayoutObject& object, const DBFileUser& file) {
    if (!element) return;
    Text tooltip;
    // GetTooltipCalcText returns true when it has no text to give. An object whose tooltip is
    // empty gets no element either.
    if (object.GetTooltipCalcText(tooltip) || tooltip.empty()) return;
    unistring key;
    if (const LayoutObjectStore* store = object.GetLayoutObjectStore()) {
        // The object's UUID makes the key distinct for each object. Without a store the key is
        // just "_" and the tooltip tag.
        key = store->GetUUID(object.GetKey(), true).ConvertToHex();
    }
    key += u"_";
    key += kXMLEngine_Tooltip_Tag;
    EmbedCalculation(transfer, xml, element, tooltip, KUnknown, file, kXMLEngine_Tooltip_Tag, key);
}

// The return value says whether `text` holds anything afterwards. The context that the calculation
// reader fills in is not handed on.
bool ObjectTransferUtility::ExtractTooltip(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element, Text& text,
                                           const DBFileUser& file) {
    HBAbstractKey context = KUnknown;
    ExtractCalculation(transfer, xml, element, text, context, file.GetTableAliasCatalog(), file,
                       kXMLEngine_Tooltip_Tag);
    return !text.empty();
}

}  // namespace Zelto
