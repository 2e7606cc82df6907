// Script triggers of objects and layouts, and the references to their scripts, which may live in another file.

#include <memory>

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/triggers/ScriptTrigger.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/classic/XMLFileReference.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;
using Node = TF_XML_Result;

// Writes the script triggers of layout objects and layouts into a clipboard document and reads
// those of objects back. Writing runs from the two owner-specific savers through SaveTriggers to
// SaveScriptTrigger, which stores a script by id and by name, plus a description of its file when
// it lives elsewhere. Reading runs from SetScriptTriggers to SetScriptKey, which must settle the
// file reference first, because that reference decides whose script catalog is searched by name.
// TriggerFile finds the file for both directions. The writer borrows the scratch text mText for a
// parameter, so its earlier content does not survive a save.
constexpr const char* kScriptTriggersTag = "ScriptTriggers";
// Stops right after the quote that opens the attribute value, so the value and a closing quote
// have to follow. The attribute constants below start with the space that parts them from what
// precedes.
constexpr const char* kTriggerOpen = "<Trigger event=\"";
constexpr const char* kTriggerTag = "Trigger";
constexpr const char* kIdAttr = " id=\"";
constexpr const char* kTriggerFlagsAttr = " triggerFlags=\"";
constexpr const char* kScriptOpen = "<Script id=\"";
constexpr const char* kScriptTag = "Script";
constexpr const char* kFromFileAttr = " fromFile=\"";
constexpr const char* kParameterAttr = " Parameter=\"";
constexpr const char* kTriggerTextTag = "TriggerText";
constexpr XMLWord kFileReferenceWord = u"FileReference";
constexpr XMLWord kUniversalPathListWord = u"UniversalPathList";

/// The tree flag that names a data source "FileReference".
constexpr uint32_t kFileReferenceTreeFlags = 0x10;
/// Script member flags of entries that are no scripts: folders and their ends.
constexpr uint64_t kNotAScript = 0x1 | 0x2;

struct TriggerName {
    XMLWord name;
    uint16_t id;
};

// Searched from the front by MapTriggerNameToID, so neither order nor gaps in the ids matter. No
// entry may use id 0, which stands for "no such trigger" there and in SetScriptTriggers.
constexpr TriggerName kTriggerNames[] = {
    {kTFXML_TriggerName_OnObjectEnter, 1},
    {kTFXML_TriggerName_OnObjectExit, 2},
    {kTFXML_TriggerName_OnObjectModify, 3},
    {kTFXML_TriggerName_OnObjectSave, 4},
    {kTFXML_TriggerName_OnObjectKeystroke, 5},
    {kTFXML_TriggerName_OnObjectValidate, 6},
    {kTFXML_TriggerName_OnLayoutLoad, 101},
    {kTFXML_TriggerName_OnLayoutKeystroke, 102},
    {kTFXML_TriggerName_OnRecordLoad, 103},
    {kTFXML_TriggerName_OnRecordCommit, 104},
    {kTFXML_TriggerName_OnRecordRevert, 105},
    {kTFXML_TriggerName_OnModeEnter, 106},
    {kTFXML_TriggerName_OnModeExit, 107},
    {kTFXML_TriggerName_OnViewChange, 110},
    {kTFXML_TriggerName_OnLayoutSizeChange, 111},
    {kTFXML_TriggerName_OnLayoutGestureTap, 112},
    {kTFXML_TriggerName_OnPanelSwitch, 7},
    {kTFXML_TriggerName_OnObjectAVPlayerChange, 8},
    {kTFXML_TriggerName_OnExternalCommandReceived, 113},
    {kTFXML_TriggerName_OnWindowOpen, 204},
    {kTFXML_TriggerName_OnWindowClose, 205},
    {kTFXML_TriggerName_OnFileAVPlayerChange, 206},
    {kTFXML_TriggerName_OnWindowTransaction, 209},
};

