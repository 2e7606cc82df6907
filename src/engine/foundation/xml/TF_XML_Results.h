#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/core/RefCountedObj.h"
#include "basekit/text/unistring.h"
#include "engine/foundation/xml/TF_XML_Result.h"

namespace Zelto {

class TF_XML_Losses;
class TF_XML_PackedNames;

class Text;
class TF_XML_Results_SnippetBuilder;
struct StoredFontInfo;

/// An XML document in memory. The tree owns its nodes, which stay valid until it is reset or destroyed.
///
/// Unless an operation says otherwise: names and values are compared without regard to case, and the first match wins;
/// a miss or a null node gives null, an empty text or 0, and is no error; new children and attributes go first in their
/// list. Used by one thread at a time.
class TF_XML_Results final : public RefCountedObj {
public:
    using Node = TF_XML_Result;
    using NodeList = std::vector<Node*>;
    using View = std::u16string_view;
    using SnippetBuilder = TF_XML_Results_SnippetBuilder;

    enum OutputFlag : uint32_t {
        kLineBreaks = 2,       ///< A line feed after each closing tag, and before a first child.
        kIndentation = 4,      ///< A tab for each level.
        kClipboardForms = 16,  ///< Chooses between two forms of some classic clipboard elements.
    };

    explicit TF_XML_Results(uint32_t outputFlags = 0) : mOutputFlags(outputFlags) {}
    TF_XML_Results(const TF_XML_Results&) = delete;
    TF_XML_Results& operator=(const TF_XML_Results&) = delete;
    ~TF_XML_Results() override;

    /// Deletes every node.
    void Reset();
    /// What `DiscardSince` needs to take the tree back to the moment the mark was taken.
    struct Mark {
        size_t nodes;
        size_t lastTopLevelIndex;
        bool hasContent;
    };
    Mark GetMark() const { return {mNodes.size(), mLastTopLevelIndex, mHasContent}; }
    /// Deletes the nodes made since the mark, to which no older node may link.
    void DiscardSince(const Mark& mark);
    /// Told by a parser of each element that it has finished, with the mark taken just after the element was made, so
    /// that a reader of a large document may replace what it does not need with less (`DiscardContentsSince`).
    using ElementDone = std::function<void(TF_XML_Results& tree, Node* element, const Mark& contents)>;
    void SetElementDone(ElementDone hook) { mElementDone = std::move(hook); }
    const ElementDone& GetElementDone() const { return mElementDone; }
    /// Deletes the element's attributes and subtree, the nodes made since the mark, and keeps the element itself.
    void DiscardContentsSince(Node* element, const Mark& mark);
    /// An `ElementDone` for a reader of a large document that takes it a member at a time: the children of each
    /// element `depth` levels below the top (where the root is) whose subtree holds more than a few nodes are packed
    /// as the element ends (`TF_XML_PackedChildren`), and made again as nodes when they are first asked for; the
    /// element keeps its value and attributes. A reader that is done with a member lets its nodes go with `Fold`.
    static ElementDone PackMembers(unsigned depth);
    /// Packs again the children that were made of packed ones in the element's subtree, and deletes those nodes, so
    /// that the element takes as little as it did after the parse; no node of the subtree may be used after. Nodes
    /// that were added below them go unlinked, and live as long as the tree. Nothing changes in a subtree that was
    /// never packed.
    void Fold(Node* element);
    /// Changes each text of the element's children, their subtrees included, in their packing, without making them:
    /// every element's value and every attribute's, in the order of the document. False, with nothing changed, for
    /// children that are not packed, or that were made.
    using TextRewrite = std::function<void(unistring& text, bool isAttribute)>;
    bool RewritePackedTexts(Node* element, const TextRewrite& rewrite);
    /// Counts elements and attributes, those that `DeleteChild` unlinked included.
    size_t GetNumberOfParsedItems() const { return mNodes.size(); }
    /// Every node in the order of making, for `CopyNodesAsChildren` of another tree.
    NodeList& GetRawNodeList() { return mNodes; }
    uint32_t GetXMLOutputFlags() const { return mOutputFlags; }
    void SetXMLOutputFlags(uint32_t flags) { mOutputFlags = flags; }
    /// Whether binary data is written whole, as streams, rather than as references to the file's library. Off in a new
    /// tree; a whole-file document that stands alone turns it on.
    bool GetStandaloneBinary() const { return mStandaloneBinary; }
    void SetStandaloneBinary(bool standalone) { mStandaloneBinary = standalone; }
    /// Where the writer and the sources of deferred children note what the text of this tree lost; none at first,
    /// when nothing is noted. The writer notes a member by the nearest element, itself or above it, that has a name.
    void SetLosses(std::shared_ptr<TF_XML_Losses> losses) { mLosses = std::move(losses); }
    const std::shared_ptr<TF_XML_Losses>& GetLosses() const { return mLosses; }

