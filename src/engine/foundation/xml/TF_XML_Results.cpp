#include "engine/foundation/xml/TF_XML_Results.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/foundation/xml/TF_XML_PackedChildren.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

template <typename Predicate>
Node* FindFrom(Node* node, Predicate matches) {
    while (node && !matches(*node)) node = node->next;
    return node;
}

Node* FindNameFrom(Node* first, std::u16string_view name) {
    return FindFrom(first, [&](const Node& node) { return node.name.CaseInsensitiveEqual(name); });
}

/// Puts the node where `link` points: at the head of a list, or after the node whose link that is.
Node* InsertAt(Node*& link, Node* node) {
    node->next = link;
    return link = node;
}

}  // namespace

TF_XML_Results::~TF_XML_Results() { Reset(); }

void TF_XML_Results::Reset() {
    for (Node* node : mNodes) delete node;
    mNodes.clear();
    mQuickMap.clear();
    mDeferredChildren.clear();
    mDeferredHeld = 0;
    mDeferredText.clear();
    mStandIns.clear();
    mHasContent = false;
    mLastTopLevelIndex = kNoIndex;
}

void TF_XML_Results::DiscardSince(const Mark& mark) {
    if (mark.nodes >= mNodes.size()) return;
    DeleteNodesFrom(mark.nodes);
    mLastTopLevelIndex = mark.lastTopLevelIndex;
    mHasContent = mark.hasContent;
}

void TF_XML_Results::DeleteNodesFrom(size_t index) {
    for (size_t each = index; each < mNodes.size(); ++each) delete mNodes[each];
    mNodes.resize(index);
}

namespace {

/// Below this many nodes, a member's subtree takes less as nodes than the room of its packing.
constexpr size_t kLeastPackedNodes = 12;

}  // namespace

TF_XML_Results::ElementDone TF_XML_Results::PackMembers(unsigned depth) {
    return [depth](TF_XML_Results& tree, Node* element, const Mark& contents) {
        unsigned level = 0;
        for (const Node* above = element->parent; above && level <= depth; above = above->parent) ++level;
        if (level != depth) return;
        // The element's attributes were made first after it, and its subtree after them.
        size_t firstChild = contents.nodes;
        for (const Node* attribute = element->firstAttribute; attribute; attribute = attribute->next) ++firstChild;
        if (tree.mNodes.size() < firstChild + kLeastPackedNodes) return;
        tree.PackChildren(element, firstChild);
    };
}

void TF_XML_Results::PackChildren(Node* element, size_t firstChild) {
    if (!mPackedNames) mPackedNames = std::make_shared<TF_XML_PackedNames>();
    element->mPacked = new TF_XML_PackedChildren(*mPackedNames, *element);
    element->mFirstChild = nullptr;
    element->mLastAppended = nullptr;
    DeleteNodesFrom(firstChild);
}

void TF_XML_Results::Fold(Node* element) {
    // A tree that never packed has nothing to fold.
    if (!element || !mPackedNames) return;
    if (element->mPacked) return element->mPacked->Fold(*element);
    for (Node* child = element->mFirstChild; child; child = child->next) Fold(child);
}

bool TF_XML_Results::RewritePackedTexts(Node* element, const TextRewrite& rewrite) {
    if (!element || !element->mPacked || element->mPacked->IsMade()) return false;
    element->mPacked->RewriteTexts(rewrite);
    return true;
}

TF_XML_Result*& TF_XML_Results::ChildLink(Node* parent) {
    (void)parent->FirstChild();
    return parent->mFirstChild;
}

void TF_XML_Results::DiscardContentsSince(Node* element, const Mark& mark) {
    if (!element) return;
    element->mFirstChild = nullptr;
    delete std::exchange(element->mPacked, nullptr);
    element->firstAttribute = nullptr;
    element->mLastAppended = nullptr;
    DiscardSince(mark);
}

namespace {

/// Keeps the source of a node, or forgets it when the source is empty.
template <typename Source>
void KeepSource(std::map<const TF_XML_Result*, Source>& sources, const TF_XML_Result* node, Source source) {
    if (!node) return;
    if (source) {
        sources[node] = std::move(source);
    } else {
        sources.erase(node);
    }
}

template <typename Source>
const Source* FindSource(const std::map<const TF_XML_Result*, Source>& sources, const TF_XML_Result* node) {
    const auto found = sources.find(node);
    return found == sources.end() ? nullptr : &found->second;
}

}  // namespace

