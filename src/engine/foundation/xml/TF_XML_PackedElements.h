#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "basekit/text/unistring.h"
#include "engine/foundation/xml/TF_XML_Result.h"

namespace Zelto {

class TF_XML_Results;

/// Elements of XML trees kept as compact bytes, each with its attributes and subtree, until they are made again as
/// nodes of a tree: a little less than their text, where their nodes take several times that. Each name is kept once
/// for all the elements. Used by one thread at a time.
class TF_XML_PackedElements {
public:
    using Node = TF_XML_Result;

    /// Where a packed element is kept.
    struct Id {
        uint32_t chunk = 0;
        uint32_t offset = 0;
    };

    /// Keeps the element with its value, attributes and subtree as they are now, all but the nodes' `userData`.
    Id Pack(const Node& element);
    /// Makes the element again in the tree: after `after` among the children of `parent`, else first among them, or
    /// at the top level without a parent; its attributes and children in their order. Returns it.
    Node* Unpack(Id id, TF_XML_Results& tree, Node* parent, Node* after = nullptr) const;
    /// The bytes that the elements take, their names included.
    size_t GetSize() const;

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>()(name); }
    };

    void PackNode(const Node& element, std::string& out);
    void PutName(std::u16string_view name, std::string& out);
    Node* UnpackNode(const char*& at, TF_XML_Results& tree, Node* parent, Node* after, std::u16string& text) const;

    std::vector<std::string> mChunks;
    std::vector<unistring> mNames;
    std::unordered_map<std::u16string, uint32_t, NameHash, std::equal_to<>> mNameIndex;
    std::string mScratch;
    size_t mNameBytes = 0;
};

}  // namespace Zelto
