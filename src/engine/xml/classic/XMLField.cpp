#include "engine/xml/classic/XMLField.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableCatalog.h"

namespace Zelto {
namespace {

// By the numbers of the types.
constexpr XMLWord kFieldTypes[] = {u"Invalid", u"Normal", u"Calculated", u"Summary"};
constexpr XMLWord kDataTypes[] = {u"Invalid", u"Text",      u"Number", u"Date",
                                  u"Time",    u"TimeStamp", u"Binary", u"Boolean"};

template <class Type>
XMLWord GetWord(std::span<const XMLWord> words, Type type) {
    return static_cast<size_t>(type) < words.size() ? words[static_cast<size_t>(type)] : XMLWord();
}

}  // namespace

TF_XML_Result* XMLField::GetNode(TF_XML_Result* parent, bool baseTable, bool fieldType, bool dataType,
                                 bool withRepetition, int16_t repetition, bool id) const {
    TF_XML_Result* node = AppendNamedNode(sFieldElem, parent);
    if (!node) return nullptr;
    const auto set = [&](XMLWord name, XMLWord value) { mResults.SetAttribute(name, value, node); };
    if (mMember.IsShadow()) {
        set(sFieldShadowTypeAttr, sFieldShadow);
    } else if (mMember.IsSupplemental()) {
        set(sFieldShadowTypeAttr, sFieldSupplemental);
    }
    if (baseTable) set(sBaseTableAttr, mMember.GetFileUser().GetTableCatalog().GetMemberName(mMember.GetTableKey()));
    if (fieldType) set(sFieldTypeAttr, GetWord(kFieldTypes, mMember.GetFieldType()));
    if (dataType) set(sFieldDataTypeAttr, GetWord(kDataTypes, mMember.GetDataType()));
    if (withRepetition && repetition != 1) set(sRepetitionAttr, unistring::NumToString(repetition));
    if (id) SetIdAttribute(node);
    return node;
}

TF_XML_Result* XMLField::GetNode(TF_XML_Result* parent, const DBTableAlias& occurrence, bool withRepetition,
                                 int16_t repetition, bool id, bool tableId) const {
    TF_XML_Result* node = GetNode(parent, false, false, false, withRepetition, repetition, id);
    if (!node) return nullptr;
    mResults.SetAttribute(sTableAliasAttr, occurrence.GetName(), node);
    if (tableId) {
        mResults.SetAttribute(sTableAliasIdAttr, unistring::NumToString(occurrence.GetKey().GetSerialKeyValue()), node);
    }
    return node;
}

}  // namespace Zelto
