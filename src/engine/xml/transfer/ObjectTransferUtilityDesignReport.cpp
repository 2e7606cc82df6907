// The design-report section of whole-file documents: the chunk lists of calculations, the texts of steps and the data
// sources of fields, each an entry that the items refer to by name. Without a "DDR_INFO" element none is written.

#include "engine/xml/transfer/ObjectTransferUtility.h"

#include <exception>
#include <memory>

#include "basekit/crypto/CRCContext.h"
#include "basekit/locale/Locale.h"
#include "basekit/stream/StringSwapStream.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcScan.h"
#include "datacore/calc/DBOpcode.h"
#include "datacore/calc/DBUnTokenizeFunctor.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "engine/xml/transfer/ObjectTransfer_Calc_Functor.h"
#include "engine/xml/transfer/ObjectTransfer_Calculation.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/common.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;
using ChunkType = ObjectTransfer_Calculation::ChunkType;

constexpr std::u16string_view kHashAttribute = kXMLEngine_hash_Attribute;
// Entries are elements named after their item. An XML element name may not begin with a digit but
// may begin with an underscore, so item "42" becomes element "_42".
constexpr std::u16string_view kEntryPrefix = u"_";

/// The tokens whose text joins the plain text around them: punctuation, operators, white space, numbers and literals.
bool IsPlainToken(DBOpcode token) {
    using enum DBOpcode;
    // A token that is not listed here gets a chunk of its own. A new operator or literal opcode
    // has to be added, or the functor's default case will show it as a function.
    switch (token) {
        case kSeparator:
        case kOpenParenthesis:
        case kCloseParenthesis:
        case kOpenBracket:
        case kCloseBracket:
        case kData:
        case kNumber:
        case kScientificNumber:
        case kTextLiteral:
        case kAdd:
        case kSubtract:
        case kMultiply:
        case kDivide:
        case kPower:
        case kJoin:
        case kPilcrow:
        case kLess:
        case kLessEqual:
        case kEqual:
        case kGreater:
        case kNotEqual:
        case kLessEqualSign:
        case kGreaterEqual:
        case kNotEqualSign:
        case kGreaterEqualSign:
        case kComma:
        case kGetParameter:  // as an opcode; the untokeniser hands Get() parameters on as functions
            return true;
        default: return false;
    }
}

// Plain text leaves the switch and shares the final return, which also catches any value without a
// case of its own.
std::u16string_view ChunkTypeName(ChunkType type) {
    switch (type) {
        case ChunkType::kFunction: return kXMLEngine_FunctionRef_Value;
        case ChunkType::kCustomFunction: return kXMLEngine_CustomFunctionRef_Value;
        case ChunkType::kVariable: return kXMLEngine_VariableReference_Value;
        case ChunkType::kComment: return kXMLEngine_Comment_Tag;
        case ChunkType::kPluginFunction: return kXMLEngine_PluginFunctionRef_Value;
        case ChunkType::kPlainText: break;
    }
    return kXMLEngine_NoRef_Value;
}

/// The section's "ObjectList", made on first use.
Node* ObjectListOf(TF_XML_Results& xml, Node* section) {
    if (Node* list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, section)) return list;
    return xml.AddChild(kXMLEngine_ObjectList_Tag, {}, section);
}

// Because of the prefix the result is never empty, even for an empty item name. EmbedDDRREF can
// therefore read an empty entry name as the sign that no entry could be made.
unistring EntryName(const unistring& itemName) { return unistring(kEntryPrefix) + itemName; }

/// The readable text of a calculation as the untokeniser of the transfer rebuilds it; empty when it does not tokenise.
Text RebuildText(IObjectTransfer* transfer, const Text& calculation, const HBAbstractKey& context,
                 const DBFileUser& file) {
    // The functor appends to this text while the tokens are read, so it may be half filled when an
    // error turns up. The failing paths return a new empty text instead of it.
    Text rebuilt;
    try {
        DBCalcScan scanner(file.GetLocale(), file.GetTableAliasCatalog());
        StringSwapStream tokens;
        if (scanner.Tokenize(tokens, calculation.view(), context)) return {};
        DBAppendStringsFunctor append(rebuilt);
        if (ObjectTransferUtility::UnTokenizeToFunctor(transfer, tokens, append, scanner, file)) return {};
    } catch (const std::exception&) {
        return {};
    }
    return rebuilt;
}

}  // namespace

