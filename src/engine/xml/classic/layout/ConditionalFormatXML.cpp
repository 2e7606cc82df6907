// The conditional formats of a layout object: each a comparison or a calculation, and the style that applies while
// it holds.

#include <vector>

#include "basekit/core/ByteBuffer.h"
#include "datacore/file/DBFileUser.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/layout/conditions/CFCondition.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/xml/classic/XMLCalc.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;
using Node = TF_XML_Result;

// Writes an object's conditional formats as a list of items and reads such a list back into the
// object. Each item carries flags and holds a condition, made up of an operator, a calculation and
// two range limits, and a format with the style. Writing goes down one method per level, and tags
// are closed by guard objects as each method ends. Reading gathers all the conditions in a local
// list and hands it to the object in one call.
constexpr const char* kConditionalFormattingTag = "ConditionalFormatting";
constexpr const char* kItemTag = "Item";
constexpr const char* kConditionTag = "Condition";
constexpr const char* kFormatTag = "Format";
constexpr const char* kRangeBeginTag = "RangeBegin";
constexpr const char* kRangeEndTag = "RangeEnd";
constexpr const char* kIdAttr = " id=\"";
constexpr const char* kFlagsAttr = " flags=\"";
constexpr const char* kOpAttr = " op=\"";

}  // namespace

/// Whether the object has conditional formats.
bool HasCF(const LayoutObject& object) { return object.HasFlag(ObjectFlag::kHasConditionalFormatting); }

// Writing

void XMLOStreamLayout::SaveCF(const LayoutObject& object) {
    open_tag(kConditionalFormattingTag, mOut);
    // The guard writes the end tag when the method returns, after all the items. It needs a name:
    // an unnamed temporary would be destroyed at once and close the element before its content.
    const autoclose_tag_t close(kConditionalFormattingTag, mOut);
    std::vector<CFCondition> conditions;
    (void)object.GetCFConditions(conditions);
    // Ids count from 0, so the third condition gets id 2. SetConditionalFormatting does not read
    // them; the order of the items alone decides the order of the conditions.
    for (unsigned long index = 0; index < conditions.size(); ++index) SaveCFItem(conditions[index], index);
}

void XMLOStreamLayout::SaveCFItem(const CFCondition& condition, unsigned long index) {
    const attr_t attributes[] = {{kIdAttr, to_string(index)}, {kFlagsAttr, to_string(condition.flags)}};
    open_tag(kItemTag, std::begin(attributes), std::end(attributes), mOut);
    const autoclose_tag_t close(kItemTag, mOut);
    SaveCFCondition(condition);
    SaveCFFormat(condition);
}

void XMLOStreamLayout::SaveCFCondition(const CFCondition& condition) {
    const attr_t op{kOpAttr, to_string(condition.predefinedType)};
    // The attributes are passed as a begin and end pointer. With a single attribute, the address
    // of op and the one just past it form a valid range of one.
    open_tag(kConditionTag, &op, &op + 1, mOut);
    const autoclose_tag_t close(kConditionTag, mOut);
    SaveCFConditionCalc(condition);
    SaveCFConditionRangeBegin(condition);
    SaveCFConditionRangeEnd(condition);
}

void XMLOStreamLayout::SaveCFConditionCalc(const CFCondition& condition) {
    const Text calculation(condition.calculation);
    XMLCalc::TranslateToXML(calculation, mOut, nullptr);
    // In this mode a second, displayable form of the calculation follows the plain one. It is
    // translated with a temporary result tree, which the counted pointer releases at the end of
    // the block.
    if (mDDRMode) {
        RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>();
        XMLCalc(GetFileUser(), tree).TranslateToDDRDisplayXML(mXML, calculation, mOut);
    }
}

