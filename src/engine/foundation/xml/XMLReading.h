#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

class DBTableAliasCatalog;
class DBTableFieldNameRemap;

// What the readers of the XML grammars share when they take values out of a tree.

/// Copies the attribute's value. False, with `value` untouched, when it is missing, or is empty and that is not
/// accepted.
bool XMLGetNodeAttribute(const RefCountedObjPtr<TF_XML_Results>& results, const TF_XML_Result* node,
                         std::u16string_view name, unistring& value, bool acceptEmpty);
bool XMLGetNodeAttribute(const RefCountedObjPtr<TF_XML_Results>& results, const TF_XML_Result* node, const char* name,
                         unistring& value, bool acceptEmpty);

/// When a CDATA section opens at the first or second character, keeps what follows its marker, less the last three
/// characters.
void XMLStripCDATASectionTags(unistring& text);

/// Turns CR LF, LF CR and LF into the carriage return of stored text.
void XMLInternalizeLineEndings(unistring& text);

/// Turns the text of a calculation read from XML into its stored text, with the names that `remap` (which may be null)
/// gives its tables and fields, and returns the error of parsing it for the table occurrence. With `commentOutOnError`
/// a text that does not parse becomes a comment, so that it can still be stored. The language is the same whether or
/// not the calculation is `tableBound` (`DBCalcOption::kTableBound`). Where the text names what the file lacks,
/// `unresolved` (when given) receives that name as the text writes it (`DBCalcParse::GetUnresolvedName`).
Error XMLGetCalcData(unistring& calculation, const DBTableAliasCatalog& tableOccurrences,
                     const HBSerialKey<5>& tableOccurrenceKey, bool commentOutOnError, bool tableBound,
                     const DBTableFieldNameRemap* remap, unistring* unresolved = nullptr);

/// A formula that a document brings, turned into stored text in place by XMLGetCalcData for `tableOccurrenceKey`, kept
/// as a comment when it does not parse here. Gives the error that the reader logs, with `asWritten` as the entry's
/// parameter: the name that did not resolve, as the document writes it, where the formula names what the file lacks,
/// else the formula as the document writes it. The error is, with `noteUnread`, any error of the parser, else only
/// one that says that no file could keep the formula as written (`DBCalcParse::ExceedsLimits`), which fails the
/// reading. None otherwise.
Error XMLReadDocumentCalc(unistring& calculation, const DBTableAliasCatalog& tableOccurrences,
                          const HBSerialKey<5>& tableOccurrenceKey, const DBTableFieldNameRemap* remap, bool noteUnread,
                          unistring& asWritten);

/// The bytes of a node's hexadecimal value, which may stand in CDATA markers. Null, and a size of 0, without a value.
std::unique_ptr<uint8_t[]> XMLGetDecodedNodeData(const RefCountedObjPtr<TF_XML_Results>& results,
                                                 const TF_XML_Result* node, uint32_t& size);

/// Decodes the bytes of a whole document as the parser decodes a document file: by its byte order mark, else by how
/// its first characters are written, else by the encoding that its declaration names, else as UTF-8. The mark is
/// dropped; the declaration stays. `encoding` is the name of the encoding read, as the document gives it, and empty for
/// UTF-8 without a declaration. kInvalidEncoding when the bytes are not text of that encoding, kNotSupported when the
/// name is of no encoding known here; `text` is unset then.
Error DecodeXMLDocument(std::string_view bytes, unistring& text, std::string& encoding);
/// The bytes of a whole document that `DecodeXMLDocument` would read as UTF-8, without a byte order mark: a document
/// that has no mark or first characters of another encoding and whose declaration names UTF-8 or no encoding, which a
/// parser reads from its bytes as they stand. Empty for any other document, and for bytes that are not UTF-8.
std::string_view PlainUTF8Document(std::string_view bytes);
/// Whether `PlainUTF8Document` would take the bytes of the file, which are read a piece at a time, so that a large
/// document need not stand in memory whole to be found plain. The file's errors as `File::ReadAll` gives them.
Error IsPlainUTF8DocumentFile(const UniversalPath& path, bool& plain);

/// Compares one string, which must outlive it, exactly with UTF-8 literals.
class DOMLikeEqual_ {
public:
    explicit DOMLikeEqual_(const unistring& subject) : mSubject(&subject) {}

    bool equals(const char* text) const { return *mSubject == unistring::FromUTF8(text); }

private:
    const unistring* mSubject;
};

}  // namespace Zelto
