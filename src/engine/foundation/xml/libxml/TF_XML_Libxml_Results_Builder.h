#pragma once

#include <libxml/tree.h>

#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

class TaskCheck;

/// Copies nodes of a libxml2 document into a tree. Text and CDATA become the value of their element; processing
/// instructions, entity references and DTDs are skipped.
class TF_XML_Libxml_Results_Builder {
public:
    using Node = TF_XML_Result;

    /// With a check, the build counts each node to it and adds no more once it has stopped.
    TF_XML_Libxml_Results_Builder(RefCountedObjPtr<TF_XML_Results> results, bool keepElementsOnly,
                                  TaskCheck* check = nullptr)
        : mResults(std::move(results)), mKeepElementsOnly(keepElementsOnly), mCheck(check) {}

    /// Add `first` and its following siblings, and return the last node made.
    Node* AddNodes(const xmlNode* first, bool linkPeers);
    Node* AddNodesAsChildren(const xmlNode* first, Node* parent, bool chain);

    /// Adds one node with its subtree: at the top level when there is no parent, and after the parent's last child when
    /// there is no `after`. Returns the node made; for text that became part of the parent's value, `after`; else null.
    Node* AddNodeAsChildAfter(const xmlNode* node, Node* parent, Node* after);
    Node* AddNodeAsChild(const xmlNode* node, Node* parent) { return AddNodeAsChildAfter(node, parent, nullptr); }
    Node* AddNodeAfter(const xmlNode* node, Node* after) { return AddNodeAsChildAfter(node, nullptr, after); }
    Node* AddNode(const xmlNode* node, Node* peer) { return AddNodeAsChild(node, peer ? peer->parent : nullptr); }

    /// Attributes keep their namespace prefix.
    void SetAttributes(const xmlAttr* first, Node* node);

private:
    Node* AddSiblings(const xmlNode* first, Node* parent, bool chain);
    Node* AddSubtree(const xmlNode& node, Node* parent, Node* after);
    bool AddText(const xmlNode& text, Node* parent);

    RefCountedObjPtr<TF_XML_Results> mResults;
    bool mKeepElementsOnly;
    TaskCheck* mCheck;
    bool mChildTextSet = false;  ///< The value of the element being built was just set from a text node.
    unistring mName;             ///< Kept for its storage.
};

}  // namespace Zelto
