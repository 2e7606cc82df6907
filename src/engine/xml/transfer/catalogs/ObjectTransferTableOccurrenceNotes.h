#pragma once

#include "engine/xml/transfer/catalogs/ObjectTransferTableOccurrences.h"

namespace Zelto {

class DBTableAliasCatalog;
class GraphLayoutObjectStore;

/// The transfer of the notes of the relationship graph: every note of a file, a text object of the graph's store, as
/// one "LayoutObject" in the "TableOccurrenceNotes" element under "TableOccurrenceCatalog". A read adds the notes it
/// finds and never replaces one; a replace rewrites the note of replacement key B. The text objects themselves are
/// written and read by the layout transfer.
class ObjectTransferTableOccurrenceNotes : public ObjectTransferTableOccurrences {
public:
    ObjectTransferTableOccurrenceNotes();
    ~ObjectTransferTableOccurrenceNotes() override;

    /// Writes every note of the catalog's file; nothing for a file without notes. False in every case: callers do not
    /// look at it.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Adds the notes of a "TableOccurrenceNotes" element and stores them. False only without an element.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Rewrites the note of replacement key B from the element's first "LayoutObject". kUnknown without key B, for a
    /// key that names no text object, or when the note has no text.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;

    /// Reads one note into the store: a new one, or the one of replacement key B. kUnknown without such a note, and
    /// kDataMissing when the element has no "Text", which leaves the note in the store without text.
    Error XMLDeserialize_Note(TF_XML_Results& xml, TF_XML_Result* layoutObject, GraphLayoutObjectStore& store);

private:
    void ReadNotes(TF_XML_Results& xml, const TF_XML_Result* list, DBTableAliasCatalog& catalog);
};

}  // namespace Zelto
