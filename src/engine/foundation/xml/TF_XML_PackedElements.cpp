/*
 * Appends elements as bytes to large chunks and rebuilds them as nodes by reading the bytes back
 * in the order they were written. Packing goes through a scratch buffer first, so that an element
 * lies whole in one chunk and its chunk and offset suffice to find it. Names are written as
 * indexes into a table that all chunks share, so the bytes mean something only to the object that
 * packed them.
 */
#include "engine/foundation/xml/TF_XML_PackedElements.h"

#include <algorithm>

#include "engine/foundation/xml/TF_XML_PackedText.h"
#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

using namespace PackedText;

namespace {

using Node = TF_XML_Result;
using View = std::u16string_view;

/// The least room of a chunk; an element that needs more has a chunk of its own.
constexpr size_t kChunkSize = size_t{1} << 20;

size_t CountOf(const Node* first) {
    size_t count = 0;
    for (const Node* node = first; node; node = node->next) ++count;
    return count;
}

}  // namespace

TF_XML_PackedElements::Id TF_XML_PackedElements::Pack(const Node& element) {
    mScratch.clear();
    PackNode(element, mScratch);
    // Only the last chunk is tried: with 100 bytes left, an element of 101 starts a new one and
    // those 100 stay unused.
    if (mChunks.empty() || mChunks.back().capacity() - mChunks.back().size() < mScratch.size()) {
        mChunks.emplace_back().reserve(std::max(kChunkSize, mScratch.size()));
    }
    std::string& chunk = mChunks.back();
    const Id id{static_cast<uint32_t>(mChunks.size() - 1), static_cast<uint32_t>(chunk.size())};
    chunk += mScratch;
    // One huge element would otherwise hold its room in the scratch buffer for good.
    if (mScratch.capacity() > kChunkSize) std::string().swap(mScratch);
    return id;
}

// An element: its name, value, attributes by name and value, and children, each count before its list.
void TF_XML_PackedElements::PackNode(const Node& element, std::string& out) {
    PutName(element.name, out);
    PutText(element.value, out);
    PutNumber(CountOf(element.firstAttribute), out);
    for (const Node* attribute = element.firstAttribute; attribute; attribute = attribute->next) {
        PutName(attribute->name, out);
        PutText(attribute->value, out);
    }
    PutNumber(CountOf(element.FirstChild()), out);
    for (const Node* child = element.FirstChild(); child; child = child->next) PackNode(*child, out);
}

void TF_XML_PackedElements::PutName(View name, std::string& out) {
    auto found = mNameIndex.find(name);
    // A new name's number is its position in `mNames`, so the index and the list must grow
    // together.
    if (found == mNameIndex.end()) {
        found = mNameIndex.emplace(std::u16string(name), static_cast<uint32_t>(mNames.size())).first;
        mNames.emplace_back(name);
        mNameBytes += name.size() * sizeof(char16_t);
    }
    PutNumber(found->second, out);
}

Node* TF_XML_PackedElements::Unpack(Id id, TF_XML_Results& tree, Node* parent, Node* after) const {
    // Catches only ids out of range; any other must come from `Pack`, as the bytes don't mark
    // where an element starts.
    if (id.chunk >= mChunks.size() || id.offset >= mChunks[id.chunk].size()) return nullptr;
    const char* at = mChunks[id.chunk].data() + id.offset;
    std::u16string text;
    return UnpackNode(at, tree, parent, after, text);
}

Node* TF_XML_PackedElements::UnpackNode(const char*& at, TF_XML_Results& tree, Node* parent, Node* after,
                                        std::u16string& text) const {
    const unistring& name = mNames[TakeNumber(at)];
    Node* element = nullptr;
    if (!parent) {
        element = tree.AddPeer(name, TakeText(at, text));
    } else if (after) {
        element = tree.AppendChild(name, TakeText(at, text), parent, after);
    } else {
        element = tree.AddChild(name, TakeText(at, text), parent);
    }
    Node* attribute = nullptr;
    for (uint64_t count = TakeNumber(at); count > 0; --count) {
        // Taken in its own statement, because the order in which a call's arguments are evaluated
        // is not fixed and the name's number comes first in the bytes.
        const unistring& attributeName = mNames[TakeNumber(at)];
        attribute = tree.AppendAttribute(attributeName, TakeText(at, text), element, attribute);
    }
    Node* child = nullptr;
    for (uint64_t count = TakeNumber(at); count > 0; --count) child = UnpackNode(at, tree, element, child, text);
    return element;
}

// Counts reserved room, so a chunk just begun already adds its full size.
size_t TF_XML_PackedElements::GetSize() const {
    size_t size = mNameBytes;
    for (const std::string& chunk : mChunks) size += chunk.capacity();
    return size;
}

}  // namespace Zelto