void TF_XML_Results::SetDeferredChildren(const Node* node, ChildSource source, size_t held) {
    KeepSource(mDeferredChildren, node, std::move(source));
    mDeferredHeld += held;
}

const TF_XML_Results::ChildSource* TF_XML_Results::GetDeferredChildren(const Node* node) const {
    return FindSource(mDeferredChildren, node);
}

void TF_XML_Results::SetDeferredText(const Node* node, TextSource source) {
    KeepSource(mDeferredText, node, std::move(source));
}

const TF_XML_Results::TextSource* TF_XML_Results::GetDeferredText(const Node* node) const {
    return FindSource(mDeferredText, node);
}

void TF_XML_Results::SetStandIn(const Node* node, NodeSource source) { KeepSource(mStandIns, node, std::move(source)); }

const TF_XML_Results::NodeSource* TF_XML_Results::GetStandIn(const Node* node) const {
    return mStandIns.empty() ? nullptr : FindSource(mStandIns, node);
}

namespace {

/// How many children a batch of a batched source holds at most, and about how many nodes.
constexpr size_t kChildrenPerBatch = 64;
constexpr size_t kNodesPerBatch = size_t{1} << 16;

}  // namespace

TF_XML_Results::ChildSource TF_XML_Results::MakeBatchedSource(size_t count, ListSource source) {
    struct Progress {
        size_t next = 0;   ///< The first child of the next batch.
        size_t made = 0;   ///< Children made so far...
        size_t nodes = 0;  ///< ...and their nodes.
    };
    return [count, source = std::move(source), progress = Progress()](TF_XML_Results& scratch, Node* parent,
                                                                      size_t index) mutable {
        if (index == 0) progress = {};
        if (progress.next >= count) return false;
        // As many children as the ones made so far say make a batch of about that many nodes.
        const size_t perChild = progress.made ? std::max<size_t>(progress.nodes / progress.made, 1) : 1;
        const size_t size = std::clamp<size_t>(kNodesPerBatch / perChild, 1, kChildrenPerBatch);
        const size_t first = std::exchange(progress.next, std::min(progress.next + size, count));
        const size_t before = scratch.GetNumberOfParsedItems() + scratch.GetDeferredHeld();
        for (size_t each = progress.next; each-- > first;) {
            if (!source(scratch, parent, each)) return false;
        }
        progress.made += progress.next - first;
        progress.nodes += scratch.GetNumberOfParsedItems() + scratch.GetDeferredHeld() - before;
        return true;
    };
}

Node* TF_XML_Results::GetNextPeer(const Node* node) const {
    if (!mHasContent) return nullptr;
    if (node) return node->next;
    return mNodes.empty() ? nullptr : mNodes.front();
}

Node* TF_XML_Results::FindPreviousItem(const Node* item, const Node* parent) const {
    if (!mHasContent || !item) return nullptr;
    if (parent) return FindFrom(parent->FirstChild(), [&](const Node& child) { return child.next == item; });
    if (mLastTopLevelIndex == kNoIndex) return nullptr;

    Node* previous = nullptr;
    for (size_t index = 0; index <= mLastTopLevelIndex && index < mNodes.size(); ++index) {
        if (mNodes[index]->parent) continue;
        if (mNodes[index] == item) return previous;
        previous = mNodes[index];
    }
    return nullptr;
}

Node* TF_XML_Results::FirstPeerToSearch(const Node* parent, const Node* after) const {
    return parent && !after ? GetFirstChild(parent) : GetNextPeer(after);
}

Node* TF_XML_Results::GetNextPeerByName(View name, const Node* parent, const Node* after) const {
    return Read(FindNameFrom(FirstPeerToSearch(parent, after), name));
}

Node* TF_XML_Results::GetNextPeerByNameAndValue(View name, View value, const Node* parent, const Node* after) const {
    return Read(FindFrom(FirstPeerToSearch(parent, after), [&](const Node& node) {
        return node.name.CaseInsensitiveEqual(name) && node.value.CaseInsensitiveEqual(value);
    }));
}

Node* TF_XML_Results::GetNextPeerByAttributeValue(View attributeName, View attributeValue, const Node* parent,
                                                  const Node* after) const {
    return Read(FindFrom(FirstPeerToSearch(parent, after), [&](const Node& node) {
        return CaseInsensitiveEqualTo()(AttributeValue(attributeName, &node), attributeValue);
    }));
}

