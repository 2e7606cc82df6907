#include "engine/xml/transfer/catalogs/ObjectTransferFields.h"

#include "basekit/core/ErrorString.h"
#include "basekit/text/DBObjectTags.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/DBUniqueName.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/ErrorMessages.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

/// What the unique-name maker may make of a field's name.
constexpr size_t kUniqueFieldNameLength = 100;

struct FieldTypeName {
    DBField::FieldType type;
    std::u16string_view text;
};

// The reader compares in this order, so that "Normal" wins for an unknown text's default.
constexpr FieldTypeName kFieldTypeNames[] = {
    {DBField::FieldType::kNormal, kXMLEngine_Normal_Value},
    {DBField::FieldType::kInvalid, kXMLEngine_Invalid_Value},
    {DBField::FieldType::kCalculated, kXMLEngine_Calculated_Value},
    {DBField::FieldType::kSummary, kXMLEngine_Summary_Value},
};

struct DataTypeName {
    DBDataType type;
    std::u16string_view text;
};

constexpr DataTypeName kDataTypeNames[] = {
    {DBDataType::kNone, kXMLEngine_Invalid_Value},     {DBDataType::kText, kXMLEngine_Text_Value},
    {DBDataType::kNumber, kXMLEngine_Number_Value},    {DBDataType::kDate, kXMLEngine_Date_Value},
    {DBDataType::kTime, kXMLEngine_Time_Value},        {DBDataType::kTimeStamp, kXMLEngine_Timestamp_Value},
    {DBDataType::kContainer, kXMLEngine_Binary_Value}, {DBDataType::kBoolean, kXMLEngine_Boolean_Value},
};

/// The words that the attributes take, as a refusal or a note names them: "Invalid", which the writer gives a field of
/// no type, is none that a document should give.
constexpr std::u16string_view kOfferedFieldTypes[] = {kXMLEngine_Normal_Value, kXMLEngine_Calculated_Value,
                                                      kXMLEngine_Summary_Value};
constexpr std::u16string_view kOfferedDataTypes[] = {
    kXMLEngine_Text_Value,      kXMLEngine_Number_Value, kXMLEngine_Date_Value,    kXMLEngine_Time_Value,
    kXMLEngine_Timestamp_Value, kXMLEngine_Binary_Value, kXMLEngine_Boolean_Value,
};

DBFieldCatalog* AsFieldCatalog(DBCatalog* catalog) { return dynamic_cast<DBFieldCatalog*>(catalog); }

uint32_t CallerMode(IObjectTransfer* caller) {
    const DynTempXML_ProcessingInfo* info = caller ? caller->GetProcessingInfo() : nullptr;
    return info ? info->processingMode : ObjectTransferProcessingMode::kUnknown;
}

/// The category under which the names of a table's fields are localised.
unistring FieldCategory(const DBField& field) {
    const DBTable table(field.GetFileUser(), field.GetTableKey());
    return unistring(kDotStringsBaseTableField) + table.GetMemberText(KName) + unistring(kDotStringsDoubleColon);
}

/// The context that a calculation of the field gets where nothing names one: its table's first occurrence, or the
/// table itself while it has none.
HBAbstractKey TableContext(const DBField& field) {
    return ObjectTransferUtility::WrittenContext(field.GetFileUser(), field.GetTableKey(), field.GetTableKey());
}

}  // namespace

ObjectTransferFields::ObjectTransferFields()
    : ObjectTransferMemberBase(kObjectTransferType_FieldsOwn, TransferClashKind::kFields) {
    Replay_ClearList();
}

ObjectTransferFields::~ObjectTransferFields() = default;

unistring ObjectTransferFields::GetFieldTypeString(FieldType type) {
    for (const FieldTypeName& name : kFieldTypeNames) {
        if (name.type == type) return unistring(name.text);
    }
    return {};
}

