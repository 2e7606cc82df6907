#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/core/RefCountedObj.h"
#include "basekit/io/UniversalPath.h"
#include "basekit/text/unistring.h"
#include "engine/foundation/xml/TF_XML_PackedElements.h"
#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

class Task;

/// Builds an upgrade patch from two template documents of one solution, an old and a new whole-file save: a document
/// whose add, replace and delete actions, applied by a modify run to a file built like the old one, make it like the
/// new one. Works on documents alone. Used by one thread; the compared documents are only read, and the patch holds
/// copies of its own, so they may go before it is written.
class PatchGenerationManager {
public:
    using Document = RefCountedObjPtr<TF_XML_Results>;
    using Node = TF_XML_Result;
    using View = std::u16string_view;

    /// An empty patch: its root, with the current grammar version.
    PatchGenerationManager();
    ~PatchGenerationManager();
    PatchGenerationManager(const PatchGenerationManager&) = delete;
    PatchGenerationManager& operator=(const PatchGenerationManager&) = delete;

    /// Adds the differences between the documents to the patch: first the file-wide settings, then the catalogs,
    /// limited by name to `catalogs` unless that is empty (the file-access catalogs are always compared). Whatever
    /// the documents lack is passed over. The task of the thread hears a step for each member compared; the result is
    /// kUserCanceled when it says stop, with the patch left part-built, and 0 otherwise.
    Error Compare(Document oldDocument, Document newDocument, std::vector<unistring> catalogs);
    /// To be given to the tree that the old document is read into, before it is read. Each member that the comparison
    /// looks at is kept only as its UUID (and its script reference) and a digest of what `IsDifferentNode` compares,
    /// so that the old document costs little more than its list of members. A member whose subtree has a "self"
    /// attribute is kept whole. The tree is then fit only for `Compare` with this patch.
    TF_XML_Results::ElementDone FoldOldMembers();
    /// To be given to the tree that the new document is read into, once the old one has been read with
    /// `FoldOldMembers`. Each member that the comparison looks at is kept as the old ones are, its digest beside it,
    /// and its whole subtree packed apart (`TF_XML_PackedElements`), from which the patch's writing makes it again
    /// where the patch carries it; a script's steps that are the same as the old ones are not kept at all. A table is
    /// kept whole, for the patch puts its fields into its copy. The tree is then fit only for `Compare` with this
    /// patch.
    TF_XML_Results::ElementDone FoldNewMembers(const TF_XML_Results& oldDocument);
    /// Writes the patch as UTF-8, its structure's actions ordered delete, add, replace. May be called again. With a
    /// task, a large patch is written only while the task goes on (`TF_XML::WriteFile`).
    Error WriteFile(UniversalPath path, Task* task = nullptr);
    /// Checks a path given to the tool: kInvalidFileTarget unless it is valid and ends in ".xml" (in any case),
    /// kFileNotFound when `mustExist` and there is no such file. Either names the file.
    static Error ValidateFilePath(UniversalPath path, bool mustExist);

    /// The patch as built so far. A member of a new document read with `FoldNewMembers` stands in it by its name alone
    /// (`TF_XML_Results::SetStandIn`), and is whole only where the patch is written.
    const Document& GetPatchDocument() const { return mPatchDocument; }

    /// Whether two elements differ in name, attributes (except those that record who changed them and when, and a
    /// "self" attribute on one side), text or children; with `withPeers` their following siblings too, pairwise.
    static bool IsDifferentNode(const Node* a, const Node* b, bool withPeers);
    /// `IsDifferentNode` of an old member, perhaps folded, and a new one.
    bool MemberDiffers(const Node* oldMember, const Node* newMember) const;
    /// What a member holds, but for what each file gives it of its own (its UUIDs and those of what it names, who
    /// changed it and when, a layout object's id, a digest of a step), as 64 hexadecimal digits: the same for a member
    /// that two files hold alike, whichever of them was made from the other's save. A patch writes it for the earlier
    /// version of each member that it replaces, in the "earlier" attribute of the replace entry.
    static unistring StateOf(const Node& element);
    /// A member that a patch replaces, as a file holds it.
    struct ReplacedMember {
        unistring type;
        unistring name;
        /// The replace gives a script's steps, not the script.
        bool steps = false;
    };
    /// The members that the patch replaces whose state in `current`, a whole save of the file that the patch is about
    /// to be applied to, differs from the state that the patch gives of their earlier version, in the patch's order,
    /// each under its name in the file. A member that `current` lacks, or whose replace gives no earlier state, is
    /// not among them.
    static std::vector<ReplacedMember> ChangedSinceEarlier(const TF_XML_Results& patch, const TF_XML_Results& current);