namespace {

/// How many levels below the first searched one a name search goes.
constexpr unsigned kMaxNameSearchDepth = 100;

/// The first node of the peer list from `first` on, or of their subtrees, in document order.
Node* FindNameInSubtrees(Node* first, std::u16string_view name, unsigned depth) {
    for (Node* node = first; node; node = node->next) {
        if (node->name.CaseInsensitiveEqual(name)) return node;
        if (depth < kMaxNameSearchDepth && node->FirstChild()) {
            if (Node* found = FindNameInSubtrees(node->FirstChild(), name, depth + 1)) return found;
        }
    }
    return nullptr;
}

}  // namespace

Node* TF_XML_Results::GetNextByName_recurse(View name, const Node* start, unsigned depth) const {
    if (depth >= kMaxNameSearchDepth) return nullptr;
    return Read(FindNameInSubtrees(GetNextPeer(start), name, depth));
}

bool TF_XML_Results::IsChildOf(const Node& parent, const Node& node) {
    return node.parent == &parent && !node.mDeleted &&
           !FindFrom(parent.firstAttribute, [&](const Node& attribute) { return &attribute == &node; });
}

Node* TF_XML_Results::GetNextChildByString(View text, bool byName, const Node* parent, const Node* after) const {
    if (!mHasContent || !parent) return nullptr;
    Node* first = after && IsChildOf(*parent, *after) ? after->next : Read(parent)->FirstChild();
    return Read(FindFrom(
        first, [&](const Node& child) { return (byName ? child.name : child.value).CaseInsensitiveEqual(text); }));
}

Node* TF_XML_Results::GetNextChildByNameAndGrandChildNameValue(View childName, View grandChildName,
                                                               View grandChildValue, const Node* parent) const {
    return Read(FindFrom(GetFirstChild(parent), [&](const Node& child) {
        if (!child.name.CaseInsensitiveEqual(childName)) return false;
        const Node* grandChild = GetNextChildByName(grandChildName, &child);
        return grandChild && grandChild->value.CaseInsensitiveEqual(grandChildValue);
    }));
}

Node* TF_XML_Results::GetNextChildByNameAndGrandChildAttributeValue(View childName, View grandChildName,
                                                                    View attributeName, View attributeValue,
                                                                    const Node* parent) const {
    return Read(FindFrom(GetFirstChild(parent), [&](const Node& child) {
        if (!child.name.CaseInsensitiveEqual(childName)) return false;
        const Node* grandChild = GetNextChildByName(grandChildName, &child);
        return grandChild && CaseInsensitiveEqualTo()(AttributeValue(attributeName, grandChild), attributeValue);
    }));
}

Node* TF_XML_Results::FindAttribute(View name, const Node* node) const {
    return Read(FindNameFrom(GetFirstAttribute(node), name));
}

TF_XML_Results::View TF_XML_Results::AttributeValue(View name, const Node* node) const {
    const Node* attribute = FindAttribute(name, node);
    return attribute ? attribute->value.view() : View();
}

void TF_XML_Results::ForgetReads() {
    for (Node* node : mNodes) node->ForgetRead();
    mUnresolved.clear();
    mTakenAs.clear();
}

void TF_XML_Results::VisitUnread(const Node* element, const UnreadVisit& visit) const { WalkUnread(element, &visit); }

void TF_XML_Results::MarkReadWhole(const Node* element) const {
    if (!element) return;
    element->MarkRead();
    WalkUnread(element, nullptr);
}

void TF_XML_Results::TakeReadMarks(const Node* copy, const Node* original) {
    if (!copy || !original) return;
    // Through the nodes' own links, which mark nothing read.
    std::vector<std::pair<const Node*, const Node*>> pending{{copy, original}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        if (from->IsRead()) to->MarkRead();
        for (const Node* attribute = from->firstAttribute; attribute; attribute = attribute->next) {
            if (!attribute->IsRead()) continue;
            if (const Node* counterpart = FindNameFrom(to->firstAttribute, attribute->name)) counterpart->MarkRead();
        }
        for (const Node *each = from->FirstChild(), *other = to->FirstChild();
             each && other && each->name == other->name; each = each->next, other = other->next) {
            pending.emplace_back(each, other);
        }
    }
}

