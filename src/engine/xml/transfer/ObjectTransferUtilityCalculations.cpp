// Calculations in transfer documents: their readable text, their context and how they parse on the way back.

#include "engine/xml/transfer/ObjectTransfer_Calculation.h"

#include <algorithm>
#include <new>
#include <vector>

#include "basekit/core/ErrorString.h"
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcParse.h"
#include "datacore/calc/DBUnTokenizeFunctor.h"
#include "datacore/catalog/IObjectTransfer.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "engine/xml/transfer/ObjectTransferText.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

constexpr std::u16string_view kCommentOpening = u"/* ";
constexpr std::u16string_view kCommentClosing = u" */";

/// Formulas in documents are written in the conventions of the file that they come from, as the file gives their
/// texts, and read in those of the file that they go into: its own, fixed when it was made, whatever the machine's.
const Locale& TransferFormulaLocale(const DBFileUser& file) { return file.GetLocale(); }

/// The text of the calculation as the document spells it: names, and with a strings manager their ids, from the file;
/// empty when the calculation cannot be taken apart.
bool RebuildText(IObjectTransfer* transfer, const Text& calculation, const HBAbstractKey& context,
                 const DBFileUser& file, Text& rebuilt) {
    const DBCalcScan scanner(TransferFormulaLocale(file), file.GetTableAliasCatalog());
    SwapOStream written;
    if (scanner.Tokenize(written, calculation.GetString(), context)) return false;
    try {
        SwapIStream tokens(written.TakeBytes());
        DBAppendStringsFunctor append(rebuilt);
        return ObjectTransferUtility::UnTokenizeToFunctor(transfer, tokens, append, scanner, file).IsOK();
    } catch (...) {
        // Whatever went wrong, the calculation's own text serves.
        return false;
    }
}

/// The element that holds the text and the context: for a tooltip the "Calculation" inside it, when that has a text.
const TF_XML_Result* FindCalculationElement(const TF_XML_Results& xml, const TF_XML_Result* named,
                                            std::u16string_view elementName) {
    if (unistring(elementName).CaseInsensitiveEqual(kXMLEngine_Tooltip_Tag)) {
        const TF_XML_Result* nested = xml.GetNextChildByName(kXMLEngine_Calculation_Tag, named);
        if (xml.GetNextChildByName(kXMLEngine_Text_Tag, nested)) return nested;
    }
    return named;
}

}  // namespace

TF_XML_Result* ObjectTransfer_Calculation::SerializeDisplayTextIntoXML(const unistring& text, const HBAbstractKey&,
                                                                       TF_XML_Result* parent,
                                                                       std::u16string_view elementName,
                                                                       bool writeWhenEmpty) const {
    if (text.empty() && !writeWhenEmpty) return nullptr;
    const unistring value = text.empty() ? unistring() : unistring::WrapWithCDATAIfSafe(text, false);
    return mXML.AppendChild(elementName, value, parent);
}

Error ObjectTransfer_Calculation::DeserializeFromXML(unistring& text, const DBTableAliasCatalog& occurrences,
                                                     const HBAbstractKey& context, bool commentOutOnError,
                                                     bool /*secondParse*/, const DBTableFieldNameRemap* remap,
                                                     IObjectTransfer* transfer) {
    ObjectTransfer_ConvertLineEndings(text);
    DBCalcParse parser(TransferFormulaLocale(occurrences.GetFileUser()), occurrences);
    ObjectTransfer_StripCDATATag(text);

    if (remap) {
        parser.SetNameRemap(remap);
        SwapOStream written;
        if (parser.Tokenize(written, text, context).IsOK()) {
            SwapIStream tokens(written.TakeBytes());
            Text renamed;
            if (parser.UnTokenize(tokens, renamed).IsOK()) text = renamed.GetString();
        }
        // The text now holds the new names, which must not be renamed again.
        parser.SetNameRemap(nullptr);
    }

    // The grammar is the same for every purpose of a formula, so the text parses as it would in a field.
    Error error = parser.DoParse(text, context, DBBindingEnv());
    if (!error) return error;
    error = ObjectTransferUtility::NameUnresolved(error, parser.GetUnresolvedName(text));
    if (!commentOutOnError) return error;
    // A later attempt could only fail the same way.
    if (transfer && !DBCalcParse::ExceedsLimits(error)) {
        transfer->Replay_NoteStringData(text);
        transfer->Replay_FinalizeContext();
    }
    text = unistring(kCommentOpening) + text + kCommentClosing;
    return error;
}

