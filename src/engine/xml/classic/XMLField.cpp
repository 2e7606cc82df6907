#include "engine/xml/classic/XMLField.h"

#include <cstdio>
#include <cstdlib>

#include "engine/foundation/xml/XMLReading.h"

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

[[noreturn]] void NotBuilt(const char* what) {
    std::fprintf(stderr, "%s is not built\n", what);
    std::abort();
}

}  // namespace

TF_XML_Result* XMLField::WriteNode(TF_XML_Result*, RefCountedObjPtr<TF_XML_Results>&, const DBField&) {
    // TODO(xml/classic): the full field definition writer.
    NotBuilt("XMLField::WriteNode");
}

DBError XMLField_Read(RefCountedObjPtr<TF_XML_Results>&, DBField&, const TF_XML_Result*, const DBTableFieldNameRemap*,
                      ItemImportEventLogger*) {
    // TODO(xml/classic): the full field definition reader.
    NotBuilt("XMLField_Read");
}

bool XMLField_GetType(const RefCountedObjPtr<TF_XML_Results>& results, const TF_XML_Result* element,
                      DBFieldDefinition::FieldType& type) {
    type = DBFieldDefinition::FieldType::kNormal;
    unistring text;
    if (!XMLGetNodeAttribute(results, element, sFieldTypeAttr, text, false)) return false;
    type = DBFieldDefinition::FieldType::kInvalid;
    for (size_t index = 0; index < std::size(kFieldTypes); ++index) {
        if (text == kFieldTypes[index]) type = static_cast<DBFieldDefinition::FieldType>(index);
    }
    return true;
}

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