    // Walking. Until `AddPeer`, `AddPeerAfter` or `DuplicateNode` has made a node, walks and searches find nothing.

    /// For null, the first top-level node.
    Node* GetNextPeer(const Node* node) const;
    // What a reader asks of an element through these marks it read (`TF_XML_Result::IsRead`): each element that a
    // search finds, and each whose children, attributes or value are asked for.

    Node* GetFirstChild(const Node* node) const { return mHasContent && node ? Read(node)->FirstChild() : nullptr; }
    Node* GetFirstAttribute(const Node* node) const {
        return mHasContent && node ? Read(node)->firstAttribute : nullptr;
    }
    /// The child of `parent` before `item`; without a parent, the top-level node that was made before it.
    Node* FindPreviousItem(const Node* item, const Node* parent) const;

    // Searching peers: those after `after`, else the children of `parent`, else the top-level nodes.

    Node* GetNextPeerByName(View name, const Node* parent = nullptr, const Node* after = nullptr) const;
    Node* GetNextPeerByNameAndValue(View name, View value, const Node* parent, const Node* after = nullptr) const;
    /// A missing attribute matches an empty value.
    Node* GetNextPeerByAttributeValue(View attributeName, View attributeValue, const Node* parent,
                                      const Node* after = nullptr) const;
    /// Searches the peers after `start`, or the top level, and their subtrees in document order, up to 100 levels below
    /// them.
    Node* GetNextByName(View name, const Node* start = nullptr) const { return GetNextByName_recurse(name, start, 0); }
    Node* GetNextByName_recurse(View name, const Node* start, unsigned depth) const;

    // Searching the children of `parent`: those after `after` when that is one of them, else all.

    Node* GetNextChildByName(View name, const Node* parent, const Node* after = nullptr) const {
        return GetNextChildByString(name, true, parent, after);
    }
    Node* GetNextChildByValue(View value, const Node* parent, const Node* after = nullptr) const {
        return GetNextChildByString(value, false, parent, after);
    }
    Node* GetNextChildByString(View text, bool byName, const Node* parent, const Node* after = nullptr) const;
    /// These two look only at each child's first grandchild of that name.
    Node* GetNextChildByNameAndGrandChildNameValue(View childName, View grandChildName, View grandChildValue,
                                                   const Node* parent) const;
    Node* GetNextChildByNameAndGrandChildAttributeValue(View childName, View grandChildName, View attributeName,
                                                        View attributeValue, const Node* parent) const;

    // Attributes

    Node* FindAttribute(View name, const Node* node) const;
    unistring GetAttribute(View name, const Node* node) const { return AttributeValue(name, node); }
    /// Replaces the value of an attribute that is there. A new one goes first, so attributes are written in the reverse
    /// order of setting. Returns the attribute.
    Node* SetAttribute(View name, View value, Node* node);

    // Building. Each returns the new node.

