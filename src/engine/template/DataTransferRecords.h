#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basekit/locale/Locale.h"
#include "basekit/text/unistring.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/DataTransferBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

class TF_XML_Losses;

class DBData;
class DBField;
class DBFieldCatalog;
class DBFieldSpec;
class DBFileUser;
class DBTransaction;
class DBRecordCursor;
class DBRecordSet;
class ObjectTransferBase;
class Task;
class Text;
class TF_XML_ElementRecord;

// Dynamic date tags: a date written relative to the day on which the document is read.
inline constexpr std::u16string_view kDTR_DynamicXMLDateTemplate = u"[^XMLDYNDATA__DATE: Y^yy M^mm D^dd ]";
inline constexpr std::u16string_view kDTR_DynamicXMLDateTemplatePrefix = u"[^XMLDYNDATA__DATE: ";
inline constexpr std::u16string_view kDTR_DynamicXMLDate_yy = u"^yy";
inline constexpr std::u16string_view kDTR_DynamicXMLDate_mm = u"^mm";
inline constexpr std::u16string_view kDTR_DynamicXMLDate_dd = u"^dd";
inline constexpr std::u16string_view kDTR_DynamicXMLDateTemplate_Wildcard = u"*";

/// The tag of three element texts: "*", "+N", "-N" or a number each.
void DTR_MakeSpecialDateTag(Text& tag, const unistring& year, const unistring& month, const unistring& day);
/// One element text evaluated against today's element.
int32_t DTR_GetRawAdjustedElement(int32_t base, const unistring& element);
/// Today's date, adjusted by what the tag gives.
void DTR_ExtractDateElements(const Text& tag, int32_t& year, int32_t& month, int32_t& day);
/// Stores the date, carrying months and days that lie outside their range into the next unit.
void DTR_SetWithConstructedDate(DBData& value, int32_t year, int32_t month, int32_t day);
/// Both act only on fields of data type Date.
void SerializeDateAndSpecialTags(const DBData& value, const DBField& field, Text& text);
void DeserializeDateAndSpecialTags(const Text& text, const DBField& field, DBData& value);

/// The transfer of the records of tables, in templates and add-ons. Values travel as text in the canonical locale;
/// reading creates one record per row and converts each cell by the type of the field that receives it, and a text
/// that is no value of that type goes in as an import puts it. Rows whose table the file lacks, a cell whose field or
/// repetition it lacks, and a value or a record that the file cannot keep stop the reading, which then has a failure:
/// no row is dropped quietly.
class DataTransferRecords : public DataTransferBase {
public:
    DataTransferRecords();
    ~DataTransferRecords() override;

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_Data_Tag); }
    /// Writes the "Records" element of the table of the member key first under `element`, whose parent must be the
    /// "Data" section. True when it holds a row list.
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    /// Reads one "Records" element into the table catalog's file. True when the element was one.
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;

    const Locale& GetActiveLocale() const { return mActiveLocale; }

    /// The processing mode of the document (`ObjectTransferProcessingMode`), kUnknown at first. Written, a row leaves
    /// out the cells of the fields that the schema of that mode leaves out by their names; read, the rows of a table
    /// and the cells of a field that the file lacks are passed over when the writer of such documents leaves that
    /// name out, as earlier writers wrote them, while any other table or field that the file lacks fails the reading.
    void SetProcessingMode(uint32_t mode) { mProcessingMode = mode; }
    uint32_t GetProcessingMode() const { return mProcessingMode; }
    /// The owner of the members that the run makes, as an add-on's install gives its own (empty for none): read, a
    /// "Records" element goes into the table of that owner that its reference names, not into one of the file's own
    /// of the same UUID.
    void SetOwnerContext(const unistring& owner) { mOwnerContext = owner; }

    // Reading a "Records" element whose rows come one at a time, as `DeserializeFromXML` reads a whole one: first the
    // element as far as its "RowList" (true when its rows are to be read), then each row, then the end, which stores
    // the records still pending. New records are stored in batches, each record validated on its own.
    /// `rowsComing` tells that rows follow although the tree holds none of them yet.
    bool BeginRecords(TF_XML_Results& xml, TF_XML_Result* records, bool rowsComing = false);
    void ReadRow(TF_XML_Results& xml, TF_XML_Result* row);
    /// Reads a row as `ReadRow` would read its tree, straight from its record. False when the row needs its tree: a
    /// cell with styles, repetitions or a container, or names that differ from the usual ones only in case; nothing
    /// has been read then.
    bool ReadRow(const TF_XML_ElementRecord& row);
    void EndRecords();
    /// How many records the last "Records" element made, stored or not.
    int64_t GetRowsRead() const { return mRowsRead; }
    /// Why the reading of the last "Records" element stopped at a row: a cell whose reference or repetition element
    /// names a repetition outside 1 to its field's maximum, or a further repetition element without its number, gives
    /// kRepetitionInvalid, a cell whose field the file lacks kFieldMissing, a value that its field cannot keep (a
    /// container for a field of another type, one that a rule of the field refuses, a put or a commit that fails) the
    /// code of the reason, each with a text that names the table, the row and the field. The rows before it were read;
    /// that row and those after it are not. An element that holds rows for a table that the file lacks gives
    /// kTableMissing, naming the table as the element does, and none of its rows is read. None otherwise.
    const Error& GetFailure() const { return mFailure; }

    /// With this on, the rows of a "RowList" are made while the document is written, one at a time, rather than
    /// when it is built (`TF_XML_Results::SetDeferredChildren`): the text is the same, and the table's records never
    /// stand in memory as a tree. The file must then stay open until the document is written. Off at first.
    void SetDeferRows(bool defer) { mDeferRows = defer; }
    bool GetDeferRows() const { return mDeferRows; }
    /// The task that hears of the deferred rows as they are written: one step a row, told every few thousand rows and
    /// at the end of each table, on the thread that writes the document. A stopped task ends the rows where it is
    /// told, so that the document comes out cut short: whoever writes it asks the task. None at first.
    void SetRowTask(Task* task) { mRowTask = task; }

