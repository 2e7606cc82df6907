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

namespace Zelto::ObjectTransferUtility {

void NoteUnknownWord(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view attribute) {
    if (!element) return;
    const unistring word = xml.GetAttribute(attribute, element);
    if (word.empty()) return;
    const unistring place = TF_XML_Results::PlaceOf(*element) + u"/@" + unistring(attribute);
    xml.NoteTakenAs(element, FormatLocalized(StringId::kTransferUnknownWord, {unistring(attribute), place, word}));
}

void RemoveInternalFlags(uint32_t& flags) { flags &= ~ObjectFlag::InternalFlagSet; }

void RemoveAutoResizingFlags(uint32_t& flags) {
    flags = (flags & ~ObjectFlag::kAllAnchors) | ObjectFlag::kDefaultAnchors;
}

TF_XML_Result* EmbedChildNode(TF_XML_Results& xml, TF_XML_Result* element, std::u16string_view name) {
    if (!element) return nullptr;
    if (TF_XML_Result* child = xml.GetNextChildByName(name, element)) return child;
    return xml.AddChild(name, {}, element);
}

TF_XML_Result* EmbedChildNodeFromRoot(TF_XML_Results& xml, TF_XML_Result* root, std::u16string_view firstName,
                                      std::u16string_view secondName) {
    if (!root || root->parent) return nullptr;
    return EmbedChildNode(xml, xml.GetNextChildByName(firstName, root), secondName);
}

unistring GetLocalizedTextIfNeeded(IObjectTransfer* transfer, const unistring& text, std::u16string_view firstKeyPart,
                                   std::u16string_view secondKeyPart) {
    const std::shared_ptr<DotStringsManager> strings = transfer ? transfer->GetStringsManager() : nullptr;
    if (!strings || GetTransferProcessingMode(transfer) == ObjectTransferProcessingMode::kSnippetOther) return text;
    // Folder ends and separators are the same in every language.
    if (text.CaseInsensitiveEqual(kXMLEngine_ZeltoFolderEnd_Symbol) ||
        text.CaseInsensitiveEqual(kXMLEngine_ZeltoListSeparator_Symbol)) {
        return text;
    }
    unistring key(firstKeyPart);
    key += secondKeyPart;
    return DotStringsManager::SetValueToMap(key, text, true, strings.get());
}

}  // namespace Zelto::ObjectTransferUtility