// Plain text is held back until another kind of chunk follows, so the end of a calculation is
// still waiting here. In "Abs(T::x)+1" the final ")+1" is written only by this flush. The document
// and the chunk list must therefore outlive the functor.
ObjectTransfer_Calc_Functor::~ObjectTransfer_Calc_Functor() { FlushText(); }

// Called once for each token that is not a field. Plain tokens are taken out first, the switch
// sorts the rest, and any opcode without a case counts as a function.
void ObjectTransfer_Calc_Functor::operator()(DBOpcode token, const unistring& text, const DBCalc*) {
    if (IsPlainToken(token)) return MakeChunk(ChunkType::kPlainText, text);
    switch (token) {
        case DBOpcode::kSymbol:
        case DBOpcode::kVariableRepetition:
        case DBOpcode::kScopedVariable: return MakeChunk(ChunkType::kVariable, text);
        case DBOpcode::kBlockComment:
        case DBOpcode::kLineComment: return MakeChunk(ChunkType::kComment, text);
        // The placeholder is recognised by comparing localized text, so this works only if the
        // text was produced with the same strings that Localized returns here.
        case DBOpcode::kCustomFunction: {
            // A call of a missing function shows a placeholder, which names no custom function.
            const bool missing =
                text == Localized(StringId::kMissingFunction) || text == Localized(StringId::kPrivateFunction);
            return MakeChunk(missing ? ChunkType::kFunction : ChunkType::kCustomFunction, text);
        }
        case DBOpcode::kPluginFunction: return MakeChunk(ChunkType::kPluginFunction, text);
        default: return MakeChunk(ChunkType::kFunction, text);
    }
}

void ObjectTransfer_Calc_Functor::operator()(DBOpcode, const unistring&, const DBFieldSpec& field) { MakeChunk(field); }

// Empty text makes no chunk unless it is forced. Field chunks use the force, since their content
// is a child element and not text. A null result means that nothing was added.
Node* ObjectTransfer_Calc_Functor::CreateChunk(std::u16string_view type, const unistring& text, bool force) {
    if (!mChunkList || (text.empty() && !force)) return nullptr;
    Node* chunk = mXML.AppendChild(kXMLEngine_Chunk_Tag, text, mChunkList);
    mXML.SetAttribute(kXMLEngine_type_Attribute, type, chunk);
    return chunk;
}

// Plain text is only gathered here, so the tokens "(", "1" and "+" end up as the single chunk
// "(1+" and not as three.
void ObjectTransfer_Calc_Functor::MakeChunk(ChunkType type, const unistring& text) {
    if (type == ChunkType::kPlainText) {
        mGathered += text;
        return;
    }
    // Every other chunk ends the plain text before it, comments and plug-in calls too: the operators and literals
    // gathered so far stay in the list.
    FlushText();
    CreateChunk(ChunkTypeName(type), text, false);
}

void ObjectTransfer_Calc_Functor::MakeChunk(const DBFieldSpec& field) {
    // The flush has to come before the field's chunk is made, or the text that stands before the
    // field would follow it in the list.
    FlushText();
    Node* chunk = CreateChunk(kXMLEngine_FieldRef_Value, {}, true);
    if (!chunk) return;
    const ObjectTransferXMLVersion version(ObjectTransferUtility::GetVersion(mXML));
    // The field reference is written by a transfer object for fields, made for the document's own
    // version. It is needed only during the call below and is released when this method returns.
    const std::unique_ptr<ObjectTransferBase> fields =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_Fields, version, nullptr);
    ObjectTransferUtility::EmbedFieldReference(fields.get(), mXML, chunk, field, mFile, false, false);
}