unistring TF_XML_Results::PlaceOf(const Node& element) {
    std::vector<const Node*> path;
    for (const Node* node = &element; node; node = node->parent) path.push_back(node);
    unistring place;
    for (auto each = path.rbegin(); each != path.rend(); ++each) {
        place += u"/" + (*each)->name;
        // Read through the node's own links, which mark nothing read.
        for (const Node* attribute = (*each)->firstAttribute; attribute; attribute = attribute->next) {
            if (!attribute->name.CaseInsensitiveEqual(u"name") || attribute->value.empty()) continue;
            place += u"[@name=\"" + attribute->value + u"\"]";
            break;
        }
    }
    return place;
}

void TF_XML_Results::PassOverUnresolved(const Node* element) const {
    if (!element) return;
    MarkReadWhole(element);
    unistring place = PlaceOf(*element);
    const auto [copy, original] = mStandIn;
    for (const Node* node = element; copy && original && node; node = node->parent) {
        if (node != copy) continue;
        // The path below the copy is the same below the original.
        place = PlaceOf(*original) + unistring(place.view().substr(PlaceOf(*copy).size()));
        break;
    }
    PassOverUnresolved(element->name, place);
}

void TF_XML_Results::PassOverUnresolved(const unistring& name, const unistring& place) const {
    mUnresolved.emplace_back(name, place);
}

void TF_XML_Results::NoteTakenAs(const Node* element, unistring line) const {
    if (!element) return;
    std::pair<unistring, unistring> note{PlaceOf(*element), std::move(line)};
    // A reader that reads the element again takes it as it did before.
    if (std::ranges::find(mTakenAs, note) == mTakenAs.end()) mTakenAs.push_back(std::move(note));
}

TF_XML_Results::UnreadElements TF_XML_Results::FindUnread(const Node* element, size_t mostNames,
                                                          const AttributeFilter* passedOver) const {
    UnreadElements unread;
    const auto count = [&](const unistring& name, bool unresolved, const std::function<unistring()>& place,
                           bool attribute = false) {
        const auto known = std::ranges::find_if(unread.names, [&](const UnreadElements::Name& each) {
            return each.unresolved == unresolved && each.attribute == attribute && each.name == name;
        });
        if (known != unread.names.end()) {
            ++known->more;
        } else if (unread.names.size() < mostNames) {
            unread.names.push_back({name, place(), 0, unresolved, attribute});
        } else {
            ++unread.others;
        }
    };
    VisitUnread(element, [&](const Node& each, bool isAttribute) {
        if (!isAttribute) return count(each.name, false, [&] { return PlaceOf(each); });
        if (!passedOver || (*passedOver)(*each.parent, each)) return;
        count(
            each.name, false, [&] { return PlaceOf(*each.parent) + u"/@" + each.name; }, true);
    });
    if ((mUnresolved.empty() && mTakenAs.empty()) || !element) return unread;
    const unistring below = PlaceOf(*element) + u"/";
    for (const auto& [name, place] : mUnresolved) {
        if (place.view().starts_with(below.view())) count(name, true, [&] { return place; });
    }
    for (const auto& [place, line] : mTakenAs) {
        if (place.view().starts_with(below.view())) unread.notes.push_back(line);
    }
    return unread;
}

void TF_XML_Results::WalkUnread(const Node* element, const UnreadVisit* visit) {
    if (!element) return;
    // The attributes of an element that was read, each as it was read or not; without a visit, each is marked.
    const auto attributes = [visit](const Node& read) {
        for (const Node* attribute = read.firstAttribute; attribute; attribute = attribute->next) {
            if (attribute->IsRead()) continue;
            if (visit) {
                (*visit)(*attribute, true);
            } else {
                attribute->MarkRead();
            }
        }
    };
    if (element->IsRead()) attributes(*element);
    // A walk of its own, so that neither a deep document nor the walk's reading of the children marks anything.
    struct Level {
        Node* parent;
        const Node* next;
        bool made;  ///< Whether the walk made the parent's packed children, which it then packs again.
    };
    const auto enter = [](const Node* node) {
        const bool made = node->mPacked && !node->mPacked->IsMade();
        return Level{const_cast<Node*>(node), node->FirstChild(), made};
    };
    std::vector<Level> levels{enter(element)};
    while (!levels.empty()) {
        const Node* child = levels.back().next;
        if (!child) {
            const Level done = levels.back();
            levels.pop_back();
            if (done.made) done.parent->mPacked->Fold(*done.parent);
            continue;
        }
        levels.back().next = child->next;
        if (!child->IsRead()) {
            // Without a visit, each unread element is marked, and its subtree walked.
            if (visit) {
                (*visit)(*child, false);
                continue;
            }
            child->MarkRead();
        }
        attributes(*child);
        levels.push_back(enter(child));
    }
}

