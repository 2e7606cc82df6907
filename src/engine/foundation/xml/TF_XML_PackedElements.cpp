#include "engine/foundation/xml/TF_XML_PackedElements.h"

#include <algorithm>

#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;
using View = std::u16string_view;

/// The least room of a chunk; an element that needs more has a chunk of its own.
constexpr size_t kChunkSize = size_t{1} << 20;
/// The low bit of a text's length tells that its units take two bytes each; otherwise each takes one.
constexpr uint64_t kWideText = 1;

void PutNumber(uint64_t number, std::string& out) {
    for (; number >= 0x80; number >>= 7) out.push_back(static_cast<char>((number & 0x7F) | 0x80));
    out.push_back(static_cast<char>(number));
}

uint64_t TakeNumber(const char*& at) {
    uint64_t number = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<uint8_t>(*at++);
        number |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return number;
    }
}

/// Texts are mostly Latin, whose units fit a byte; any other text keeps its units whole.
void PutText(View text, std::string& out) {
    const bool wide = std::ranges::any_of(text, [](char16_t unit) { return unit > 0xFF; });
    PutNumber(text.size() << 1 | (wide ? kWideText : 0), out);
    for (const char16_t unit : text) {
        out.push_back(static_cast<char>(unit & 0xFF));
        if (wide) out.push_back(static_cast<char>(unit >> 8));
    }
}

View TakeText(const char*& at, std::u16string& text) {
    const uint64_t header = TakeNumber(at);
    const size_t size = header >> 1;
    text.resize(size);
    for (size_t index = 0; index < size; ++index) {
        char16_t unit = static_cast<uint8_t>(*at++);
        if (header & kWideText) unit |= static_cast<char16_t>(static_cast<uint8_t>(*at++) << 8);
        text[index] = unit;
    }
    return text;
}

size_t CountOf(const Node* first) {
    size_t count = 0;
    for (const Node* node = first; node; node = node->next) ++count;
    return count;
}

}  // namespace

TF_XML_PackedElements::Id TF_XML_PackedElements::Pack(const Node& element) {
    mScratch.clear();
    PackNode(element, mScratch);
    if (mChunks.empty() || mChunks.back().capacity() - mChunks.back().size() < mScratch.size()) {
        mChunks.emplace_back().reserve(std::max(kChunkSize, mScratch.size()));
    }
    std::string& chunk = mChunks.back();
    const Id id{static_cast<uint32_t>(mChunks.size() - 1), static_cast<uint32_t>(chunk.size())};
    chunk += mScratch;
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
    PutNumber(CountOf(element.firstChild), out);
    for (const Node* child = element.firstChild; child; child = child->next) PackNode(*child, out);
}

void TF_XML_PackedElements::PutName(View name, std::string& out) {
    auto found = mNameIndex.find(name);
    if (found == mNameIndex.end()) {
        found = mNameIndex.emplace(std::u16string(name), static_cast<uint32_t>(mNames.size())).first;
        mNames.emplace_back(name);
        mNameBytes += name.size() * sizeof(char16_t);
    }
    PutNumber(found->second, out);
}

Node* TF_XML_PackedElements::Unpack(Id id, TF_XML_Results& tree, Node* parent, Node* after) const {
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
        const unistring& attributeName = mNames[TakeNumber(at)];
        attribute = tree.AppendAttribute(attributeName, TakeText(at, text), element, attribute);
    }
    Node* child = nullptr;
    for (uint64_t count = TakeNumber(at); count > 0; --count) child = UnpackNode(at, tree, element, child, text);
    return element;
}

size_t TF_XML_PackedElements::GetSize() const {
    size_t size = mNameBytes;
    for (const std::string& chunk : mChunks) size += chunk.capacity();
    return size;
}

}  // namespace Zelto