// With nothing gathered no chunk is made, so two neighbouring functions get no empty chunk between
// them. The text is cleared so that the next flush does not write it a second time.
void ObjectTransfer_Calc_Functor::FlushText() {
    CreateChunk(kXMLEngine_NoRef_Value, mGathered, false);
    mGathered.clear();
}

// Tokenises the calculation, lets the functor turn the tokens into chunks under a new list and
// returns the hash that it also sets on the list. A calculation that does not tokenise leaves the
// list empty but still gets a hash, that of no bytes.
unistring ObjectTransfer_Calculation::SerializeChunkListIntoXML(const Text& calculation, const HBAbstractKey& context,
                                                                Node* parent, IObjectTransfer* transfer) const {
    if (!parent) return {};
    Node* list = mXML.AppendChild(kXMLEngine_ChunkList_Tag, {}, parent);
    // The functor adds its last plain text when it is destroyed, which happens as this method
    // returns, after the hash has been set. The order within the list is not affected, as nothing
    // else adds to it.
    ObjectTransfer_Calc_Functor functor(mFile, mXML, list);
    CRCContext crc;
    const DBCalcScan scanner(mFile.GetLocale(), mFile.GetTableAliasCatalog());
    StringSwapStream tokens;
    if (!scanner.Tokenize(tokens, calculation.view(), context)) {
        (void)scanner.UnTokenizeToFunctor(tokens, functor);
        // The hash covers the bytes of the tokens and not the chunks, so it does not depend on how
        // the text is divided into chunks.
        const ByteBuffer& bytes = tokens.GetBytes();
        crc.Update(bytes.data(), bytes.size());
    }
    // The occurrence that serves as context is written beside the list, not in it, and only if a
    // transfer is given.
    if (transfer) {
        ObjectTransferUtility::EmbedTableAliasReference(transfer, mXML, parent, mFile.GetTableAliasCatalog(), &context,
                                                        false);
    }
    const unistring hash = crc.Finalize().ConvertDataToBase16String();
    mXML.SetAttribute(kHashAttribute, hash, list);
    return hash;
}

// Makes the chunk-list entry for an item and puts a reference to it into the element. The
// calculation is first rebuilt as text and then tokenised again for the chunks. If rebuilding
// fails, the entry is still made, with an empty list.
Node* ObjectTransferUtility::EmbedCalculation_ChunksOnly(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                         const Text& calculation, const HBAbstractKey& context,
                                                         const DBFileUser& file, const unistring& itemName) {
    if (!element || !transfer) return nullptr;
    const Text rebuilt = RebuildText(transfer, calculation, context, file);
    unistring entryName;
    Node* entry = CreateChunkListDDRInfoNodeFor(entryName, xml, itemName);
    // An item name that has its entry already gets a reference to it, without a hash.
    unistring hash;
    if (entry) {
        hash = ObjectTransfer_Calculation(file, xml).SerializeChunkListIntoXML(rebuilt, context, entry, transfer);
        xml.SetAttribute(kHashAttribute, hash, entry);
    }
    // Without a design report the entry name is still empty, and this call then adds nothing and
    // returns null.
    return EmbedDDRREF(entryName, kXMLEngine_ChunkList_Tag, hash, kHashAttribute, element, xml);
}

// Finds or makes the section of one kind, so that all its entries share a single element. The
// design-report element must already be known to the document when items are written; otherwise
// this returns null and the callers leave out both entry and reference.
Node* ObjectTransferUtility::CreateDDRInfoNodeSection(const unistring& sectionName, TF_XML_Results& xml) {
    Node* ddr = xml.GetQuickMappedNode(kXMLEngine_DDR_INFO_Tag);
    if (!ddr) return nullptr;
    if (Node* section = xml.GetNextChildByName(sectionName, ddr)) return section;
    return xml.AddChild(sectionName, {}, ddr);
}