namespace ObjectTransferUtility {

HBAbstractKey WrittenContext(const DBFileUser& file, const HBAbstractKey& context, const HBAbstractKey& table) {
    if (context.IsRealSerialKey() && !DBTableAlias::IsBaseTable(context) &&
        DBTableAlias(file.GetTableAliasCatalog(), context).Exists()) {
        return context;
    }
    const HBAbstractKey first = file.GetTableAliasCatalog().GetFirstTableAliasKey(table);
    return first == KUnknown ? context : first;
}

TF_XML_Result* EmbedCalculation(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                const Text& calculation, const HBAbstractKey& context, const DBFileUser& file,
                                std::u16string_view elementName, const unistring& designReportItemName) {
    if (!transfer || !parent) return nullptr;
    TF_XML_Result* element = xml.AddChild(elementName, {}, parent);
    if (element && unistring(elementName).CaseInsensitiveEqual(kXMLEngine_Tooltip_Tag)) {
        element = xml.AddChild(kXMLEngine_Calculation_Tag, {}, element);
    }
    if (!element) return nullptr;

    Text rebuilt;
    const bool isRebuilt = RebuildText(transfer, calculation, context, file, rebuilt);
    EmbedCalculation_ChunksOnly(transfer, xml, element, calculation, context, file, designReportItemName);
    ObjectTransfer_Calculation(file, xml).SerializeDisplayTextIntoXML(
        isRebuilt ? rebuilt.GetString() : calculation.GetString(), context, element, kXMLEngine_Text_Tag, false);
    if (GetTransferProcessingMode(transfer) != ObjectTransferProcessingMode::kDefaultFields) {
        EmbedTableAliasReference(transfer, xml, element, file.GetTableAliasCatalog(), &context, false);
    }
    return element;
}

namespace {

/// How one element names itself in a place: by its name attribute or, as a script is, by that of its own reference,
/// which stands first in it; empty for one that has neither. Only the first child is looked at, so that naming the
/// members of a long list costs no walk through it for each.
unistring NameInPlace(const TF_XML_Results& xml, const TF_XML_Result* holder) {
    unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, holder);
    if (name.empty()) {
        const TF_XML_Result* reference = xml.GetFirstChild(holder);
        if (reference && reference->name.CaseInsensitiveEqual(holder->name + u"Reference")) {
            name = xml.GetAttribute(kXMLEngine_name_Attribute, reference);
        }
    }
    return name.empty() ? unistring() : holder->name + u" \"" + name + u"\"";
}

}  // namespace

unistring DescribePlace(const TF_XML_Results& xml, const TF_XML_Result* element) {
    std::vector<unistring> places;
    for (const TF_XML_Result* holder = element; holder; holder = holder->parent) {
        if (unistring name = NameInPlace(xml, holder); !name.empty()) places.push_back(std::move(name));
    }
    std::ranges::reverse(places);
    return unistring::Join(places, u", ");
}

unistring DescribeMemberPlace(const TF_XML_Results& xml, const TF_XML_Result* element, const unistring& parentPlace) {
    const unistring own = NameInPlace(xml, element);
    if (own.empty() || parentPlace.empty()) return own.empty() ? parentPlace : own;
    return parentPlace + u", " + own;
}

void NoteCommentedOutCalculation(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                                 const Error& parsed) {
    if (transfer && parsed) transfer->CommentOutCalculation(DescribePlace(xml, element), parsed);
}

Error NameUnresolved(const Error& parsed, const unistring& name) {
    if (name.empty() || !DBCalcParse::NamesMissing(parsed)) return parsed;
    constexpr std::pair<Error::Code, ResourceId> kMessages[] = {
        {Error::kFieldMissing, StringId::kTransferFormulaFieldMissing},
        {Error::kTableMissing, StringId::kTransferFormulaTableMissing},
        {Error::kRelationshipMissing, StringId::kTransferFormulaRelationshipMissing},
        {Error::kCalcFunctionNotFound, StringId::kTransferFormulaFunctionMissing},
        {Error::kFunctionMissing, StringId::kTransferFormulaFunctionMissing},
    };
    const auto message = std::ranges::find(kMessages, parsed.GetCode(), &std::pair<Error::Code, ResourceId>::first);
    if (message == std::end(kMessages)) return parsed;
    return ErrorString(parsed.GetCode(), FormatLocalized(message->second, {name}));
}

bool ExtractCalculation(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* parent,
                        Text& calculation, HBAbstractKey& context, DBTableAliasCatalog& occurrences,
                        const DBFileUser& /*file*/, std::u16string_view elementName, const HBAbstractKey& unnamed) {
    const TF_XML_Result* named = parent ? xml.GetNextChildByName(elementName, parent) : nullptr;
    if (!named) return false;
    // Tooltips are written nested in every version, but older documents held the text directly.
    const TF_XML_Result* holder = FindCalculationElement(xml, named, elementName);
    const TF_XML_Result* textElement = xml.GetNextChildByName(kXMLEngine_Text_Tag, holder);
    if (!textElement) return false;

    // An add-on's formula reads in the occurrence that it brings, not in the file's own of the same UUID.
    context =
        ExtractTableAliasReference(transfer, xml, holder, occurrences, transfer ? transfer->GetOwnerID() : unistring());
    if (context == KUnknown) context = unnamed;
    unistring text = ObjectTransfer_ProcessReplacementTagValues(textElement->value);
    const Error error =
        ObjectTransfer_Calculation::DeserializeFromXML(text, occurrences, context, true, true, nullptr, transfer);
    NoteCommentedOutCalculation(transfer, xml, named, error);
    return calculation.Set(Text(std::move(text))).IsOK();
}

}  // namespace ObjectTransferUtility

}  // namespace Zelto