/// The file a trigger's script lives in, when it is open and ready.
std::shared_ptr<DBFileUser> TriggerFile(const ScriptTrigger& trigger, DBFileUser& layoutFile, bool open) {
    // A null reference key means that the script lives in the same file as the layout.
    if (trigger.GetFileRefKey() == KNull) return layoutFile.GetSharedPtr();
    const DBFileReference reference(layoutFile.GetFileRefCatalog(), trigger.GetFileRefKey());
    std::shared_ptr<DBFileUser> file;
    // An error from the call, no file and a file that is not open all end as an empty pointer, so
    // callers have one case to test.
    if (reference.GetReferencedFileUser(file, open) || !file || !file->IsOpen()) return {};
    return file;
}

}  // namespace

// Compares the whole name with each entry; the OnRecordLoad word gives 103, and a name outside the
// table gives 0.
uint16_t MapTriggerNameToID(const unistring& name) {
    for (const TriggerName& entry : kTriggerNames) {
        if (name == entry.name) return entry.id;
    }
    return 0;
}

// Writing

void XMLOStreamLayout::SaveTriggers(const std::vector<uint16_t>& ids,
                                    const std::function<const ScriptTrigger*(uint16_t)>& trigger) {
    // The element is written even if no trigger follows, so the callers leave early when their
    // owner has none.
    WriteStartTag(kScriptTriggersTag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    for (const uint16_t id : ids) {
        if (const ScriptTrigger* found = trigger(id)) {
            // SaveScriptTrigger takes a trigger it could change, while the lookup hands out a
            // const one; the copy keeps the owner's trigger untouched.
            ScriptTrigger copy(*found);
            SaveScriptTrigger(copy);
        }
    }
    WriteEndTag(kScriptTriggersTag);
}

// An object without triggers adds nothing to the document, not even an empty element. The lambda
// hides the kind of owner, which lets SaveTriggers serve objects and layouts alike.
void XMLOStreamLayout::SaveObjectScriptTriggers(LayoutObject& object) {
    if (!object.HasScriptTrigger()) return;
    std::vector<uint16_t> ids;
    object.GetScriptTriggerIDs(ids);
    SaveTriggers(ids, [&](uint16_t id) { return object.GetScriptTrigger(id, true); });
}

void XMLOStreamLayout::SaveLayoutScriptTriggers(TFLayout& layout) {
    if (!layout.HasScriptTrigger()) return;
    std::vector<uint16_t> ids;
    layout.GetScriptTriggerIDs(ids);
    SaveTriggers(ids, [&](uint16_t id) { return layout.GetScriptTrigger(id, true); });
}

std::shared_ptr<DBFileUser> XMLOStreamLayout::GetTriggerScriptFileUser(ScriptTrigger& trigger, DBFileUser& layoutFile,
                                                                       bool open) {
    return TriggerFile(trigger, layoutFile, open);
}

// Both strings are cleared first, so an empty one means "not known". The file name comes from the
// reference in the layout's file and is there even if the other file cannot be reached; the script
// name needs that file open. A file name with an empty script name is therefore a normal result.
void XMLOStreamLayout::ScriptNameFromTrigger(ScriptTrigger& trigger, unistring& name, unistring& fileName) {
    name.clear();
    fileName.clear();
    if (trigger.GetScriptKey().empty()) return;
    DBFileUser& layoutFile = mLayout.GetFileUser();
    if (trigger.GetFileRefKey() != KNull) {
        fileName = DBFileReference(layoutFile.GetFileRefCatalog(), trigger.GetFileRefKey()).GetName();
    }
    const std::shared_ptr<DBFileUser> file = GetTriggerScriptFileUser(trigger, layoutFile, true);
    if (trigger.GetScriptKey() != KNull && file) name = TFScriptCatalog(*file).GetMemberName(trigger.GetScriptKey());
}

void XMLOStreamLayout::SaveFileReference(DBFileReference& reference) {
    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(kFileReferenceTreeFlags);
    // The tree is written only if a node was built in it, so a reference that gives none leaves
    // the document unchanged.
    if (XMLFileReference(tree, reference).GetNode(nullptr, false, true, false)) WriteTree(tree);
}

// Writes one Trigger element holding a Script element and a text line. Inside Script stand the
// file reference and the parameter's calculation, where SetScriptKey and SetScriptTriggers look
// for them. The reader takes the event from the numeric id and does not look at the event name.
void XMLOStreamLayout::SaveScriptTrigger(ScriptTrigger& trigger) {
    AppendToBuffer(kTriggerOpen);
    AppendAttributeWithEscapes(ScriptTrigger::GetEventNameStr(trigger.GetEventID()));
    AppendToBuffer(quote);
    WriteAttribute(kIdAttr, static_cast<unsigned short>(trigger.GetEventID()));
    WriteAttribute(kTriggerFlagsAttr, static_cast<unsigned int>(trigger.GetFlags()));
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);

    unistring name;
    unistring fileName;
    ScriptNameFromTrigger(trigger, name, fileName);
    const Text* parameter = trigger.GetParamText();
    // A missing parameter and an empty one count the same. This one flag governs the attribute,
    // the calculation and the description, which keeps the three in step.
    const bool hasParameter = parameter && parameter->GetSize() != 0;
    AppendToBuffer(kScriptOpen);
    WriteValue<unsigned long long>(trigger.GetScriptKey().GetSerialKeyValue());
    AppendToBuffer(quote);
    AppendToBuffer(nameAttr);
    AppendAttributeWithEscapes(name);
    AppendToBuffer(quote);
    if (!fileName.empty()) {
        AppendToBuffer(kFromFileAttr);
        AppendAttributeWithEscapes(fileName);
        AppendToBuffer(quote);
    }
    // This attribute carries the parameter as plain text; the reader above SetScriptKey takes it
    // from the calculation written further down.
    if (hasParameter) {
        AppendToBuffer(kParameterAttr);
        AppendAttributeWithEscapes(parameter->GetString());
        AppendToBuffer(quote);
    }
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    // Tested by key and not by fileName, which stays empty for a trigger with an empty script key
    // even if it has a reference. It must come before the end tag, since the reader searches the
    // children of Script.
    if (trigger.GetFileRefKey() != KNull) {
        DBFileReference reference(mLayout.GetFileUser().GetFileRefCatalog(), trigger.GetFileRefKey());
        SaveFileReference(reference);
    }
    if (hasParameter) {
        // SaveCalculation works on the scratch text, so the parameter is copied there first.
        // Whatever mText held before is lost.
        mText = *parameter;
        SaveCalculation(nullptr, true);
    }
    WriteEndTag(kScriptTag);

    // A line for people who read the document; no paste reads it.
    unistring fileLabel;
    unistring parameterLabel;
    ScriptStep::GetTriggerStrings(fileLabel, parameterLabel);
    // For script Go in file Other with parameter 1 this gives "Go", the file label, "Other", a
    // semicolon and space, the parameter label and 1. The file and parameter parts drop out when
    // there is none.
    unistring description = u"\"" + name + u"\"";
    if (!fileName.empty()) description += fileLabel + u"\"" + fileName + u"\"";
    if (hasParameter) description += u"; " + parameterLabel + parameter->GetString();
    AppendTagAndValueToBuffer(kTriggerTextTag, description);
    WriteEndTag(kTriggerTag);
}