Node* TF_XML_Results::SetAttribute(View name, View value, Node* node) {
    if (!node) return nullptr;
    // Through the node's own links: what a parser or a writer sets marks nothing read.
    Node* attribute = FindNameFrom(node->firstAttribute, name);
    if (!attribute) return InsertAt(node->firstAttribute, NewNode(node, name, value));
    attribute->value = value;
    return attribute;
}

Node* TF_XML_Results::NewNode(Node* parent, View name, View value) {
    auto node = std::make_unique<Node>(parent, name, value);
    mNodes.push_back(node.get());
    return node.release();
}

// A node that may be the tree's first, or a new top-level one.
Node* TF_XML_Results::NewPeer(Node* parent, View name, View value) {
    Node* node = NewNode(parent, name, value);
    if (!parent) mLastTopLevelIndex = mNodes.size() - 1;
    mHasContent = true;
    return node;
}

Node* TF_XML_Results::AddPeer(View name, View value, Node* peer) {
    if (Node* parent = peer ? peer->parent : nullptr) return InsertAt(ChildLink(parent), NewPeer(parent, name, value));
    return AddPeerAfter(name, value, mLastTopLevelIndex < mNodes.size() ? mNodes[mLastTopLevelIndex] : nullptr);
}

Node* TF_XML_Results::AddPeerAfter(View name, View value, Node* peer) {
    return peer ? InsertAt(peer->next, NewPeer(peer->parent, name, value)) : NewPeer(nullptr, name, value);
}

Node* TF_XML_Results::AddPeerLike(const Node& source) {
    Node* peer = AddPeer(source.name, {});
    std::vector<const Node*> attributes;
    for (const Node* attribute = source.firstAttribute; attribute; attribute = attribute->next)
        attributes.push_back(attribute);
    // Each new attribute goes first.
    for (auto attribute = attributes.rbegin(); attribute != attributes.rend(); ++attribute)
        SetAttribute((*attribute)->name, (*attribute)->value, peer);
    return peer;
}

Node* TF_XML_Results::AddChild(View name, View value, Node* parent) {
    return parent ? InsertAt(ChildLink(parent), NewNode(parent, name, value)) : nullptr;
}

Node* TF_XML_Results::AppendChild(View name, View value, Node* parent, Node* after, bool topLevelIfNoParent) {
    if (!parent) return topLevelIfNoParent ? AddPeer(name, value, after) : nullptr;
    if (!parent->FirstChild()) return AddChild(name, value, parent);
    if (after) return InsertAt(after->next, NewNode(parent, name, value));

    Node* last = parent->mLastAppended;
    if (!last || last->mDeleted) last = parent->mFirstChild;
    while (last->next) last = last->next;
    return parent->mLastAppended = InsertAt(last->next, NewNode(parent, name, value));
}

void TF_XML_Results::DiscardElementSince(const Mark& mark) {
    if (mark.nodes >= mNodes.size()) return;
    Node* first = mNodes[mark.nodes];
    if (Node* parent = first->parent) {
        Node** link = &ChildLink(parent);
        while (*link && *link != first) link = &(*link)->next;
        if (*link) *link = first->next;
        if (parent->mLastAppended == first) parent->mLastAppended = nullptr;
    }
    for (size_t index = mark.nodes; index < mNodes.size(); ++index) {
        const Node* node = mNodes[index];
        mDeferredChildren.erase(node);
        mDeferredText.erase(node);
        mStandIns.erase(node);
        std::erase_if(mQuickMap, [node](const auto& entry) { return entry.second == node; });
    }
    DiscardSince(mark);
}

Node* TF_XML_Results::AppendAttribute(View name, View value, Node* node, Node* after) {
    if (!node || (after && after->parent != node)) return nullptr;
    Node* attribute = NewNode(node, name, value);
    return InsertAt(after ? after->next : node->firstAttribute, attribute);
}