private:
    /// Whether the writer of the processing mode's documents leaves the member of that name out.
    bool LeftOutByName(const unistring& name) const;
    void ResolveActiveLocale();
    std::unique_ptr<ObjectTransferBase> MakeTablesTransfer(const TF_XML_Results& xml, bool forValue) const;

    void XMLSerialize_Rows(TF_XML_Results& xml, TF_XML_Result* records, const HBAbstractKey& table,
                           TF_XML_Result*& rowList);
    void DeferRows(TF_XML_Results& xml, TF_XML_Result* rowList, std::shared_ptr<DBRecordSet> set,
                   DBFieldCatalog& fields, int64_t count);
    TF_XML_Result* AddRow(TF_XML_Results& xml, TF_XML_Result* rowList, std::u16string_view number) const;
    void XMLSerialize_Row(TF_XML_Results& xml, TF_XML_Result* rowList, DBRecordCursor& cursor, DBFieldCatalog& fields,
                          int64_t position);
    void XMLSerialize_Cells(TF_XML_Results& xml, TF_XML_Result* row, DBRecordCursor& cursor, DBFieldCatalog& fields);
    struct WrittenField;
    /// The fields that each row of the table writes, in the order of their cells, learnt at the first row.
    const std::vector<WrittenField>& WrittenFields(const TF_XML_Results& xml, DBFieldCatalog& fields);
    void ForgetWrittenFields();
    void XMLSerialize_FieldCell(TF_XML_Results& xml, TF_XML_Result* row, DBRecordCursor& cursor,
                                const WrittenField& field);
    TF_XML_Result* XMLSerialize_Cell(TF_XML_Results& xml, TF_XML_Result* parent, const DBData& value,
                                     const WrittenField& field, std::u16string_view name, bool withReference);
    /// The text that a cell shows for the value; none for a container's.
    static Text CellText(const DBData& value, const WrittenField& written);
    /// The same, without the characters that XML cannot carry; the loss is noted for the row being written.
    Text CarriedCellText(const DBData& value, const WrittenField& written);
    TF_XML_Result* EmbedCell(TF_XML_Results& xml, TF_XML_Result* parent, const WrittenField& written, const Text& text,
                             std::u16string_view name, bool withReference);

    // The same rows written straight as UTF-8 text, for a `TF_XML_Results::TextSource`.
    struct RowText;
    /// Empties the scratch tree and gives it the document's header; returns a row list in it.
    TF_XML_Result* NewScratchRowList(const TF_XML_Results& document);
    const RowText& PrepareRowText(const TF_XML_Results& document, int depth);
    void WriteRowText(const TF_XML_Results& document, std::string& out, int depth, DBRecordCursor& cursor,
                      DBFieldCatalog& fields, int64_t position);
    void EmbedCellFieldReference(TF_XML_Results& xml, TF_XML_Result* cell, const DBField& field, int16_t repetition);

    struct Reading;
    /// A new record for a row, on which the cursor of the reading stands; null when none could be made.
    DBRecordCursor* CreateRecord(Reading& reading);
    static bool StillOnRecord(const Reading& reading);
    void XMLDeserialize_Row(TF_XML_Results& xml, TF_XML_Result* row, Reading& reading);
    void XMLDeserialize_Cell(TF_XML_Results& xml, TF_XML_Result* cell, DBRecordCursor& cursor, Reading& reading);
    void CommitRows(Reading& reading);
    /// Whether the work is to stop now.
    bool IsStopped() const;
    /// Drops the records of the batch that are not stored yet, for a stop.
    static void DropRows(Reading& reading);
    /// Puts the value of the element into the record, as an import puts a value into the field; false, with the
    /// reading failed, when the field cannot keep it.
    bool StoreValue(TF_XML_Results& xml, TF_XML_Result* valueElement, DBRecordCursor& cursor, Reading& reading,
                    const DBFieldSpec& spec);
    struct RecordedField;
    struct RecordedCell;
    /// The field that a cell's reference names, resolved once for each way of writing it.
    const RecordedField& ResolveRecorded(const TF_XML_ElementRecord& row, size_t cell, size_t reference,
                                         size_t position, Reading& reading);
    bool ReadRecordedCells(const TF_XML_ElementRecord& row, Reading& reading);
    /// Stops the reading at the row being read, whose cell names a repetition that the field lacks, or, with an empty
    /// `repetition`, holds a further repetition element without its number.
    void RefuseRepetition(const Reading& reading, const DBFieldSpec& spec, const unistring& repetition);
    /// Stops the reading at the row being read, whose cell names a field, by the reference given, that the file lacks.
    void RefuseField(const Reading& reading, const TF_XML_Results& xml, const TF_XML_Result* reference);
    void StoreRecordedRow(Reading& reading);
    /// Stops the reading at the row, whose value for the field the file cannot keep, for the reason given.
    void RefuseValue(const Reading& reading, int64_t row, const DBFieldSpec& spec, const Error& reason);
    /// Stops the reading at the rows of the batch that could not be stored, naming the record and field that the
    /// reason names where it names one.
    void RefuseRows(const Reading& reading, const Error& reason);

    Locale mActiveLocale{Locale::Type::kSystem};
    uint32_t mProcessingMode = 0;
    unistring mOwnerContext;
    bool mDeferRows = false;
    Task* mRowTask = nullptr;
    /// Where the document being written notes what it lost, and the number of the row being written.
    TF_XML_Losses* mLosses = nullptr;
    int64_t mRowPosition = 0;
    // What every row of the table being written shares: its fields, their references, once made, and the transfer
    // that writes values.
    std::vector<WrittenField> mWrittenFields;
    bool mWrittenFieldsKnown = false;
    size_t mFieldCount = 0;
    RefCountedObjPtr<TF_XML_Results> mReferences;
    std::unique_ptr<ObjectTransferBase> mValueTransfer;
    DynTempXML_ProcessingInfo mValueInfo;
    std::unique_ptr<RowText> mRowText;
    RefCountedObjPtr<TF_XML_Results> mScratch;
    std::unique_ptr<Reading> mReading;
    int64_t mRowsRead = 0;
    Error mFailure;
};

}  // namespace Zelto
