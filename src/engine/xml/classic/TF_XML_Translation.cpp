/*
 * Supplies the node-level helpers of the classic XML form: making the snippet root, adding
 * elements and attributes, rendering a subtree as UTF-8 text, finding elements by name and
 * carrying source UUIDs. Rendering recurses from RenderToCharXML through the tag and attribute
 * helpers, which append to one buffer in document order. The name lookups mark what they match as
 * read, so they change the tree's marks even though they take const nodes. UUIDs are written on
 * copy by the Embed pair and taken back on paste by the Extract pair.
 */
#include "engine/xml/classic/TF_XML_Translation.h"

#include "basekit/core/ByteBuffer.h"
#include "basekit/text/Unicode.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {
namespace {

void AppendText(std::string_view text, ByteBuffer& out) { static_cast<void>(out.Append(BlobProxy(text))); }

/// The UTF-8 bytes of a name or a value; empty when the text does not convert.
std::string ToCharText(const unistring& text) {
    if (text.empty()) return {};
    const std::unique_ptr<char[]> converted = Unicode::GetCString(text.data(), text.size(), Unicode::Encoding::kUTF8);
    // A failed conversion gives the same empty string as an empty text, and the tag writers treat
    // both as no name.
    return converted ? std::string(converted.get()) : std::string();
}

}  // namespace

TF_XML_Result* SetupDestinationXMLDocument(RefCountedObjPtr<TF_XML_Results>& results) {
    if (!results) return nullptr;
    // Calling this again on the same tree returns the root made the first time, so several writers
    // can share one document. An existing root gets no type attribute here.
    if (results->GetNumberOfParsedItems() != 0) return results->GetNextPeer(nullptr);
    TF_XML_Result* root = results->AppendChild(kTFXML_SnippetParent, {}, nullptr, nullptr, true);
    results->SetAttribute(kTFXML_Type, kTFXML_TFObjectList, root);
    return root;
}

TF_XML_Result* TF_XML_Translation::AppendChild(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                                               XMLWord tag, XMLWord value) {
    if (!results) return nullptr;
    return results->AppendChild(tag, value, parent, nullptr, true);
}

TF_XML_Result* TF_XML_Translation::SetAttribute(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* node,
                                                XMLWord name, XMLWord value, bool) {
    if (!results || !node) return nullptr;
    return results->SetAttribute(name, value, node);
}

void TF_XML_Translation::RenderToCharXML(const TF_XML_Result* node, ByteBuffer& out) {
    if (!node) return;
    RenderToCharXML_BeginTag(node, out);
    // Children are written even when the node's own name does not convert; they then appear
    // directly inside the enclosing element. An element without children still gets both a start
    // and an end tag.
    for (const TF_XML_Result* child = node->FirstChild(); child; child = child->next) RenderToCharXML(child, out);
    RenderToCharXML_EndTag(node, out);
}

void TF_XML_Translation::RenderToCharXML_BeginTag(const TF_XML_Result* node, ByteBuffer& out) {
    const std::string name = ToCharText(node->name);
    if (name.empty()) return;
    AppendText("<", out);
    AppendText(name, out);
    for (const TF_XML_Result* attribute = node->firstAttribute; attribute; attribute = attribute->next) {
        RenderToCharXML_Attribute(attribute, out);
    }
    AppendText(">", out);
}

void TF_XML_Translation::RenderToCharXML_EndTag(const TF_XML_Result* node, ByteBuffer& out) {
    const std::string name = ToCharText(node->name);
    // The same test as in RenderToCharXML_BeginTag, so start and end tags are left out together
    // and the rest stays paired.
    if (name.empty()) return;
    AppendText("</", out);
    AppendText(name, out);
    AppendText(">", out);
}

void TF_XML_Translation::RenderToCharXML_Attribute(const TF_XML_Result* attribute, ByteBuffer& out) {
    // Each attribute brings its own leading space, which is why the start tag writes no
    // separators.
    AppendText(" ", out);
    AppendText(ToCharText(attribute->name), out);
    AppendText("=\"", out);
    AppendText(ToCharText(attribute->value), out);
    AppendText("\"", out);
}

bool IsNamed(const TF_XML_Result* node, XMLWord name) {
    // A failed test leaves no mark, so a reader may try several names in turn on one element.
    if (!node || node->name != name) return false;
    node->MarkRead();
    return true;
}

TF_XML_Result* FindChildNamed(const TF_XML_Result* parent, XMLWord name) {
    for (TF_XML_Result* child = parent ? parent->FirstChild() : nullptr; child; child = child->next) {
        if (child->name != name) continue;
        // Only the child returned is marked. Later siblings of the same name stay unread and are
        // not reachable through this function.
        child->MarkRead();
        return child;
    }
    return nullptr;
}

void CopyPaste_EmbedZeltoSourceGUID(const DBCatalogMember& member, TF_XML_Result* node,
                                    RefCountedObjPtr<TF_XML_Results>& results) {
    // EmbedUUID takes the tree by reference, so an empty pointer has to be stopped before it is
    // dereferenced.
    if (results) ObjectTransferUtility::EmbedUUID(nullptr, *results, node, member, false, false);
}

void CopyPaste_EmbedZeltoSourceGUID(DBCatalogItemList& items, const HBAbstractKey& key, TF_XML_Result* node,
                                    RefCountedObjPtr<TF_XML_Results>& results) {
    if (results) ObjectTransferUtility::EmbedUUID(nullptr, *results, node, items, key, false, false);
}

namespace {

const TF_XML_Result* FindSourceUUID(const TF_XML_Result* node, const RefCountedObjPtr<TF_XML_Results>& results) {
    if (!node || !results) return nullptr;
    return results->GetNextChildByName(kXMLEngine_SourceUUID_Tag, node);
}

}  // namespace

void CopyPaste_ExtractZeltoSourceGUID(DBCatalogMember& member, const TF_XML_Result* node,
                                      RefCountedObjPtr<TF_XML_Results>& results) {
    const TF_XML_Result* uuid = FindSourceUUID(node, results);
    if (!uuid) return;
    // A member that is already open belongs to a caller's edit: the UUID is set and the commit is
    // left to that caller.
    if (member.IsOpen()) {
        member.SetUUID(uuid->value, false);
        return;
    }
    // A true result means that the member could not be opened; it then keeps the UUID it had.
    if (member.Open(false)) return;
    member.SetUUID(uuid->value, false);
    static_cast<void>(member.Commit(true, nullptr));
}

void CopyPaste_ExtractZeltoSourceGUID(DBCatalogItemList& items, const HBAbstractKey& key, const TF_XML_Result* node,
                                      RefCountedObjPtr<TF_XML_Results>& results) {
    const TF_XML_Result* uuid = FindSourceUUID(node, results);
    // The list is addressed by key and needs no opening; nothing is committed here.
    if (uuid) items.SetUUID(key, uuid->value, false);
}

}  // namespace Zelto
