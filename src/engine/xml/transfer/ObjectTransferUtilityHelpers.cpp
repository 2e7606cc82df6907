// Flag words, child elements and localised texts.

#include "basekit/text/DotStringsManager.h"
#include "datacore/catalog/IObjectTransfer.h"
#include "datacore/resource/DBResource.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/objects/ObjectFlags.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/logs.h"
#include "strings/transfer.h"

namespace Zelto::ObjectTransferUtility {

// Holds the small helpers that transfer code shares for reading words, adjusting flag words,
// finding or adding child elements and localising texts. The readers of booleans all go through
// ReadBooleanWord, which leaves a note in the XML results through NoteUnknownWord when an
// attribute holds some other word, and then reports no value. A missing or empty attribute is not
// noted, so callers see the same empty result for both cases, but only a wrong word leaves a
// trace. The remaining helpers keep no state of their own and work on the flags, elements or
// transfer passed in.
void NoteUnknownWord(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view attribute,
                     std::span<const std::u16string_view> words) {
    if (!element) return;
    const unistring word = xml.GetAttribute(attribute, element);
    if (word.empty()) return;
    const unistring place = TF_XML_Results::PlaceOf(*element) + u"/@" + unistring(attribute);
    xml.NoteTakenAs(element, FormatLocalized(StringId::kTransferUnknownWord,
                                             {unistring(attribute), place, word, ListWords(words)}));
}

// Joins the words with localised separators, the last pair with one of its own. For three words
// the common separator goes before the second and the last one before the third; a single word
// stands alone and an empty list gives an empty text.
unistring ListWords(std::span<const std::u16string_view> words) {
    unistring list;
    for (size_t index = 0; index < words.size(); ++index) {
        if (index > 0)
            list += Localized(index + 1 == words.size() ? StringId::kImportWordsLast : StringId::kImportWords);
        list += words[index];
    }
    return list;
}

namespace {

constexpr std::u16string_view kBooleanWords[] = {kXMLEngine_True_Value, kXMLEngine_False_Value};

// Has three outcomes: true, false, or no value when the element or attribute is missing or the
// word is unknown. That leaves the choice of a default to the caller.
std::optional<bool> ReadBooleanWord(const TF_XML_Results& xml, const TF_XML_Result* element,
                                    std::u16string_view attribute, bool ignoringCase) {
    if (!element) return std::nullopt;
    const unistring word = xml.GetAttribute(attribute, element);
    const auto is = [&](std::u16string_view value) {
        return ignoringCase ? word.CaseInsensitiveEqual(value) : word.view() == value;
    };
    if (is(kXMLEngine_True_Value)) return true;
    if (is(kXMLEngine_False_Value)) return false;
    NoteUnknownWord(xml, element, attribute, kBooleanWords);
    return std::nullopt;
}

}  // namespace

std::optional<bool> ReadBoolean(const TF_XML_Results& xml, const TF_XML_Result* element,
                                std::u16string_view attribute) {
    return ReadBooleanWord(xml, element, attribute, true);
}

// Differs from ReadBoolean in that the case of letters must match exactly; a word in another case
// is noted as unknown.
std::optional<bool> ReadBooleanAsWritten(const TF_XML_Results& xml, const TF_XML_Result* element,
                                         std::u16string_view attribute) {
    return ReadBooleanWord(xml, element, attribute, false);
}

// Folds "no value" into false. Callers that must tell a missing attribute from a written false
// need ReadBoolean.
bool IsTrue(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view attribute) {
    return ReadBoolean(xml, element, attribute).value_or(false);
}

void RemoveInternalFlags(uint32_t& flags) { flags &= ~ObjectFlag::InternalFlagSet; }

void RemoveAutoResizingFlags(uint32_t& flags) {
    // All anchors are cleared before the default ones are set, so the result has exactly the
    // default anchors whatever was there before. Other flags are kept.
    flags = (flags & ~ObjectFlag::kAllAnchors) | ObjectFlag::kDefaultAnchors;
}

// Finds or creates, so repeated calls with one name share a single child instead of adding
// duplicates.
TF_XML_Result* EmbedChildNode(TF_XML_Results& xml, TF_XML_Result* element, std::u16string_view name) {
    if (!element) return nullptr;
    if (TF_XML_Result* child = xml.GetNextChildByName(name, element)) return child;
    return xml.AddChild(name, {}, element);
}

TF_XML_Result* EmbedChildNodeFromRoot(TF_XML_Results& xml, TF_XML_Result* root, std::u16string_view firstName,
                                      std::u16string_view secondName) {
    // Accepts only a real root, one without a parent. The first-level child must exist already: if
    // it doesn't, the call below gets null and returns null, and only the second level is ever
    // created.
    if (!root || root->parent) return nullptr;
    return EmbedChildNode(xml, xml.GetNextChildByName(firstName, root), secondName);
}

unistring GetLocalizedTextIfNeeded(IObjectTransfer* transfer, const unistring& text, std::u16string_view firstKeyPart,
                                   std::u16string_view secondKeyPart) {
    const std::shared_ptr<DotStringsManager> strings = transfer ? transfer->GetStringsManager() : nullptr;
    // Without a strings manager, or in this one mode, the text goes into the document as it is and
    // no entry is made in the map.
    if (!strings || GetTransferProcessingMode(transfer) == ObjectTransferProcessingMode::kSnippetOther) return text;
    // Folder ends and separators are the same in every language.
    if (text.CaseInsensitiveEqual(kXMLEngine_ZeltoFolderEnd_Symbol) ||
        text.CaseInsensitiveEqual(kXMLEngine_ZeltoListSeparator_Symbol)) {
        return text;
    }
    unistring key(firstKeyPart);
    key += secondKeyPart;
    // The key is the two parts joined directly, with no separator added here, so callers must
    // choose parts that stay distinct once joined.
    return DotStringsManager::SetValueToMap(key, text, true, strings.get());
}

}  // namespace Zelto::ObjectTransferUtility