ObjectTransferFields::FieldType ObjectTransferFields::GetFieldType(const unistring& text) {
    for (const FieldTypeName& name : kFieldTypeNames) {
        if (text.CaseInsensitiveEqual(name.text)) return name.type;
    }
    return FieldType::kNormal;
}

unistring ObjectTransferFields::GetDataTypeString(DBDataType type) {
    for (const DataTypeName& name : kDataTypeNames) {
        if (name.type == type) return unistring(name.text);
    }
    return {};
}

DBDataType ObjectTransferFields::GetDataType(const unistring& text) {
    for (const DataTypeName& name : kDataTypeNames) {
        if (text.CaseInsensitiveEqual(name.text)) return name.type;
    }
    return DBDataType::kNone;
}

// Writing

bool ObjectTransferFields::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    DBFieldCatalog* fields = AsFieldCatalog(GetCatalog());
    if (!element || !fields || !GetSecondCatalog()) return false;
    if (!IsNamed(element, kXMLEngine_FieldCatalog_Tag) && !IsNamed(element, kXMLEngine_ObjectList_Tag)) return false;
    const DBField field(*fields, GetCatalogMemberKey());
    if (!field.Exists()) return false;

    TF_XML_Result* node = XMLSerialize_BasicProperties(xml, element, field);
    if (!node) return false;
    const FieldType type = field.GetFieldType();
    XMLSerialize_DisplayNamesOptions(xml, node, field);
    XMLSerialize_AnnotationOptions(xml, node, field);
    ObjectTransferUtility::EmbedTagList(this, xml, node, field.GetTagListString(), false);
    if (field.GetFieldDefinition().Has(DBField::kEnterFurigana)) XMLSerialize_FuriganaOptions(xml, node, field);
    XMLSerialize_CalcFieldFormula(xml, node, field);
    if (type == FieldType::kSummary) XMLSerialize_SummaryOptions(xml, node, field);
    if (type != FieldType::kSummary) XMLSerialize_StorageOptions(xml, node, field);
    if (type != FieldType::kCalculated && type != FieldType::kSummary) XMLSerialize_ValidationOptions(xml, node, field);
    XMLSerialize_AutoEnterOptions(xml, node, field);
    if (GetProcessingMode() != ObjectTransferProcessingMode::kDefaultFields) {
        ObjectTransferUtility::EmbedUUID(this, xml, node, field, false, true);
        ObjectTransferUtility::EmbedUUID(this, xml, node, field, true, true);
    }
    return true;
}

TF_XML_Result* ObjectTransferFields::XMLSerialize_BasicProperties(TF_XML_Results& xml, TF_XML_Result* parent,
                                                                  const DBField& field) {
    TF_XML_Result* node = xml.AddChild(kXMLEngine_Field_Tag, {}, parent);
    if (!node) return nullptr;
    const unistring category = FieldCategory(field);
    const DBFieldDefinition definition = field.GetFieldDefinition();
    xml.SetAttribute(kXMLEngine_comment_Attribute,
                     ObjectTransferUtility::GetLocalizedTextIfNeeded(this, field.GetMemberText(KDescription), category,
                                                                     kDotStringsText),
                     node);
    if (field.IsShadow()) {
        xml.SetAttribute(kXMLEngine_shadowtype_Attribute, kXMLEngine_Shadow_Value, node);
    } else if (definition.Has(DBField::kSupplemental)) {
        xml.SetAttribute(kXMLEngine_shadowtype_Attribute, kXMLEngine_Supplemental_Value, node);
    }
    xml.SetAttribute(kXMLEngine_datatype_Attribute, GetDataTypeString(definition.dataType), node);
    xml.SetAttribute(kXMLEngine_fieldtype_Attribute, GetFieldTypeString(definition.fieldType), node);
    xml.SetAttribute(kXMLEngine_name_Attribute, SetValueToMap(category, field.GetName(), true), node);
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(field.GetKey().GetSerialKeyValue()), node);
    return node;
}

