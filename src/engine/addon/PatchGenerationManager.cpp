#include "engine/addon/PatchGenerationManager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "basekit/crypto/SHA256.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "datacore/store/DBFileError.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;
using View = std::u16string_view;

/// The catalogs compared, in this order. The script steps follow the scripts.
constexpr std::array<View, 19> ALMCatalogs = {
    kXMLEngine_PStoreCatalog_Tag,          kXMLEngine_BaseDirectoryCatalog_Tag,
    kXMLEngine_FileAuthCatalog_Tag,        kXMLEngine_ExternalDataSourceCatalog_Tag,
    kXMLEngine_BaseTableCatalog_Tag,       kXMLEngine_TableOccurrenceCatalog_Tag,
    kXMLEngine_CustomFunctionsCatalog_Tag, kXMLEngine_ValueListCatalog_Tag,
    kXMLEngine_FieldsForTables_Tag,        kXMLEngine_RelationshipCatalog_Tag,
    kXMLEngine_CustomMenuCatalog_Tag,      kXMLEngine_CustomMenuSetCatalog_Tag,
    kXMLEngine_ScriptCatalog_Tag,          kXMLEngine_ThemeCatalog_Tag,
    kXMLEngine_LayoutCatalog_Tag,          kXMLEngine_LibraryCatalog_Tag,
    kXMLEngine_PrivilegeSetsCatalog_Tag,   kXMLEngine_ExtendedPrivilegesCatalog_Tag,
    kXMLEngine_AccountsCatalog_Tag,
};

/// Attributes that record who changed an element and when; they never make two elements differ. They are known by
/// their exact names: a data source's "UserName" is the login that it connects with, and a change of it is a change.
constexpr std::array<View, 7> ALMIgnoreAttributes = {
    kXMLEngine_membercount_Attribute,     kXMLEngine_modifications_Attribute, kXMLEngine_username_Attribute,
    kXMLEngine_accountname_Attribute,     kXMLEngine_timestamp_Attribute,     kXMLEngine_CreationTimestamp_Value,
    kXMLEngine_CreationAccountName_Value,
};

struct MemberKindEntry {
    View catalog;
    View member;
    View reference;
};

/// Catalog element, member element, and the element that refers to such a member.
constexpr MemberKindEntry kMemberKinds[] = {
    {kXMLEngine_PStoreCatalog_Tag, kXMLEngine_PersistentStore_Tag, kXMLEngine_PersistentStoreReference_Tag},
    {kXMLEngine_BaseDirectoryCatalog_Tag, kXMLEngine_BaseDirectory_Tag, kXMLEngine_BaseDirectoryReference_Tag},
    {kXMLEngine_FileAuthCatalog_Tag, kXMLEngine_Authorization_Tag, kXMLEngine_AuthorizationReference_Tag},
    {kXMLEngine_ExternalDataSourceCatalog_Tag, kXMLEngine_ExternalDataSource_Tag,
     kXMLEngine_ExternalDataSourceReference_Tag},
    {kXMLEngine_BaseTableCatalog_Tag, kXMLEngine_BaseTable_Tag, kXMLEngine_BaseTableReference_Tag},
    {kXMLEngine_TableOccurrenceCatalog_Tag, kXMLEngine_TableOccurrence_Tag, kXMLEngine_TableOccurrenceReference_Tag},
    {kXMLEngine_CustomFunctionsCatalog_Tag, kXMLEngine_CustomFunction_Tag, kXMLEngine_CustomFunctionReference_Tag},
    {kXMLEngine_ValueListCatalog_Tag, kXMLEngine_ValueList_Tag, kXMLEngine_ValueListReference_Tag},
    {kXMLEngine_FieldsForTables_Tag, kXMLEngine_FieldCatalog_Tag, u""},
    {kXMLEngine_FieldCatalog_Tag, kXMLEngine_Field_Tag, kXMLEngine_FieldReference_Tag},
    {kXMLEngine_RelationshipCatalog_Tag, kXMLEngine_Relationship_Tag, kXMLEngine_RelationshipReference_Tag},
    {kXMLEngine_CustomMenuCatalog_Tag, kXMLEngine_CustomMenu_Tag, kXMLEngine_CustomMenuReference_Tag},
    {kXMLEngine_CustomMenuSetCatalog_Tag, kXMLEngine_CustomMenuSet_Tag, kXMLEngine_CustomMenuSetReference_Tag},
    {kXMLEngine_ScriptCatalog_Tag, kXMLEngine_Script_Tag, kXMLEngine_ScriptReference_Tag},
    {kXMLEngine_ThemeCatalog_Tag, kXMLEngine_Theme_Tag, kXMLEngine_LayoutThemeReference_Tag},
    {kXMLEngine_LayoutCatalog_Tag, kXMLEngine_Layout_Tag, kXMLEngine_LayoutReference_Tag},
    {kXMLEngine_LibraryCatalog_Tag, kXMLEngine_BinaryData_Tag, kXMLEngine_LibraryReference_Tag},
    {kXMLEngine_PrivilegeSetsCatalog_Tag, kXMLEngine_PrivilegeSet_Tag, kXMLEngine_PrivilegeSetReference_Tag},
    {kXMLEngine_ExtendedPrivilegesCatalog_Tag, kXMLEngine_ExtendedPrivilege_Tag,
     kXMLEngine_ExtendedPrivilegeReference_Tag},
    {kXMLEngine_AccountsCatalog_Tag, kXMLEngine_Account_Tag, kXMLEngine_AccountReference_Tag},
    {kXMLEngine_TableOccurrenceNotes_Tag, kXMLEngine_LayoutObject_Tag, kXMLEngine_TableOccurrenceNoteReference_Tag},
};

constexpr View kPatchRoot = kXMLEngine_DEVodovizIravPatch_Root_Tag;
constexpr View kReplaceTag = kXMLEngine_replace_Attribute;
constexpr View kSelfAttribute = kXMLEngine_self_Attribute;
/// The data-entry option that a patch gives a file whose new document has none.
constexpr View kDefaultDataEntryType = u"1024";
constexpr View kXMLExtension = u".xml";

bool Same(View a, View b) { return Unicode::CaseInsensitiveEqual(a, b); }

bool IsIgnoredAttribute(View name) { return std::ranges::find(ALMIgnoreAttributes, name) != ALMIgnoreAttributes.end(); }

/// The login and the encoded password with which a data source connects: a server may tell "clerk" from "Clerk", and
/// an encoded password that differs only in case is another password. Their values are compared exactly.
constexpr std::array<View, 2> kExactAttributes = {kXMLEngine_UserName_Attribute, kXMLEngine_Password_Tag};

bool IsExactAttribute(View name) { return std::ranges::find(kExactAttributes, name) != kExactAttributes.end(); }

bool SameValue(View name, View a, View b) { return IsExactAttribute(name) ? a == b : Same(a, b); }

/// Members by UUID, which the documents compare without regard to case.
using UUIDIndex = std::map<unistring, const Node*, CaseInsensitiveLess>;

/// The element's attributes differ, walked in step. A "self" attribute on one side is passed over wherever it
/// stands, also after the other side's last attribute.
bool AttributesDiffer(const Node* a, const Node* b) {
    const Node* x = a->firstAttribute;
    const Node* y = b->firstAttribute;
    while (x || y) {
        if (x && y && Same(x->name, y->name)) {
            if (!IsIgnoredAttribute(x->name) && !SameValue(x->name, x->value, y->value)) return true;
            x = x->next;
            y = y->next;
        } else if (x && Same(x->name, kSelfAttribute)) {
            x = x->next;
        } else if (y && Same(y->name, kSelfAttribute)) {
            y = y->next;
        } else {
            return true;
        }
    }
    return false;
}

