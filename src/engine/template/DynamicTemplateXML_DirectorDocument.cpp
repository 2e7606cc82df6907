// The skeleton of template documents: the membercount rule and the two rewrites applied before a document is read.

#include "basekit/text/DotStringsManager.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

#include <optional>

namespace Zelto {

namespace {

constexpr char16_t kQuote = u'"';
/// Deeper elements than any document of the grammar has are left as they are.
constexpr unsigned kMaxElementDepth = 512;

/// The decimal number that the whole text is; none for anything else.
std::optional<uint64_t> ReadCount(const unistring& text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    uint64_t value = 0;
    for (const char16_t unit : text.view()) {
        if (unit < u'0' || unit > u'9') return std::nullopt;
        value = value * 10 + (unit - u'0');
    }
    return value;
}

size_t CountChildren(const TF_XML_Results& document, const TF_XML_Result* element) {
    size_t count = 0;
    for (const TF_XML_Result* child = document.GetFirstChild(element); child; child = child->next) ++count;
    return count;
}

/// The text that the strings manager gives for `text`: its value when the whole text is an id, else the text with
/// each id inside it replaced, round after round, until no id is left, the rounds run out or the text would grow past
/// its bound; then the last text within the bound stands. Empty when nothing applies.
unistring SubstitutedText(const DotStringsManager& strings, const unistring& text) {
    unistring whole = strings.GetMapValue(text.view());
    if (!whole.empty()) return whole;
    unistring key = strings.ContainsMapKeyInString(text.view());
    if (key.empty()) return {};
    unistring result = text;
    for (unsigned round = 0; !key.empty() && round < DynamicTemplateXML_Director::kMaxSubstitutionRounds; ++round) {
        unistring next = result;
        next.ReplaceAll(key.view(), strings.GetMapValue(key.view()).view());
        if (next.size() > DynamicTemplateXML_Director::kMaxSubstitutedLength) break;
        result = std::move(next);
        key = strings.ContainsMapKeyInString(result.view());
    }
    return result;
}

/// An element's value takes the text of its ids, within its quotes where the whole value is quoted.
void SubstituteValue(const DotStringsManager& strings, unistring& value) {
    unistring text = value;
    const bool quoted = text.size() >= 2 && text.front() == kQuote && text.back() == kQuote;
    if (quoted) text = text.substr(1, text.size() - 2);
    unistring replaced = SubstitutedText(strings, text);
    if (!replaced.empty()) value = quoted ? kQuote + replaced + kQuote : replaced;
}

/// An attribute's value is replaced only where the whole value is an id.
void SubstituteAttribute(const DotStringsManager& strings, unistring& value) {
    unistring replaced = strings.GetMapValue(value.view());
    if (!replaced.empty()) value = std::move(replaced);
}

void SubstituteStrings(TF_XML_Results& document, TF_XML_Result* element, const DotStringsManager& strings,
                       unsigned depth) {
    if (depth > kMaxElementDepth) return;
    SubstituteValue(strings, element->value);
    for (TF_XML_Result* attribute = element->firstAttribute; attribute; attribute = attribute->next) {
        SubstituteAttribute(strings, attribute->value);
    }
    // A member kept packed has its texts replaced in its packing, without its nodes being made.
    const auto substitute = [&strings](unistring& text, bool isAttribute) {
        isAttribute ? SubstituteAttribute(strings, text) : SubstituteValue(strings, text);
    };
    if (document.RewritePackedTexts(element, substitute)) return;
    for (TF_XML_Result* child = document.GetFirstChild(element); child; child = child->next) {
        SubstituteStrings(document, child, strings, depth + 1);
    }
}

void ConvertCalculationText(TF_XML_Results& document, TF_XML_Result* element) {
    TF_XML_Result* calculation = document.GetNextChildByName(kXMLEngine_Calculation_Tag, element);
    TF_XML_Result* text = document.GetNextChildByName(kXMLEngine_Text_Tag, calculation);
    if (text) text->value.ReplaceAllNewLines(u'\r');
}

}  // namespace

void DynamicTemplateXML_Director::UpdateMemberCountOrDelete_INTERNAL(TF_XML_Results& document, TF_XML_Result* element) {
    if (!element) return;
    const std::optional<uint64_t> count = ReadCount(document.GetAttribute(kXMLEngine_membercount_Attribute, element));
    if (count && *count != 0) return;
    const size_t children = CountChildren(document, element);
    if (children > 0) {
        document.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(children).view(), element);
    } else if (element->parent) {
        document.DeleteChild(element->parent, element);
    }
}

Error DynamicTemplateXML_Director::UpdateXMLContentWithStrings(Document& document) {
    if (!document || !mStringsManager) return Error::kUnknown;
    TF_XML_Result* root = ObjectTransferUtility::GetXML2HeaderNode(*document, GetProcessingMode());
    if (!root) return Error::kUnknown;
    for (TF_XML_Result* section = document->GetFirstChild(root); section; section = section->next) {
        const bool directives = section->name.CaseInsensitiveEqual(kXMLEngine_Directives_Tag);
        // A section's members are those that stand in it, whatever its count says.
        if (directives || document->GetFirstChild(section)) {
            for (TF_XML_Result* child = document->GetFirstChild(section); child; child = child->next) {
                SubstituteStrings(*document, child, *mStringsManager, 0);
                ContinueTask();
            }
        }
        ContinueTask();
    }
    return {};
}

void DynamicTemplateXML_Director::ConvertCustomFunctionsTextLineBreakToCR(Document& document) {
    if (!document) return;
    TF_XML_Result* root = ObjectTransferUtility::GetXML2HeaderNode(*document, GetProcessingMode());
    if (!root) return;
    for (TF_XML_Result* structure = document->GetNextChildByName(kXMLEngine_Structure_Tag, root); structure;
         structure = document->GetNextChildByName(kXMLEngine_Structure_Tag, root, structure)) {
        for (TF_XML_Result* action = document->GetNextChildByName(kXMLEngine_AddAction_Tag, structure); action;
             action = document->GetNextChildByName(kXMLEngine_AddAction_Tag, structure, action)) {
            if (TF_XML_Result* calcs = document->GetNextChildByName(kXMLEngine_CalcsForCustomFunctions_Tag, action)) {
                TF_XML_Result* list = document->GetFirstChild(calcs);
                for (TF_XML_Result* item = document->GetFirstChild(list); item; item = item->next) {
                    ConvertCalculationText(*document, item);
                }
                continue;
            }
            TF_XML_Result* functions = document->GetNextChildByName(kXMLEngine_CustomFunctionsCatalog_Tag, action);
            TF_XML_Result* list = document->GetNextChildByName(kXMLEngine_ObjectList_Tag, functions);
            for (TF_XML_Result* item = document->GetNextChildByName(kXMLEngine_CustomFunction_Tag, list); item;
                 item = item->next) {
                ConvertCalculationText(*document, item);
            }
        }
    }
}

}  // namespace Zelto