    /// The element of a catalog's members, and the element that refers to a member of that kind; empty when none.
    static unistring GetCatalogMemberName(View catalogName);
    static unistring GetItemReferenceName(View memberName);

private:
    /// How the members of one list are matched and reported.
    struct MemberKind {
        unistring memberName;
        unistring replaceType;
        unistring referenceType;
        /// A copy of it goes first into each replace and delete entry; for fields, their table.
        const Node* tableReference = nullptr;
        /// Graph notes travel inside a notes element in replace entries.
        bool wrapInNotes = false;
    };

    /// Steps the comparison's task; true once it has said stop.
    bool Cancelled();
    void CompareMetadata(const TF_XML_Results& oldDocument, const TF_XML_Results& newDocument);
    void CompareStructure(const TF_XML_Results& oldDocument, const TF_XML_Results& newDocument,
                          const std::vector<unistring>& catalogs);
    void CompareCatalog(const TF_XML_Results& oldDocument, const Node* oldCatalog, const TF_XML_Results& newDocument,
                        const Node* newCatalog, const unistring& name, const Node* newFields);
    void CompareCatalogMember(const TF_XML_Results& oldDocument, const Node* oldCatalog,
                              const TF_XML_Results& newDocument, const Node* newCatalog, const unistring& name,
                              const Node* newFields);
    void CompareFields(const TF_XML_Results& oldDocument, const Node* oldFields, const TF_XML_Results& newDocument,
                       const Node* newFields);
    void CompareStepsForScripts(const TF_XML_Results& oldDocument, const Node* oldSteps,
                                const TF_XML_Results& newDocument, const Node* newSteps);
    void CompareLibraryCatalog(const TF_XML_Results& oldDocument, const Node* oldLibrary,
                               const TF_XML_Results& newDocument, const Node* newLibrary);
    void CompareTableOccurrenceNotes(const TF_XML_Results& oldDocument, const Node* oldNotes,
                                     const TF_XML_Results& newDocument, const Node* newNotes);

    /// Reports the changed and the removed members of the old list, and answers the UUIDs that the new list matched.
    std::vector<unistring> CompareMembers(const TF_XML_Results& oldDocument, const Node* oldList,
                                          const TF_XML_Results& newDocument, const Node* newList,
                                          const MemberKind& kind);
    /// The number of members that a new list adds beyond those matched: those that stand in it, whatever its member
    /// count says.
    static uint32_t AddedMemberCount(const TF_XML_Results& document, const Node* list, View memberName, size_t matched);
    /// Appends to the parent a copy of the element of a compared document, as `AppendCopy` makes it, from whose list of
    /// members (the element or one of its children) the first member of each matched UUID is left out. The copy is
    /// made without them, and a cancel leaves it unfinished.
    Node* AppendCopyWithoutMatched(Node* parent, const TF_XML_Results& document, const Node* element,
                                   const Node* members, View memberName, const std::vector<unistring>& matched);
    /// Appends a copy of a whole catalog to the structure's add action, made member by member, so that a cancel stops
    /// it.
    void AppendCatalogCopy(const TF_XML_Results& document, const Node* catalog);
    /// Copies the element's children under the copy, those of `members` only when `keep` takes them.
    void CopyChildrenKeeping(const Node& element, Node* copy, const Node* members,
                             const std::function<bool(const Node&)>& keep);
    /// Makes the element's copy after `after` (null: last), with its value and attributes but no children.
    Node* CopyWithoutChildren(const Node& element, Node* parent, Node* after);
    /// A copy of a node of a compared document with its subtree, as `TF_XML_Results::DuplicateNode` makes one, in which
    /// each member that `FoldNewMembers` packed stands in by its name.
    Node* CopyNode(const Node* source, Node* parent, Node* after);