/// Asked before each member that an index takes; true leaves the index unfinished.
using Stopped = std::function<bool()>;

/// The members of a list with that name, each with the text of its "UUID" child, the first of each UUID.
UUIDIndex IndexByUUID(const TF_XML_Results& document, const Node* list, View memberName, const Stopped& stopped) {
    UUIDIndex index;
    for (const Node* member = document.GetNextChildByName(memberName, list); member && !stopped();
         member = document.GetNextChildByName(memberName, list, member)) {
        const TF_XML_Result* uuid = document.GetNextChildByName(kXMLEngine_UUID_Tag, member);
        if (uuid) index.try_emplace(uuid->value, member);
    }
    return index;
}

/// The "UUID" attribute of the element's first child of that name; empty when there is none.
unistring GetUUIDFromReferenceNode(const TF_XML_Results& document, const Node* element, View referenceName) {
    return document.GetAttribute(kXMLEngine_UUID_Tag, document.GetNextChildByName(referenceName, element));
}

/// The scripts of a steps element by the UUID of their script reference, the first of each.
UUIDIndex IndexScriptsByReference(const TF_XML_Results& document, const Node* steps, const Stopped& stopped) {
    UUIDIndex index;
    for (const Node* script = document.GetNextChildByName(kXMLEngine_Script_Tag, steps); script && !stopped();
         script = document.GetNextChildByName(kXMLEngine_Script_Tag, steps, script)) {
        index.try_emplace(GetUUIDFromReferenceNode(document, script, kXMLEngine_ScriptReference_Tag), script);
    }
    return index;
}

/// The old library item with the same key as the new one; the key is that of the item's library reference.
const Node* GetSameBinaryDataNode(const TF_XML_Results& newDocument, const Node* item,
                                  const TF_XML_Results& oldDocument, const Node* oldLibrary) {
    const Node* reference = newDocument.GetNextChildByName(kXMLEngine_LibraryReference_Tag, item);
    if (!reference) return nullptr;
    const unistring key = newDocument.GetAttribute(kXMLEngine_key_Attribute, reference);
    for (const Node* old = oldDocument.GetNextChildByName(kXMLEngine_BinaryData_Tag, oldLibrary); old;
         old = oldDocument.GetNextChildByName(kXMLEngine_BinaryData_Tag, oldLibrary, old)) {
        const Node* oldReference = oldDocument.GetNextChildByName(kXMLEngine_LibraryReference_Tag, old);
        if (oldReference && oldDocument.GetAttribute(kXMLEngine_key_Attribute, oldReference).CaseInsensitiveEqual(key))
            return old;
    }
    return nullptr;
}

/// A section of the document, among the children of its root. Members hold elements of the same names (a theme has
/// its "Metadata"), which a search of the whole tree would meet first.
const Node* Section(const TF_XML_Results& document, View name) {
    return document.GetNextChildByName(name, document.GetNextPeer(nullptr));
}

// Folding the old document's members

bool IsStructureAddAction(const Node* node) {
    return node && Same(node->name, kXMLEngine_AddAction_Tag) && node->parent &&
           Same(node->parent->name, kXMLEngine_Structure_Tag) && node->parent->parent && !node->parent->parent->parent;
}

/// A catalog whose members the comparison matches by UUID: one of the structure, but the field catalogs and the
/// library, or a table's field catalog, or the notes of the table occurrences.
bool IsMatchedCatalog(const Node* catalog) {
    if (!catalog) return false;
    if (IsStructureAddAction(catalog->parent)) {
        return !Same(catalog->name, kXMLEngine_FieldsForTables_Tag) &&
               !Same(catalog->name, kXMLEngine_LibraryCatalog_Tag);
    }
    const Node* owner = catalog->parent;
    if (!owner || !IsStructureAddAction(owner->parent)) return false;
    return (Same(catalog->name, kXMLEngine_FieldCatalog_Tag) && Same(owner->name, kXMLEngine_FieldsForTables_Tag)) ||
           (Same(catalog->name, kXMLEngine_TableOccurrenceNotes_Tag) &&
            Same(owner->name, kXMLEngine_TableOccurrenceCatalog_Tag));
}

/// A member that the comparison looks at only through its UUID and `IsDifferentNode`: of a matched catalog, directly
/// or in its object list, or a script of the steps.
bool IsComparedMember(const Node& element) {
    const Node* parent = element.parent;
    if (!parent) return false;
    if (Same(element.name, kXMLEngine_Script_Tag) && Same(parent->name, kXMLEngine_StepsForScripts_Tag))
        return IsStructureAddAction(parent->parent);
    const Node* catalog = Same(parent->name, kXMLEngine_ObjectList_Tag) ? parent->parent : parent;
    if (!IsMatchedCatalog(catalog)) return false;
    return std::ranges::any_of(kMemberKinds, [&](const MemberKindEntry& entry) {
        return Same(entry.catalog, catalog->name) && Same(entry.member, element.name);
    });
}

void AppendComparableText(View text, bool fold, std::u16string& out) {
    out.push_back(static_cast<char16_t>(text.size() & 0xFFFF));
    out.push_back(static_cast<char16_t>(text.size() >> 16));
    if (!fold) {
        out.append(text);
        return;
    }
    for (const char16_t unit : text) out.push_back(Unicode::FoldCase(unit));
}

/// What `IsDifferentNode` compares of the element and its subtree, in a form that is the same for two elements that
/// it finds the same, where the first has no "self" attribute: names and attribute values with their case folded, but
/// for the values that are compared exactly, the values of ignored attributes left out, and "self" attributes passed
/// over. With `refuseSelf`, false for an element
/// that has one.
bool AppendComparable(const Node& element, bool refuseSelf, std::u16string& out) {
    out.push_back(u'<');
    AppendComparableText(element.name, true, out);
    for (const Node* attribute = element.firstAttribute; attribute; attribute = attribute->next) {
        if (Same(attribute->name, kSelfAttribute)) {
            if (refuseSelf) return false;
            continue;
        }
        out.push_back(u'=');
        AppendComparableText(attribute->name, true, out);
        if (IsIgnoredAttribute(attribute->name)) {
            out.push_back(u'-');
        } else {
            out.push_back(u'+');
            AppendComparableText(attribute->value, !IsExactAttribute(attribute->name), out);
        }
    }
    out.push_back(u'"');
    AppendComparableText(element.value, false, out);
    for (const Node* child = element.FirstChild(); child; child = child->next) {
        if (!AppendComparable(*child, refuseSelf, out)) return false;
    }
    out.push_back(u'>');
    return true;
}

using Digest = std::array<uint8_t, 32>;

std::optional<Digest> DigestOf(const Node& element, bool refuseSelf) {
    std::u16string comparable;
    if (!AppendComparable(element, refuseSelf, comparable)) return std::nullopt;
    SHA256Context digest;
    digest.Update(comparable.data(), comparable.size() * sizeof(char16_t));
    return digest.Finalize().bytes;
}