void ObjectTransferFields::XMLSerialize_CalcFieldFormula(TF_XML_Results& xml, TF_XML_Result* element,
                                                         const DBField& field) {
    if (field.GetFieldType() != FieldType::kCalculated) return;
    const HBAbstractKey context = field.GetCatalog().GetTableAliasCatalog().GetFirstTableAliasKey(field.GetTableKey());
    XMLSerialize_CalcFormula_Internal(xml, element, field, Selector::kFormula, context);
}

TF_XML_Result* ObjectTransferFields::XMLSerialize_CalcFormula_Internal(TF_XML_Results& xml, TF_XML_Result* parent,
                                                                       const DBField& field, Selector selector,
                                                                       HBAbstractKey context) {
    Text text;
    if (field.GetCalculationText(selector, context, text)) return nullptr;
    // A calculation stored with its table rather than an occurrence as its context is written with the table's first
    // occurrence, which a reader can find.
    context = ObjectTransferUtility::WrittenContext(field.GetFileUser(), context, field.GetTableKey());
    const unistring identifier =
        field.GetUUID().ConvertToHex() + u"_" + unistring::NumToString(static_cast<unsigned>(selector));
    return ObjectTransferUtility::EmbedCalculation(this, xml, parent, text, context, field.GetFileUser(),
                                                   kXMLEngine_Calculation_Tag, identifier);
}

// Reading

bool ObjectTransferFields::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                  IObjectTransfer* caller) {
    if (!element) return false;
    BeginMemberRead();
    DBFieldCatalog* fields = AsFieldCatalog(GetCatalog());
    if (!fields || !GetSecondCatalog()) return true;
    Entry entry;
    if (GetReplacementItemKey() && GetReplacementMemberKey()) {
        entry = Entry::kReplace;
    } else if (IsNamed(element, kXMLEngine_FieldReference_Tag)) {
        entry = Entry::kReference;
    } else if (IsNamed(element, kXMLEngine_Field_Tag)) {
        entry = Entry::kDefinition;
    } else {
        return true;
    }
    NoteShadowType(xml, element, *fields);

    // In a replace the catalog is opened for the read; it is committed after it when this opened it.
    const bool openedCatalog = entry == Entry::kReplace && !fields->IsOpen() && !fields->Open(false);
    DBField field(*fields, KUnknown);
    if (ObtainField(xml, element, entry, caller, field)) {
        if (!field.IsOpen()) static_cast<void>(field.Open(false));
        // Every read notes its table and field, so that the calculations it lists can be replayed whoever drives
        // the paste; a driver only calls Replay_ProcessList after the last field.
        Replay_NoteContext(fields->GetTableKey(), field.GetKey(), kReplayNone);
        if (RefuseUnknownDataType(xml, element, entry, field)) {
            if (openedCatalog) fields->Abort();
            return true;
        }
        const bool definition = entry != Entry::kReference;
        if (definition) XMLDeserialize_BasicProperties(xml, element, field);
        XMLDeserialize_CalcFieldFormula(xml, element, field);
        XMLDeserialize_SummaryOptions(xml, element, field);
        XMLDeserialize_StorageOptions(xml, element, field);
        XMLDeserialize_AutoEnterOptions(xml, element, field);
        XMLDeserialize_ValidationOptions(xml, element, field);
        XMLDeserialize_FuriganaOptions(xml, element, field);
        XMLDeserialize_AnnotationOptions(xml, element, field);
        XMLDeserialize_DisplayNamesOptions(xml, element, field);
        if (entry == Entry::kDefinition && mUseFileIndexLanguage && !field.HasTag(DBObjectTags::kPrimaryTag)) {
            field.SetIndexLanguage(field.GetFileUser().GetLocale().GetType());
        }
        DoPreCommitProcessing(&xml, element, field);
        if (const Error error = CommitField(field)) {
            // A refusal of the account's rights is the reason that a replace gives.
            AbandonMember(field, error.GetCode() == Error::kNoPrivilege ? error : Error(Error::kXMLInsufficient));
        } else {
            ListMemberKey(field.GetKey());
        }
    }
    if (openedCatalog && fields->Commit(true, nullptr)) fields->Abort();
    return true;
}

