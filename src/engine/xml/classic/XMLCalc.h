#pragma once

#include "datacore/calc/DBUnTokenizeFunctor.h"
#include "datacore/schema/DBTableAlias.h"
#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

class ByteBuffer;
class DBFileUser;
class DBTableAliasCatalog;
class DBTableFieldNameRemap;
class ObjectTransferXMLVersion;
class TF_XML;
class Text;

/// Writes a calculation as XML: as a "Calculation" element that holds its text, as a "DisplayCalculation" element of
/// chunks that tell plain text, functions, custom functions and fields apart, or as text for a clipboard buffer; and
/// reads the text of a "Calculation" element back into stored form. Lives for one item, on the caller's thread.
class XMLCalc {
public:
    /// The kind of a chunk of plain text or of a function name.
    enum ChunkType : uint8_t { kNoRef = 0, kFunctionRef = 1, kCustomFunctionRef = 2 };

    /// Set by the item exchange while a member writes itself into a tree that is read back without being parsed. The
    /// "Calculation" elements written meanwhile hold the text itself, in a CDATA section where one can hold it, as
    /// the readers of such a tree take it. The thread's own, as the exchange runs on its session's thread.
    static inline thread_local bool sDDR1Processing = false;

    /// Names are resolved in `file`; elements go into the tree. Both must outlive the object.
    XMLCalc(const DBFileUser& file, RefCountedObjPtr<TF_XML_Results>& results) : mFile(file), mResults(results) {}

    /// Appends the "Calculation" element with the text, under `parent` or as a new top-level element. Null for an
    /// empty calculation unless `always`.
    TF_XML_Result* GetNode(const Text& calc, TF_XML_Result* parent, bool always) const;
    /// Appends the "DisplayCalculation" element, also for an empty calculation, with the names resolved from the
    /// occurrence. A text that does not scan leaves the element without chunks.
    TF_XML_Result* GetChunkNodes(const Text& calc, const HBSerialKey<5>& tableOccurrence, TF_XML_Result* parent) const;
    /// The calculation in the object-transfer grammar. Null for an empty calculation unless `always`.
    TF_XML_Result* GetXMLNode(const Text& calc, TF_XML_Result* parent, const ObjectTransferXMLVersion& version,
                              bool always, const unistring& extra) const;

    /// Turns the text of a "Calculation" element into stored text in place (see XMLGetCalcData) and drops the error.
    static void TranslateFromXML(unistring& calc, DBTableAliasCatalog& occurrences,
                                 const HBSerialKey<5>& tableOccurrence, bool commentOut, bool tableBound,
                                 const DBTableFieldNameRemap* remap);
    /// The same in this object's file, with its remap.
    void TranslateFromXML(unistring& calc, const HBSerialKey<5>& tableOccurrence, bool commentOut,
                          bool tableBound) const;
    void SetRemap(const DBTableFieldNameRemap* remap) { mRemap = remap; }

    /// Appends `<Calculation index="N">text</Calculation>` as UTF-8, the index only when one is given.
    static void TranslateToXML(const Text& calc, ByteBuffer& out, const short* index);
    /// Appends the "DisplayCalculation" element as UTF-8 markup, names resolved without an occurrence.
    void TranslateToDDRDisplayXML(const TF_XML* xml, const Text& calc, ByteBuffer& out) const;

private:
    const DBFileUser& mFile;
    RefCountedObjPtr<TF_XML_Results>& mResults;
    const DBTableFieldNameRemap* mRemap = nullptr;
};

/// Receives the tokens of a calculation and writes them as chunks under a "DisplayCalculation" element. Plain pieces
/// in a row make one chunk, the last of which is written when the functor is destroyed.
class TF_XML_Calc_Functor : public DBUnTokenizeFunctor {
public:
    TF_XML_Calc_Functor(const DBFileUser& file, RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* display);
    ~TF_XML_Calc_Functor() override;

    void operator()(DBOpcode token, const unistring& text, const DBCalc* operand) override;
    void operator()(DBOpcode token, const unistring& text, const DBFieldSpec& field) override;

    /// A "Chunk" of the type; null, writing nothing, for an empty text unless `force`.
    TF_XML_Result* CreateChunk(std::u16string_view type, const unistring& text, bool force);
    /// Writes the pending text, then a chunk of the function's name. Nothing for plain text or an empty name.
    void MakeChunk(XMLCalc::ChunkType type, const unistring& text);
    /// Writes the pending text, then a "FieldRef" chunk that holds the field's "Field" element.
    void MakeChunk(const DBFieldSpec& field);

private:
    void FlushPendingText();

    const DBFileUser& mFile;
    RefCountedObjPtr<TF_XML_Results>& mResults;
    TF_XML_Result* mDisplay;
    unistring mPendingText;
    HBAbstractKey mTableOccurrenceKey = KUnknown;
    DBTableAlias mTableOccurrence;
};

}  // namespace Zelto