/// Attributes that each file gives a member, or what it names, of its own: they are no part of what it holds.
bool IsIdentityAttribute(const Node& element, const Node& attribute) {
    if (Same(attribute.name, kXMLEngine_UUID_Tag) || Same(attribute.name, kXMLEngine_hash_Attribute) ||
        Same(attribute.name, kSelfAttribute) || Same(attribute.name, kXMLEngine_relativeTo_Attribute)) {
        return true;
    }
    // A layout's objects are numbered in each file in the order of the document that made them, and a base directory
    // goes in under the next id of the file.
    return Same(attribute.name, kXMLEngine_id_Attribute) && (Same(element.name, kXMLEngine_LayoutObject_Tag) ||
                                                             Same(element.name, kXMLEngine_BaseDirectoryReference_Tag));
}

void AppendState(const Node& element, std::u16string& out) {
    out.push_back(u'<');
    AppendComparableText(element.name, true, out);
    for (const Node* attribute = element.firstAttribute; attribute; attribute = attribute->next) {
        if (IsIgnoredAttribute(attribute->name) || IsIdentityAttribute(element, *attribute)) continue;
        out.push_back(u'=');
        AppendComparableText(attribute->name, true, out);
        AppendComparableText(attribute->value, !IsExactAttribute(attribute->name), out);
    }
    out.push_back(u'"');
    AppendComparableText(element.value, false, out);
    for (const Node* child = element.FirstChild(); child; child = child->next) {
        if (Same(child->name, kXMLEngine_UUID_Tag) || Same(child->name, kXMLEngine_SourceUUID_Tag)) continue;
        AppendState(*child, out);
    }
    out.push_back(u'>');
}

}  // namespace

unistring PatchGenerationManager::StateOf(const Node& element) {
    std::u16string state;
    AppendState(element, state);
    SHA256Context digest;
    digest.Update(state.data(), state.size() * sizeof(char16_t));
    return digest.Finalize().ConvertToHex();
}

namespace {

/// The members of a whole save: by their own UUIDs, by their source UUIDs, and a script's steps by the UUID of their
/// script; the first of each.
struct SavedMembers {
    UUIDIndex own;
    UUIDIndex source;
    UUIDIndex steps;

    const Node* Find(const unistring& uuid) const {
        if (const auto found = own.find(uuid); found != own.end()) return found->second;
        const auto found = source.find(uuid);
        return found == source.end() ? nullptr : found->second;
    }
};

/// Members stand in a catalog, in its object list, or in the object list of a table's field catalog.
constexpr int kMemberDepth = 4;

void IndexSavedMembers(const TF_XML_Results& save, const Node* parent, int depth, SavedMembers& index) {
    for (const Node* element = save.GetFirstChild(parent); element; element = element->next) {
        if (!IsComparedMember(*element)) {
            if (depth > 1) IndexSavedMembers(save, element, depth - 1, index);
            continue;
        }
        if (Same(element->name, kXMLEngine_Script_Tag) && Same(element->parent->name, kXMLEngine_StepsForScripts_Tag)) {
            index.steps.try_emplace(GetUUIDFromReferenceNode(save, element, kXMLEngine_ScriptReference_Tag), element);
            continue;
        }
        if (const Node* uuid = save.GetNextChildByName(kXMLEngine_UUID_Tag, element); uuid && !uuid->value.empty())
            index.own.try_emplace(uuid->value, element);
        if (const Node* uuid = save.GetNextChildByName(kXMLEngine_SourceUUID_Tag, element);
            uuid && !uuid->value.empty())
            index.source.try_emplace(uuid->value, element);
    }
}

/// The member's name as the file gives it; an account's is the name that it signs in with.
unistring SavedName(const TF_XML_Results& save, const Node* member) {
    unistring name = save.GetAttribute(kXMLEngine_name_Attribute, member);
    if (!name.empty()) return name;
    const Node* signIn = save.GetNextChildByName(kXMLEngine_AccountName_Tag,
                                                 save.GetNextChildByName(kXMLEngine_Authentication_Tag, member));
    return signIn ? signIn->value : unistring();
}

}  // namespace

std::vector<PatchGenerationManager::ReplacedMember> PatchGenerationManager::ChangedSinceEarlier(
    const TF_XML_Results& patch, const TF_XML_Results& current) {
    SavedMembers saved;
    const Node* structure = Section(current, kStructure);
    for (const Node* add = current.GetNextChildByName(kXMLEngine_AddAction_Tag, structure); add;
         add = current.GetNextChildByName(kXMLEngine_AddAction_Tag, structure, add)) {
        IndexSavedMembers(current, add, kMemberDepth, saved);
    }
    std::vector<ReplacedMember> changed;
    const Node* replaces = patch.GetNextChildByName(kXMLEngine_ReplaceAction_Tag, Section(patch, kStructure));
    for (const Node* replace = patch.GetNextChildByName(kReplaceTag, replaces); replace;
         replace = patch.GetNextChildByName(kReplaceTag, replaces, replace)) {
        const unistring earlier = patch.GetAttribute(kXMLEngine_earlier_Attribute, replace);
        if (earlier.empty()) continue;
        const unistring type = patch.GetAttribute(kXMLEngine_type_Attribute, replace);
        const Node* script =
            Same(type, kXMLEngine_Script_Tag) ? patch.GetNextChildByName(kXMLEngine_Script_Tag, replace) : nullptr;
        const bool steps = script && patch.GetNextChildByName(kXMLEngine_ScriptReference_Tag, script);
        const Node* member = saved.Find(patch.GetAttribute(kXMLEngine_UUID_Tag, replace));
        if (!member) continue;
        const Node* state = member;
        if (steps) {
            const auto found = saved.steps.find(ObjectTransferUtility::GetStandardUUID(current, member));
            if (found == saved.steps.end()) continue;
            state = found->second;
        }
        if (StateOf(*state) != earlier) changed.push_back({type, SavedName(current, member), steps});
    }
    return changed;
}

PatchGenerationManager::PatchGenerationManager() : mPatchDocument(MakeRefCounted<TF_XML_Results>()) {
    mRootElement = mPatchDocument->AddPeer(kPatchRoot, {});
    mPatchDocument->SetAttribute(kXMLEngine_version_Attribute, kXMLEngine_KQXML_Current_Version, mRootElement);
}

PatchGenerationManager::~PatchGenerationManager() = default;

Error PatchGenerationManager::Compare(Document oldDocument, Document newDocument, std::vector<unistring> catalogs) {
    if (!oldDocument || !newDocument) return {};
    // The members are counted off one by one, so that a cancelled comparison of large documents stops at once.
    Task task;
    task.Begin();
    mTask = &task;
    mCancelled = false;
    CompareMetadata(*oldDocument, *newDocument);
    CompareStructure(*oldDocument, *newDocument, catalogs);
    mTask = nullptr;
    return mCancelled ? Error(Error::kUserCanceled) : Error();
}

bool PatchGenerationManager::Cancelled() {
    if (!mCancelled && mTask && !mTask->Step()) mCancelled = true;
    return mCancelled;
}

