#pragma once

#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class DBBaseDirectoryCatalog;

/// The transfer of base directories: one "BaseDirectory" element per entry under "BaseDirectoryCatalog", with its path
/// as its name and whether that is relative. A pasted entry keeps the name it brings, even one that another entry has.
class ObjectTransferBaseDirectory : public ObjectTransferMemberBase {
public:
    ObjectTransferBaseDirectory();
    ~ObjectTransferBaseDirectory() override;

    /// Whether XML 1.0 allows the code unit as a character: tab, line feed, carriage return, U+0020 to U+D7FF and
    /// U+E000 to U+FFFD.
    static bool IsValidUnicodeChar(char16_t c);

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_BaseDirectoryCatalog_Tag); }
    /// Writes the entry of the catalog member key. False in every case: callers do not look at it.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Reads one entry, opening the catalog when it is not open (and committing it afterwards). False only without an
    /// element. The catalog member key stays as it was.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Rewrites the entry of replacement key B.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;

private:
    void ReadMember(TF_XML_Results& xml, TF_XML_Result* element, DBBaseDirectoryCatalog& catalog);
};

}  // namespace Zelto
