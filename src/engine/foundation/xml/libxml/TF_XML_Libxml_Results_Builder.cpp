/*
 * Copies a libxml2 node list into `mResults` by recursion: AddSiblings walks one level,
 * AddNodeAsChildAfter chooses by node type, and AddSubtree makes a node and descends through
 * AddNodesAsChildren. Text makes no node but goes into its parent's value. All levels share
 * `mChildTextSet` and `mName`, so neither holds its state across a descent.
 */
#include "engine/foundation/xml/libxml/TF_XML_Libxml_Results_Builder.h"

#include "engine/foundation/xml/libxml/Libxml.h"

namespace Zelto {

using Node = TF_XML_Result;

Node* TF_XML_Libxml_Results_Builder::AddNodes(const xmlNode* first, bool linkPeers) {
    return AddSiblings(first, nullptr, linkPeers);
}

Node* TF_XML_Libxml_Results_Builder::AddNodesAsChildren(const xmlNode* first, Node* parent, bool chain) {
    if (!parent) return nullptr;
    // A value set before this call must not be cleared by a section in this list.
    mChildTextSet = false;
    return AddSiblings(first, parent, chain);
}

Node* TF_XML_Libxml_Results_Builder::AddSiblings(const xmlNode* first, Node* parent, bool chain) {
    Node* last = nullptr;
    for (const xmlNode* node = first; node && !(mCheck && mCheck->Stopped()); node = node->next) {
        // Skipped nodes give null and merged text gives back `after`, so `last` stays at the
        // latest node made.
        if (Node* added = AddNodeAsChildAfter(node, parent, chain ? last : nullptr)) last = added;
    }
    return last;
}

Node* TF_XML_Libxml_Results_Builder::AddNodeAsChildAfter(const xmlNode* node, Node* parent, Node* after) {
    if (!node || (after && after->parent != parent)) return nullptr;
    switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE: return AddText(*node, parent) ? after : nullptr;
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE: return AddSubtree(*node, parent, after);
        case XML_COMMENT_NODE:
        case XML_DOCUMENT_NODE:
        case XML_DOCUMENT_TYPE_NODE: return mKeepElementsOnly ? nullptr : AddSubtree(*node, parent, after);
        default: return nullptr;
    }
}

bool TF_XML_Libxml_Results_Builder::AddText(const xmlNode& text, Node* parent) {
    if (!parent) return false;
    if (text.type == XML_CDATA_SECTION_NODE) {
        // Text directly before a section is taken for indentation.
        if (std::exchange(mChildTextSet, false)) parent->value.clear();
    } else {
        // Later text is dropped: `<a>x<b/>y</a>` gives `a` the value `x`.
        if (!parent->value.empty()) return false;
        mChildTextSet = true;
    }
    parent->value.AppendUTF8(AsView(text.content));
    return true;
}

// The parser has bounded the depth.
Node* TF_XML_Libxml_Results_Builder::AddSubtree(const xmlNode& node, Node* parent, Node* after) {
    mName.clear();
    mName.AppendUTF8(AsView(node.name));
    Node* added = parent ? mResults->AppendChild(mName, {}, parent, after) : mResults->AddPeerAfter(mName, {}, after);
    // Attribute and document structs share only the leading fields of xmlNode, so the type is
    // checked before `content` or `properties` is read.
    if (node.type == XML_COMMENT_NODE) added->value.AppendUTF8(AsView(node.content));
    if (node.type == XML_ELEMENT_NODE) SetAttributes(node.properties, added);
    AddNodesAsChildren(node.children, added, true);
    // A flag left by the child's text would let a later section clear the parent's value:
    // `<a>x<b>y</b><![CDATA[z]]></a>` must give `xz`.
    mChildTextSet = false;
    return added;
}

void TF_XML_Libxml_Results_Builder::SetAttributes(const xmlAttr* first, Node* node) {
    if (!node) return;
    for (const xmlAttr* attribute = first; attribute; attribute = attribute->next) {
        mName.clear();
        if (attribute->ns && attribute->ns->prefix) mName.AppendUTF8(AsView(attribute->ns->prefix)) += u':';
        mName.AppendUTF8(AsView(attribute->name));
        Node* added = mResults->SetAttribute(mName, {}, node);
        if (attribute->children) added->value.AppendUTF8(AsView(attribute->children->content));
    }
}

}  // namespace Zelto
