#include "engine/foundation/xml/TF_XML_PackedChildren.h"

#include "engine/foundation/xml/TF_XML_PackedText.h"

namespace Zelto {

using namespace PackedText;

namespace {

using Node = TF_XML_Result;

size_t CountOf(const Node* first) {
    size_t count = 0;
    for (const Node* node = first; node; node = node->next) ++count;
    return count;
}

}  // namespace

// A tree holds hundreds of thousands of nodes, each in one of the allocator's chunks of 128 bytes.
static_assert(sizeof(TF_XML_Result) <= 120);

TF_XML_Result::~TF_XML_Result() { delete mPacked; }

TF_XML_Result* TF_XML_Result::Unpacked() const {
    // The tree's nodes are never const themselves: a tree hands out its nodes for reading as const, and making the
    // children of a packed one changes nothing that a reader sees.
    auto& self = const_cast<TF_XML_Result&>(*this);
    if (!mPacked->IsMade()) mPacked->Make(self);
    return mFirstChild;
}

uint32_t TF_XML_PackedNames::Put(std::u16string_view name) {
    auto found = mIndex.find(name);
    if (found == mIndex.end()) {
        found = mIndex.emplace(std::u16string(name), static_cast<uint32_t>(mNames.size())).first;
        mNames.emplace_back(name);
    }
    return found->second;
}

TF_XML_PackedChildren::TF_XML_PackedChildren(TF_XML_PackedNames& names, const Node& element) : mNames(names) {
    std::string& scratch = mNames.Scratch();
    PackList(element.FirstChild(), scratch);
    mBytes = scratch;
}

// A list: its count, then each node with its name, value, attributes by name and value, and children.
void TF_XML_PackedChildren::PackList(const Node* first, std::string& out) const {
    PutNumber(CountOf(first), out);
    for (const Node* node = first; node; node = node->next) PackNode(*node, out);
}

void TF_XML_PackedChildren::PackNode(const Node& node, std::string& out) const {
    // A node's name id carries its read mark in its lowest bit.
    PutNumber(uint64_t{NameId(node)} << 1 | node.mRead, out);
    PutText(node.value, out);
    PutNumber(CountOf(node.firstAttribute), out);
    for (const Node* attribute = node.firstAttribute; attribute; attribute = attribute->next) {
        PutNumber(uint64_t{NameId(*attribute)} << 1 | attribute->mRead, out);
        PutText(attribute->value, out);
    }
    PackList(node.FirstChild(), out);
}

uint32_t TF_XML_PackedChildren::NameId(const Node& node) const {
    // A node that was made here keeps the id of its name, unless the name was changed since.
    if (node.mNameId != Node::kNoNameId && mNames.Get(node.mNameId) == node.name) return node.mNameId;
    return mNames.Put(node.name);
}

void TF_XML_PackedChildren::Make(Node& element) {
    const char* at = mBytes.data();
    const uint64_t count = TakeNumber(at);
    Node* last = nullptr;
    for (uint64_t index = 0; index < count; ++index) {
        Node* child = MakeNode(at, &element);
        (last ? last->next : element.mFirstChild) = child;
        last = child;
    }
    element.mLastAppended = last;
    mMade = true;
    std::string().swap(mBytes);
}

// One node with its attributes and subtree.
TF_XML_Result* TF_XML_PackedChildren::MakeNode(const char*& at, Node* parent) {
    const auto make = [&](Node* above) {
        const uint64_t number = TakeNumber(at);
        const auto id = static_cast<uint32_t>(number >> 1);
        Node* made = mMadeNodes.emplace_back(new Node(above, mNames.Get(id), {}));
        made->mNameId = id;
        made->mRead = (number & 1) != 0;
        TakeTextInto(at, made->value);
        return made;
    };
    Node* node = make(parent);
    Node** attributeLink = &node->firstAttribute;
    for (uint64_t count = TakeNumber(at); count > 0; --count) {
        Node* attribute = make(node);
        *attributeLink = attribute;
        attributeLink = &attribute->next;
    }
    Node* last = nullptr;
    for (uint64_t count = TakeNumber(at); count > 0; --count) {
        Node* child = MakeNode(at, node);
        (last ? last->next : node->mFirstChild) = child;
        last = child;
    }
    node->mLastAppended = last;
    return node;
}

void TF_XML_PackedChildren::RewriteTexts(const TextRewrite& rewrite) {
    if (mMade) return;
    const char* at = mBytes.data();
    std::string& bytes = mNames.Scratch();
    unistring text;
    RewriteList(at, bytes, text, rewrite);
    mBytes = bytes;
}

void TF_XML_PackedChildren::RewriteList(const char*& at, std::string& out, unistring& text,
                                        const TextRewrite& rewrite) {
    const auto copyNumber = [&] {
        const uint64_t number = TakeNumber(at);
        PutNumber(number, out);
        return number;
    };
    // A name, and the text that is its value.
    const auto copyNamedText = [&](bool isAttribute) {
        copyNumber();
        TakeTextInto(at, text);
        rewrite(text, isAttribute);
        PutText(text, out);
    };
    for (uint64_t count = copyNumber(); count > 0; --count) {
        copyNamedText(false);
        for (uint64_t attributes = copyNumber(); attributes > 0; --attributes) copyNamedText(true);
        RewriteList(at, out, text, rewrite);
    }
}

void TF_XML_PackedChildren::Fold(Node& element) {
    if (!mMade) return;
    std::string& bytes = mNames.Scratch();
    PackList(element.mFirstChild, bytes);
    DeleteMade();
    element.mFirstChild = nullptr;
    element.mLastAppended = nullptr;
    mBytes = bytes;
    mMade = false;
}

void TF_XML_PackedChildren::DeleteMade() {
    for (Node* node : mMadeNodes) delete node;
    mMadeNodes.clear();
    mMadeNodes.shrink_to_fit();
}

}  // namespace Zelto
