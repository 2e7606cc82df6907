// The tags of catalog members and steps in transfer documents. The identity marks that the storage engine keeps (GUID
// tags) stay with their file; the primary and possible-secondary marks travel as attributes.

#include "engine/xml/transfer/ObjectTransferUtility.h"

#include "basekit/text/DBObjectTags.h"
#include "datacore/catalog/DBCatalogCommon.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

bool StartsWithAny(const unistring& tag, std::initializer_list<std::u16string_view> prefixes) {
    for (std::u16string_view prefix : prefixes) {
        if (tag.CaseInsensitiveStartsWith(prefix)) return true;
    }
    return false;
}

}  // namespace

TF_XML_Result* ObjectTransferUtility::EmbedTagList(IObjectTransfer*, TF_XML_Results& xml, TF_XML_Result* element,
                                                   const unistring& tagText, bool writeAlways) {
    if (!element) return nullptr;
    const DBObjectTags tags(tagText);
    DBObjectTags userTags;
    for (const unistring& tag : tags.GetValues()) {
        if (!StartsWithAny(
                tag, {DBObjectTags::kGUIDTagPrefix, DBObjectTags::kPrimaryTag, DBObjectTags::kPossibleSecondaryTag})) {
            userTags.Add(tag);
        }
    }
    const unistring text = userTags.GetText();
    if (!writeAlways && text.empty()) return nullptr;
    TF_XML_Result* list = xml.AddChild(kXMLEngine_TagList_Tag, text, element);
    if (tags.HasTag(DBObjectTags::kPossibleSecondaryTag)) {
        xml.SetAttribute(kXMLEngine_secondary_Attribute, kXMLEngine_True_Value, list);
    }
    if (tags.HasTag(DBObjectTags::kPrimaryTag))
        xml.SetAttribute(kXMLEngine_primary_Attribute, kXMLEngine_True_Value, list);
    return list;
}

bool ObjectTransferUtility::ExtractTagList(IObjectTransfer*, TF_XML_Results& xml, const TF_XML_Result* element,
                                           std::vector<unistring>& tags) {
    if (!element) return false;
    const TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_TagList_Tag, element);
    if (!list) return false;
    tags.clear();
    if (IsTrue(xml, list, kXMLEngine_primary_Attribute)) tags.emplace_back(DBObjectTags::kPrimaryTag);
    if (IsTrue(xml, list, kXMLEngine_secondary_Attribute)) tags.emplace_back(DBObjectTags::kPossibleSecondaryTag);
    const DBObjectTags written(xml.GetNodeValueWithoutCDATAIfPresent(list));
    tags.insert(tags.end(), written.GetValues().begin(), written.GetValues().end());
    return true;
}

void ObjectTransferUtility::ExtractAndSetTagList(IObjectTransfer* transfer, TF_XML_Results& xml,
                                                 const TF_XML_Result* element, DBCatalogCommon* member) {
    std::vector<unistring> tags;
    if (!member || !element || !ExtractTagList(transfer, xml, element, tags)) return;
    for (const unistring& tag : tags) {
        if (!StartsWithAny(tag, {DBObjectTags::kGUIDTagPrefix, DBObjectTags::kSecondaryGUIDTagPrefix})) {
            member->AddTag(tag);
        }
    }
}

}  // namespace Zelto
