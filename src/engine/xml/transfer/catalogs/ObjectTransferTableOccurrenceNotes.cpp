/*
 * Carries the notes of the relationship graph between a table occurrence catalog and XML. Both
 * directions load a GraphLayoutObjectStore over the catalog and leave the form of the text objects
 * to an ObjectTransferLayouts made for each note. Reading a list and replacing one note meet in
 * XMLDeserialize_Note, which works on a loaded store and leaves saving to its callers, ReadNotes
 * and Replace. CallDeserializeFromXML also opens the catalog if it is closed and commits it after
 * the store is saved; Replace does neither.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferTableOccurrenceNotes.h"

#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/GraphLayoutObjectStore.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

namespace {

// Null both for no catalog and for a catalog of another kind, so callers need a single test.
DBTableAliasCatalog* AsOccurrenceCatalog(DBCatalog* catalog) { return dynamic_cast<DBTableAliasCatalog*>(catalog); }

/// The stored form of a note's text.
constexpr DBDataType kNoteTextType = DBDataType::kText;

}  // namespace

ObjectTransferTableOccurrenceNotes::ObjectTransferTableOccurrenceNotes() = default;

ObjectTransferTableOccurrenceNotes::~ObjectTransferTableOccurrenceNotes() = default;

bool ObjectTransferTableOccurrenceNotes::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                            IObjectTransfer*) {
    DBTableAliasCatalog* catalog = AsOccurrenceCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element)) return false;
    GraphLayoutObjectStore store(*catalog);
    store.Load();
    store.ClearSelection();
    const ILayoutObjectList::Objects notes = store.GetRoot().GetPreorderList();
    // Leaves before any element is added, so that a file without notes gets no empty
    // "TableOccurrenceNotes".
    if (notes.empty()) return false;

    TF_XML_Result* notesElement = xml.AddChild(kXMLEngine_TableOccurrenceNotes_Tag, {}, element);
    TF_XML_Result* list = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, notesElement);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(static_cast<int64_t>(notes.size())),
                     list);
    auto* file = dynamic_cast<TFFileUser*>(&catalog->GetFileUser());
    for (const LayoutObject* listed : notes) {
        // The preorder list gives const objects, so the note is fetched again by key to get one
        // that the calls below accept.
        LayoutObject* note = store.Get(listed->GetKey());
        TF_XML_Result* object = xml.AddChild(kXMLEngine_LayoutObject_Tag, {}, list);
        // The "LayoutObject" has been added by now, so an object that is not text stays in the
        // list as an empty element and the count still holds: three objects with one of another
        // kind give a count of 3 and three elements, one of them empty.
        if (!dynamic_cast<TextLayoutObject*>(note) || !file) continue;
        ObjectTransferLayouts layouts;
        if (GetStringsManager()) layouts.SetStringsManager(GetStringsManager());
        layouts.XMLSerialize_Object_Text(xml, object, note, store.GetFileUser(), nullptr,
                                         unistring(kDotStringsTableOccurrence));
        ObjectTransferUtility::EmbedUUID(this, xml, object, store, note->GetKey(), false);
        ObjectTransferUtility::EmbedUUID(this, xml, object, store, note->GetKey(), true);
    }
    return false;
}

bool ObjectTransferTableOccurrenceNotes::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                                IObjectTransfer*) {
    if (!element) return false;
    DBTableAliasCatalog* catalog = AsOccurrenceCatalog(GetCatalog());
    // Another element, another kind of catalog or one that does not exist counts as handled:
    // nothing is read and the answer is still true.
    if (!IsNamed(element, kXMLEngine_TableOccurrenceNotes_Tag) || !catalog || !catalog->Exists()) return true;
    // The notes lie in the catalog's own data, which a catalog opened here keeps until its commit.
    const bool opened = !catalog->IsOpen();
    if (opened && catalog->Open(false)) return true;
    const TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, element);
    if (list) ReadNotes(xml, list, *catalog);
    // Only a catalog opened by this call is committed here, or aborted when the commit fails. One
    // that was open before stays open, and its commit is left to whoever opened it.
    if (opened && catalog->Commit(true, nullptr)) catalog->Abort();
    return true;
}

void ObjectTransferTableOccurrenceNotes::ReadNotes(TF_XML_Results& xml, const TF_XML_Result* list,
                                                   DBTableAliasCatalog& catalog) {
    GraphLayoutObjectStore store(catalog);
    store.Load();
    store.ClearSelection();
    // Every note is read, whatever the count says.
    for (TF_XML_Result* child = xml.GetFirstChild(list); child; child = child->next) {
        // An error in one note does not stop the others: if the second of three has no "Text", the
        // third is still read.
        if (IsNamed(child, kXMLEngine_LayoutObject_Tag)) static_cast<void>(XMLDeserialize_Note(xml, child, store));
    }
    // One save after the loop covers all the notes read.
    static_cast<void>(store.Save());
}

Error ObjectTransferTableOccurrenceNotes::XMLDeserialize_Note(TF_XML_Results& xml, TF_XML_Result* layoutObject,
                                                              GraphLayoutObjectStore& store) {
    if (!layoutObject) return Error::kUnknown;
    TextLayoutObject* note = nullptr;
    if (IsReplacing()) {
        note = store.Get<TextLayoutObject>(*GetReplacementMemberKey());
    } else {
        note = store.GetRoot().AddNew<TextLayoutObject>();
    }
    // Covers both ways of obtaining the note: a replacement key without a text object and a new
    // note that could not be made.
    if (!note) return Error::kUnknown;

    ObjectTransferLayouts layouts;
    if (GetStringsManager()) layouts.SetStringsManager(GetStringsManager());
    // Properties, attributes and style are set before "Text" is looked for, so a note that ends in
    // kDataMissing has already taken on the document's look.
    layouts.XMLDeserialize_Object_BasicProperties(xml, layoutObject, *note, {});
    layouts.XMLDeserialize_Object_ExtendedAttributes(xml, layoutObject, *note);
    layouts.XMLDeserialize_LocalCSS(xml, layoutObject, note->GetStyle(), store.GetFileUser(), nullptr,
                                    unistring(kXMLEngine_LocalCSS_Tag));
    TF_XML_Result* text = xml.GetNextChildByName(kXMLEngine_Text_Tag, layoutObject);
    if (!text) return Error::kDataMissing;
    DoPreCommitProcessing_ObjList(&xml, layoutObject, &store, note->GetKey());
    // Without "Options" the flags stay untouched: a replaced note keeps those it had, a new one
    // those it was made with.
    if (const TF_XML_Result* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, text)) {
        note->SetTextFlags(static_cast<uint16_t>(options->value.StringToNum()));
    }
    Text styled;
    // Text that cannot be extracted or converted leaves the note's data alone and is not reported:
    // the answer is still kNone, and a replaced note keeps its former text.
    if (ObjectTransferUtility::ExtractStyledText(this, xml, text, styled, store.GetFileUser())) {
        DBData data;
        // SetAsText answers with an error, so the negation lets only converted data through to
        // SaveData.
        if (!data.SetAsText(styled, store.GetFileUser().GetLocale(), kNoteTextType)) note->SaveData(data);
    }
    return Error::kNone;
}

Error ObjectTransferTableOccurrenceNotes::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    DBTableAliasCatalog* catalog = AsOccurrenceCatalog(GetCatalog());
    if (!element || !catalog || !IsReplacing()) return Error::kUnknown;
    GraphLayoutObjectStore store(*catalog);
    store.Load();
    store.ClearSelection();
    // Without a "LayoutObject" child the null element goes through, and XMLDeserialize_Note
    // answers kUnknown before it touches the store.
    const Error error = XMLDeserialize_Note(xml, xml.GetNextChildByName(kXMLEngine_LayoutObject_Tag, element), store);
    // Saved even after an error, so whatever was set on the note before the error is stored too.
    static_cast<void>(store.Save());
    // Callers see one kind of failure: kDataMissing from a note without "Text" also becomes
    // kUnknown.
    return error ? Error::kUnknown : Error::kNone;
}

}  // namespace Zelto