void TF_XML_Results::SetValueAsCDATA(Node* node, View text) {
    if (node) node->value = unistring::WrapWithCDATAIfSafe(text, false);
}

Node* TF_XML_Results::CopyNodes_INTERNAL(const NodeList& list, Node* parent, Node*& last) {
    // The list may be our own, which grows here.
    const size_t count = list.size();
    std::unordered_map<const Node*, Node*> copies(count);
    for (size_t index = 0; index < count; ++index) {
        const Node* source = list[index];
        copies[source] = NewNode(nullptr, source->name, source->value);
    }

    const auto copyOf = [&](const Node* source) {
        const auto found = copies.find(source);
        return found == copies.end() ? nullptr : found->second;
    };
    for (const auto& [source, copy] : copies) {
        copy->parent = copyOf(source->parent);
        copy->next = copyOf(source->next);
        copy->mFirstChild = copyOf(source->FirstChild());
        copy->firstAttribute = copyOf(source->firstAttribute);
        copy->userData = source->userData;
    }

    Node* first = copyOf(list.front());
    for (Node* node = first; node; node = node->next) {
        node->parent = parent;
        last = node;
    }
    return first;
}

Node* TF_XML_Results::CopyNodesAsChildren(const NodeList& list, Node* parent) {
    if (!parent || list.empty()) return nullptr;
    Node* last = nullptr;
    Node* first = CopyNodes_INTERNAL(list, parent, last);
    last->next = std::exchange(ChildLink(parent), first);
    return first;
}

Node* TF_XML_Results::CopyNodesAsPeers(const NodeList& list, Node* peer) {
    if (!peer || list.empty()) return nullptr;
    Node* last = nullptr;
    Node* first = CopyNodes_INTERNAL(list, peer->parent, last);
    last->next = std::exchange(peer->next, first);
    return first;
}

Node* TF_XML_Results::CopySubtree(const Node& source, Node* parent) {
    Node* copy = NewPeer(parent, source.name, source.value);
    Node** link = &copy->firstAttribute;
    for (const Node* node = source.firstAttribute; node; node = node->next) {
        link = &InsertAt(*link, CopySubtree(*node, copy))->next;
    }
    link = &copy->mFirstChild;
    for (const Node* node = source.FirstChild(); node; node = node->next) {
        link = &InsertAt(*link, CopySubtree(*node, copy))->next;
    }
    return copy;
}

Node* TF_XML_Results::DuplicateNode(const Node* source, Node* parent, Node* after, bool isAttribute) {
    if (!source || (after && after->parent != parent)) return nullptr;
    // Linked only once it is whole, so that a node can be copied into its own subtree.
    Node* copy = CopySubtree(*source, parent);
    if (after) return InsertAt(after->next, copy);
    return parent && !isAttribute ? InsertAt(ChildLink(parent), copy) : copy;
}

bool TF_XML_Results::DeleteChild(Node* parent, Node* child) {
    if (!parent || !child || child->parent != parent) return false;
    Node** link = &ChildLink(parent);
    while (*link && *link != child) link = &(*link)->next;
    if (!*link) return false;
    *link = child->next;
    child->mDeleted = true;
    return true;
}

bool TF_XML_Results::MoveChildToEnd(Node* parent, Node* child) {
    if (!parent || !child || child->parent != parent) return false;
    Node** link = &ChildLink(parent);
    while (*link && *link != child) link = &(*link)->next;
    if (!*link) return false;
    *link = child->next;
    child->next = nullptr;
    while (*link) link = &(*link)->next;
    *link = child;
    parent->mLastAppended = child;
    return true;
}

Node* TF_XML_Results::CreateQuickMapNode(View name, Node* parent) {
    if (!parent || name.empty()) return nullptr;
    if (Node* existing = GetNextChildByName(name, parent)) return existing;
    Node* node = AddChild(name, {}, parent);
    mQuickMap.emplace(name, node);
    return node;
}

void TF_XML_Results::SetQuickMappedNode(View name, Node* node) {
    if (!node) {
        if (const auto found = mQuickMap.find(name); found != mQuickMap.end()) mQuickMap.erase(found);
        return;
    }
    mQuickMap.insert_or_assign(unistring(name), node);
}

Node* TF_XML_Results::GetQuickMappedNode(View name) const {
    const auto found = mQuickMap.find(name);
    return found == mQuickMap.end() ? nullptr : found->second;
}

}  // namespace Zelto