namespace {

/// Marks a folded member in its `userData`, so that a tree that the parser had to build again, unfolded, in the same
/// memory is not taken for a folded one.
constexpr uint32_t kFoldedMember = 0x464F4C44;

/// Keeps of a member only what names it: its UUID, and a script's reference to the script whose steps it holds.
void FoldMember(TF_XML_Results& tree, Node* element, const TF_XML_Results::Mark& contents) {
    element->userData = kFoldedMember;
    const Node* uuid = tree.GetNextChildByName(kXMLEngine_UUID_Tag, element);
    const Node* reference = Same(element->name, kXMLEngine_Script_Tag)
                                ? tree.GetNextChildByName(kXMLEngine_ScriptReference_Tag, element)
                                : nullptr;
    const Node* referenceUUID = reference ? tree.FindAttribute(kXMLEngine_UUID_Tag, reference) : nullptr;
    const unistring uuidName = uuid ? uuid->name : unistring();
    const unistring uuidValue = uuid ? uuid->value : unistring();
    const unistring referenceName = reference ? reference->name : unistring();
    const unistring referenceUUIDName = referenceUUID ? referenceUUID->name : unistring();
    const unistring referenceUUIDValue = referenceUUID ? referenceUUID->value : unistring();
    tree.DiscardContentsSince(element, contents);
    Node* last = uuid ? tree.AppendChild(uuidName, uuidValue, element) : nullptr;
    if (reference) {
        Node* copy = tree.AppendChild(referenceName, {}, element, last);
        if (referenceUUID) tree.SetAttribute(referenceUUIDName, referenceUUIDValue, copy);
    }
}

/// The node is the first of its name among its parent's children, as a search by name finds it.
bool IsFirstOfName(const TF_XML_Results& tree, const Node* node) {
    return node->parent && tree.GetNextChildByName(node->name, node->parent) == node;
}

/// A script of the steps list that the comparison takes: the first of the first structure's first add action.
bool IsComparedStepsScript(const TF_XML_Results& tree, const Node& element) {
    const Node* steps = element.parent;
    if (!steps || !Same(element.name, kXMLEngine_Script_Tag) || !Same(steps->name, kXMLEngine_StepsForScripts_Tag))
        return false;
    const Node* add = steps->parent;
    if (!IsStructureAddAction(add)) return false;
    return IsFirstOfName(tree, steps) && IsFirstOfName(tree, add) && IsFirstOfName(tree, add->parent);
}

/// A member that the new document keeps whole, for the patch puts the fields of a new table into its copy.
bool KeptWholeInNew(const Node& element) { return Same(element.name, kXMLEngine_BaseTable_Tag); }

const Digest* FoldedDigest(const std::unordered_map<const Node*, Digest>& digests, const Node* member) {
    if (member->userData != kFoldedMember) return nullptr;
    const auto found = digests.find(member);
    return found == digests.end() ? nullptr : &found->second;
}

unistring ScriptReferenceUUID(const TF_XML_Results& tree, const Node* script) {
    return tree.GetAttribute(kXMLEngine_UUID_Tag, tree.GetNextChildByName(kXMLEngine_ScriptReference_Tag, script));
}

}  // namespace

TF_XML_Results::ElementDone PatchGenerationManager::FoldOldMembers() {
    return [this](TF_XML_Results& tree, Node* element, const TF_XML_Results::Mark& contents) {
        if (!IsComparedMember(*element)) return;
        const std::optional<Digest> digest = DigestOf(*element, true);
        if (!digest) return;
        unistring state = StateOf(*element);
        if (unistring name = SavedName(tree, element); !name.empty()) mOldNames[element] = std::move(name);
        FoldMember(tree, element, contents);
        mOldDigests[element] = *digest;
        mOldStates[element] = std::move(state);
    };
}

TF_XML_Results::ElementDone PatchGenerationManager::FoldNewMembers(const TF_XML_Results& oldDocument) {
    mOldStepsDigests.clear();
    mNewStepsSeen.clear();
    // Old steps with a UUID of their own are compared as a catalog, not script by script. Otherwise the steps of a
    // script that the new document has unchanged need not be kept there at all, where every old script of that
    // reference was folded and has the same steps.
    const Node* oldAdd = oldDocument.GetNextChildByName(kXMLEngine_AddAction_Tag, Section(oldDocument, kStructure));
    const Node* oldSteps = oldDocument.GetNextChildByName(kXMLEngine_StepsForScripts_Tag, oldAdd);
    if (oldSteps && ObjectTransferUtility::GetStandardUUID(oldDocument, oldSteps).empty()) {
        for (const Node* script = oldDocument.GetNextChildByName(kXMLEngine_Script_Tag, oldSteps); script;
             script = oldDocument.GetNextChildByName(kXMLEngine_Script_Tag, oldSteps, script)) {
            const Digest* folded = FoldedDigest(mOldDigests, script);
            const std::optional<Digest> digest = folded ? std::optional(*folded) : std::nullopt;
            const auto [entry, added] = mOldStepsDigests.try_emplace(ScriptReferenceUUID(oldDocument, script), digest);
            if (!added && entry->second != digest) entry->second = std::nullopt;
        }
    }
    return [this](TF_XML_Results& tree, Node* element, const TF_XML_Results::Mark& contents) {
        if (!IsComparedMember(*element) || KeptWholeInNew(*element)) return;
        FoldedNewMember folded{.digest = *DigestOf(*element, false), .packed = std::nullopt};
        bool unchanged = false;
        if (IsComparedStepsScript(tree, *element)) {
            // Only the first new script of a reference is compared; the others are carried as they are.
            unistring uuid = ScriptReferenceUUID(tree, element);
            const auto old = mOldStepsDigests.find(uuid);
            unchanged = mNewStepsSeen.insert(std::move(uuid)).second && old != mOldStepsDigests.end() &&
                        old->second == folded.digest;
        }
        if (!unchanged) folded.packed = mPacked->Pack(*element);
        FoldMember(tree, element, contents);
        mNewMembers[element] = folded;
    };
}

const PatchGenerationManager::FoldedNewMember* PatchGenerationManager::FoldedNew(const Node* member) const {
    if (!member || member->userData != kFoldedMember || mNewMembers.empty()) return nullptr;
    const auto found = mNewMembers.find(member);
    return found == mNewMembers.end() ? nullptr : &found->second;
}

unistring PatchGenerationManager::OldState(const Node* oldMember) const {
    if (oldMember->userData != kFoldedMember) return StateOf(*oldMember);
    const auto found = mOldStates.find(oldMember);
    return found == mOldStates.end() ? unistring() : found->second;
}

unistring PatchGenerationManager::OldName(const TF_XML_Results& oldDocument, const Node* oldMember) const {
    if (oldMember->userData != kFoldedMember) return SavedName(oldDocument, oldMember);
    const auto found = mOldNames.find(oldMember);
    return found == mOldNames.end() ? unistring() : found->second;
}

void PatchGenerationManager::SetEarlierState(Node* replace, const Node* oldMember) {
    const unistring state = OldState(oldMember);
    if (state.empty()) return;
    // After the entry's type and UUID, which name what it replaces.
    Node* last = replace->firstAttribute;
    while (last && last->next) last = last->next;
    mPatchDocument->AppendAttribute(kXMLEngine_earlier_Attribute, state, replace, last);
}

bool PatchGenerationManager::MemberDiffers(const Node* oldMember, const Node* newMember) const {
    const Digest* folded = FoldedDigest(mOldDigests, oldMember);
    const FoldedNewMember* newFolded = FoldedNew(newMember);
    if (folded) return (newFolded ? newFolded->digest : *DigestOf(*newMember, false)) != *folded;
    if (!newFolded) return IsDifferentNode(oldMember, newMember, false);
    // An old member that could not be folded is compared with the new one made whole again. One that was not packed
    // was the same as old ones that were all folded.
    if (!newFolded->packed) return DigestOf(*oldMember, false) != newFolded->digest;
    TF_XML_Results whole;
    whole.SetEmbedded();
    return IsDifferentNode(oldMember, mPacked->Unpack(*newFolded->packed, whole, nullptr), false);
}