// Reading

void XMLIStreamLayout::SetScriptTriggers(LayoutObject& object, const Node* node) {
    // A null node or another element leaves the object's triggers as they are.
    if (!node || node->name != kTFXML_LayObjScriptTriggersTag) return;
    for (const Node* child = mTree->GetFirstChild(node); child; child = child->next) {
        uint16_t event = 0;
        uint32_t flags = 0;
        for (const Node* attribute = mTree->GetFirstAttribute(child); attribute; attribute = attribute->next) {
            if (attribute->name == kTFXML_LayObjAttribIdTag) {
                event = static_cast<uint16_t>(attribute->value.StringToNum());
            } else if (attribute->name == kTFXML_LayObjAttribTriggerFlagsTag) {
                flags = mTree->GetNodeValueAsUnsignedNumber(attribute);
            }
        }
        // The event stays 0 when the element has no id or its id reads as 0. Without an event
        // there is no slot to put the trigger in, so it is skipped and the next one is read.
        if (event == 0) continue;
        ScriptTrigger trigger(event);
        trigger.SetFlags(flags);
        const Node* script = mTree->GetFirstChild(child);
        while (script && !script->name.CaseInsensitiveEqual(kTFXML_LayObjScriptTag)) script = script->next;
        // A trigger without a Script element is still set below, with its event and flags alone.
        if (script) {
            SetScriptKey(trigger, script);
            const Node* calculation = mTree->GetFirstChild(script);
            while (calculation && !calculation->name.CaseInsensitiveEqual(kTFXML_LayObjCalculationTag)) {
                calculation = calculation->next;
            }
            if (calculation) {
                // Ownership of the new text passes to the trigger. The search above stops at the
                // first calculation, so later ones are not read.
                trigger.AdoptText(std::make_unique<Text>(ReadFormula(calculation)));
            }
        }
        object.SetScriptTrigger(trigger, true);
    }
}

