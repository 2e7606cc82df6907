#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datacore/schema/DBField.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

/// A calculation that did not parse when it was read, to be set again once every field of the paste exists.
struct OTF_REPLAY_ENTRY {
    HBAbstractKey tableKey;
    HBAbstractKey fieldKey;
    uint64_t kind = 0;
    unistring text;
    /// Where the calculation stands in the document, which a replay that fails names.
    unistring where;
    /// For a value list that a field validates by and the file did not have yet: the reference's id and UUID, its
    /// name being `text` and its place `where`, and the document that names the reference if the list stays missing.
    unistring id;
    unistring uuid;
    const TF_XML_Results* document = nullptr;
    /// For a lookup through an occurrence that the file did not have yet: a copy of its element, kept apart.
    const TF_XML_Result* kept = nullptr;
};

/// The transfer of the fields of one table: one "Field" element per field under "FieldCatalog" or an "ObjectList",
/// with its types, comment and the option elements of auto-enter, validation, storage, summary, furigana, display names
/// and annotation. A read makes a field anew, under the document's id, or over the field that a replace names, and a
/// "FieldReference" element changes the options of a field that exists. Calculations that name fields not pasted yet
/// are kept commented out and listed; Replay_ProcessList sets them again once the driver of the paste has read every
/// field, and logs each that still does not read, with the error's code, as it stays commented out. The catalog is the
/// table's DBFieldCatalog and the second catalog the table catalog.
class ObjectTransferFields : public ObjectTransferMemberBase {
public:
    using FieldType = DBField::FieldType;
    using Selector = DBField::CalculationSelector;

    /// What each replayed calculation restores.
    enum ReplayKind : uint64_t {
        kReplayNone = 0,
        kReplayFormula = 1,
        kReplayAutoEnter = 2,
        kReplayValidation = 3,
        kReplayStorageLocation = 4,
        /// Not a calculation: the value list of the rule "member of value list".
        kReplayValueList = 5,
        /// Not a calculation either: the occurrence and the field of a lookup.
        kReplayLookup = 6,
        /// Nor this: the fields that a summary field summarizes.
        kReplaySummary = 7,
    };

    ObjectTransferFields();
    ~ObjectTransferFields() override;

    /// Set by the director for default-fields and field-definition files, field catalogs and modify actions: the
    /// index language is written only when it is the Unicode one, and a read field gets the file's.
    bool GetUseFileIndexLanguage() const { return mUseFileIndexLanguage; }
    void SetUseFileIndexLanguage(bool use) { mUseFileIndexLanguage = use; }

    // Names of the types. Other codes have the empty text.