Error ObjectTransferFields::CommitField(DBField& field) {
    const Error error = field.Commit(true, nullptr);
    if (error.GetCode() != Error::kNoPrivilege) return error;
    ++mClashCount;
    if (const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger()) {
        const ExtendedError* detail = error.GetExtendedError();
        logger->LogString(detail ? detail->GetText() : GetErrorMessage(error), error.GetNumber());
        logger->GetOStream().flush();
    }
    return error;
}

void ObjectTransferFields::NoteShadowType(TF_XML_Results& xml, TF_XML_Result* element, DBFieldCatalog& fields) {
    const unistring shadowType = xml.GetAttribute(kXMLEngine_shadowtype_Attribute, element);
    const bool supplemental = shadowType.CaseInsensitiveEqual(kXMLEngine_Supplemental_Value);
    if (supplemental || shadowType.CaseInsensitiveEqual(kXMLEngine_Shadow_Value)) {
        static_cast<void>(fields.SetShadow(true));
    }
    if (supplemental && !mSupplementalKeyReserved) {
        static_cast<void>(fields.GenerateMemberKey(HBAbstractKey(DBFieldCatalog::kSupplementalSerialBase)));
        mSupplementalKeyReserved = true;
    }
}

bool ObjectTransferFields::RefuseUnknownDataType(const TF_XML_Results& xml, const TF_XML_Result* element, Entry entry,
                                                 DBField& field) {
    if (entry == Entry::kReference) return false;
    const unistring word = xml.GetAttribute(kXMLEngine_datatype_Attribute, element);
    if (word.empty() || std::ranges::any_of(kDataTypeNames, [&](const DataTypeName& each) {
            return word.CaseInsensitiveEqual(each.text);
        })) {
        return false;
    }
    const unistring place = TF_XML_Results::PlaceOf(*element) + u"/@" + unistring(kXMLEngine_datatype_Attribute);
    const unistring taken = ObjectTransferUtility::ListWords(kOfferedDataTypes);
    const std::vector<unistring> parameters{xml.GetAttribute(kXMLEngine_name_Attribute, element), word, place, taken};
    if (entry == Entry::kReplace) {
        AbandonMember(field, ErrorString(Error::kWrongDataType,
                                         FormatLocalized(StringId::kTransferFieldWordNotTakenChange, parameters)));
        return true;
    }
    ++mClashCount;
    if (const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger()) {
        logger->LogMessageEntry(StringId::kTransferFieldWordNotTaken, Error::kWrongDataType, parameters);
        logger->GetOStream().flush();
    }
    AbandonMember(field, Error::kWrongDataType);
    return true;
}

bool ObjectTransferFields::ObtainField(TF_XML_Results& xml, TF_XML_Result* element, Entry entry,
                                       IObjectTransfer* caller, DBField& field) {
    switch (entry) {
        case Entry::kReplace: field.SetKey(*GetReplacementMemberKey()); return field.Exists();
        case Entry::kReference: {
            const DBFieldSpec spec = ObjectTransferUtility::ExtractFieldReference(this, xml, element->parent,
                                                                                  field.GetCatalog(), GetOwnerID());
            field.SetKey(spec.GetFieldKey());
            return field.Exists();
        }
        case Entry::kDefinition: break;
    }
    // The caller's processing information decides, not this transfer's.
    const uint32_t mode = CallerMode(caller);
    const bool newKey =
        mode == ObjectTransferProcessingMode::kAddonInstall || mode == ObjectTransferProcessingMode::kAddonUpdate;
    const Error error = CreateMember(xml, element, field, GetDocumentSerialKey(xml, element), newKey);
    // Its records would have nowhere to go.
    if (!newKey) RefuseUnkeptId(error, xml, element, StringId::kTransferFieldIdUnkept, StringId::kTransferFieldIdInUse);
    return error.IsOK();
}

