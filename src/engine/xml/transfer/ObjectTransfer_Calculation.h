#pragma once

#include <cstdint>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBFileUser;
class DBTableAliasCatalog;
class DBTableFieldNameRemap;
class IObjectTransfer;
class TF_XML_Result;
class TF_XML_Results;
class Text;

/// Writes the text of a calculation into a transfer document, and turns such text back into a calculation that
/// parses in the destination file. Owns nothing; used by one thread at a time.
class ObjectTransfer_Calculation {
public:
    /// What a chunk of a design report's chunk list holds, when it is no field.
    enum class ChunkType : uint8_t {
        kPlainText = 0,
        kFunction = 1,  ///< a built-in function, a Get() parameter, or a custom function that is missing
        kCustomFunction = 2,
        kVariable = 3,
        kComment = 4,
        kPluginFunction = 5,
    };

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
    /// comment when `commentOutOnError`, and is reported to the transfer object for a later attempt unless no file
    /// could keep it (DBCalcParse::ExceedsLimits). Returns the error of the parse.
    static Error DeserializeFromXML(unistring& text, const DBTableAliasCatalog& occurrences,
                                    const HBAbstractKey& context, bool commentOutOnError, bool secondParse,
                                    const DBTableFieldNameRemap* remap, IObjectTransfer* transfer);

    /// Appends to `parent` the chunk list of the calculation, its chunks and a check value of its tokens, and, with a
    /// transfer object, the reference of the context occurrence. Returns the check value; empty for a null parent. A
    /// calculation that does not tokenise gets an empty list and the check value of nothing.
    unistring SerializeChunkListIntoXML(const Text& calculation, const HBAbstractKey& context, TF_XML_Result* parent,
                                        IObjectTransfer* transfer) const;

private:
    const DBFileUser& mFile;
    TF_XML_Results& mXML;
    const DBTableFieldNameRemap* mRemap;
};

}  // namespace Zelto