    static unistring GetFieldTypeString(FieldType type);
    /// Ignoring case; any other text is a normal field.
    static FieldType GetFieldType(const unistring& text);
    static unistring GetDataTypeString(DBDataType type);
    /// Ignoring case; any other text is kNone.
    static DBDataType GetDataType(const unistring& text);
    static HBAbstractKey GetCalculationKey(Selector selector) { return DBField::GetCalculationKey(selector); }

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_FieldCatalog_Tag); }
    /// Writes the field of the catalog member key under a "FieldCatalog" or an "ObjectList"; false when nothing was
    /// written.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Reads one "Field" or "FieldReference" element; `caller` gives the processing mode that decides between the
    /// document's id and a new key. False only without an element.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Rewrites the field of replacement key B. kUnknown without both replacement keys or when the field's commit
    /// failed.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
    Error Replace_Field(TF_XML_Results& xml, TF_XML_Result* element);

    // The replay list. Keys that are KNull are not given.

    void Replay_NoteContext(const HBAbstractKey& table, const HBAbstractKey& field, uint64_t kind) override;
    void Replay_NoteStringData(const unistring& text) override;
    void Replay_FinalizeContext() override;
    void Replay_ClearList() override;
    void Replay_ProcessList() override;
    const std::vector<OTF_REPLAY_ENTRY>& GetReplayList() const { return mReplayList; }
    /// A calculation that the replay list holds for a later attempt is named only if that attempt fails too; any
    /// other is named now.
    void CommentOutCalculation(const unistring& where, const Error& why) override;

    /// Lists the field under the "ModifyAction" of the document's "Structure", in the field catalog of its table's
    /// first occurrence. Null for a field that does not exist or a document without "Structure".
    TF_XML_Result* XMLSerialize_ModifyAction(TF_XML_Results& xml, const DBField& field);
    /// Sets "membercount" on each element given to its number of children; false when none was given.
    static bool XMLSerialize_ModifyAction_SetMemberCount(TF_XML_Results& xml, TF_XML_Result* first,
                                                         TF_XML_Result* second);

    // The parts of a field element, also for callers that write or read one part.

    TF_XML_Result* XMLSerialize_BasicProperties(TF_XML_Results& xml, TF_XML_Result* parent, const DBField& field);
    void XMLDeserialize_BasicProperties(TF_XML_Results& xml, TF_XML_Result* element, DBField& field);
    void XMLSerialize_CalcFieldFormula(TF_XML_Results& xml, TF_XML_Result* element, const DBField& field);
    void XMLDeserialize_CalcFieldFormula(TF_XML_Results& xml, TF_XML_Result* element, DBField& field);
    TF_XML_Result* XMLSerialize_CalcFormula_Internal(TF_XML_Results& xml, TF_XML_Result* parent, const DBField& field,
                                                     Selector selector, HBAbstractKey context);
    void XMLDeserialize_CalcFormula_Internal(TF_XML_Results& xml, TF_XML_Result* element, DBField& field,
                                             Selector selector);

    TF_XML_Result* XMLSerialize_AutoEnterOptions(TF_XML_Results& xml, TF_XML_Result* element, const DBField& field);
    TF_XML_Result* XMLSerialize_ValidationOptions(TF_XML_Results& xml, TF_XML_Result* element, const DBField& field);
    TF_XML_Result* XMLSerialize_StorageOptions(TF_XML_Results& xml, TF_XML_Result* element, const DBField& field);
    TF_XML_Result* XMLSerialize_SummaryOptions(TF_XML_Results& xml, TF_XML_Result* element, const DBField& field);
    TF_XML_Result* XMLSerialize_FuriganaOptions(TF_XML_Results& xml, TF_XML_Result* element, const DBField& field);
    TF_XML_Result* XMLSerialize_DisplayNamesOptions(TF_XML_Results& xml, TF_XML_Result* element, const DBField& field);
    TF_XML_Result* XMLSerialize_AnnotationOptions(TF_XML_Results& xml, TF_XML_Result* element, const DBField& field);
    void XMLDeserialize_AutoEnterOptions(TF_XML_Results& xml, TF_XML_Result* element, DBField& field);
    void XMLDeserialize_ValidationOptions(TF_XML_Results& xml, TF_XML_Result* element, DBField& field);
    void XMLDeserialize_StorageOptions(TF_XML_Results& xml, TF_XML_Result* element, DBField& field);
    void XMLDeserialize_SummaryOptions(TF_XML_Results& xml, TF_XML_Result* element, DBField& field);
    void XMLDeserialize_FuriganaOptions(TF_XML_Results& xml, TF_XML_Result* element, DBField& field);
    void XMLDeserialize_DisplayNamesOptions(TF_XML_Results& xml, TF_XML_Result* element, DBField& field);
    void XMLDeserialize_AnnotationOptions(TF_XML_Results& xml, TF_XML_Result* element, DBField& field);

    /// The auto-enter kind of the options word: a variable's name, "SerialNumber", "LastVisited", "ConstantData",
    /// "Calculated", "Looked_up" or the empty text.
    static unistring GetAutoEnterTypeString(const DBField& field);
    /// Sets the variable and bit 0x1 for a variable's name, else clears 0x1 (and sets 0x10 for "LastVisited").
    static void SetAutoEnterOptionsFromTypeString(const unistring& text, DBField& field);
    /// The empty text for an operation that has no name.
    static unistring GetSummaryOperationString(const DBField::SummaryDef& summary);
    void XMLDeserialize_SummaryOptions_Flags(TF_XML_Results& xml, TF_XML_Result* summaryInfo, DBField& field,
                                             DBField::SummaryDef& summary);

