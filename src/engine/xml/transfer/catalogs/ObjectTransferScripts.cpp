/*
 * Writes one script of the open catalog at a time as an XML element and reads such elements back
 * into a catalog. Writing puts down tags, kind, name, id, options, steps and UUIDs, in that order.
 * Reading commits a script twice: first so that it exists in the catalog under a key, then again
 * once its options are applied and its steps are in. The steps go through a separate transfer
 * object that finds the script by that key, either between the two commits or, when they are
 * deferred, from a waiting list that is worked off later.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferScripts.h"

#include <utility>

#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "datacore/file/DBFileUser.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/catalogs/ObjectTransferScriptSteps.h"

namespace Zelto {

namespace {

struct AccessLevelText {
    DBAccessLevel level;
    std::u16string_view text;
};
// Both lookups below search this one table, so a level that is written reads back as the same
// level. A level without a row would be written as an empty text and read back as kUnknown.
constexpr AccessLevelText kAccessLevelTexts[] = {
    {DBAccessLevel::kUnknown, kXMLEngine_UnknownAccess_Value},
    {DBAccessLevel::kNone, kXMLEngine_NoAccess_Value},
    {DBAccessLevel::kReadOnly, kXMLEngine_ReadOnly_Value},
    {DBAccessLevel::kReadWrite, kXMLEngine_ReadWrite_Value},
};

/// The text with which a separator of the scripts menu is named.
constexpr std::u16string_view kSeparatorName = u"-";

// Null for a null catalog and for a catalog of another type alike, so one test in the caller
// covers both.
TFScriptCatalog* AsScriptCatalog(DBCatalog* catalog) { return dynamic_cast<TFScriptCatalog*>(catalog); }

// Sets or clears only the given bits and leaves the others alone: flags 5 with flag 4 off gives 1,
// and flags 1 with flag 4 on gives 5.
uint64_t WithFlag(uint64_t flags, uint64_t flag, bool on) { return on ? flags | flag : flags & ~flag; }

}  // namespace

ObjectTransferScripts::ObjectTransferScripts()
    : ObjectTransferMemberBase(kObjectTransferType_Scripts, TransferClashKind::kScripts) {}

ObjectTransferScripts::~ObjectTransferScripts() = default;

std::u16string_view ObjectTransferScripts::GetScriptAccessLevelString(DBAccessLevel level) {
    for (const AccessLevelText& entry : kAccessLevelTexts) {
        if (entry.level == level) return entry.text;
    }
    return {};
}

// kUnknown is also the level of a row in the table, so the result does not tell an unrecognised
// text from one that names the unknown level.
DBAccessLevel ObjectTransferScripts::GetScriptAccessLevelType(const unistring& text) {
    for (const AccessLevelText& entry : kAccessLevelTexts) {
        if (text.CaseInsensitiveEqual(entry.text)) return entry.level;
    }
    return DBAccessLevel::kUnknown;
}

bool ObjectTransferScripts::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    TFScriptCatalog* catalog = AsScriptCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element)) return false;
    TFScript script(*catalog, KUnknown);
    script.SetKey(GetCatalogMemberKey());
    // A script that the account may not change is left out whole, never as an empty element.
    if (script.GetScriptAccess() != DBAccessLevel::kReadWrite) return false;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_Script_Tag, {}, element);

    const unistring name = script.GetMemberText(KName);
    ObjectTransferUtility::EmbedTagList(this, xml, node, script.GetTagListString(), true);
    const uint64_t flags = script.GetMemberFlags();
    const bool folder = (flags & DBCatalogMember::kFolderStart) != 0;
    const bool marker = (flags & DBCatalogMember::kFolderEnd) != 0;
    // The flags win over the name: a folder that is called "-" is written as a folder, never as a
    // separator.
    const bool separator = !folder && !marker && name.view() == kSeparatorName;
    if (folder || marker) {
        xml.SetAttribute(kXMLEngine_isFolder_Attribute, folder ? kXMLEngine_True_Value : kXMLEngine_Marker_Value, node);
    } else if (separator) {
        xml.SetAttribute(kXMLEngine_isSeparatorItem_Attribute, kXMLEngine_True_Value, node);
    }
    // Folder markers and anything named "-" keep their name unmapped, because the name itself
    // carries the meaning on reading. The name is tested rather than the separator flag, so a
    // folder named "-" is left unmapped too.
    const bool plainName = marker || name.view() == kSeparatorName;
    xml.SetAttribute(kXMLEngine_name_Attribute,
                     plainName ? name : MapName(folder ? kDotStringsScriptFolder : kDotStringsScript, name), node);
    xml.SetAttribute(kXMLEngine_id_Attribute, SerialToTransferText(script.GetKey().GetSerialKeyValue()), node);

    XMLSerialize_Options(xml, node, script);
    // Separators are not excluded here; one without steps adds nothing, since EmbedSteps stops at
    // a count of zero.
    if (mIncludeSteps && !folder && !marker) EmbedSteps(xml, node, script);
    ObjectTransferUtility::EmbedUUID(this, xml, node, script, false, false);
    ObjectTransferUtility::EmbedUUID(this, xml, node, script, true, true);
    return true;
}

void ObjectTransferScripts::EmbedSteps(TF_XML_Results& xml, TF_XML_Result* element, TFScript& script) {
    const ScriptStepListIter steps = script.GetStepList();
    const int16_t count = steps.GetCount();
    // A script without steps gets no list element at all, which ExtractSteps accepts as a complete
    // script.
    if (count <= 0) return;
    TF_XML_Result* list = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, element);
    ObjectTransferScriptSteps stepTransfer;
    stepTransfer.SetCatalogs(GetCatalog(), nullptr);
    if (GetStringsManager()) stepTransfer.SetStringsManager(GetStringsManager());
    stepTransfer.SetCatalogMemberKey(&script.GetKey());
    stepTransfer.SetCatalogItemList(steps.GetList());
    stepTransfer.CallSerializeToXML(xml, list, &stepTransfer);
    // The step transfer leaves the count to its caller, so it is set here, from the same step list
    // that was handed over.
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(count), list);
}

TF_XML_Result* ObjectTransferScripts::XMLSerialize_Options(TF_XML_Results& xml, TF_XML_Result* element,
                                                           const TFScript& script) {
    if (!script.Exists()) return nullptr;
    const uint64_t flags = script.GetMemberFlags();
    const uint64_t privateFlags = script.GetPrivateMemberFlags();
    TF_XML_Result* options = xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(flags), element);
    xml.SetAttribute(kXMLEngine_compatibility_Attribute, unistring::NumToString(script.GetCompatibility()), options);
    xml.SetAttribute(kXMLEngine_runwithfullaccess_Attribute,
                     BoolText((privateFlags & TFScript::kRunWithFullAccess) != 0), options);
    xml.SetAttribute(kXMLEngine_SiriShortcutVisible_Attribute,
                     BoolText((privateFlags & TFScript::kShownAsShortcut) != 0), options);
    xml.SetAttribute(kXMLEngine_access_Attribute, GetScriptAccessLevelString(script.GetScriptAccess()), options);
    xml.SetAttribute(kXMLEngine_hidden_Attribute, BoolText((flags & DBCatalogMember::kHidden) != 0), options);
    return options;
}

// The member flags come from the element's text, and the hidden state with them: the hidden and
// access attributes are not consulted. An empty text leaves the member flags as they are, and a
// missing compatibility attribute leaves the compatibility.
void ObjectTransferScripts::XMLDeserialize_Options(TF_XML_Results& xml, const TF_XML_Result* options,
                                                   TFScript& script) {
    if (!options || !script.Exists() || !IsNamed(options, kXMLEngine_Options_Tag)) return;
    if (!script.IsOpen()) static_cast<void>(script.Open(false));
    const unistring flags = xml.GetNodeValueWithoutCDATAIfPresent(options);
    if (!flags.empty()) script.SetMemberFlags(Unicode::StringToNumber(flags));

    uint64_t privateFlags = script.GetPrivateMemberFlags();
    // Only who has full access may give a script full access: for anyone else the script keeps what it has.
    if (script.GetFileUser().HasGlobalAccess()) {
        privateFlags = WithFlag(privateFlags, TFScript::kRunWithFullAccess,
                                IsTrue(xml, options, kXMLEngine_runwithfullaccess_Attribute));
        script.SetPrivateMemberFlags(privateFlags);
    }
    // Builds on the flags as they now stand, so the full access bit survives, whether it was just
    // set from the document or was the script's own.
    privateFlags = WithFlag(privateFlags, TFScript::kShownAsShortcut,
                            IsTrue(xml, options, kXMLEngine_SiriShortcutVisible_Attribute));
    script.SetPrivateMemberFlags(privateFlags);

    const unistring compatibility = xml.GetAttribute(kXMLEngine_compatibility_Attribute, options);
    if (!compatibility.empty()) {
        static_cast<void>(script.SetCompatibility(static_cast<uint32_t>(Unicode::StringToNumber(compatibility))));
    }
}

// True means that the element was dealt with, not that a script was stored: refusals and failed
// commits return true as well. Whether a script went in shows in the key list, which gets the key
// only after the last commit.
bool ObjectTransferScripts::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    if (!element) return false;
    BeginMemberRead();
    TFScriptCatalog* catalog = AsScriptCatalog(GetCatalog());
    if (!IsNamed(element, kXMLEngine_Script_Tag) || !catalog || !catalog->IsOpen()) return true;

    if (RefuseNameless(xml, element)) return true;
    TFScript script(*catalog, KUnknown);
    if (ObtainMember(xml, element, script, GetDocumentSerialKey(xml, element))) return true;
    // Scripts may share a name, so it stays as the document gives it.
    if (NameMember(xml, element, script, xml.GetAttribute(kXMLEngine_name_Attribute, element),
                   TransferNaming::kAsGiven)) {
        AbandonMember(script);
        return true;
    }
    DoPreCommitProcessing(&xml, element, script);
    // The steps are added through another handle that looks the script up in the catalog, so the
    // script has to be committed before they are read. An error here is kept rather than acted on
    // at once: it skips the steps and leads to the AbandonMember below.
    const Error firstCommit = script.Commit(true, nullptr);
    SetCatalogMemberKey(&script.GetKey());

    XMLDeserialize_Options(xml, xml.GetNextChildByName(kXMLEngine_Options_Tag, element), script);
    const bool stepsNow = mIncludeSteps && !mStepsAfterward;
    if (stepsNow && !firstCommit && !ExtractSteps(xml, element, script)) {
        // Longer than a script keeps: it goes in nowhere, and the rest of the document goes on.
        script.Abort();
        // The first commit has already put the script into the catalog, so dropping the open
        // changes is not enough. Its key is not listed yet and needs no removal.
        static_cast<void>(script.Delete());
        return true;
    }

    // A failed first commit short-circuits the second one. Otherwise this commit stores the
    // options.
    if (firstCommit || script.Commit(true, nullptr)) {
        AbandonMember(script);
        return true;
    }
    ListMemberKey(script.GetKey());
    // Queued only once the script is stored. The entry copies the key but merely points into the
    // document, which must therefore outlive the queue.
    if (mIncludeSteps && mStepsAfterward) mWaitingSteps.push_back({script.GetKey(), &xml, element});
    return true;
}

void ObjectTransferScripts::Replay_ProcessList() {
    TFScriptCatalog* catalog = AsScriptCatalog(GetCatalog());
    // Emptied before anything can return, so neither a missing catalog nor a stopped task leaves
    // pointers into the document behind.
    const std::vector<WaitingSteps> waiting = std::exchange(mWaitingSteps, {});
    if (!catalog) return;
    const Task task;
    for (const WaitingSteps& each : waiting) {
        if (task.IsAborted()) return;
        TFScript script(*catalog, each.script);
        // A script that has been deleted since it was queued is passed over.
        if (!script.Exists()) continue;
        const bool kept = ExtractSteps(*each.xml, each.element, script);
        each.xml->Fold(each.element);
        if (kept) continue;
        // Longer than a script keeps: it goes in nowhere, and the rest of the document goes on.
        static_cast<void>(script.Delete());
        // Unlike in the immediate reading, the key was listed when the script was stored, so it
        // has to be taken off again.
        if (KeyList* keys = GetKeys()) std::erase(*keys, each.script);
    }
}

// Only a list that is too long gives false. A script without a list gives true, and steps that are
// refused singly show in the clash count instead.
bool ObjectTransferScripts::ExtractSteps(TF_XML_Results& xml, TF_XML_Result* element, const TFScript& script) {
    TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, element);
    if (!list) return true;
    // The steps are added and committed through a handle of their own; the script's handle does not load them, so
    // that its own commit keeps them.
    ObjectTransferScriptSteps stepTransfer;
    stepTransfer.SetCatalogs(GetCatalog(), nullptr);
    if (GetStringsManager()) stepTransfer.SetStringsManager(GetStringsManager());
    // Processing info and logger are passed on so that the step transfer can report a script that
    // is too long or whose blocks do not nest in the same places as this one.
    stepTransfer.SetProcessingInfo(GetProcessingInfo());
    stepTransfer.SetOwnerID(GetOwnerID());
    stepTransfer.SetXMLDeserializeLogger(GetXMLDeserializeLogger());
    stepTransfer.SetXMLVersion(GetXMLVersion());
    stepTransfer.SetCatalogMemberKey(&script.GetKey());
    stepTransfer.CallDeserializeFromXML(xml, list, &stepTransfer);
    // A step that names no step fails the script's reading too.
    mClashCount += stepTransfer.GetClashCount();
    return !stepTransfer.LeftOutScript();
}

}  // namespace Zelto