// Without a node the key keeps its old value. Otherwise "42" gives a key with serial value 42, and
// "0" or a value that reads as 0 gives KUnknown.
bool XMLIStreamLayout::GetNodeAsCatalogMemberKey(const Node* node, HBSerialKey<5>& key) const {
    if (!node) return false;
    key = KUnknown;
    const int64_t serial = node->value.StringToNum();
    if (serial != 0) {
        key = KNull;
        key.SetSerialKeyValue(static_cast<uint64_t>(serial));
    }
    return true;
}

// Accepts the path list itself or an element that has it as a direct child; deeper levels are not
// searched. When it returns false, paths is unchanged.
bool XMLIStreamLayout::ExtractUniversalPathString(const Node* node, unistring& paths) const {
    if (!node) return false;
    if (node->name.CaseInsensitiveEqual(kUniversalPathListWord)) {
        paths = node->value;
        return true;
    }
    for (const Node* child = mTree->GetFirstChild(node); child; child = child->next) {
        if (child->name.CaseInsensitiveEqual(kUniversalPathListWord)) {
            paths = child->value;
            return true;
        }
    }
    return false;
}

// Tries the name, then the paths, and creates a reference only when both fail, so that a paste
// reuses the data sources the file already has.
bool XMLIStreamLayout::ExtractFileRefKey(const Node* node, HBSerialKey<5>& key) {
    key = KUnknown;
    if (!node || node->name != kFileReferenceWord || !mTree->GetFirstAttribute(node)) return false;
    unistring name;
    for (const Node* attribute = mTree->GetFirstAttribute(node); attribute; attribute = attribute->next) {
        if (attribute->name == kTFXML_LayObjAttribNameTag) name = attribute->value;
    }
    // A nameless reference is refused before its paths are looked at, as a new reference would
    // have no name to take.
    if (name.empty()) return false;
    DBFileUser& file = GetFileUser();
    DBFileRefCatalog& references = file.GetFileRefCatalog();
    // A match by name settles it, even if the paths in the document differ from those of the
    // reference found.
    if (references.GetKeyByName(name, key)) return true;
    unistring paths;
    if (!ExtractUniversalPathString(node, paths) || paths.empty()) return false;
    if (std::unique_ptr<DBMemberIterator> members = references.MakeIterator(DBCatalog::OrderingID::kKey)) {
        while (members->Next()) {
            const DBFileReference reference(references, members->GetCurrentKey());
            // The list is compared as one string joined by carriage returns, so the same paths in
            // another order do not match. The DSN is compared with the same text.
            if (reference.GetUniversalPathListAsString(u'\r') == paths || reference.GetDsn() == paths) {
                key = reference.GetKey();
                return true;
            }
        }
    }
    // The file is new to this one: it gets a reference of that name and those paths.
    DBFileReference created(references);
    if (created.Create()) return false;
    key = created.GetKey();
    (void)created.SetName(name);
    (void)created.SetUniversalPathListFromString(paths, u'\r');
    (void)created.Commit(true, nullptr);
    return true;
}