private:
    enum class Entry : uint8_t { kDefinition, kReference, kReplace };

    /// Points `field` at the field to read, or answers false.
    bool ObtainField(TF_XML_Results& xml, TF_XML_Result* element, Entry entry, IObjectTransfer* caller, DBField& field);
    void NoteShadowType(TF_XML_Results& xml, TF_XML_Result* element, DBFieldCatalog& fields);
    /// Commits a field that a read or a replay changed. One whose commit the account's rights refuse, such as a
    /// formula that reads a field that the account may not read, is named in the transfer log and counted as
    /// failed, so that the document does not come in.
    Error CommitField(DBField& field);
    /// For a field definition whose "datatype" is a word that it does not take, which would make a field of no type:
    /// abandons the field, logs why, names the words that it takes and counts the field as failed, so that the
    /// document does not come in. False for any other element, and for "" and "Invalid", which our writers write.
    bool RefuseUnknownDataType(const TF_XML_Results& xml, const TF_XML_Result* element, Entry entry, DBField& field);
    /// The element of that name with "enable" and the calculation, when the calculation is on or has a text.
    void EmbedSwitchedCalculation(TF_XML_Results& xml, TF_XML_Result* parent, const DBField& field, Selector selector,
                                  bool enabled, std::u16string_view name);
    void SetReplayKind(uint64_t kind) { Replay_NoteContext(KNull, KNull, kind); }
    /// Keeps the validation's reference to a value list that the file lacks for the replay, which looks the list up
    /// again once the rest of the document is in.
    void NoteValueListReference(const TF_XML_Results& xml, const TF_XML_Result& reference, const DBField& field);
    /// Sets the rule of a value list kept by NoteValueListReference, or names the reference as passed over.
    void Replay_ValueList(DBFieldCatalog& fields, const OTF_REPLAY_ENTRY& entry);
    /// Keeps a copy of a lookup's element whose occurrence or field the file lacks, for the replay, which reads it
    /// again once the document's occurrences are in.
    void NoteLookup(const TF_XML_Results& xml, const TF_XML_Result& lookedUp, const DBField& field);
    /// Sets the occurrence and the field of a lookup kept by NoteLookup, or names its element as passed over.
    void Replay_Lookup(DBFieldCatalog& fields, const OTF_REPLAY_ENTRY& entry);
    /// Keeps a copy of the element for the replay of that kind, which reads it again once the rest of the document is
    /// in: a lookup's (NoteLookup), or a summary's whose fields the file lacks, as a copy document names the fields
    /// through the occurrences that it may bring later.
    void KeepForReplay(const TF_XML_Results& xml, const TF_XML_Result& element, const DBField& field, uint64_t kind);
    /// Sets the fields of a summary kept by KeepForReplay, or names its element as passed over.
    void Replay_Summary(DBFieldCatalog& fields, const OTF_REPLAY_ENTRY& entry);
    void ClearReplayKind() { mReplayKind = kReplayNone; }

    bool mUseFileIndexLanguage = false;
    bool mSupplementalKeyReserved = false;
    HBAbstractKey mReplayTableKey = KNull;
    HBAbstractKey mReplayFieldKey = KNull;
    uint64_t mReplayKind = kReplayNone;
    /// Whether the replay list took the calculation that was last kept as a comment.
    bool mReplayTookLast = false;
    unistring mReplayText;
    std::vector<OTF_REPLAY_ENTRY> mReplayList;
    /// The copies of the elements that the replay reads again, which outlive the document's folded members.
    std::unique_ptr<TF_XML_Results> mKept;
};

}  // namespace Zelto
