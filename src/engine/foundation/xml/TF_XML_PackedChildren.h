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

/// The names of the packed children of one tree, each kept once. Used by one thread at a time.
class TF_XML_PackedNames {
public:
    uint32_t Put(std::u16string_view name);
    const unistring& Get(uint32_t id) const { return mNames[id]; }
    /// An empty buffer for the bytes of one packing at a time, which keeps its room from one to the next, so that
    /// each packing takes only the room of its bytes.
    std::string& Scratch() {
        mScratch.clear();
        return mScratch;
    }

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>()(name); }
    };

    std::vector<unistring> mNames;
    std::unordered_map<std::u16string, uint32_t, NameHash, std::equal_to<>> mIndex;
    std::string mScratch;
};

/// The children of one element, with their attributes and subtrees, kept as compact bytes: a little less than their
/// text, where their nodes take several times that. They are made as nodes when they are first asked for
/// (`TF_XML_Result::FirstChild`), and owned here until they are packed again (`Fold`). Owned by its element.
class TF_XML_PackedChildren {
public:
    using Node = TF_XML_Result;

    /// Packs the children of `element` as they are now, all but the nodes' `userData`; the caller then takes them
    /// out of the element and deletes them.
    TF_XML_PackedChildren(TF_XML_PackedNames& names, const Node& element);
    TF_XML_PackedChildren(const TF_XML_PackedChildren&) = delete;
    TF_XML_PackedChildren& operator=(const TF_XML_PackedChildren&) = delete;
    ~TF_XML_PackedChildren() { DeleteMade(); }

    bool IsMade() const { return mMade; }
    /// Makes the children of `element`, whose packed children these are, as nodes; they replace none.
    void Make(Node& element);
    /// Packs the children that `element` has now again and deletes the nodes that `Make` made; those that the
    /// element's tree made below them are left unlinked.
    void Fold(Node& element);
    /// Changes each text of the children as packed, without making them: every element's value and every attribute's,
    /// in the order of the document. Nothing changes where the children are made.
    using TextRewrite = std::function<void(unistring& text, bool isAttribute)>;
    void RewriteTexts(const TextRewrite& rewrite);
    /// The bytes that the children take, packed.
    size_t GetSize() const { return mBytes.capacity(); }

private:
    void PackList(const Node* first, std::string& out) const;
    void PackNode(const Node& node, std::string& out) const;
    uint32_t NameId(const Node& node) const;
    void RewriteList(const char*& at, std::string& out, unistring& text, const TextRewrite& rewrite);
    Node* MakeNode(const char*& at, Node* parent);
    void DeleteMade();

    TF_XML_PackedNames& mNames;
    std::string mBytes;
    bool mMade = false;
    /// Every node that `Make` made, the children's subtrees and attributes included.
    std::vector<Node*> mMadeNodes;
};

}  // namespace Zelto