std::shared_ptr<DBFileUser> XMLIStreamLayout::GetTriggerFileUser(const ScriptTrigger& trigger) {
    // Passes false where the writer passes true. With no file to hand, SetScriptKey falls back on
    // the id from the document.
    return TriggerFile(trigger, GetFileUser(), false);
}

// The name must match; the id only chooses among scripts of the same name. With two scripts named
// Go under keys 5 and 9, id 9 gives 9 and id 7 gives 5, the first in key order. A script with the
// right id but another name is passed over, and no match leaves KUnknown.
void XMLIStreamLayout::LookupScriptByNameAndID(DBCatalog& scripts, const unistring& name, const HBSerialKey<5>& id,
                                               HBSerialKey<5>& result) {
    result = KUnknown;
    if (name.empty()) return;
    std::unique_ptr<DBMemberIterator> members = scripts.MakeIterator(DBCatalog::OrderingID::kKey);
    if (!members) return;
    bool found = false;
    while (members->Next()) {
        DBCatalogMember& member = members->GetCurrentMember();
        // A folder can bear the same name as a script and must not be taken for one.
        if (member.GetMemberFlags() & kNotAScript) continue;
        if (member.GetName() != name) continue;
        if (!found) {
            result = member.GetKey();
            found = true;
        }
        if (member.GetKey() == id) {
            result = member.GetKey();
            return;
        }
    }
}

// Resolves the script in three steps: collect name and id, set the file reference, then search
// that file's scripts. Changing the order would search the wrong catalog, because
// GetTriggerFileUser reads the reference key from the trigger.
void XMLIStreamLayout::SetScriptKey(ScriptTrigger& trigger, const Node* scriptNode) {
    if (!scriptNode || scriptNode->name != kTFXML_LayObjScriptTag) return;
    HBSerialKey<5> script = KUnknown;
    unistring name;
    for (const Node* attribute = mTree->GetFirstAttribute(scriptNode); attribute; attribute = attribute->next) {
        if (attribute->name == kTFXML_LayObjAttribNameTag) {
            name = attribute->value;
        } else if (attribute->name == kTFXML_LayObjAttribIdTag) {
            (void)GetNodeAsCatalogMemberKey(attribute, script);
        }
    }
    for (const Node* child = mTree->GetFirstChild(scriptNode); child; child = child->next) {
        HBSerialKey<5> reference = KUnknown;
        if (child->name == kFileReferenceWord && ExtractFileRefKey(child, reference)) {
            trigger.SetFileRefKey(reference);
            break;
        }
    }
    // With neither id nor name there is nothing to search for, so no file is asked for.
    if (script == KUnknown && name.empty()) {
        trigger.SetScriptKey(KUnknown);
        return;
    }
    const std::shared_ptr<DBFileUser> file = GetTriggerFileUser(trigger);
    // Without a file or a name the id cannot be checked against a script, so it is kept as the
    // document gives it.
    if (!file || name.empty()) {
        trigger.SetScriptKey(script);
        return;
    }
    TFScriptCatalog scripts(*file);
    HBSerialKey<5> found = KUnknown;
    LookupScriptByNameAndID(scripts, name, script, found);
    // Once a name could be searched, its result stands even if it is KUnknown. The document's id
    // is not used instead, because in this file that number may belong to a different script.
    trigger.SetScriptKey(found);
}

}  // namespace Zelto
