/*
 * Builds the elements that stand around a script's steps (scripts, folders and the markers that
 * close folders) and finds the file in which a step's script is looked up. Scripts and folders
 * begin in one shared helper and differ in the attributes added afterwards, while a folder's end
 * is a sibling element of its own, not the closing of a nested one. Both file lookups answer with
 * the item list's own file when the step refers to no other, and otherwise share a helper that
 * gives an open file or nothing. The remaining functions turn numbers and four-character codes
 * into attribute text, and text back into codes.
 */
#include "engine/xml/classic/steps/XMLScriptUtils.h"

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/TFScript.h"
#include "engine/xml/classic/steps/StepVocabulary.h"

namespace Zelto {

namespace {

// The menu flag is kept as "hidden", so the attribute says the opposite.
StepXML::Word InMenuWord(const TFScript& script) {
    return StepXML::StateWord((script.GetMemberFlags() & DBCatalogMember::kHidden) == 0);
}

// A folder is a TFScript too, so one helper serves both; the caller picks the tag and adds the
// attributes that differ.
TF_XML_Result* AppendNamedElement(XMLScriptUtils::Results& results, TF_XML_Result* parent, StepXML::Word tag,
                                  const TFScript& script) {
    TF_XML_Result* element = results->AppendChild(tag, {}, parent, nullptr, true);
    results->SetAttribute(StepXML::kName, script.GetName(), element);
    results->SetAttribute(StepXML::kId, XMLScriptUtils::GetAttribAsUnistring(script.GetKey().GetSerialKeyValue()),
                          element);
    return element;
}

// A user counts only when the lookup reports no error, fills the pointer in and the file is open.
// Every other outcome gives an empty pointer, so callers have one thing to test.
std::shared_ptr<DBFileUser> ReferencedFileUser(const DBCatalogItemList& items, const HBAbstractKey& reference,
                                               bool open) {
    DBFileReference file(items.GetFileUser().GetFileRefCatalog(), reference);
    std::shared_ptr<DBFileUser> user;
    if (file.GetReferencedFileUser(user, open) || !user || !user->IsOpen()) return {};
    return user;
}

}  // namespace

TF_XML_Result* XMLScriptUtils::GenerateScript(Results& results, TF_XML_Result* parent, const TFScript& script,
                                              bool withFullAccess, bool withShortcut, bool withMenu) {
    TF_XML_Result* element = AppendNamedElement(results, parent, StepXML::kScript, script);
    // Full access and the shortcut are private member flags, whereas the menu state comes from the
    // ordinary member flags. An attribute that was not asked for is left out altogether, not
    // written as false.
    const uint64_t privateFlags = script.GetPrivateMemberFlags();
    if (withFullAccess) {
        results->SetAttribute(StepXML::kRunFullAccess,
                              StepXML::StateWord((privateFlags & TFScript::kRunWithFullAccess) != 0), element);
    }
    if (withShortcut) {
        results->SetAttribute(StepXML::kSiriShortcutVisible,
                              StepXML::StateWord((privateFlags & TFScript::kShownAsShortcut) != 0), element);
    }
    if (withMenu) results->SetAttribute(StepXML::kIncludeInMenu, InMenuWord(script), element);
    return element;
}

TF_XML_Result* XMLScriptUtils::GenerateScriptGroup(Results& results, TF_XML_Result* parent, const TFScript& folder) {
    // Unlike a script's optional attributes, the menu and collapsed states of a folder are written
    // every time.
    TF_XML_Result* element = AppendNamedElement(results, parent, StepXML::kGroup, folder);
    results->SetAttribute(StepXML::kIncludeInMenu, InMenuWord(folder), element);
    results->SetAttribute(StepXML::kGroupCollapsed,
                          StepXML::StateWord((folder.GetMemberFlags() & DBCatalogMember::kCollapsed) != 0), element);
    return element;
}

TF_XML_Result* XMLScriptUtils::GenerateScriptGroupEnd(Results& results, TF_XML_Result* after) {
    // The marker takes its parent from `after`; when that is null, both parent and sibling are
    // null. It is tagged as a script and has no id, so IsScriptGroup answers false for it and its
    // group-end attribute tells it apart.
    TF_XML_Result* parent = after ? after->parent : nullptr;
    TF_XML_Result* element = results->AppendChild(StepXML::kScript, {}, parent, after, true);
    results->SetAttribute(StepXML::kName, StepXML::kGroupEndName, element);
    results->SetAttribute(StepXML::kGroupEnd, StepXML::kTrue, element);
    return element;
}

bool XMLScriptUtils::IsScriptGroup(const TF_XML_Result* element) { return element && element->name == StepXML::kGroup; }

std::shared_ptr<DBFileUser> XMLScriptUtils::GetStepFileUser(const DBCatalogItemList& items, const ScriptStep& step,
                                                            bool open) {
    // Without a file reference `open` plays no part, as the step's own file is returned directly.
    if (!step.Has(StepFlag::kFileReference)) return items.GetFileUser().GetSharedPtr();
    return ReferencedFileUser(items, step.GetFileReferenceKey(items), open);
}

std::shared_ptr<DBFileUser> XMLScriptUtils::GetStepCallBackScriptFileUser(const DBCatalogItemList& items,
                                                                          const ScriptStep& step, bool open) {
    // The callback has its own flag and slot, so its script may live in a different file from the
    // step's main script. Here an empty key, not a flag test, selects the step's own file.
    const HBAbstractKey reference = step.GetFileReferenceKeyWithStorePosition(
        items, StepFlag::PerformScript::kCallbackFile, StepSlot::PerformScript::kCallbackFile);
    if (reference.empty()) return items.GetFileUser().GetSharedPtr();
    return ReferencedFileUser(items, reference, open);
}

unistring XMLScriptUtils::GetAttribAsUnistring(uint64_t number) { return unistring::NumToString(number); }

unistring XMLScriptUtils::GetAttribAsUnistring(int16_t number) { return unistring::NumToString(number); }

unistring XMLScriptUtils::GetAttribAsUnistring(QuadChar code) {
    unistring text;
    for (size_t i = 0; i < 4; ++i) {
        // Zero bytes are skipped wherever they stand: 'A', 0, 'B', 0 gives "AB", which
        // GetAsQuadChar reads back as 'A', 'B', 0, 0. The cast through uint8_t prevents sign
        // extension, so byte 0xE9 becomes U+00E9 and not U+FFE9.
        if (const char c = code[i]) text += static_cast<char16_t>(static_cast<uint8_t>(c));
    }
    return text;
}

QuadChar XMLScriptUtils::GetAsQuadChar(std::u16string_view text) {
    if (text.empty()) return QuadChar("????");
    char bytes[4] = {};
    // Text shorter than four characters leaves zeros at the end, and characters after the fourth
    // are ignored. Only the low byte is kept, so U+0141 becomes 0x41, the letter A.
    for (size_t i = 0; i < 4 && i < text.size(); ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
    return QuadChar(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void XMLScriptUtils::SetAttribAsQuad(Results& results, TF_XML_Result* node, std::u16string_view name, QuadChar code) {
    results->SetAttribute(name, GetAttribAsUnistring(code), node);
}

}  // namespace Zelto