Error PatchGenerationManager::WriteFile(UniversalPath path, Task* task) {
    if (mPatchDocument->GetNumberOfParsedItems() == 0) return {};
    TF_XML xml;
    (void)TF_XML::Startup();
    ReorderXML();
    mPatchDocument->SetXMLOutputFlags(TF_XML_Results::kLineBreaks | TF_XML_Results::kIndentation);
    return xml.WriteFile(mPatchDocument, path, task);
}

Error PatchGenerationManager::ValidateFilePath(UniversalPath path, bool mustExist) {
    if (!path.IsValid() || !path.GetExtension().CaseInsensitiveEqual(kXMLExtension)) {
        return DBFileError(Error::kInvalidFileTarget, path);
    }
    if (mustExist && !path.Exists()) return DBFileError(Error::kFileNotFound, path);
    return {};
}

// Comparing

bool PatchGenerationManager::IsDifferentNode(const Node* a, const Node* b, bool withPeers) {
    // Siblings are walked in a loop, so that the depth of the comparison is that of the document, not the length of a
    // list.
    for (;;) {
        if (!a && !b) return false;
        if (!a || !b) return true;
        if (!Same(a->name, b->name)) return true;
        if (AttributesDiffer(a, b)) return true;
        if (a->value != b->value) return true;
        if (IsDifferentNode(a->FirstChild(), b->FirstChild(), true)) return true;
        if (!withPeers) return false;
        a = a->next;
        b = b->next;
    }
}

void PatchGenerationManager::CompareMetadata(const TF_XML_Results& oldDocument, const TF_XML_Results& newDocument) {
    const Node* oldMetadata = Section(oldDocument, kMetadata);
    const Node* newMetadata = Section(newDocument, kMetadata);
    const Node* oldAdd = oldDocument.GetNextChildByName(kXMLEngine_AddAction_Tag, oldMetadata);
    const Node* newAdd = newDocument.GetNextChildByName(kXMLEngine_AddAction_Tag, newMetadata);
    if (!oldAdd || !newAdd) return;

    for (const Node* option = oldAdd->FirstChild(); option; option = option->next) {
        if (const Node* changed = newDocument.GetNextChildByName(option->name, newAdd)) {
            if (IsDifferentNode(option, changed, false)) AppendMetadataMemberNode(changed);
        } else {
            AppendDefaultOptionNode(option->name);
        }
    }
    for (const Node* option = newAdd->FirstChild(); option; option = option->next) {
        if (!oldDocument.GetNextChildByName(option->name, oldAdd)) AppendMetadataMemberNode(option);
    }
}

void PatchGenerationManager::CompareStructure(const TF_XML_Results& oldDocument, const TF_XML_Results& newDocument,
                                              const std::vector<unistring>& catalogs) {
    const Node* oldStructure = Section(oldDocument, kStructure);
    const Node* newStructure = Section(newDocument, kStructure);
    const Node* oldAdd = oldDocument.GetNextChildByName(kXMLEngine_AddAction_Tag, oldStructure);
    const Node* newAdd = newDocument.GetNextChildByName(kXMLEngine_AddAction_Tag, newStructure);
    if (!oldAdd || !newAdd) return;

    for (const View name : ALMCatalogs) {
        if (mCancelled) return;
        const unistring catalogName(name);
        // The file-access entries decide which files may use the patched one, so they are always brought along.
        if (name != kXMLEngine_FileAuthCatalog_Tag && !catalogs.empty() &&
            !ObjectTransferUtility::IsInSet(catalogName, catalogs, true)) {
            continue;
        }
        const Node* newFields = name == kXMLEngine_BaseTableCatalog_Tag
                                    ? newDocument.GetNextChildByName(kXMLEngine_FieldsForTables_Tag, newAdd)
                                    : nullptr;
        CompareCatalog(oldDocument, oldDocument.GetNextChildByName(name, oldAdd), newDocument,
                       newDocument.GetNextChildByName(name, newAdd), catalogName, newFields);
        if (name == kXMLEngine_ScriptCatalog_Tag && !mCancelled) {
            CompareCatalog(oldDocument, oldDocument.GetNextChildByName(kXMLEngine_StepsForScripts_Tag, oldAdd),
                           newDocument, newDocument.GetNextChildByName(kXMLEngine_StepsForScripts_Tag, newAdd),
                           unistring(kXMLEngine_StepsForScripts_Tag), nullptr);
        }
    }
}

void PatchGenerationManager::CompareCatalog(const TF_XML_Results& oldDocument, const Node* oldCatalog,
                                            const TF_XML_Results& newDocument, const Node* newCatalog,
                                            const unistring& name, const Node* newFields) {
    if (!oldCatalog && !newCatalog) return;
    if (!oldCatalog) {
        AppendCatalogCopy(newDocument, newCatalog);
        return;
    }
    const unistring oldUUID = ObjectTransferUtility::GetStandardUUID(oldDocument, oldCatalog);
    if (!newCatalog) {
        if (name != kXMLEngine_FieldsForTables_Tag) AppendDeleteCatalogRefNode(name, oldUUID);
        return;
    }
    const unistring newUUID = ObjectTransferUtility::GetStandardUUID(newDocument, newCatalog);
    if (!oldUUID.empty() && oldUUID == newUUID) {
        CompareCatalogMember(oldDocument, oldCatalog, newDocument, newCatalog, name, newFields);
        return;
    }
    if (Same(name, kXMLEngine_StepsForScripts_Tag)) {
        CompareStepsForScripts(oldDocument, oldCatalog, newDocument, newCatalog);
    } else if (Same(name, kXMLEngine_FieldsForTables_Tag)) {
        CompareFields(oldDocument, oldCatalog, newDocument, newCatalog);
    } else if (Same(name, kXMLEngine_LibraryCatalog_Tag)) {
        CompareLibraryCatalog(oldDocument, oldCatalog, newDocument, newCatalog);
    } else {
        // A file has one catalog of each element, so one whose UUIDs differ or that has none on either side (a file
        // made by the library or by a plain create has none until an add-on package or a creation from a document
        // gives it one, and two files made from one save each give their own) is the same catalog as the other
        // save's: its members are compared by their own UUIDs as in any catalog.
        CompareCatalogMember(oldDocument, oldCatalog, newDocument, newCatalog, name, newFields);
    }
}

std::vector<unistring> PatchGenerationManager::CompareMembers(const TF_XML_Results& oldDocument, const Node* oldList,
                                                              const TF_XML_Results& newDocument, const Node* newList,
                                                              const MemberKind& kind) {
    std::vector<unistring> matched;
    const UUIDIndex newMembers = IndexByUUID(newDocument, newList, kind.memberName, [this] { return Cancelled(); });
    for (const Node* member = oldDocument.GetNextChildByName(kind.memberName, oldList); member;
         member = oldDocument.GetNextChildByName(kind.memberName, oldList, member)) {
        if (Cancelled()) break;
        const unistring uuid = ObjectTransferUtility::GetStandardUUID(oldDocument, member);
        const auto found = newMembers.find(uuid);
        if (found == newMembers.end()) {
            Node* reference = AppendDeleteItemRefNode(kind.referenceType, uuid, OldName(oldDocument, member));
            if (kind.tableReference) AppendCopy(reference, kind.tableReference);
            continue;
        }
        matched.push_back(uuid);
        if (!MemberDiffers(member, found->second)) continue;
        Node* replace = AppendReplaceRefNode(kind.replaceType, uuid);
        SetEarlierState(replace, member);
        if (kind.tableReference) AppendCopy(replace, kind.tableReference);
        AppendCopy(kind.wrapInNotes ? AppendNew(replace, kXMLEngine_TableOccurrenceNotes_Tag) : replace, found->second);
    }
    return matched;
}

