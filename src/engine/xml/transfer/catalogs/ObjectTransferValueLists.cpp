/*
 * Writes value lists as XML elements and reads them back into a value list catalog. A list draws
 * its values from typed text, fields, a list of another file or a calculation, and that source
 * picks the method that writes or reads the body. Reading stores the list twice: first with its
 * name and identity, so that other lists can be referred to, then with its source and contents.
 * The reading helpers work on the one list object that ReadMember holds, open it when they need to
 * and leave the commit to ReadMember. In the list and catalog calls, a result that tests true is a
 * failure.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferValueLists.h"

#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/catalogs/TransferWordTable.h"

namespace Zelto {

namespace {

using ListType = DBValueList::ValueListType;

// Used in both directions: the writer looks up the word of a type, the reader the type of a word.
// The reader also takes from it the words that count as known, so a new source needs an entry here
// as well as a branch in the writing and reading methods.
constexpr TransferWord<ListType> kSourceNames[] = {
    {ListType::kCustom, kXMLEngine_Custom_Value},
    {ListType::kField, kXMLEngine_FromField_Value},
    {ListType::kExternal, kXMLEngine_External_Value},
    {ListType::kCalculation, kXMLEngine_FromCalculation_Value},
};

DBValueListCatalog* AsValueListCatalog(DBCatalog* catalog) { return dynamic_cast<DBValueListCatalog*>(catalog); }

// Null and unknown are two different keys, and neither leads to an object. ReadExternal tells them
// apart once this has said no.
bool IsUsableKey(const HBAbstractKey& key) { return key != KNull && key != KUnknown; }

/// How the options of a list show in each of its two field elements.
struct FieldSpecOptions {
    // The element that holds the field, looked up by this name on reading.
    XMLEngineWord element;
    /// Whether the list sorts (shows) by this field when the option is set.
    bool sortsWhenSet;
};

// The list has one flag for sorting by the second field and one for showing it, while the document
// gives both fields their own sort and show. The primary field therefore reads a flag the other
// way round: it sorts when the flag is clear, the secondary field when it is set.
constexpr FieldSpecOptions kPrimaryField{kXMLEngine_PrimaryField_Tag, false};
constexpr FieldSpecOptions kSecondaryField{kXMLEngine_SecondaryField_Tag, true};

const FieldSpecOptions& OptionsOf(bool primary) { return primary ? kPrimaryField : kSecondaryField; }

}  // namespace

ObjectTransferValueLists::ObjectTransferValueLists() : ObjectTransferValueLists(kObjectTransferType_ValueLists) {}

ObjectTransferValueLists::ObjectTransferValueLists(uint16_t type)
    : ObjectTransferMemberBase(type, TransferClashKind::kValueLists) {}

ObjectTransferValueLists::~ObjectTransferValueLists() = default;

unistring ObjectTransferValueLists::GetValueListTypeString(ListType type) {
    return unistring(WordOf<ListType>(kSourceNames, type));
}

ListType ObjectTransferValueLists::GetValueListType(const unistring& name) {
    // A calculation's source reads as typed values; its own element then makes it a calculation again.
    const ListType type = ValueOf<ListType>(kSourceNames, name, ListType::kCustom);
    // The word for a calculation is known, so it is not reported as a strange one, yet it gives
    // the custom type until ReadCalculation finds the element and sets the type.
    return type == ListType::kCalculation ? ListType::kCustom : type;
}

// Lets each reading step ask for an open list without knowing whether an earlier step has opened
// it. Callers stop on a result other than kNone.
Error ObjectTransferValueLists::OpenIfNeeded(DBValueList& list) { return list.IsOpen() ? Error::kNone : list.Open(); }

// Writing

bool ObjectTransferValueLists::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    DBValueListCatalog* catalog = AsValueListCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element)) return false;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_ValueList_Tag, {}, element);
    const DBValueList list(*catalog, GetCatalogMemberKey());

    // Identity, name and id are written before the list is checked for existence. A key without a
    // stored list thus gives an element without a source, which AcceptedCatalog turns away on
    // reading.
    EmbedMemberIdentity(xml, node, list, false);
    xml.SetAttribute(kXMLEngine_name_Attribute, MapName(kDotStringsValueList, list.GetName()), node);
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(list.GetKey().GetSerialKeyValue()), node);
    if (!list.Exists()) return false;
    XMLSerialize_ValueListBySource(xml, node, list);
    // Written for every list that exists, since the reader chooses the body by this element and
    // takes no list without it.
    XMLSerialize_Source(xml, node, list);
    return false;
}

void ObjectTransferValueLists::XMLSerialize_Source(TF_XML_Results& xml, TF_XML_Result* element,
                                                   const DBValueList& list) {
    TF_XML_Result* source = xml.AddChild(kXMLEngine_Source_Tag, {}, element);
    // Holds the list's present type, even when a stored calculation is written beside another
    // source.
    xml.SetAttribute(kXMLEngine_value_Attribute, GetValueListTypeString(list.GetType()), source);
}

void ObjectTransferValueLists::XMLSerialize_ValueListBySource(TF_XML_Results& xml, TF_XML_Result* element,
                                                              const DBValueList& list) {
    switch (list.GetType()) {
        case ListType::kExternal: WriteExternal(xml, element, list); break;
        case ListType::kField: WriteFields(xml, element, list); break;
        case ListType::kCustom: WriteCustomValues(xml, element, list); break;
        // Nothing to do in the switch, because the call below it writes the calculation for every
        // type.
        case ListType::kCalculation: break;
    }
    // A calculation stays stored under the other sources, and travels with them.
    WriteCalculation(xml, element, list);
}

void ObjectTransferValueLists::WriteCalculation(TF_XML_Results& xml, TF_XML_Result* element, const DBValueList& list) {
    Text calculation;
    // A list without a calculation gets no element at all, so the call can be made for each list.
    if (list.GetValuesCalculation(calculation) || calculation.empty()) return;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_FromCalculation_Tag, {}, element);
    // Marks a calculation that is stored but not in use. One that supplies the values carries no
    // such attribute.
    if (!list.IsCalculationBased()) xml.SetAttribute(kXMLEngine_enabled_Attribute, kXMLEngine_False_Value, node);
    ObjectTransferUtility::EmbedCalculation(this, xml, node, calculation, KUnknown, list.GetFileUser(),
                                            kXMLEngine_Calculation_Tag, {});
}

void ObjectTransferValueLists::WriteCustomValues(TF_XML_Results& xml, TF_XML_Result* element, const DBValueList& list) {
    // Both elements are added before the values are fetched, so an empty list still shows that its
    // values are typed ones.
    TF_XML_Result* node = xml.AddChild(kXMLEngine_CustomValues_Tag, {}, element);
    TF_XML_Result* text = xml.AddChild(kXMLEngine_Text_Tag, {}, node);
    Text values;
    if (list.GetCustomListData(values) || values.empty()) return;
    // A list of millions of values is not copied only to be wrapped.
    if (!GetStringsManager()) return xml.SetValueAsCDATA(text, values.view());
    // With a strings manager present the text may be swapped for a localized one, which needs a
    // string of its own.
    xml.SetValueAsCDATA(text, ObjectTransferUtility::GetLocalizedTextIfNeeded(this, values.GetString(),
                                                                              kDotStringsValueList, kDotStringsText));
}

void ObjectTransferValueLists::WriteFields(TF_XML_Results& xml, TF_XML_Result* element, const DBValueList& list) {
    TF_XML_Result* node = xml.AddChild(kXMLEngine_Field_Tag, {}, element);
    TF_XML_Result* related = xml.AddChild(kXMLEngine_ShowRelated_Tag, {}, node);
    // The option is written as true or false in every case, but the starting table only when it is
    // on, as it has no meaning otherwise.
    const bool relatedOnly = list.HasOption(DBValueList::kRelatedOnly);
    xml.SetAttribute(kXMLEngine_value_Attribute, BoolText(relatedOnly), related);
    if (relatedOnly) {
        const HBAbstractKey start = list.GetStartTable();
        ObjectTransferUtility::EmbedTableAliasReference(this, xml, related, list.GetFileUser().GetTableAliasCatalog(),
                                                        &start, false);
    }
    // The reader finds each field by its element name, so it does not depend on which of the two
    // is written first.
    XMLSerialize_FieldSpec(xml, node, list, false);
    XMLSerialize_FieldSpec(xml, node, list, true);
}

void ObjectTransferValueLists::XMLSerialize_FieldSpec(TF_XML_Results& xml, TF_XML_Result* element,
                                                      const DBValueList& list, bool primary) {
    const DBFieldSpec field = primary ? list.GetPrimaryFieldSpec() : list.GetSecondaryFieldSpec();
    // A field that was never chosen has no table, as with a list that uses one field only, and
    // gets no element.
    if (field.GetTableKey() == KUnknown) return;
    const FieldSpecOptions& options = OptionsOf(primary);
    // Comparing the flag with sortsWhenSet turns one flag into two opposite answers. With
    // kSortBySecondField set, the primary field gives true == false, so sort is False, and the
    // secondary true == true, so sort is True. With the flag clear the two answers swap.
    const bool sorts = list.HasOption(DBValueList::kSortBySecondField) == options.sortsWhenSet;
    const bool shows = list.HasOption(DBValueList::kShowSecondField) == options.sortsWhenSet;
    TF_XML_Result* node = xml.AddChild(options.element, {}, element);
    // Only the field that sorts carries the language, taken from the first sort entry, or kNone
    // when there is no entry.
    if (sorts) {
        const DBSortSpec sort = list.GetSortSpec();
        ObjectTransferUtility::EmbedLanguageReference(this, xml, node,
                                                      sort.empty() ? LocaleType::kNone : sort[0].language);
    }
    ObjectTransferUtility::EmbedFieldReference(this, xml, node, field, list.GetFileUser(), true, false);
    xml.SetAttribute(kXMLEngine_sort_Attribute, BoolText(sorts), node);
    xml.SetAttribute(kXMLEngine_show_Attribute, BoolText(shows), node);
}

void ObjectTransferValueLists::WriteExternal(TF_XML_Results& xml, TF_XML_Result* element, const DBValueList& list) {
    TF_XML_Result* node = xml.AddChild(kXMLEngine_External_Tag, {}, element);
    // The same data source key goes into both references below, so the list and the file it is
    // looked up in belong together.
    const HBAbstractKey source = list.GetExternalFileRefKey();
    ObjectTransferUtility::EmbedExternalValueListReference(
        this, xml, node, list.GetFileUser(), source, list.GetExternalValueListKey(), list.GetExternalValueListName());
    ObjectTransferUtility::EmbedFileReference(this, xml, node, list.GetFileUser(), source);
}

// Reading

DBValueListCatalog* ObjectTransferValueLists::AcceptedCatalog(TF_XML_Results& xml, const TF_XML_Result* element,
                                                              unistring& source) const {
    // Gives the catalog only if the element can be read into it, and hands the source word back
    // through `source`. Null stands for a catalog of another type, an element that is not a value
    // list, one without a source, or an external list in a document of too early a version.
    DBValueListCatalog* catalog = AsValueListCatalog(GetCatalog());
    if (!catalog || !IsNamed(element, kXMLEngine_ValueList_Tag)) return nullptr;
    source = xml.GetAttribute(kXMLEngine_value_Attribute, xml.GetNextChildByName(kXMLEngine_Source_Tag, element));
    if (source.empty()) return nullptr;
    // Lists of other files came with the grammar's second version.
    if (source.CaseInsensitiveEqual(kXMLEngine_External_Value) && GetXMLVersion() < kVelmarXMLVersion) return nullptr;
    return catalog;
}

bool ObjectTransferValueLists::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    // Only a missing element gives false. An element that is not accepted, or a catalog that will
    // not open, gives true without anything being read.
    if (!element) return false;
    BeginMemberRead();
    unistring source;
    DBValueListCatalog* catalog = AcceptedCatalog(xml, element, source);
    if (!catalog) return true;
    // The catalog is committed here only if this call opened it; otherwise that stays with whoever
    // did. A failed commit is followed by an abort.
    const bool opened = !catalog->IsOpen();
    if (opened && catalog->Open(false)) return true;
    ReadMember(xml, element, *catalog, source);
    if (opened && catalog->Commit(true, nullptr)) catalog->Abort();
    return true;
}

void ObjectTransferValueLists::ReadMember(TF_XML_Results& xml, TF_XML_Result* element, DBValueListCatalog& catalog,
                                          const unistring& source) {
    if (RefuseNameless(xml, element)) return;
    DBValueList list(catalog, KUnknown);
    if (ObtainMember(xml, element, list, GetDocumentSerialKey(xml, element))) return;
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    // The name is used as the document gives it, where themes have theirs made unique first, so a
    // name that cannot be set ends the member with that error.
    if (Error error = NameMember(xml, element, list, name, TransferNaming::kAsGiven)) {
        AbandonNamedMember(list, name, error);
        // The member goes in no further, as a whole: what it holds is not named apart.
        xml.MarkReadWhole(element);
        return;
    }
    // The list is stored with its name and identity before its source is read, which may name other lists.
    DoPreCommitProcessing(&xml, element, list);
    if (list.Commit(true, nullptr)) {
        AbandonMember(list);
        return;
    }
    // The key is taken after the first commit and before the body, so the member key already
    // points to the stored list while its source is read.
    SetCatalogMemberKey(&list.GetKey());
    // An unknown word is reported but does not stop the read. The list becomes a custom one, and
    // since no branch matches the word, no values are read into it.
    if (!Takes<ListType>(kSourceNames, source)) {
        ObjectTransferUtility::NoteUnknownWord(xml, xml.GetNextChildByName(kXMLEngine_Source_Tag, element),
                                               kXMLEngine_value_Attribute, TakenWords<ListType>(kSourceNames));
    }
    // The type has to be set before the body is read. In the other order, a calculation that
    // ReadCalculation had just set up would be turned back into a custom list.
    XMLDeserialize_Source(list, source);
    XMLDeserialize_ValueListBySource(xml, element, list, source);
    if (list.Commit(true, nullptr)) {
        AbandonMember(list);
        return;
    }
    // Reached only when both commits went through, so an abandoned list is never listed.
    ListMemberKey(list.GetKey());
}

void ObjectTransferValueLists::XMLDeserialize_Source(DBValueList& list, const unistring& source) {
    // Does nothing for a list that does not exist or will not open.
    if (list.Exists() && !OpenIfNeeded(list)) list.SetType(GetValueListType(source));
}

void ObjectTransferValueLists::XMLDeserialize_ValueListBySource(TF_XML_Results& xml, TF_XML_Result* element,
                                                                DBValueList& list, const unistring& source) {
    // Goes by the word in the document rather than by the list's type, because a calculation has
    // the custom type at this point. The child element handed on may be null, and each reader
    // checks for that.
    if (source.CaseInsensitiveEqual(kXMLEngine_Custom_Value)) {
        ReadCustomValues(xml, xml.GetNextChildByName(kXMLEngine_CustomValues_Tag, element), list);
    } else if (source.CaseInsensitiveEqual(kXMLEngine_External_Value)) {
        ReadExternal(xml, xml.GetNextChildByName(kXMLEngine_External_Tag, element), list);
    } else if (source.CaseInsensitiveEqual(kXMLEngine_FromField_Value)) {
        ReadFields(xml, xml.GetNextChildByName(kXMLEngine_Field_Tag, element), list);
    } else if (source.CaseInsensitiveEqual(kXMLEngine_FromCalculation_Value)) {
        ReadCalculation(xml, xml.GetNextChildByName(kXMLEngine_FromCalculation_Tag, element), list);
    }
}

void ObjectTransferValueLists::ReadCustomValues(TF_XML_Results& xml, TF_XML_Result* element, DBValueList& list) {
    const TF_XML_Result* text = element ? xml.GetNextChildByName(kXMLEngine_Text_Tag, element) : nullptr;
    // With no text element, or with empty text, the list's values stay as they are.
    if (!text) return;
    const unistring values = xml.GetNodeValueWithoutCDATAIfPresent(text);
    if (values.empty() || OpenIfNeeded(list)) return;
    static_cast<void>(list.SetCustomListData(Text(values)));
}

void ObjectTransferValueLists::ReadExternal(TF_XML_Results& xml, TF_XML_Result* element, DBValueList& list) {
    if (!element) return;
    const DBFileUser& file = list.GetFileUser();
    // The data source comes first because the list reference is looked up in the file it leads to.
    const HBAbstractKey source = ObjectTransferUtility::ExtractDataSourceReference(this, xml, element, file);
    if (!IsUsableKey(source)) {
        // A data source that the file lacks leads nowhere: the list is left without one, and the reference is named.
        if (source == KUnknown) {
            xml.PassOverUnresolved(xml.GetNextChildByName(kXMLEngine_DataSourceReference_Tag, element));
            // Inside this block `list` is the XML element of the reference, not the value list of
            // the parameter. It is marked as read because there is no file to look it up in.
            if (const TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ValueListReference_Tag, element)) {
                xml.MarkReadWhole(list);
            }
        }
        return;
    }
    // What the document says of the list of a file out of reach is kept, to lead there once the file is back.
    unistring keptName;
    const HBAbstractKey other =
        ObjectTransferUtility::ExtractExternalValueListReference(this, xml, element, file, source, &keptName);
    // The list is opened only after both references are worked out, just before it is changed.
    if (OpenIfNeeded(list)) return;
    // A list that the other file lacks is named, and the list keeps its data source, with the list missing there.
    if (!IsUsableKey(other) && keptName.empty()) {
        xml.PassOverUnresolved(xml.GetNextChildByName(kXMLEngine_ValueListReference_Tag, element));
    }
    // There are three outcomes. A list that was found is stored by its key. One in a file out of
    // reach is stored with the unknown key and the kept name. One that the other file lacks gets
    // the unknown key and an empty name. A null key is turned into the unknown key as well.
    list.SetExternal(source, IsUsableKey(other) ? other : KUnknown, keptName);
}

void ObjectTransferValueLists::ReadFields(TF_XML_Results& xml, TF_XML_Result* element, DBValueList& list) {
    if (!element || OpenIfNeeded(list)) return;
    list.SetType(ListType::kField);
    // The primary field goes first. Both calls add to the same options, and if both elements carry
    // a language, the secondary one stays because it is read last.
    XMLDeserialize_FieldSpec(xml, element, list, true);
    XMLDeserialize_FieldSpec(xml, element, list, false);
    XMLDeserialize_ShowRelated(xml, element, list);
}

void ObjectTransferValueLists::XMLDeserialize_FieldSpec(TF_XML_Results& xml, TF_XML_Result* element, DBValueList& list,
                                                        bool primary) {
    const FieldSpecOptions& options = OptionsOf(primary);
    TF_XML_Result* node = xml.GetNextChildByName(options.element, element);
    // A missing element leaves that field, the options and the sort order untouched.
    if (!node || OpenIfNeeded(list)) return;
    const DBFieldSpec field = ObjectTransferUtility::ExtractFieldReference(
        this, xml, node, list.GetFileUser().GetTableAliasCatalog(), GetOwnerID());
    // A field that the file lacks leaves the list without its values, and is named.
    ObjectTransferUtility::NameUnresolvedReference(xml, xml.GetNextChildByName(kXMLEngine_FieldReference_Tag, node),
                                                   IsUsableKey(field.GetFieldKey()));
    if (primary) {
        list.SetPrimaryFieldSpec(field);
    } else {
        list.SetSecondaryFieldSpec(field);
    }

    // Each element only adds what it says of the second field; no option is taken away.
    uint16_t flags = list.GetOptions();
    // The same comparison as in writing, run backwards. A primary field with show False gives
    // false == false, and a secondary one with show True gives true == true, so either is enough
    // to set the flag. A primary field with show True matches nothing and adds nothing.
    if (IsTrue(xml, node, kXMLEngine_show_Attribute) == options.sortsWhenSet) {
        flags |= DBValueList::kShowSecondField;
    }
    if (IsTrue(xml, node, kXMLEngine_sort_Attribute) == options.sortsWhenSet) {
        flags |= DBValueList::kSortBySecondField;
    }
    const LocaleType language = ObjectTransferUtility::ExtractLanguageReference(this, xml, node);
    if (language != LocaleType::kNone) {
        DBSortSpec sort = list.GetSortSpec();
        // Makes sure that entry 0 exists even when the list had no sort order yet, and drops any
        // entries after it.
        sort.GetEntries().resize(1);
        sort[0].language = language;
        list.SetSortSpec(sort);
    }
    list.SetOptions(flags);
}

void ObjectTransferValueLists::XMLDeserialize_ShowRelated(TF_XML_Results& xml, TF_XML_Result* element,
                                                          DBValueList& list) {
    TF_XML_Result* node = xml.GetNextChildByName(kXMLEngine_ShowRelated_Tag, element);
    // A value other than true leaves the options as they are; it does not switch the option off.
    if (!node || !IsTrue(xml, node, kXMLEngine_value_Attribute) || OpenIfNeeded(list)) return;
    const HBAbstractKey start = ObjectTransferUtility::ExtractTableAliasReference(
        this, xml, node, list.GetFileUser().GetTableAliasCatalog(), GetOwnerID());
    // The starting table is replaced only by one that was found, but the option is set either way,
    // so a table that cannot be found does not turn the list into one that shows all values.
    if (IsUsableKey(start)) list.SetStartTable(start);
    list.SetOptions(list.GetOptions() | DBValueList::kRelatedOnly);
}

void ObjectTransferValueLists::ReadCalculation(TF_XML_Results& xml, TF_XML_Result* element, DBValueList& list) {
    if (!element || !list.Exists() || OpenIfNeeded(list)) return;
    // Replaces the custom type that XMLDeserialize_Source gave the list a moment earlier.
    list.SetType(ListType::kCalculation);
    Text calculation;
    HBAbstractKey context = KUnknown;
    const DBFileUser& file = list.GetFileUser();
    if (!ObjectTransferUtility::ExtractCalculation(this, xml, element, calculation, context,
                                                   file.GetTableAliasCatalog(), file, kXMLEngine_Calculation_Tag)) {
        return;
    }
    // Reached only when a calculation could be read from the element.
    static_cast<void>(list.SetValuesCalculation(calculation));
}

Error ObjectTransferValueLists::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    return Replace_ValueList(xml, element);
}

Error ObjectTransferValueLists::Replace_ValueList(TF_XML_Results& xml, TF_XML_Result* element) {
    // The lookup and the replacement are left to the base class's template, which is told here the
    // type of the member and the catalog to work in.
    return ReplaceOnKeyB<DBValueList>(xml, element, AsValueListCatalog(GetCatalog()));
}

}  // namespace Zelto
