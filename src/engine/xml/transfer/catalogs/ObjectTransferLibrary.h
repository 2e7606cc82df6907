#pragma once

#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class DBBinaryData;
class DBLibrary;

/// The transfer of the library of pictures, icons and other binary data: one "BinaryData" element per member under
/// "LibraryCatalog", with its key and master digest and each of its streams as text. A paste adds a member only when
/// the destination has none with the same master digest. The library travels in whole-file documents, add-ons and
/// patches only; it has no replace.
class ObjectTransferLibrary : public ObjectTransferMemberBase {
public:
    ObjectTransferLibrary();
    ~ObjectTransferLibrary() override;

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_LibraryCatalog_Tag); }
    /// Adds a "BinaryData" element under the element and, when that is the catalog element, fills it with the member
    /// of the catalog member key. False only without an element.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Reads one member. True when it was stored; false also when the destination has its content already.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;

protected:
    /// A member is known by its master digest: the entry gives the document's and the existing member's.
    void LogIdClash(const TF_XML_Results& xml, const TF_XML_Result* element, const DBCatalogMember& existing) override;

private:
    void WriteStreams(TF_XML_Results& xml, TF_XML_Result* element, const DBBinaryData& data);
    /// The data of the element's first "StreamList"; `glyph` tells whether it holds a glyph.
    DBBinaryData ReadStreams(TF_XML_Results& xml, const TF_XML_Result* element, bool& glyph);
};

}  // namespace Zelto