// Null has two meanings, which the entry name tells apart: it is left untouched when there is no
// section, and filled in when the entry exists already.
Node* ObjectTransferUtility::CreateChunkListDDRInfoNodeFor(unistring& entryName, TF_XML_Results& xml,
                                                           const unistring& itemName) {
    Node* section = CreateDDRInfoNodeSection(unistring(kXMLEngine_Calculation_Tag), xml);
    if (!section) return nullptr;
    Node* list = ObjectListOf(xml, section);
    // The name must be set before the test for an existing entry, because the caller needs it to
    // refer to that entry.
    entryName = EntryName(itemName);
    if (xml.GetNextChildByName(entryName, list)) return nullptr;
    Node* entry = xml.AddChild(entryName, {}, list);
    xml.SetAttribute(kXMLEngine_datatype_Attribute, kXMLEngine_ChunkList_Tag, entry);
    return entry;
}

// The reference holds the entry's name as its text and repeats the hash beside the kind of entry.
// The hash may be empty, as it is for a chunk list that was written earlier.
Node* ObjectTransferUtility::EmbedDDRREF(const unistring& entryName, const unistring& kind, const unistring& hashValue,
                                         const unistring& hashAttribute, Node* element, TF_XML_Results& xml) {
    if (!element || entryName.empty()) return nullptr;
    Node* reference = xml.AddChild(kXMLEngine_DDRREF_Tag, entryName, element);
    xml.SetAttribute(hashAttribute, hashValue, reference);
    xml.SetAttribute(kXMLEngine_kind_Attribute, kind, reference);
    return reference;
}

// Stores a step's text under the item's name and refers to it from the element. The hash comes
// from the caller and is set unchanged on both the entry and the reference.
Node* ObjectTransferUtility::EmbedScript_StepTextOnly(TF_XML_Results& xml, Node* element, const unistring& stepText,
                                                      const unistring& hash, const unistring& itemName) {
    if (!element) return nullptr;
    unistring entryName;
    if (Node* section = CreateDDRInfoNodeSection(unistring(kXMLEngine_Script_Tag), xml)) {
        entryName = EntryName(itemName);
        // Always a new entry, even for a name that has one.
        Node* entry = xml.AddChild(entryName, stepText, ObjectListOf(xml, section));
        xml.SetAttribute(kXMLEngine_datatype_Attribute, kXMLEngine_StepText_Tag, entry);
        xml.SetAttribute(kHashAttribute, hash, entry);
    }
    return EmbedDDRREF(entryName, kXMLEngine_StepText_Tag, hash, kHashAttribute, element, xml);
}

// The source's name, id and UUID are set on the entry itself, without a child element. As with
// step texts, a repeated item name gets another entry, whereas chunk lists reuse the first one.
Node* ObjectTransferUtility::EmbedExternal_DataSourceReferenceOnly(IObjectTransfer* transfer, TF_XML_Results& xml,
                                                                   Node* element, const HBAbstractKey& dataSource,
                                                                   const DBFileUser& file, const unistring& hash,
                                                                   bool placeholder, const unistring& itemName) {
    if (!element) return nullptr;
    unistring entryName;
    if (Node* section = CreateDDRInfoNodeSection(unistring(kXMLEngine_FieldReference_Tag), xml)) {
        entryName = EntryName(itemName);
        Node* entry = xml.AddChild(entryName, {}, ObjectListOf(xml, section));
        SetDataSourceAttributes(transfer, xml, entry, dataSource, file, placeholder);
        xml.SetAttribute(kXMLEngine_datatype_Attribute, kXMLEngine_DataSourceReference_Tag, entry);
        xml.SetAttribute(kHashAttribute, hash, entry);
    }
    // The name is empty if there was no section, in which case no reference is written either.
    return EmbedDDRREF(entryName, kXMLEngine_DataSourceReference_Tag, hash, kHashAttribute, element, xml);
}

}  // namespace Zelto
