#pragma once

#include <cstdint>
#include <utility>

#include "basekit/text/unistring.h"

namespace Zelto {

class TF_XML_PackedChildren;

/// One node of an XML tree: an element, whose text is its value, or an attribute. Nodes do not own one another.
struct TF_XML_Result {
    TF_XML_Result(TF_XML_Result* parentNode, unistring nodeName, unistring nodeValue)
        : parent(parentNode), name(std::move(nodeName)), value(std::move(nodeValue)) {}
    TF_XML_Result(const TF_XML_Result&) = delete;
    TF_XML_Result& operator=(const TF_XML_Result&) = delete;
    ~TF_XML_Result();

    TF_XML_Result* parent;          ///< Null at the top level, and for the attributes of a snippet.
    TF_XML_Result* next = nullptr;  ///< The following child, attribute or top-level node.
    unistring name;
    unistring value;
    TF_XML_Result* firstAttribute = nullptr;
    uint32_t userData = 0;  ///< Free for callers; list copies carry it over.

    /// The first child. The children of an element that its tree keeps packed (`TF_XML_Results::PackMembers`) are
    /// made when they are first asked for, and stay until the tree folds them again.
    TF_XML_Result* FirstChild() const { return mPacked ? Unpacked() : mFirstChild; }
    /// Whether the children are kept packed, made or not.
    bool IsPacked() const { return mPacked != nullptr; }

    /// Whether a reader has looked at this element: found it by its name, matched its name, or read its attributes,
    /// value or children through its tree. An element that every reader passed over stays unmarked, so that what a
    /// document brought and nothing took can be named. Packing keeps the mark.
    bool IsRead() const { return mRead; }
    void MarkRead() const { mRead = true; }
    void ForgetRead() { mRead = false; }

private:
    friend class TF_XML_Results;
    friend class TF_XML_Results_SnippetBuilder;
    friend class TF_XML_PackedChildren;

    static constexpr uint32_t kNoNameId = (uint32_t{1} << 30) - 1;

    TF_XML_Result* Unpacked() const;

    /// The name's id among the tree's packed names, for a node made of packed ones. It shares its word with the next.
    uint32_t mNameId : 30 = kNoNameId;
    // This and the last appended keep appending to a long list of children, and searching along one, from walking it
    // each time.
    uint32_t mDeleted : 1 = false;
    mutable uint32_t mRead : 1 = false;
    TF_XML_Result* mFirstChild = nullptr;
    TF_XML_Result* mLastAppended = nullptr;
    /// Owned: the packed children, and those made of them.
    TF_XML_PackedChildren* mPacked = nullptr;
};

}  // namespace Zelto
