#pragma once

#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/classic/Vocabulary.h"

namespace Zelto {

class ByteBuffer;
class DBCatalogItemList;
class DBCatalogMember;
class HBAbstractKey;

/// The root element of a snippet document. On a tree that holds nodes already, its first top-level node, whatever its
/// name; on an empty tree a new "tfxmlsnippet" of type "TFObjectList". Null without a tree.
TF_XML_Result* SetupDestinationXMLDocument(RefCountedObjPtr<TF_XML_Results>& results);

/// The node operations of every classic writer. An object keeps one reference on a tree; the operations take their
/// tree explicitly and do not use it.
class TF_XML_Translation {
public:
    explicit TF_XML_Translation(RefCountedObjPtr<TF_XML_Results>& results) : mResults(results) {}

    /// A new last child of `parent`, or a new top-level element without one. Null without a tree.
    static TF_XML_Result* AppendChild(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, XMLWord tag,
                                      XMLWord value);
    /// Sets the attribute whatever the value, the empty text included. `unused` is accepted and ignored.
    static TF_XML_Result* SetAttribute(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* node, XMLWord name,
                                       XMLWord value, bool unused = false);

    /// Appends the subtree as 8-bit markup: start and end tags with their attributes, unescaped, and no text values.
    /// A name that does not convert to UTF-8 leaves its tags out. Nothing for no node.
    static void RenderToCharXML(const TF_XML_Result* node, ByteBuffer& out);
    static void RenderToCharXML_BeginTag(const TF_XML_Result* node, ByteBuffer& out);
    static void RenderToCharXML_EndTag(const TF_XML_Result* node, ByteBuffer& out);
    static void RenderToCharXML_Attribute(const TF_XML_Result* attribute, ByteBuffer& out);

private:
    RefCountedObjPtr<TF_XML_Results> mResults;
};

/// Whether the element has that exact name. One that has is marked read (`TF_XML_Result::IsRead`): a reader that tests
/// an element for a name takes it, so that what every reader passed over can be named.
bool IsNamed(const TF_XML_Result* node, XMLWord name);
/// The first child of that exact name, which is marked read; null for none.
TF_XML_Result* FindChildNamed(const TF_XML_Result* parent, XMLWord name);

// A copied member carries its UUID in a "SourceUUID" child; a pasted one takes it as the UUID of its source.

void CopyPaste_EmbedZeltoSourceGUID(const DBCatalogMember& member, TF_XML_Result* node,
                                    RefCountedObjPtr<TF_XML_Results>& results);
void CopyPaste_EmbedZeltoSourceGUID(DBCatalogItemList& items, const HBAbstractKey& key, TF_XML_Result* node,
                                    RefCountedObjPtr<TF_XML_Results>& results);
/// Nothing when the node has no "SourceUUID" child. A member that is not open is opened and committed for it; what
/// fails there is dropped.
void CopyPaste_ExtractZeltoSourceGUID(DBCatalogMember& member, const TF_XML_Result* node,
                                      RefCountedObjPtr<TF_XML_Results>& results);
void CopyPaste_ExtractZeltoSourceGUID(DBCatalogItemList& items, const HBAbstractKey& key, const TF_XML_Result* node,
                                      RefCountedObjPtr<TF_XML_Results>& results);

}  // namespace Zelto
