/*
 * Moves persistent stores between a file's store catalog and "PersistentStore" elements, one store
 * per call, with its id, instance id, name and typed value. A value travels as a type word plus
 * either text in the canonical locale or binary data from the library, and one word table serves
 * both directions. Reading finds or makes the store, sets its properties and value while it is
 * open, and commits once at the end. A value that cannot be read does not stop the store itself
 * from being kept.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferPersistentDatas.h"

#include "basekit/locale/Locale.h"
#include "basekit/number/FixPt.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "basekit/time/DateTime.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBPStoreCatalog.h"
#include "datacore/library/DBPersistentStore.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/catalogs/TransferWordTable.h"

namespace Zelto {

namespace {

DBPStoreCatalog* AsStoreCatalog(DBCatalog* catalog) { return dynamic_cast<DBPStoreCatalog*>(catalog); }

/// Values travel in the form in which values are exchanged, whatever the file's locale.
Locale ExchangeLocale() { return Locale(LocaleType::kCanonical); }

/// Booleans travel as text. The first row of a word is the type that it reads back as.
constexpr TransferWord<DBDataType> kValueTypeNames[] = {
    {DBDataType::kText, kXMLEngine_Text_Value},           {DBDataType::kNumber, kXMLEngine_Number_Value},
    {DBDataType::kDate, kXMLEngine_Date_Value},           {DBDataType::kTime, kXMLEngine_Time_Value},
    {DBDataType::kTimeStamp, kXMLEngine_Timestamp_Value}, {DBDataType::kContainer, kXMLEngine_Binary_Value},
    {DBDataType::kBoolean, kXMLEngine_Text_Value},
};

/// The text that a value of a type other than a container travels as; empty for one that has none.
unistring ValueText(const DBData& value) {
    unistring text;
    // The dates and times pass their own type on, so a time is written as a time and not as a
    // timestamp. Containers do not get here, as WriteValue handles them before.
    switch (value.GetDataType()) {
        case DBDataType::kText:
        case DBDataType::kBoolean: text = value.GetAsText().GetString(); break;
        case DBDataType::kNumber: value.GetAsNumber().GetText(text, ExchangeLocale()); break;
        case DBDataType::kDate:
        case DBDataType::kTime:
        case DBDataType::kTimeStamp: value.GetAsDateType(value.GetDataType()).GetText(text, ExchangeLocale()); break;
        default: break;
    }
    return text;
}

// The type picks the parser, because the text alone does not say which of the three it is;
// whatever is neither a date nor a time is parsed as a timestamp.
DateTime DateTimeFromText(const unistring& text, DBDataType type) {
    DateTime value;
    const Locale locale = ExchangeLocale();
    switch (type) {
        case DBDataType::kDate: value.SetDateFromText(text, locale); break;
        case DBDataType::kTime: value.SetTimeFromText(text, locale); break;
        default: value.SetTimeStampFromText(text, locale); break;
    }
    return value;
}

}  // namespace

ObjectTransferPersistentDatas::ObjectTransferPersistentDatas()
    : ObjectTransferMemberBase(kObjectTransferType_PersistentDatas, TransferClashKind::kPersistentData) {}

ObjectTransferPersistentDatas::~ObjectTransferPersistentDatas() = default;

// Each path returns false, so the result does not tell whether a store was written.
bool ObjectTransferPersistentDatas::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    DBPStoreCatalog* catalog = AsStoreCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element)) return false;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_PersistentStore_Tag, {}, element);
    // The store is the one of the catalog member key, which has to be set before the call.
    const DBPersistentStore store(*catalog, GetCatalogMemberKey());
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(store.GetKey().GetSerialKeyValue()), node);
    xml.SetAttribute(kXMLEngine_instanceID_Attribute, store.GetInstanceId(), node);
    xml.SetAttribute(kXMLEngine_name_Attribute, store.GetDisplayKey(), node);
    WriteValue(xml, node, store);
    ObjectTransferUtility::EmbedUUID(this, xml, node, store, false, false);
    ObjectTransferUtility::EmbedUUID(this, xml, node, store, true, true);
    return false;
}

void ObjectTransferPersistentDatas::WriteValue(TF_XML_Results& xml, TF_XML_Result* element,
                                               const DBPersistentStore& store) {
    DBData value;
    // GetValue returns an error when it fails, and then no value element is written; on reading,
    // its absence means that SetValue is not called.
    if (store.GetValue(value)) return;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_Value_Tag, {}, element);
    // A boolean finds the text word here and so reads back as text. A type without a row gives an
    // empty word and no type attribute, which ReadValue does not accept as a value.
    const std::u16string_view type = WordOf<DBDataType>(kValueTypeNames, value.GetDataType());
    if (!type.empty()) xml.SetAttribute(kXMLEngine_type_Attribute, type, node);
    // For a container the value serves only to tell the type; the data is fetched from the library
    // by the store's library key.
    if (value.GetDataType() == DBDataType::kContainer) {
        ObjectTransferUtility::EmbedLibraryBinaryData(this, xml, node, store.GetFileUser(), store.GetLibraryKey(),
                                                      KUnknown, nullptr);
        return;
    }
    ObjectTransferUtility::EmbedStyledText(this, xml, node, Text(ValueText(value)), store.GetFileUser(),
                                           unistring(kDotStringsLayoutObject));
}

// The result is false on success and failure alike; a store that was read shows in the key list
// instead.
bool ObjectTransferPersistentDatas::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                           IObjectTransfer*) {
    BeginMemberRead();
    DBPStoreCatalog* catalog = AsStoreCatalog(GetCatalog());
    if (!catalog || !IsNamed(element, kXMLEngine_PersistentStore_Tag)) return false;
    // The store has no key of its own yet: ObtainMember points it at the store that the element is
    // to be read into.
    DBPersistentStore store(*catalog, KUnknown);
    if (ObtainMember(xml, element, store, GetDocumentSerialKey(xml, element))) return false;
    // ObtainMember may give a store that is not open, and the setters below work on an open one.
    if (!store.IsOpen()) static_cast<void>(store.Open(false));

    static_cast<void>(store.SetInstanceId(xml.GetAttribute(kXMLEngine_instanceID_Attribute, element)));
    static_cast<void>(store.SetDisplayKey(xml.GetAttribute(kXMLEngine_name_Attribute, element)));
    if (TF_XML_Result* valueElement = xml.GetNextChildByName(kXMLEngine_Value_Tag, element)) {
        DBData value;
        // On false the value is left alone, while the instance id and name just set are still
        // committed.
        if (ReadValue(xml, valueElement, store, value)) static_cast<void>(store.SetValue(value));
    }
    DoPreCommitProcessing(&xml, element, store);
    // The key is listed only after a successful commit, so the list does not name a store that was
    // abandoned.
    if (const Error error = store.Commit(true, nullptr)) {
        AbandonMember(store, error);
        return false;
    }
    ListMemberKey(store.GetKey());
    return false;
}

bool ObjectTransferPersistentDatas::ReadValue(TF_XML_Results& xml, TF_XML_Result* element,
                                              const DBPersistentStore& store, DBData& value) {
    const DBFileUser& file = store.GetFileUser();
    // The first row with the word decides, so the text row must stay before the boolean one: the
    // other way round, text would come back as kBoolean, for which the switch below has no case,
    // and would be dropped. A missing or unknown word gives kNone.
    const DBDataType type =
        ValueOf<DBDataType>(kValueTypeNames, xml.GetAttribute(kXMLEngine_type_Attribute, element), DBDataType::kNone);
    if (type == DBDataType::kContainer) {
        DBBinaryData binary;
        // The element holds either a library key or the data itself: a key other than KNull makes
        // the binary refer to the stored entry, while KNull leaves it as the extraction filled it.
        const HBAbstractKey stored =
            ObjectTransferUtility::ExtractLibraryKeyOrBinaryData(this, xml, element, file, &binary);
        if (stored != KNull) static_cast<void>(binary.Reset(file, KUnknown, stored));
        value.SetBinaryData(binary);
        return true;
    }
    Text text;
    ObjectTransferUtility::ExtractStyledText(this, xml, element, text, file);
    switch (type) {
        // SetAsText returns an error, so it is negated to give true on success like the other
        // cases.
        case DBDataType::kText: return !value.SetAsText(text, ExchangeLocale(), DBDataType::kText);
        // Number text is parsed in the locale that ValueText writes in, so the file's own decimal
        // separator does not matter.
        case DBDataType::kNumber: value.SetAsNumber(FixPt(text.view(), ExchangeLocale()), type); return true;
        case DBDataType::kDate:
        case DBDataType::kTime:
        case DBDataType::kTimeStamp: value.SetDateTime(DateTimeFromText(text.GetString(), type), type); return true;
        // Reached for kNone, so text of an unknown type is not stored under a guessed one.
        default: return false;
    }
}

Error ObjectTransferPersistentDatas::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    return Replace_PersistentData(xml, element);
}

Error ObjectTransferPersistentDatas::Replace_PersistentData(TF_XML_Results& xml, TF_XML_Result* element) {
    // The replacement itself is done by the shared ReplaceOnKeyB, which is told the member type
    // here because nothing else about a store needs separate steps.
    return ReplaceOnKeyB<DBPersistentStore>(xml, element, AsStoreCatalog(GetCatalog()), true);
}

}  // namespace Zelto
