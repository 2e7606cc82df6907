#pragma once

#include "basekit/text/unistring.h"
#include "datacore/calc/DBUnTokenizeFunctor.h"
#include "engine/xml/transfer/ObjectTransfer_Calculation.h"

namespace Zelto {

class DBFileUser;
class TF_XML_Result;
class TF_XML_Results;

/// Cuts a formula, token by token, into the typed chunks of a design report's chunk list: plain text between
/// references, fields, functions, variables, comments and plug-in calls, appended to a "ChunkList" element in formula
/// order. Plain text is gathered until a reference ends it; what is left when the functor goes is the last chunk.
class ObjectTransfer_Calc_Functor : public DBUnTokenizeFunctor {
public:
    using ChunkType = ObjectTransfer_Calculation::ChunkType;

    /// The file gives the names of fields; the tree and the list must outlive the functor.
    ObjectTransfer_Calc_Functor(const DBFileUser& file, TF_XML_Results& xml, TF_XML_Result* chunkList)
        : mFile(file), mXML(xml), mChunkList(chunkList) {}
    ObjectTransfer_Calc_Functor(const ObjectTransfer_Calc_Functor&) = delete;
    ObjectTransfer_Calc_Functor& operator=(const ObjectTransfer_Calc_Functor&) = delete;
    /// Writes the text gathered last.
    ~ObjectTransfer_Calc_Functor() override;

    void operator()(DBOpcode token, const unistring& text, const DBCalc* operand) override;
    void operator()(DBOpcode token, const unistring& text, const DBFieldSpec& field) override;

    /// Appends a "Chunk" of that type; nothing for an empty text unless `force`. Returns the chunk or null.
    TF_XML_Result* CreateChunk(std::u16string_view type, const unistring& text, bool force);
    /// Plain text joins what is gathered; every other chunk first writes that as a plain chunk of its own.
    void MakeChunk(ChunkType type, const unistring& text);
    /// A field chunk, with the field's reference inside it.
    void MakeChunk(const DBFieldSpec& field);

private:
    /// Writes the gathered text as a plain chunk, when there is any, and starts gathering anew.
    void FlushText();

    const DBFileUser& mFile;
    TF_XML_Results& mXML;
    TF_XML_Result* mChunkList;
    unistring mGathered;
};

}  // namespace Zelto