uint32_t PatchGenerationManager::AddedMemberCount(const TF_XML_Results& document, const Node* list, View memberName,
                                                  size_t matched) {
    // The members are those that stand in the list, whatever its count says.
    size_t count = 0;
    for (const Node* member = document.GetNextChildByName(memberName, list); member;
         member = document.GetNextChildByName(memberName, list, member)) {
        ++count;
    }
    return count > matched ? static_cast<uint32_t>(count - matched) : 0;
}

PatchGenerationManager::Node* PatchGenerationManager::AppendCopyWithoutMatched(Node* parent,
                                                                               const TF_XML_Results& document,
                                                                               const Node* element, const Node* members,
                                                                               View memberName,
                                                                               const std::vector<unistring>& matched) {
    std::map<unistring, size_t, CaseInsensitiveLess> remaining;
    for (const unistring& uuid : matched) ++remaining[uuid];
    const auto keep = [&](const Node& child) {
        if (!Same(child.name, memberName)) return true;
        const auto found = remaining.find(ObjectTransferUtility::GetStandardUUID(document, &child));
        if (found == remaining.end() || found->second == 0) return true;
        --found->second;
        return false;
    };
    Node* copy = CopyWithoutChildren(*element, parent, LastChild(parent));
    mLastChildren[parent] = copy;
    CopyChildrenKeeping(*element, copy, members, keep);
    return copy;
}

void PatchGenerationManager::AppendCatalogCopy(const TF_XML_Results& document, const Node* catalog) {
    const Node* list = document.GetNextChildByName(kXMLEngine_ObjectList_Tag, catalog);
    AppendCopyWithoutMatched(InsertAddActionNodeIfNeeded(kStructure), document, catalog, list ? list : catalog, {}, {});
}

// Most of a large catalog is matched, so that a copy of it whole would mostly be made to be dropped again.
void PatchGenerationManager::CopyChildrenKeeping(const Node& element, Node* copy, const Node* members,
                                                 const std::function<bool(const Node&)>& keep) {
    Node* last = nullptr;
    for (const Node* child = element.FirstChild(); child && !mCancelled; child = child->next) {
        if (&element == members && (Cancelled() || !keep(*child))) continue;
        if (child == members) {
            last = CopyWithoutChildren(*child, copy, last);
            CopyChildrenKeeping(*child, last, members, keep);
        } else {
            last = CopyNode(child, copy, last);
        }
    }
}

PatchGenerationManager::Node* PatchGenerationManager::CopyWithoutChildren(const Node& element, Node* parent,
                                                                          Node* after) {
    Node* copy = mPatchDocument->AppendChild(element.name, element.value, parent, after);
    // In their order, as a copy of the element whole has them.
    Node* last = nullptr;
    for (const Node* attribute = element.firstAttribute; attribute; attribute = attribute->next) {
        Node* added = mPatchDocument->DuplicateNode(attribute, copy, last, true);
        if (!last) copy->firstAttribute = added;
        last = added;
    }
    return copy;
}

PatchGenerationManager::Node* PatchGenerationManager::CopyNode(const Node* source, Node* parent, Node* after) {
    if (mNewMembers.empty()) return mPatchDocument->DuplicateNode(source, parent, after);
    if (!source || !parent || (after && after->parent != parent)) return nullptr;
    const FoldedNewMember* folded = FoldedNew(source);
    // A member that was the same as the old one is never carried, and was not packed.
    if (folded && folded->packed) {
        Node* standIn = after ? mPatchDocument->AppendChild(source->name, {}, parent, after)
                              : mPatchDocument->AddChild(source->name, {}, parent);
        mPatchDocument->SetStandIn(standIn,
                                   [packed = mPacked, id = *folded->packed](TF_XML_Results& scratch, Node* top) {
                                       return packed->Unpack(id, scratch, top);
                                   });
        return standIn;
    }
    Node* copy = after ? mPatchDocument->AppendChild(source->name, source->value, parent, after)
                       : mPatchDocument->AddChild(source->name, source->value, parent);
    Node* attribute = nullptr;
    for (const Node* each = source->firstAttribute; each; each = each->next)
        attribute = mPatchDocument->AppendAttribute(each->name, each->value, copy, attribute);
    Node* child = nullptr;
    for (const Node* each = source->FirstChild(); each; each = each->next) child = CopyNode(each, copy, child);
    return copy;
}

void PatchGenerationManager::CompareCatalogMember(const TF_XML_Results& oldDocument, const Node* oldCatalog,
                                                  const TF_XML_Results& newDocument, const Node* newCatalog,
                                                  const unistring& name, const Node* newFields) {
    MemberKind kind;
    kind.memberName = GetCatalogMemberName(name);
    kind.replaceType = kind.memberName;
    kind.referenceType = GetItemReferenceName(kind.memberName);
    const bool fields = Same(kind.memberName, kXMLEngine_Field_Tag);
    if (fields) kind.tableReference = oldDocument.GetNextChildByName(kXMLEngine_BaseTableReference_Tag, oldCatalog);

    const Node* oldList = oldDocument.GetNextChildByName(kXMLEngine_ObjectList_Tag, oldCatalog);
    const Node* newList = newDocument.GetNextChildByName(kXMLEngine_ObjectList_Tag, newCatalog);
    if (!oldList || !newList) {
        oldList = oldCatalog;
        newList = newCatalog;
    }
    const std::vector<unistring> matched = CompareMembers(oldDocument, oldList, newDocument, newList, kind);
    if (mCancelled) return;

    // The new members travel in a copy of the new catalog that holds nothing else.
    if (const uint32_t added = AddedMemberCount(newDocument, newList, kind.memberName, matched.size())) {
        Node* wrapper = fields ? AppendNew(InsertAddActionNodeIfNeeded(kStructure), kXMLEngine_FieldsForTables_Tag)
                               : InsertAddActionNodeIfNeeded(kStructure);
        const Node* newMembers = newDocument.GetNextChildByName(kXMLEngine_ObjectList_Tag, newCatalog);
        Node* copy = AppendCopyWithoutMatched(wrapper, newDocument, newCatalog, newMembers ? newMembers : newCatalog,
                                              kind.memberName, matched);
        if (mCancelled) return;
        Node* list = mPatchDocument->GetNextChildByName(kXMLEngine_ObjectList_Tag, copy);
        Node* members = list ? list : copy;
        if (name == kXMLEngine_TableOccurrenceCatalog_Tag) {
            mPatchDocument->DeleteChild(copy,
                                        mPatchDocument->GetNextChildByName(kXMLEngine_TableOccurrenceNotes_Tag, copy));
        }
        if (newFields && Same(kind.memberName, kXMLEngine_BaseTable_Tag)) {
            // Each new table carries its fields, after its tag list.
            for (Node* table = mPatchDocument->GetNextChildByName(kXMLEngine_BaseTable_Tag, members); table;
                 table = mPatchDocument->GetNextChildByName(kXMLEngine_BaseTable_Tag, members, table)) {
                Node* tags = mPatchDocument->GetNextChildByName(kXMLEngine_TagList_Tag, table);
                if (!tags) continue;
                const unistring uuid = ObjectTransferUtility::GetStandardUUID(*mPatchDocument, table);
                for (const Node* catalog = newDocument.GetNextChildByName(kXMLEngine_FieldCatalog_Tag, newFields);
                     catalog;
                     catalog = newDocument.GetNextChildByName(kXMLEngine_FieldCatalog_Tag, newFields, catalog)) {
                    if (GetUUIDFromReferenceNode(newDocument, catalog, kXMLEngine_BaseTableReference_Tag) == uuid) {
                        CopyNode(catalog, table, tags);
                        break;
                    }
                }
            }
        }
        mPatchDocument->DeleteChild(copy, mPatchDocument->GetNextChildByName(kXMLEngine_CustomOrderList_Tag, copy));
        const unistring count = unistring::NumToString(added);
        mPatchDocument->SetAttribute(kXMLEngine_membercount_Attribute, count, copy);
        if (list) mPatchDocument->SetAttribute(kXMLEngine_membercount_Attribute, count, list);
    }

    if (name == kXMLEngine_TableOccurrenceCatalog_Tag) {
        const Node* oldNotes = oldDocument.GetNextChildByName(kXMLEngine_TableOccurrenceNotes_Tag, oldCatalog);
        const Node* newNotes = newDocument.GetNextChildByName(kXMLEngine_TableOccurrenceNotes_Tag, newCatalog);
        if (newNotes && !oldNotes) {
            AppendCopy(AppendNew(InsertAddActionNodeIfNeeded(kStructure), kXMLEngine_TableOccurrenceCatalog_Tag),
                       newNotes);
        } else if (oldNotes && !newNotes) {
            AppendDeleteCatalogRefNode(kXMLEngine_TableOccurrenceNotes_Tag, u"");
        } else if (oldNotes && newNotes) {
            CompareTableOccurrenceNotes(oldDocument, oldNotes, newDocument, newNotes);
        }
    }
}