    /// First among the children of the peer's parent. Without such a parent, after the newest top-level node.
    Node* AddPeer(View name, View value, Node* peer = nullptr);
    /// Directly after the peer. Without one, a top-level node that is linked to no other.
    Node* AddPeerAfter(View name, View value, Node* peer);
    /// A top-level node, as `AddPeer` makes one, with the name and the attributes, in their order, of a node of any
    /// tree, but neither its value nor its children.
    Node* AddPeerLike(const Node& source);
    /// First among the parent's children.
    Node* AddChild(View name, View value, Node* parent);
    /// After `after`, else after the last child. Without a parent: `AddPeer` when `topLevelIfNoParent`, else nothing.
    Node* AppendChild(View name, View value, Node* parent, Node* after = nullptr, bool topLevelIfNoParent = false);
    /// After `after`, else first among the node's attributes, whether or not it has one of that name: for a copy
    /// that keeps a node's attributes as they stand.
    Node* AppendAttribute(View name, View value, Node* node, Node* after = nullptr);
    /// Encloses the text in CDATA markers where that is safe.
    void SetValueAsCDATA(Node* node, View text);

    /// Copy a snippet, or the nodes of another tree, and link the first of them with its peers: first among the
    /// parent's children, or directly after the peer. Links that lead out of the list become null. They return the
    /// first copy.
    Node* CopyNodesAsChildren(const NodeList& list, Node* parent);
    Node* CopyNodesAsPeers(const NodeList& list, Node* peer);
    /// Copies a node of any tree with its attributes and children, in their order. The copy goes after `after`, which
    /// must belong to `parent`; else first among the parent's children, unless `isAttribute`; else it stands alone.
    Node* DuplicateNode(const Node* source, Node* parent, Node* after = nullptr, bool isAttribute = false);
    /// Unlinks the child, whose own links stay as they are. False when it is not a child of that parent.
    bool DeleteChild(Node* parent, Node* child);
    /// Unlinks the first node made since the mark, a child or a top-level node linked to no other, and deletes it with
    /// the nodes made after it, which must be its attributes and subtree. For a reader that is done with each element
    /// as it comes.
    void DiscardElementSince(const Mark& mark);
    /// Makes the child the last of the parent's children, with its subtree. False when it is not a child of that
    /// parent.
    bool MoveChildToEnd(Node* parent, Node* child);

    // Values

    /// Numbers are read in English notation; the whole ones keep their low 32 bits.
    uint32_t GetNodeValueAsUnsignedNumber(const Node* node) const;
    int32_t GetNodeValueAsSignedNumber(const Node* node) const;
    double GetNodeValueAsRealNumber(const Node* node) const;
    /// Reads up to eight upper-case hexadecimal digits and skips every other character.
    uint32_t GetNodeHexValueAsUnsignedNumber(const Node* node) const;
    /// Reads "#RRGGBB" in upper case; a shorter value is black.
    void GetNodeHexValueAsRGB(const Node* node, uint8_t& red, uint8_t& green, uint8_t& blue) const;
    unistring GetNodeValueWithoutCDATAIfPresent(const Node* node) const;
    /// The one search that compares names exactly.
    unistring GetChildNodeValueByNameWithoutCDATAIfPresent(const Node* node, View name) const;
    /// A check value over the values, but not the names, of the node's subtree with its attributes.
    unistring GetNodeAllDataAsHash(const Node* node) const;

    // Marks of what was read