void XMLOStreamLayout::SaveCFConditionRangeBegin(const CFCondition& condition) {
    open_inline_tag(kRangeBeginTag, mOut);
    const autoclose_tag_t close(kRangeBeginTag, mOut);
    // A range limit is free text, so characters such as < and & must be escaped to keep the XML
    // well formed. LoadCFCondition takes the element's whole text as the value, so anything else
    // written between these tags would become part of the limit.
    AppendToBufferWithEscapes(condition.rangeBegin);
}

void XMLOStreamLayout::SaveCFConditionRangeEnd(const CFCondition& condition) {
    open_inline_tag(kRangeEndTag, mOut);
    const autoclose_tag_t close(kRangeEndTag, mOut);
    AppendToBufferWithEscapes(condition.rangeEnd);
}

void XMLOStreamLayout::SaveCFFormat(const CFCondition& condition) {
    open_tag(kFormatTag, mOut);
    const autoclose_tag_t close(kFormatTag, mOut);
    // The condition's flags are passed along with its style, whereas the objects in the other
    // writers pass no flags here.
    SaveObjectIStyle(condition.style, false, &condition.flags, false);
}

// Reading

void XMLIStreamLayout::SetConditionalFormatting(LayoutObject& object, const Node* node) {
    // The list is given to the object even when it is empty, so an element without items results
    // in an empty list of conditions. Elements other than items are skipped.
    std::vector<CFCondition> conditions;
    for (const Node* item = mTree->GetFirstChild(node); item; item = item->next) {
        if (item->name != kTFXML_LayObjItemTag) continue;
        // A new condition is made for each item, so whatever an item leaves out keeps its default
        // and is not carried over from the item before.
        CFCondition condition;
        // The style belongs to the destination layout, so that its named styles and theme are found there.
        condition.style.SetLayout(mLayout);
        for (const Node* attribute = mTree->GetFirstAttribute(item); attribute; attribute = attribute->next) {
            if (attribute->name == kTFXML_LayObjAttribFlagsTag) {
                // The flags are 16 bits wide and higher bits are cut off: 65537 would become 1.
                condition.flags = static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(attribute));
            }
        }
        for (const Node* child = mTree->GetFirstChild(item); child; child = child->next) {
            if (child->name == kTFXML_LayObjConditionTag) {
                LoadCFCondition(condition, child);
            } else if (child->name.CaseInsensitiveEqual(kTFXML_LayObjFormatTag)) {
                LoadCFFormat(condition, child);
            }
        }
        conditions.push_back(std::move(condition));
    }
    object.SetCFConditions(conditions);
}

void XMLIStreamLayout::LoadCFCondition(CFCondition& condition, const Node* node) {
    for (const Node* attribute = mTree->GetFirstAttribute(node); attribute; attribute = attribute->next) {
        // The search ends at the first operator attribute. Without one, the predefined type keeps
        // the value the condition was created with.
        if (attribute->name == kTFXML_LayObjOpTag) {
            condition.predefinedType = static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(attribute));
            break;
        }
    }
    for (const Node* child = mTree->GetFirstChild(node); child; child = child->next) {
        const unistring& name = child->name;
        if (name == kTFXML_LayObjCalculationTag) {
            condition.calculation = ReadFormula(child);
        } else if (name == kTFXML_LayObjRangeBeginTag) {
            condition.rangeBegin = child->value;
            // The limits are brought to the internal form of line endings here, after the text has
            // been taken from the tree. The calculation goes through ReadFormula instead.
            XMLInternalizeLineEndings(condition.rangeBegin);
        } else if (name == kTFXML_LayObjRangeEndTag) {
            condition.rangeEnd = child->value;
            XMLInternalizeLineEndings(condition.rangeEnd);
        }
    }
}

void XMLIStreamLayout::LoadCFFormat(CFCondition& condition, const Node* node) {
    // Only style elements count here. They are read into the condition's style, which must have
    // been given its layout by the caller beforehand.
    for (const Node* child = mTree->GetFirstChild(node); child; child = child->next) {
        if (child->name == kTFXML_StylesTag) SetObjectIStyle(condition.style, child);
    }
}

}  // namespace Zelto