void PatchGenerationManager::CompareTableOccurrenceNotes(const TF_XML_Results& oldDocument, const Node* oldNotes,
                                                         const TF_XML_Results& newDocument, const Node* newNotes) {
    const Node* oldList = oldDocument.GetNextChildByName(kXMLEngine_ObjectList_Tag, oldNotes);
    const Node* newList = newDocument.GetNextChildByName(kXMLEngine_ObjectList_Tag, newNotes);
    if (!oldList || !newList) return;
    MemberKind kind;
    kind.memberName = kXMLEngine_LayoutObject_Tag;
    kind.replaceType = kXMLEngine_TableOccurrenceNotes_Tag;
    kind.referenceType = kXMLEngine_TableOccurrenceNoteReference_Tag;
    kind.wrapInNotes = true;
    const std::vector<unistring> matched = CompareMembers(oldDocument, oldList, newDocument, newList, kind);
    if (mCancelled) return;

    if (const uint32_t added = AddedMemberCount(newDocument, newList, kind.memberName, matched.size())) {
        Node* catalog = AppendNew(InsertAddActionNodeIfNeeded(kStructure), kXMLEngine_TableOccurrenceCatalog_Tag);
        Node* list = AppendCopyWithoutMatched(AppendNew(catalog, kXMLEngine_TableOccurrenceNotes_Tag), newDocument,
                                              newList, newList, kind.memberName, matched);
        mPatchDocument->SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(added), list);
    }
}

void PatchGenerationManager::CompareFields(const TF_XML_Results& oldDocument, const Node* oldFields,
                                           const TF_XML_Results& newDocument, const Node* newFields) {
    // A field catalog is known by its own UUID where both saves give it one, and otherwise by its table's, for a table
    // has one field catalog: a save before an add-on package has none of their own, the save after it has them.
    // Without either it is passed over, for every such catalog would match the first of the new ones and all its
    // fields would count as removed.
    UUIDIndex newByUUID;
    UUIDIndex newByTable;
    for (const Node* catalog = newDocument.GetNextChildByName(kXMLEngine_FieldCatalog_Tag, newFields); catalog;
         catalog = newDocument.GetNextChildByName(kXMLEngine_FieldCatalog_Tag, newFields, catalog)) {
        if (unistring uuid = ObjectTransferUtility::GetStandardUUID(newDocument, catalog); !uuid.empty())
            newByUUID.try_emplace(std::move(uuid), catalog);
        if (unistring table = GetUUIDFromReferenceNode(newDocument, catalog, kXMLEngine_BaseTableReference_Tag);
            !table.empty())
            newByTable.try_emplace(std::move(table), catalog);
    }
    const auto find = [](const UUIDIndex& index, const unistring& key) -> const Node* {
        const auto found = key.empty() ? index.end() : index.find(key);
        return found == index.end() ? nullptr : found->second;
    };
    for (const Node* catalog = oldDocument.GetNextChildByName(kXMLEngine_FieldCatalog_Tag, oldFields); catalog;
         catalog = oldDocument.GetNextChildByName(kXMLEngine_FieldCatalog_Tag, oldFields, catalog)) {
        const Node* match = find(newByUUID, ObjectTransferUtility::GetStandardUUID(oldDocument, catalog));
        if (!match) {
            match = find(newByTable, GetUUIDFromReferenceNode(oldDocument, catalog, kXMLEngine_BaseTableReference_Tag));
        }
        if (!match) continue;
        CompareCatalogMember(oldDocument, catalog, newDocument, match, unistring(kXMLEngine_FieldCatalog_Tag), nullptr);
    }
}

void PatchGenerationManager::CompareStepsForScripts(const TF_XML_Results& oldDocument, const Node* oldSteps,
                                                    const TF_XML_Results& newDocument, const Node* newSteps) {
    const auto stopped = [this] { return Cancelled(); };
    const UUIDIndex oldScripts = IndexScriptsByReference(oldDocument, oldSteps, stopped);
    const UUIDIndex newScripts = IndexScriptsByReference(newDocument, newSteps, stopped);
    for (const Node* script = oldDocument.GetNextChildByName(kXMLEngine_Script_Tag, oldSteps); script;
         script = oldDocument.GetNextChildByName(kXMLEngine_Script_Tag, oldSteps, script)) {
        if (Cancelled()) return;
        const unistring uuid = GetUUIDFromReferenceNode(oldDocument, script, kXMLEngine_ScriptReference_Tag);
        const auto found = newScripts.find(uuid);
        if (found != newScripts.end() && MemberDiffers(script, found->second)) {
            Node* replace = AppendReplaceRefNode(kXMLEngine_Script_Tag, uuid);
            SetEarlierState(replace, script);
            AppendCopy(replace, found->second);
        }
    }
    // The steps of a new script reach it as a replace too, once the script itself has been added.
    for (const Node* script = newDocument.GetNextChildByName(kXMLEngine_Script_Tag, newSteps); script;
         script = newDocument.GetNextChildByName(kXMLEngine_Script_Tag, newSteps, script)) {
        if (Cancelled()) return;
        const unistring uuid = GetUUIDFromReferenceNode(newDocument, script, kXMLEngine_ScriptReference_Tag);
        if (!oldScripts.contains(uuid)) AppendCopy(AppendReplaceRefNode(kXMLEngine_Script_Tag, uuid), script);
    }
}