    /// Takes the read mark off every element that the tree holds as a node; packed children keep theirs.
    void ForgetReads();
    /// Calls `visit` for each element below `element`, in document order, that is not marked read, leaving out the
    /// subtrees of those, and for each attribute not marked read of `element` and of the elements below it that are,
    /// before their children. Packed children are made for the walk and packed again after it; nothing is marked.
    using UnreadVisit = std::function<void(const Node& unread, bool isAttribute)>;
    void VisitUnread(const Node* element, const UnreadVisit& visit) const;
    /// Marks the element, its attributes and everything below it read: for a reader that passes over a whole element
    /// on purpose.
    void MarkReadWhole(const Node* element) const;
    /// Marks read each element of `original` whose counterpart in `copy`, a copy of it that a reader read in its place,
    /// is marked: elements are matched by their places among their parent's children while their names agree.
    static void TakeReadMarks(const Node* copy, const Node* original);
    /// Marks the element and everything below it read, as one that a reader passed over because the file lacks the
    /// member that it names: `FindUnread` names it apart from the elements that nothing reads.
    void PassOverUnresolved(const Node* element) const;
    /// The same for an element that a reader looks up again later, when its node may be folded: `name` and `place`
    /// (PlaceOf) are those that it had when it was read.
    void PassOverUnresolved(const unistring& name, const unistring& place) const;
    /// Has PassOverUnresolved name each element below `copy`, a copy of `original` that a reader reads in its place,
    /// by the place of its counterpart below `original`, until it is called again; a null copy ends it.
    void ReadInPlaceOf(const Node* copy, const Node* original) { mStandIn = {copy, original}; }
    /// The place of an element as `FindUnread` names it: the names of the elements down to it, each with its "name"
    /// attribute where it has one. Nothing is marked read.
    static unistring PlaceOf(const Node& element);
    /// Notes a line that tells how a reader took the element, where the document may seem to say otherwise, for
    /// `FindUnread` to give among the notes of the elements below the one that it is asked about.
    void NoteTakenAs(const Node* element, unistring line) const;
    /// The elements below `element` that are not marked read, by name in the order that they are met: the place of
    /// the first of each name (the names of the elements down to it, each with its "name" attribute where it has one)
    /// and how many more there are. With `passedOver`, so are the attributes not marked read of `element` and of the
    /// elements below it that are, but those that it takes for ones that the readers leave on purpose; an attribute's
    /// place ends in "/@" and its name. Beyond `mostNames` names they are only counted. Those passed over for what the
    /// file lacks (`PassOverUnresolved`) follow, by name as well, marked `unresolved`.
    struct UnreadElements {
        struct Name {
            unistring name;
            unistring place;
            uint64_t more = 0;
            bool unresolved = false;
            bool attribute = false;
        };
        std::vector<Name> names;
        uint64_t others = 0;
        /// The lines of `NoteTakenAs`, in the order noted.
        std::vector<unistring> notes;
    };
    using AttributeFilter = std::function<bool(const Node& element, const Node& attribute)>;
    UnreadElements FindUnread(const Node* element, size_t mostNames, const AttributeFilter* passedOver = nullptr) const;

    // An index, by exact name, of containers that are made once and reached often

    /// The parent's child of that name. When there is none it is made, and enters the index unless the name is there.
    Node* CreateQuickMapNode(View name, Node* parent);
    /// Enters a node of this tree into the index under the name, in place of what the name held; null removes it.
    void SetQuickMappedNode(View name, Node* node);
    Node* GetQuickMappedNode(View name) const;
    void ClearQuickMap() { mQuickMap.clear(); }

    // Children made while the tree is written

    /// Adds child number `index` (from 0) under `parent`, a node of the scratch tree it is given, and says whether
    /// there was one; each writing of the tree asks from 0 on. The scratch tree holds a copy of this tree's first
    /// top-level node with its attributes, but not its children, so that what reads the document's header finds it; it
    /// is emptied after each call.
    using ChildSource = std::function<bool(TF_XML_Results& scratch, Node* parent, size_t index)>;
    /// The writer puts the children that the source makes after the node's own children, one at a time, so that a long
    /// list of them never stands in memory whole. Walks and searches do not see them. The source must stay usable
    /// until the tree is written for the last time or reset.
    /// `held` is about how many nodes' worth of memory the source holds until it is written, which a batched source
    /// that makes this tree counts as made.
    void SetDeferredChildren(const Node* node, ChildSource source, size_t held = 0);
    const ChildSource* GetDeferredChildren(const Node* node) const;
    /// Appends to `out` the UTF-8 text of child number `index`, as the writer writes the child that the node's
    /// `ChildSource` makes, when it stands at `depth` in `tree`, the document being written; says whether there was
    /// one, or none for this index. The writer puts the line start before each child itself.
    using TextSource = std::function<bool(const TF_XML_Results& tree, std::string& out, int depth, size_t index)>;
    /// A quicker way to the same children, taken for UTF-8 output of a node without children of its own; the node
    /// must have a `ChildSource`, which the other forms of output take.
    void SetDeferredText(const Node* node, TextSource source);
    const TextSource* GetDeferredText(const Node* node) const;
    bool HasDeferredChildren() const { return !mDeferredChildren.empty(); }
    /// What the deferred sources of the tree hold, as `SetDeferredChildren` was told.
    size_t GetDeferredHeld() const { return mDeferredHeld; }
    /// Makes child number `index` (from 0) of a list under `parent`, a node of the scratch tree, and puts it first
    /// among the children there, or makes nothing for that index; false stops the list.
    using ListSource = std::function<bool(TF_XML_Results& scratch, Node* parent, size_t index)>;
    /// A `ChildSource` of a list of `count` children made in batches, each of some tens of thousands of nodes and made
    /// from its last child to its first, so that each child made first lands after those made after it. For sources
    /// that read their data quickest in that order; a stop leaves out the batch in hand.
    static ChildSource MakeBatchedSource(size_t count, ListSource source);

