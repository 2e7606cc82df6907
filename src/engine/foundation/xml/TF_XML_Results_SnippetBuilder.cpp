#include "engine/foundation/xml/TF_XML_Results_SnippetBuilder.h"

#include <memory>

namespace Zelto {

TF_XML_Result* TF_XML_Results_SnippetBuilder::NewNode(Node* parent, View name) {
    auto node = std::make_unique<Node>(parent, name, unistring());
    mNodes.push_back(node.get());
    return node.release();
}

TF_XML_Result* TF_XML_Results_SnippetBuilder::InsertAt(Node*& link, Node* parent, View name) {
    if (name.empty()) return nullptr;
    Node* node = NewNode(parent, name);
    node->next = std::exchange(link, node);
    return node;
}

TF_XML_Result* TF_XML_Results_SnippetBuilder::CreateMainParentNode(View name) {
    return mNodes.empty() ? NewNode(nullptr, name) : nullptr;
}

TF_XML_Result* TF_XML_Results_SnippetBuilder::NewChild(View name, Node* parent) {
    return parent ? InsertAt(parent->mFirstChild, parent, name) : nullptr;
}

TF_XML_Result* TF_XML_Results_SnippetBuilder::NewPeer(View name, Node* peer) {
    return peer ? InsertAt(peer->next, peer->parent, name) : nullptr;
}

TF_XML_Result* TF_XML_Results_SnippetBuilder::NewAttribute(Node* node, View name, View value) {
    return node ? SetValue(InsertAt(node->firstAttribute, nullptr, name), value) : nullptr;
}

TF_XML_Result* TF_XML_Results_SnippetBuilder::NewAttribute(Node* node, View name, uint64_t number) {
    return NewAttribute(node, name, unistring::NumToString(number));
}

TF_XML_Result* TF_XML_Results_SnippetBuilder::SetValue(Node* node, View text) {
    if (node) node->value = text;
    return node;
}

TF_XML_Result* TF_XML_Results_SnippetBuilder::SetValue(Node* node, uint32_t number) {
    return SetValue(node, unistring::NumToString(number));
}

}  // namespace Zelto
