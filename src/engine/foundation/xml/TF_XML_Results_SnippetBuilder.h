#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/foundation/xml/TF_XML_Result.h"

namespace Zelto {

/// A list for a snippet builder that deletes its nodes when it goes.
struct TF_XML_Snippet : std::vector<TF_XML_Result*> {
    TF_XML_Snippet() = default;
    TF_XML_Snippet(const TF_XML_Snippet&) = delete;
    TF_XML_Snippet& operator=(const TF_XML_Snippet&) = delete;
    ~TF_XML_Snippet() {
        for (TF_XML_Result* node : *this) delete node;
    }
};

/// Makes free-standing nodes, to be copied into a tree with `CopyNodesAsChildren` or `CopyNodesAsPeers`. They are
/// appended to the caller's list and belong to the caller. Without a name or a node to hang on, nothing is made.
class TF_XML_Results_SnippetBuilder {
public:
    using Node = TF_XML_Result;
    using View = std::u16string_view;

    explicit TF_XML_Results_SnippetBuilder(std::vector<Node*>& nodes) : mNodes(nodes) {}

    /// Null unless the list is empty.
    Node* CreateMainParentNode(View name);
    /// First among the parent's children.
    Node* NewChild(View name, Node* parent);
    /// Directly after the peer.
    Node* NewPeer(View name, Node* peer);
    /// First among the node's attributes.
    Node* NewAttribute(Node* node, View name, View value);
    Node* NewAttribute(Node* node, View name, uint64_t number);

    /// Both return the node.
    Node* SetValue(Node* node, View text);
    Node* SetValue(Node* node, uint32_t number);

private:
    Node* NewNode(Node* parent, View name);
    Node* InsertAt(Node*& link, Node* parent, View name);

    std::vector<Node*>& mNodes;
};

}  // namespace Zelto