void PatchGenerationManager::CompareLibraryCatalog(const TF_XML_Results& oldDocument, const Node* oldLibrary,
                                                   const TF_XML_Results& newDocument, const Node* newLibrary) {
    // Items that the old library has are kept as they are; only new keys are added.
    uint32_t added = 0;
    for (const Node* item = newDocument.GetNextChildByName(kXMLEngine_BinaryData_Tag, newLibrary); item;
         item = newDocument.GetNextChildByName(kXMLEngine_BinaryData_Tag, newLibrary, item)) {
        if (!GetSameBinaryDataNode(newDocument, item, oldDocument, oldLibrary)) ++added;
    }
    if (added == 0) return;
    Node* copy = AppendAddActionNode(newLibrary);
    for (Node* item = mPatchDocument->GetNextChildByName(kXMLEngine_BinaryData_Tag, copy); item;) {
        Node* next = mPatchDocument->GetNextChildByName(kXMLEngine_BinaryData_Tag, copy, item);
        if (GetSameBinaryDataNode(*mPatchDocument, item, oldDocument, oldLibrary))
            mPatchDocument->DeleteChild(copy, item);
        item = next;
    }
    mPatchDocument->SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(added), copy);
}

// Member kinds

unistring PatchGenerationManager::GetCatalogMemberName(View catalogName) {
    for (const MemberKindEntry& entry : kMemberKinds) {
        if (Same(entry.catalog, catalogName)) return unistring(entry.member);
    }
    return {};
}

unistring PatchGenerationManager::GetItemReferenceName(View memberName) {
    for (const MemberKindEntry& entry : kMemberKinds) {
        if (Same(entry.member, memberName)) return unistring(entry.reference);
    }
    return {};
}

// The skeleton

PatchGenerationManager::Node* PatchGenerationManager::InsertStructureNode() {
    mStructureElement = mPatchDocument->AddChild(kStructure, {}, mRootElement);
    return mStructureElement;
}

PatchGenerationManager::Node* PatchGenerationManager::InsertMetadataNode() {
    mMetadataElement = mPatchDocument->AddChild(kMetadata, {}, mRootElement);
    return mMetadataElement;
}

PatchGenerationManager::Node* PatchGenerationManager::InsertAddActionNodeIfNeeded(View sectionName) {
    const bool metadata = Same(sectionName, kMetadata);
    Node* section = metadata ? mMetadataElement : mStructureElement;
    if (!section) section = metadata ? InsertMetadataNode() : InsertStructureNode();
    Node*& action = metadata ? mMetadataAddAction : mStructureAddAction;
    if (!action) action = mPatchDocument->AddChild(kXMLEngine_AddAction_Tag, {}, section);
    return action;
}

PatchGenerationManager::Node* PatchGenerationManager::InsertReplaceActionNodeIfNeeded() {
    if (!mStructureElement) InsertStructureNode();
    if (!mStructureReplaceAction) {
        mStructureReplaceAction = mPatchDocument->AddChild(kXMLEngine_ReplaceAction_Tag, {}, mStructureElement);
    }
    return mStructureReplaceAction;
}

PatchGenerationManager::Node* PatchGenerationManager::InsertDeleteActionNodeIfNeeded() {
    if (!mStructureElement) InsertStructureNode();
    if (!mStructureDeleteAction) {
        mStructureDeleteAction = mPatchDocument->AddChild(kXMLEngine_DeleteAction_Tag, {}, mStructureElement);
    }
    return mStructureDeleteAction;
}

void PatchGenerationManager::ReorderXML() {
    if (!mStructureElement || (!mStructureDeleteAction && !mStructureAddAction)) return;
    for (Node* action : {mStructureDeleteAction, mStructureAddAction, mStructureReplaceAction}) {
        if (action) mPatchDocument->MoveChildToEnd(mStructureElement, action);
    }
}

// Building

PatchGenerationManager::Node* PatchGenerationManager::LastChild(Node* parent) {
    const auto cached = mLastChildren.find(parent);
    Node* last = cached != mLastChildren.end() ? cached->second : parent->FirstChild();
    while (last && last->next) last = last->next;
    return last;
}

PatchGenerationManager::Node* PatchGenerationManager::AppendNew(Node* parent, View name) {
    Node* element = mPatchDocument->AppendChild(name, {}, parent, LastChild(parent));
    mLastChildren[parent] = element;
    return element;
}

PatchGenerationManager::Node* PatchGenerationManager::AppendCopy(Node* parent, const Node* source) {
    Node* copy = CopyNode(source, parent, LastChild(parent));
    if (copy) mLastChildren[parent] = copy;
    return copy;
}

PatchGenerationManager::Node* PatchGenerationManager::AppendReference(Node* action, View tag, View kindAttribute,
                                                                      View kind, View uuid) {
    Node* reference = AppendNew(action, tag);
    // Attributes go first, so the last one set is the first written.
    mPatchDocument->SetAttribute(kXMLEngine_UUID_Tag, uuid, reference);
    mPatchDocument->SetAttribute(kindAttribute, kind, reference);
    return reference;
}

PatchGenerationManager::Node* PatchGenerationManager::AppendReplaceRefNode(View type, View uuid) {
    return AppendReference(InsertReplaceActionNodeIfNeeded(), kReplaceTag, kXMLEngine_type_Attribute, type, uuid);
}

PatchGenerationManager::Node* PatchGenerationManager::AppendDeleteItemRefNode(View type, View uuid, View name) {
    Node* reference = AppendNew(InsertDeleteActionNodeIfNeeded(), kXMLEngine_ItemReference_Tag);
    // The name follows the UUID, for people and for an apply that finds no member of the UUID; apply finds the
    // member by its UUID alone. The last attribute set is the first written.
    if (!name.empty()) mPatchDocument->SetAttribute(kXMLEngine_name_Attribute, name, reference);
    mPatchDocument->SetAttribute(kXMLEngine_UUID_Tag, uuid, reference);
    mPatchDocument->SetAttribute(kXMLEngine_type_Attribute, type, reference);
    return reference;
}

PatchGenerationManager::Node* PatchGenerationManager::AppendDeleteCatalogRefNode(View catalogName, View uuid) {
    return AppendReference(InsertDeleteActionNodeIfNeeded(), kXMLEngine_CatalogReference_Tag,
                           kXMLEngine_catalogName_Attribute, catalogName, uuid);
}

void PatchGenerationManager::AppendDefaultOptionNode(View name) {
    // An option that the new document leaves out has its default there; any other keeps what the file has.
    Node* action = InsertAddActionNodeIfNeeded(kMetadata);
    if (Same(name, kXMLEngine_HideToolbars_Tag)) {
        Node* option = AppendNew(action, kXMLEngine_HideToolbars_Tag);
        mPatchDocument->SetAttribute(kXMLEngine_enable_Attribute, kXMLEngine_False_Value, option);
    } else if (Same(name, kXMLEngine_Spelling_Tag)) {
        Node* option = AppendNew(action, kXMLEngine_Spelling_Tag);
        mPatchDocument->SetAttribute(kXMLEngine_underline_Attribute, kXMLEngine_True_Value, option);
        mPatchDocument->SetAttribute(kXMLEngine_whileTyping_Attribute, kXMLEngine_Off_Value, option);
    } else if (Same(name, kXMLEngine_Text_Tag)) {
        Node* option = AppendNew(action, kXMLEngine_Text_Tag);
        Node* handle = AppendNew(option, kXMLEngine_Handle_Tag);
        mPatchDocument->SetAttribute(kXMLEngine_roman_Attribute, kXMLEngine_True_Value, handle);
        mPatchDocument->SetAttribute(kXMLEngine_asian_Attribute, kXMLEngine_True_Value, handle);
        mPatchDocument->SetAttribute(kXMLEngine_smartQuotes_Attribute, kXMLEngine_False_Value, handle);
        Node* entry = AppendNew(option, kXMLEngine_DataEntry_Tag);
        mPatchDocument->SetAttribute(kXMLEngine_type_Attribute, kDefaultDataEntryType, entry);
    }
}

}  // namespace Zelto
