#pragma once

#include "basekit/text/unistring.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBFileUser;
class DBTableAliasCatalog;
class DBTableFieldNameRemap;
class IObjectTransfer;
class TF_XML_Result;
class TF_XML_Results;

/// Writes the text of a calculation into a transfer document, and turns such text back into a calculation that
/// parses in the destination file. Owns nothing; used by one thread at a time.
class ObjectTransfer_Calculation {
public:
    /// The file's catalogs are those that the calculation names. The remap may be null.
    ObjectTransfer_Calculation(const DBFileUser& file, TF_XML_Results& xml,
                               const DBTableFieldNameRemap* remap = nullptr)
        : mFile(file), mXML(xml), mRemap(remap) {}

    /// Appends the element with the text, in a CDATA section where that is safe; nothing for an empty text unless
    /// `writeWhenEmpty`. The context is not written. Returns the element, or null.
    TF_XML_Result* SerializeDisplayTextIntoXML(const unistring& text, const HBAbstractKey& context,
                                               TF_XML_Result* parent, std::u16string_view elementName,
                                               bool writeWhenEmpty) const;

    /// Turns the text of a document into calculation text: line ends become carriage returns and a CDATA wrapper
    /// goes; with a remap the names are those that it gives. Text that does not parse in the file becomes a block
    /// comment when `commentOutOnError`, and is reported to the transfer object for a later attempt.
    static void DeserializeFromXML(unistring& text, const DBTableAliasCatalog& occurrences,
                                   const HBAbstractKey& context, bool commentOutOnError, bool secondParse,
                                   const DBTableFieldNameRemap* remap, IObjectTransfer* transfer);

private:
    const DBFileUser& mFile;
    TF_XML_Results& mXML;
    const DBTableFieldNameRemap* mRemap;
};

}  // namespace Zelto