    // Nodes made while the tree is written

    /// Makes one node with its attributes and subtree under `parent`, a node of the scratch tree that it is given, and
    /// returns it; the scratch tree holds a copy of this tree's first top-level node, as for a `ChildSource`.
    using NodeSource = std::function<Node*(TF_XML_Results& scratch, Node* parent)>;
    /// The writer writes the node that the source makes in place of the node, which may stand in the tree with its
    /// name alone, so that a large subtree that is only written out need not stand in memory whole. Walks and searches
    /// see the node as it is in the tree. The source must make a node each time it is asked, and stay usable until the
    /// tree is written for the last time or reset.
    void SetStandIn(const Node* node, NodeSource source);
    const NodeSource* GetStandIn(const Node* node) const;

    // Fonts

    /// Appends a "font-family" element; a font without a name is written as the default font.
    Node* SaveFontInfoToFontNode(Node* parent, const StoredFontInfo& info);
    /// Returns the node. When that is no "font-family" element the result is null, and `info` holds only its value.
    const Node* LoadFontInfoFromFontNode(const Node* node, StoredFontInfo& info) const;

    /// Breaks finished XML text between adjacent tags and indents it by nesting.
    static void PrettyFormat(const Text& in, Text& out);
    static void PrettyFormat_indent(unsigned depth, Text& out);

private:
    static constexpr size_t kNoIndex = SIZE_MAX;

    View AttributeValue(View name, const Node* node) const;
    static void WalkUnread(const Node* element, const UnreadVisit* visit);
    static Node* Read(const Node* node) {
        if (node) node->MarkRead();
        return const_cast<Node*>(node);
    }
    Node* FirstPeerToSearch(const Node* parent, const Node* after) const;
    static bool IsChildOf(const Node& parent, const Node& node);
    Node* NewNode(Node* parent, View name, View value);
    Node* NewPeer(Node* parent, View name, View value);
    Node* CopyNodes_INTERNAL(const NodeList& list, Node* parent, Node*& last);
    Node* CopySubtree(const Node& source, Node* parent);
    /// Where a new first child goes: the head of the element's list of children, made first where they were packed.
    static Node*& ChildLink(Node* parent);
    /// Packs the element's children, which are the nodes from `firstChild` to the last one made, and deletes them.
    void PackChildren(Node* element, size_t firstChild);
    void DeleteNodesFrom(size_t index);

    bool mHasContent = false;
    bool mStandaloneBinary = false;
    NodeList mNodes;
    size_t mLastTopLevelIndex = kNoIndex;
    uint32_t mOutputFlags;
    std::map<unistring, Node*, std::less<>> mQuickMap;
    /// The name and the place of each element passed over for what the file lacks, kept as text since packed
    /// members are folded again after they are read.
    mutable std::vector<std::pair<unistring, unistring>> mUnresolved;
    /// The place of each element that `NoteTakenAs` noted, and its line.
    mutable std::vector<std::pair<unistring, unistring>> mTakenAs;
    /// The copy that a reader reads in place of the original (ReadInPlaceOf), when it does.
    std::pair<const Node*, const Node*> mStandIn{nullptr, nullptr};
    std::map<const Node*, ChildSource> mDeferredChildren;
    size_t mDeferredHeld = 0;
    std::map<const Node*, TextSource> mDeferredText;
    std::map<const Node*, NodeSource> mStandIns;
    std::shared_ptr<TF_XML_Losses> mLosses;
    ElementDone mElementDone;
    std::shared_ptr<TF_XML_PackedNames> mPackedNames;
};

}  // namespace Zelto