    // The skeleton: sections and action elements, made on first need.

    Node* InsertAddActionNodeIfNeeded(View sectionName);
    Node* InsertReplaceActionNodeIfNeeded();
    Node* InsertDeleteActionNodeIfNeeded();
    Node* InsertStructureNode();
    Node* InsertMetadataNode();
    /// Orders the structure's actions: delete, add, replace.
    void ReorderXML();

    // Building inside the patch; each returns the new element, the last child of its parent.

    Node* AppendNew(Node* parent, View name);
    Node* AppendCopy(Node* parent, const Node* source);
    Node* AppendAddActionNode(const Node* source) {
        return AppendCopy(InsertAddActionNodeIfNeeded(kStructure), source);
    }
    Node* AppendMetadataMemberNode(const Node* source) {
        return AppendCopy(InsertAddActionNodeIfNeeded(kMetadata), source);
    }
    /// A new last child `tag` of the action element, with its UUID and its kind in `kindAttribute`.
    Node* AppendReference(Node* action, View tag, View kindAttribute, View kind, View uuid);
    Node* AppendReplaceRefNode(View type, View uuid);
    /// An "ItemReference" of the member's kind and UUID, with its name where it has one.
    Node* AppendDeleteItemRefNode(View type, View uuid, View name);
    Node* AppendDeleteCatalogRefNode(View catalogName, View uuid);
    void AppendDefaultOptionNode(View name);
    Node* LastChild(Node* parent);

    static constexpr View kStructure = u"Structure";
    static constexpr View kMetadata = u"Metadata";

    Document mPatchDocument;
    Node* mRootElement = nullptr;
    Node* mStructureElement = nullptr;
    Node* mMetadataElement = nullptr;
    Node* mStructureAddAction = nullptr;
    Node* mStructureReplaceAction = nullptr;
    Node* mStructureDeleteAction = nullptr;
    Node* mMetadataAddAction = nullptr;
    /// The last child that was appended to a parent, so that long action lists are not walked for each append.
    std::map<const Node*, Node*> mLastChildren;
    /// The task of the comparison under way, and whether it said stop.
    Task* mTask = nullptr;
    bool mCancelled = false;
    /// The states (`StateOf`) of the old members that were folded as the old document was read.
    std::unordered_map<const Node*, unistring> mOldStates;
    /// The earlier state of the old member, folded or whole; empty when it has none.
    unistring OldState(const Node* oldMember) const;
    /// The names of the old members that were folded, as the file gave them, for the delete entries of those that
    /// the new document lacks.
    std::unordered_map<const Node*, unistring> mOldNames;
    /// The name of the old member, folded or whole; empty when it has none.
    unistring OldName(const TF_XML_Results& oldDocument, const Node* oldMember) const;
    /// Gives the replace entry the earlier state of the old member that it replaces.
    void SetEarlierState(Node* replace, const Node* oldMember);
    /// The digests of the old members that were folded as the old document was read (`FoldOldMembers`).
    std::unordered_map<const Node*, std::array<uint8_t, 32>> mOldDigests;
    /// The digest of the old steps of each script reference; none where they differ or one could not be folded.
    std::map<unistring, std::optional<std::array<uint8_t, 32>>, CaseInsensitiveLess> mOldStepsDigests;
    /// The script references of the new steps met so far.
    std::set<unistring, CaseInsensitiveLess> mNewStepsSeen;
    /// A member of the new document that was folded as it was read: the digest of what it held, and where its subtree
    /// was packed, unless it was the same as the old one and cannot be needed.
    struct FoldedNewMember {
        std::array<uint8_t, 32> digest;
        std::optional<TF_XML_PackedElements::Id> packed;
    };
    const FoldedNewMember* FoldedNew(const Node* member) const;
    std::unordered_map<const Node*, FoldedNewMember> mNewMembers;
    /// Shared with the patch's stand-ins, which may be written after the manager is gone.
    std::shared_ptr<TF_XML_PackedElements> mPacked = std::make_shared<TF_XML_PackedElements>();
};

}  // namespace Zelto