void ObjectTransferFields::XMLDeserialize_BasicProperties(TF_XML_Results& xml, TF_XML_Result* element, DBField& field) {
    const unistring written = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    unistring name = written;
    DBCatalogMember::CleanNameForConversion(name, true);
    const bool unfit = name != written;
    Error error = field.SetName(name);
    const M_DBNameList* names = field.GetCatalog().GetNameList();
    if ((error.GetCode() == Error::kInvalidName || error.GetCode() == Error::kNameExists) && names) {
        DBCatalogUniqueName(*names, KNull, nullptr, KNull, kUniqueFieldNameLength).MakeName(name, false);
        error = field.SetName(name);
    }
    if (error && error.GetCode() != Error::kNameAwkwardInFormulas) return;
    NoteRenamed(xml, element, written, name, !unfit);
    const unistring fieldType = xml.GetAttribute(kXMLEngine_fieldtype_Attribute, element);
    field.SetFieldType(GetFieldType(fieldType));
    if (std::ranges::none_of(kFieldTypeNames,
                             [&](const FieldTypeName& each) { return fieldType.CaseInsensitiveEqual(each.text); })) {
        ObjectTransferUtility::NoteUnknownWord(xml, element, kXMLEngine_fieldtype_Attribute, kOfferedFieldTypes);
    }
    // A word that names no data type refused the field before (RefuseUnknownDataType).
    field.SetDataType(GetDataType(xml.GetAttribute(kXMLEngine_datatype_Attribute, element)));
    if (xml.GetAttribute(kXMLEngine_shadowtype_Attribute, element)
            .CaseInsensitiveEqual(kXMLEngine_Supplemental_Value)) {
        field.SetOption(DBField::kSupplemental);
    }
    static_cast<void>(field.SetMemberData(KDescription, xml.GetAttribute(kXMLEngine_comment_Attribute, element)));
}

void ObjectTransferFields::XMLDeserialize_CalcFieldFormula(TF_XML_Results& xml, TF_XML_Result* element,
                                                           DBField& field) {
    if (field.GetFieldType() != FieldType::kCalculated) return;
    SetReplayKind(kReplayFormula);
    XMLDeserialize_CalcFormula_Internal(xml, element, field, Selector::kFormula);
}

void ObjectTransferFields::XMLDeserialize_CalcFormula_Internal(TF_XML_Results& xml, TF_XML_Result* element,
                                                               DBField& field, Selector selector) {
    // A document that names no occurrence of the file, such as a field added to a table of the file by name, gives
    // the calculation the context that a field made here gets: its table's first occurrence.
    HBAbstractKey context = field.GetTableKey();
    Text text;
    if (!ObjectTransferUtility::ExtractCalculation(this, xml, element, text, context,
                                                   field.GetCatalog().GetTableAliasCatalog(), field.GetFileUser(),
                                                   kXMLEngine_Calculation_Tag, TableContext(field))) {
        return;
    }
    static_cast<void>(field.SetCalculation(selector, context, text));
}

Error ObjectTransferFields::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    if (!element || !GetReplacementMemberKey()) return Error::kUnknown;
    return Replace_Field(xml, element);
}

Error ObjectTransferFields::Replace_Field(TF_XML_Results& xml, TF_XML_Result* element) {
    DBFieldCatalog* fields = AsFieldCatalog(GetCatalog());
    if (!GetReplacementItemKey() || !GetReplacementMemberKey() || !fields) return Error::kUnknown;
    DBField field(*fields, *GetReplacementItemKey());
    BeginMemberRead();
    field.CallDeserializeFromXML(xml, element, this);
    // The file has every other field already: what did not read is set again now, or named as kept as a comment.
    Replay_ProcessList();
    return GetAbandonError() ? Error::kUnknown : Error::kNone;
}

}  // namespace Zelto
