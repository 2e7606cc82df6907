// Writing the records of tables, as trees of rows or straight as text, and what the transfer shares with its reading.

#include "engine/template/DataTransferRecords.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "basekit/number/FixPt.h"
#include "basekit/text/DBObjectTags.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "basekit/time/DateTime.h"
#include "datacore/calc/DBData.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Losses.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DataTransferRecordsShared.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"

namespace Zelto {

namespace OTU = ObjectTransferUtility;
using RecordValues::CanonicalLocale;
using RecordValues::SameNumber;

namespace {

constexpr uint16_t kNoSummary = 65535;

// The names of data types 0 to 7 and field types 0 to 3, as the "FieldReference" of a cell carries them.
constexpr std::u16string_view kDataTypeNames[] = {u"Invalid", u"Text",      u"Number", u"Date",
                                                  u"Time",    u"Timestamp", u"Binary", u"Boolean"};
constexpr std::u16string_view kFieldTypeNames[] = {u"Invalid", u"Normal", u"Calculated", u"Summary"};

// An index past the end gives the first name: data type 3 is "Date", 9 is "Invalid". Callers cast
// to `size_t`, so a negative number turns into a huge one and lands there too.
template <size_t N>
std::u16string_view NameOf(const std::u16string_view (&names)[N], size_t index) {
    return index < N ? names[index] : names[0];
}

/// The text of a number field's value: as the record holds it ("120.10", "12 kg") where that text reads as the same
/// number in the fixed locale of documents, and otherwise the number written in that locale.
unistring NumberText(const DBData& value) {
    const FixPt number = value.GetAsNumber();
    // A value that holds a number as such has no text of its own to keep, and goes straight to the
    // formatting below.
    if (!value.GetHeldNumber()) {
        const std::u16string_view held = value.GetAsView();
        if (SameNumber(FixPt(held, CanonicalLocale()), number)) return unistring(held);
    }
    unistring text;
    number.GetText(text, CanonicalLocale());
    return text;
}

unistring Decimal(int32_t number) { return unistring::NumToString(number); }

/// The mode whose writer made the documents that are read in the mode.
uint32_t WritingMode(uint32_t mode) {
    using Mode = ObjectTransferProcessingMode;
    switch (mode) {
        case Mode::kAddonInstall:
        case Mode::kAddonUpdate:
        case Mode::kAddonPackage: return Mode::kAddon;
        case Mode::kSaveAsXMLForTools: return Mode::kSaveAsXML;
        default: return mode;
    }
}

}  // namespace

// Dynamic dates

void DTR_MakeSpecialDateTag(Text& tag, const unistring& year, const unistring& month, const unistring& day) {
    // The replacements run one after the other over the same text, so a later one also sees what
    // an earlier one has put in.
    unistring text(kDTR_DynamicXMLDateTemplate);
    text.ReplaceAll(kDTR_DynamicXMLDate_yy, year);
    text.ReplaceAll(kDTR_DynamicXMLDate_mm, month);
    text.ReplaceAll(kDTR_DynamicXMLDate_dd, day);
    tag = Text(std::move(text));
}

// The mark that makes a date dynamic travels in the place of its separator. The parts that follow
// the current date become the wildcard, and the others are written as numbers: the 5th of March
// marked with the current year gives wildcard, 3, 5. For a field of another type `text` stays as
// it was.
void SerializeDateAndSpecialTags(const DBData& value, const DBField& field, Text& text) {
    if (field.GetDataType() != DBDataType::kDate) return;
    const DateTime date = value.GetAsDate();
    const unistring any(kDTR_DynamicXMLDateTemplate_Wildcard);
    switch (date.GetDateSeparator()) {
        case DateTime::kMarkToday: DTR_MakeSpecialDateTag(text, any, any, any); return;
        case DateTime::kMarkCurrentYear:
            DTR_MakeSpecialDateTag(text, any, Decimal(date.GetMonth()), Decimal(date.GetDay()));
            return;
        case DateTime::kMarkCurrentMonth: DTR_MakeSpecialDateTag(text, any, any, Decimal(date.GetDay())); return;
        case DateTime::kMarkCurrentDay: DTR_MakeSpecialDateTag(text, any, Decimal(date.GetMonth()), any); return;
        default: text = Text(date.GetText(CanonicalLocale()));
    }
}

// The transfer

void DataTransferRecords::ResolveActiveLocale() {
    // The system's locale stands in when there is no catalog whose file could supply one.
    mActiveLocale = Locale(Locale::Type::kSystem);
    if (DBCatalog* catalog = GetCatalog()) mActiveLocale = catalog->GetFileUser().GetLocale();
}

// The transfer takes its version from the document `xml`, so what it embeds follows that
// document's grammar. The result may be null, and every caller has to allow for that.
std::unique_ptr<ObjectTransferBase> DataTransferRecords::MakeTablesTransfer(const TF_XML_Results& xml,
                                                                            bool forValue) const {
    std::unique_ptr<ObjectTransferBase> transfer = ObjectTransferServicesBase::CREATE(
        kObjectTransferType_Tables, ObjectTransferXMLVersion(OTU::GetVersion(xml)), nullptr);
    if (!transfer) return nullptr;
    // Values are written as they stand: the snippet mode localises nothing.
    if (!forValue && GetStringsManager()) transfer->SetStringsManager(GetStringsManager());
    transfer->SetOwnerID(mOwnerContext);
    return transfer;
}

/// A field whose cell each row writes, with what its cells share.
struct DataTransferRecords::WrittenField {
    DBField field;
    int16_t repetitions;
    DBFieldDefinition definition;
    bool exists;
    /// The field's reference, made once in the writer's own tree and copied into each cell.
    const TF_XML_Result* reference = nullptr;
};

DataTransferRecords::DataTransferRecords() : DataTransferBase(kDataTransferType_Records) {}
DataTransferRecords::~DataTransferRecords() { EndRecords(); }

// A field without a name is kept. The mode is mapped first, so that reading a document leaves out
// the same names as writing it did.
bool DataTransferRecords::LeftOutByName(const unistring& name) const {
    return !name.empty() && IXMLPackageCreator::SkipSerializationBasedOnName(name, WritingMode(mProcessingMode));
}

// True only when a row list was made. An empty table and a shadow table therefore answer false,
// although the records element and the reference to the table are still written for them.
bool DataTransferRecords::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) {
    auto* tables = dynamic_cast<DBTableCatalog*>(GetCatalog());
    if (!element || !tables || GetCatalogMemberKey() == KNull || !element->parent ||
        !element->parent->name.CaseInsensitiveStartsWith(GetXMLParentTag()))
        return false;
    ResolveActiveLocale();
    // The remembered fields, references and row texts belong to one table and one document, and
    // must not carry over from an earlier run.
    ForgetWrittenFields();

    TF_XML_Result* records = xml.AddChild(kXMLEngine_Records_Tag, u"", element);
    const HBAbstractKey table = GetCatalogMemberKey();
    DBTable member(*tables, table);
    if (!member.Exists()) return false;

    TF_XML_Result* rowList = nullptr;
    if (!member.IsShadowTable()) XMLSerialize_Rows(xml, records, table, rowList);
    if (std::unique_ptr<ObjectTransferBase> transfer = MakeTablesTransfer(xml, false))
        OTU::EmbedBaseTableReference(transfer.get(), xml, records, member);
    return rowList != nullptr;
}

// `rowList` stays null for a table without rows, which is how the caller learns that there were
// none. The rows are either made here or left to callbacks that run when the document is written.
void DataTransferRecords::XMLSerialize_Rows(TF_XML_Results& xml, TF_XML_Result* records, const HBAbstractKey& table,
                                            TF_XML_Result*& rowList) {
    DBFileUser& file = GetCatalog()->GetFileUser();
    std::shared_ptr<DBRecordSet> set = DBRecordSet::Create(file, table);
    const int64_t count = set->GetRowCount();
    if (count < 1) return;
    rowList = xml.AddChild(kXMLEngine_RowList_Tag, u"", records);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(count), rowList);
    set->SetRowOrder(DBRowSet::RowOrder::kUnsorted);
    DBFieldCatalog& fields = file.GetFieldCatalog(table);
    if (mDeferRows) {
        DeferRows(xml, rowList, std::move(set), fields, count);
        return;
    }
    DBRecordCursor cursor(set, KEnd);
    // A new child goes in front of its peers, so the rows are made from the last to the first.
    // With three records the rows 3, 2 and 1 are made in that order and stand as 1, 2, 3. The id
    // counts down with the cursor, which gives a record the same number as the deferred way does.
    for (int64_t position = count; position >= 1; --position) {
        if (!cursor.GetPrev()) break;
        XMLSerialize_Row(xml, rowList, cursor, fields, position);
    }
}

namespace {

/// How many written rows make one report to the task.
constexpr int64_t kRowsPerReport = 4096;

/// Tells the task of the rows of a table written before the one at the position, every so many rows, and of the rest
/// once there are no more. False when the task is stopped: the rows end there, and the document is cut short.
bool TellWrittenRows(Task* task, int64_t position, bool more) {
    // `position` is that of the row about to be written, so one less has been done. With 5000
    // rows, position 4097 reports 4096, and the call at 5001, where there are no more, reports the
    // remaining 904.
    if (!task) return true;
    const int64_t written = position - 1;
    if (!more) {
        // The answer does not matter here, as the rows are at their end anyway.
        if (written % kRowsPerReport != 0) (void)task->Continue(task->GetCurrent() + written % kRowsPerReport);
    } else if (written > 0 && written % kRowsPerReport == 0) {
        return task->Continue(task->GetCurrent() + kRowsPerReport);
    }
    return true;
}

}  // namespace

void DataTransferRecords::DeferRows(TF_XML_Results& xml, TF_XML_Result* rowList, std::shared_ptr<DBRecordSet> set,
                                    DBFieldCatalog& fields, int64_t count) {
    // The rows are made by a writer of their own, as this transfer may be gone by the time the document is written.
    auto writer = std::make_shared<DataTransferRecords>();
    // The new writer starts with defaults, so it is given the catalog, table, strings, locale and
    // mode that making a row relies on.
    writer->SetCatalogs(GetCatalog());
    writer->SetCatalogMemberKey(&GetCatalogMemberKey());
    writer->SetStringsManager(GetStringsManager());
    writer->mActiveLocale = mActiveLocale;
    writer->mProcessingMode = mProcessingMode;
    auto cursor = std::make_shared<DBRecordCursor>();
    // The callbacks hold the task as a plain pointer and `fields` by reference. Both have to live
    // until the document has been written; the writer, the set and the cursor are kept alive by
    // the callbacks themselves.
    Task* const task = mRowTask;
    // Makes one row as a tree for each index. The cursor moves a single step per call, so the
    // indexes must come from 0 upwards without gaps; index 0 starts a new pass. The text callback
    // below shares this cursor, so two passes must not be mixed.
    xml.SetDeferredChildren(rowList, [writer, set, cursor, &fields, count, task](TF_XML_Results& scratch,
                                                                                 TF_XML_Result* parent, size_t index) {
        if (index == 0) *cursor = DBRecordCursor(set, KBegin);
        const auto position = static_cast<int64_t>(index) + 1;
        // The count is checked before the cursor is moved, so no more rows are written than the
        // row list's member count has already announced.
        const bool more = position <= count && cursor->GetNext();
        // The report comes before the test of `more`, as the last call has to tell of the
        // remaining rows. False ends the list, whether the records ran out or the task was
        // stopped.
        if (!TellWrittenRows(task, position, more) || !more) return false;
        writer->XMLSerialize_Row(scratch, parent, *cursor, fields, position);
        return true;
    });
    // The same pass as text, without a tree for each row. Positions and reports are counted in the
    // same way, so both give the same ids.
    xml.SetDeferredText(rowList, [writer, set, cursor, &fields, count, task](
                                     const TF_XML_Results& tree, std::string& out, int depth, size_t index) {
        if (index == 0) *cursor = DBRecordCursor(set, KBegin);
        const auto position = static_cast<int64_t>(index) + 1;
        const bool more = position <= count && cursor->GetNext();
        if (!TellWrittenRows(task, position, more) || !more) return false;
        writer->WriteRowText(tree, out, depth, *cursor, fields, position);
        return true;
    });
}

namespace {

/// Gives the tree a copy of the document's header, whose version chooses the grammar of what is made below it, and
/// returns it.
TF_XML_Result* CopyHeader(const TF_XML_Results& document, TF_XML_Results& tree) {
    // When the document has no top element yet, a plain data element takes the place of the
    // header.
    tree.SetStandaloneBinary(document.GetStandaloneBinary());
    const TF_XML_Result* header = document.GetNextPeer(nullptr);
    return header ? tree.AddPeerLike(*header) : tree.AddPeer(kXMLEngine_Data_Tag, u"");
}

// Cells of a field of any other type get neither text nor binary data.
bool ProducesValue(const DBFieldDefinition& definition) {
    return definition.fieldType == DBField::FieldType::kNormal ||
           definition.fieldType == DBField::FieldType::kCalculated ||
           definition.fieldType == DBField::FieldType::kSummary;
}

}  // namespace

// Drops everything derived from the table and the document. The next call to `WrittenFields`
// builds it anew, including the transfer without which no cell is written.
void DataTransferRecords::ForgetWrittenFields() {
    mWrittenFields.clear();
    mWrittenFieldsKnown = false;
    mFieldCount = 0;
    mReferences = nullptr;
    mValueTransfer.reset();
    mRowText.reset();
    mScratch = nullptr;
}

// Builds the list at the first call and answers the same one afterwards, whatever document or
// catalog is passed, until `ForgetWrittenFields`. It also sets up `mFieldCount` and
// `mValueTransfer`, so it has to run before a row or a cell is made.
const std::vector<DataTransferRecords::WrittenField>& DataTransferRecords::WrittenFields(const TF_XML_Results& xml,
                                                                                         DBFieldCatalog& fields) {
    if (mWrittenFieldsKnown) return mWrittenFields;
    // A flag and not a test for an empty list, since a table may well have no field to write.
    mWrittenFieldsKnown = true;
    // This is the catalog's own count, and it becomes the member count of each row. It can be
    // higher than the number of cells, because the fields skipped below are still in it.
    mFieldCount = fields.GetMemberCount(false);
    // The references are made under a copy of the document's header, whose version chooses their grammar.
    mReferences = MakeRefCounted<TF_XML_Results>(xml.GetXMLOutputFlags());
    TF_XML_Result* holder = CopyHeader(xml, *mReferences);
    mValueTransfer = MakeTablesTransfer(xml, true);
    if (mValueTransfer) {
        // Values are written in the snippet mode, which localises nothing.
        mValueInfo = DynTempXML_ProcessingInfo();
        mValueInfo.processingMode = ObjectTransferProcessingMode::kSnippetOther;
        // The transfer is given the address of a member, so `mValueInfo` has to live as long as
        // the transfer is in use.
        mValueTransfer->SetProcessingInfo(&mValueInfo);
    }
    if (mFieldCount == 0) return mWrittenFields;

    auto iterator = fields.MakeFieldIterator(DBCatalog::OrderingID::kCustom);
    iterator->Reset(DBMemberIterator::Position::kEnd);
    while (iterator->Prev()) {
        const DBField& field = iterator->Current();
        // A field with the default tag is passed over unless it has the primary tag as well.
        if (field.HasTag(unistring(DBObjectTags::kDefaultObjectTag)) &&
            !field.HasTag(unistring(DBObjectTags::kPrimaryTag)))
            continue;
        // A field that the schema leaves out by its name takes its cells with it.
        if (LeftOutByName(field.GetName())) continue;
        // A field that does not exist is still listed, without a reference. It gets no cell later,
        // but keeps its place, so that the prepared cells match this list index by index.
        WrittenField written{.field = field,
                             .repetitions = static_cast<int16_t>(field.GetMaxRepetitions()),
                             .definition = field.GetFieldDefinition(),
                             .exists = field.Exists()};
        if (written.exists) {
            TF_XML_Result* cell = mReferences->AddChild(kXMLEngine_Cell_Tag, u"", holder);
            // The reference carries the number of repetitions: 5 for a field with five, and 1 for
            // a field with 0 or 1.
            EmbedCellFieldReference(*mReferences, cell, field, written.repetitions < 2 ? 1 : written.repetitions);
            // Null when no reference could be made, so it is tested before each copy.
            written.reference = mReferences->GetFirstChild(cell);
        }
        mWrittenFields.push_back(std::move(written));
    }
    // The walk went from the last field to the first; this puts the list into the catalog's order.
    std::ranges::reverse(mWrittenFields);
    return mWrittenFields;
}

// Uses `mFieldCount`, so `WrittenFields` must have run before. The number comes as text, as
// `PrepareRowText` needs a row whose number it can cut out.
TF_XML_Result* DataTransferRecords::AddRow(TF_XML_Results& xml, TF_XML_Result* rowList,
                                           std::u16string_view number) const {
    TF_XML_Result* row = xml.AddChild(kXMLEngine_Row_Tag, u"", rowList);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(mFieldCount), row);
    xml.SetAttribute(kXMLEngine_id_Attribute, number, row);
    return row;
}

void DataTransferRecords::XMLSerialize_Row(TF_XML_Results& xml, TF_XML_Result* rowList, DBRecordCursor& cursor,
                                           DBFieldCatalog& fields, int64_t position) {
    if (!cursor.IsOnRecord()) return;
    // `CarriedCellText` reads the losses and the row's position from these members when it has to
    // note dropped characters.
    mLosses = xml.GetLosses().get();
    mRowPosition = position;
    (void)WrittenFields(xml, fields);
    TF_XML_Result* row = AddRow(xml, rowList, unistring::NumToString(position));
    XMLSerialize_Cells(xml, row, cursor, fields);
}

void DataTransferRecords::XMLSerialize_Cells(TF_XML_Results& xml, TF_XML_Result* row, DBRecordCursor& cursor,
                                             DBFieldCatalog& fields) {
    // A field catalog has no identity of its own until a save gives it one; having no fields is not existing.
    const std::vector<WrittenField>& written = WrittenFields(xml, fields);
    if (!cursor.IsOnRecord() || mFieldCount == 0) return;
    // Each cell goes first in the row, so the fields are walked from the last to the first.
    for (auto each = written.rbegin(); each != written.rend(); ++each) XMLSerialize_FieldCell(xml, row, cursor, *each);
}

// A field with fewer than two repetitions has its value directly in the cell. Any other gets a
// cell with one element per repetition and a single reference for the whole.
void DataTransferRecords::XMLSerialize_FieldCell(TF_XML_Results& xml, TF_XML_Result* row, DBRecordCursor& cursor,
                                                 const WrittenField& field) {
    const HBAbstractKey table = GetCatalogMemberKey();
    const HBAbstractKey key = field.field.GetKey();
    DBData value;
    (void)cursor.GetData(value, DBFieldSpec(table, key, 1), kNoSummary);
    if (field.repetitions < 2) {
        XMLSerialize_Cell(xml, row, value, field, kXMLEngine_Cell_Tag, true);
        return;
    }
    TF_XML_Result* cell = xml.AddChild(kXMLEngine_Cell_Tag, u"", row);
    // Counts down because new elements go in front, which leaves the repetitions in ascending
    // order.
    for (int16_t repetition = field.repetitions; repetition >= 1; --repetition) {
        value = DBData();
        // A repetition whose read gives a result that tests true is passed over and gets no
        // element.
        if (cursor.GetData(value, DBFieldSpec(table, key, repetition), kNoSummary)) continue;
        TF_XML_Result* element = XMLSerialize_Cell(xml, cell, value, field, kXMLEngine_repetition_Attribute, false);
        if (!element) continue;
        xml.SetAttribute(kXMLEngine_index_Attribute, Decimal(repetition), element);
        // The index alone does not keep an element: a repetition without content is taken out
        // again. The remaining ones are still told apart by their index, so a gap from 1 to 3 is
        // readable.
        if (!xml.GetFirstChild(element)) xml.DeleteChild(cell, element);
    }
    if (field.reference) xml.DuplicateNode(field.reference, cell);
}

// Dates, times and timestamps are written in the fixed locale, so the text does not depend on the
// user's settings. Containers and the remaining types give an empty text; the streams of a
// container are embedded by `XMLSerialize_Cell`.
Text DataTransferRecords::CellText(const DBData& value, const WrittenField& written) {
    Text text;
    if (!ProducesValue(written.definition)) return text;
    switch (written.definition.dataType) {
        case DBDataType::kText: text = value.GetAsText(); break;
        case DBDataType::kNumber: text = Text(NumberText(value)); break;
        case DBDataType::kDate: SerializeDateAndSpecialTags(value, written.field, text); break;
        case DBDataType::kTime: text = Text(value.GetAsTime().GetText(CanonicalLocale())); break;
        case DBDataType::kTimeStamp: text = Text(value.GetAsTimeStamp().GetText(CanonicalLocale())); break;
        default: break;
    }
    return text;
}

namespace {

/// Leaves out what XML 1.0 cannot carry, with the styles of the rest.
void LeaveOutWhatXMLCannotCarry(Text& text) {
    std::vector<std::pair<size_t, size_t>> lost;
    const std::u16string_view view = text.view();
    // Goes by code points, so that the two halves of a surrogate pair are judged together and not
    // each as a stray one.
    for (size_t position = 0; position < view.size();) {
        const size_t start = position;
        (void)Unicode::NextCodePoint(view, position);
        if (!unistring::CanStandInXML(view.substr(start, position - start))) lost.emplace_back(start, position);
    }
    // Deletes from the back, so the ranges found earlier keep their offsets. With bad characters
    // at 1 and 3, the ranges are 1 to 2 and 3 to 4; taking out the second first leaves the first
    // one right.
    for (auto range = lost.rbegin(); range != lost.rend(); ++range) (void)text.Delete(range->first, range->second);
}

}  // namespace

// Text that XML can carry is returned unchanged, which is the usual way out. Otherwise characters
// are dropped, and the loss is noted with table, field and row where there is a list to note it
// in. The row is the one last set by `XMLSerialize_Row` or `WriteRowText`.
Text DataTransferRecords::CarriedCellText(const DBData& value, const WrittenField& written) {
    Text text = CellText(value, written);
    if (unistring::CanStandInXML(text.view())) return text;
    LeaveOutWhatXMLCannotCarry(text);
    if (mLosses && GetCatalog()) {
        const DBTable table(GetCatalog()->GetFileUser(), GetCatalogMemberKey());
        mLosses->Note({.name = unistring::WithoutWhatXMLCannotCarry(table.GetName()),
                       .part = unistring::WithoutWhatXMLCannotCarry(written.field.GetName()),
                       .record = mRowPosition});
    }
    return text;
}

TF_XML_Result* DataTransferRecords::XMLSerialize_Cell(TF_XML_Results& xml, TF_XML_Result* parent, const DBData& value,
                                                      const WrittenField& written, std::u16string_view name,
                                                      bool withReference) {
    // Null tells the caller that there is no cell at all, which is different from the cell of an
    // empty value.
    if (!value.IsValid() || !written.exists || !mValueTransfer) return nullptr;
    if (written.definition.dataType != DBDataType::kContainer)
        return EmbedCell(xml, parent, written, CarriedCellText(value, written), name, withReference);

    // Made even for a container without data, whose cell then holds just the reference, or nothing
    // inside a repetition.
    TF_XML_Result* element = xml.AddChild(name, u"", parent);
    // The value holds its streams itself; the key only says that there is something to write.
    if (ProducesValue(written.definition) && value.HasBinaryData()) {
        const DBField& field = written.field;
        OTU::EmbedLibraryBinaryDataForContainerAndFileIcon(mValueTransfer.get(), xml, element,
                                                           field.GetCatalog().GetFileUser(), KUnknown,
                                                           field.GetCatalog().GetTableKey(), &value.GetBinaryData());
    }
    // A cell of a field that repeats once carries the reference of repetition 1.
    if (withReference && written.reference) xml.DuplicateNode(written.reference, element);
    return element;
}

// Uses `mValueTransfer` without a test; the callers make sure that there is one.
TF_XML_Result* DataTransferRecords::EmbedCell(TF_XML_Results& xml, TF_XML_Result* parent, const WrittenField& written,
                                              const Text& text, std::u16string_view name, bool withReference) {
    TF_XML_Result* element = xml.AddChild(name, u"", parent);
    OTU::EmbedStyledText(mValueTransfer.get(), xml, element, text, written.field.GetCatalog().GetFileUser(),
                         unistring(kDotStringsLayoutObject));
    if (withReference && written.reference) xml.DuplicateNode(written.reference, element);
    return element;
}

// Rows as text

/// The text that every row of the table shares, laid out for the depth at which the rows stand: a row is made of
/// these runs, its number and the texts of its values.
struct DataTransferRecords::RowText {
    /// What a cell of a field holds around its value's text: the cell of an empty value, and the two runs around the
    /// text of any other. Without them, the field's cells are made as trees.
    struct Cell {
        bool quick = false;
        /// A text field whose cells show the text as it is stored, which may be read without making a value.
        bool asStored = false;
        std::string empty;
        std::string beforeValue;
        std::string afterValue;
    };

    int depth = -1;
    uint32_t flags = 0;
    /// Without it, whole rows are made as trees.
    bool quick = false;
    // A row is put together as `beforeNumber`, the number, `afterNumber`, then each cell after
    // `cellLineStart`, then `endLineStart` and `end`.
    std::string beforeNumber;
    std::string afterNumber;
    std::string end;
    std::string cellLineStart;
    std::string endLineStart;
    // One for each entry of `mWrittenFields`, at the same index.
    std::vector<Cell> cells;
    /// The value read as it is stored, whose room serves every row.
    mutable DBRecordCursor::StoredText stored;
};

// Empties the scratch tree, so nodes from an earlier call are gone; text needed later has to be
// copied out first. The tree is reused to spare a new one for each row.
TF_XML_Result* DataTransferRecords::NewScratchRowList(const TF_XML_Results& document) {
    if (!mScratch) mScratch = MakeRefCounted<TF_XML_Results>();
    mScratch->Reset();
    mScratch->SetXMLOutputFlags(document.GetXMLOutputFlags());
    // A row made in this tree takes its losses from it, so without this line characters dropped on
    // that way would go unnoted.
    mScratch->SetLosses(document.GetLosses());
    return mScratch->AddChild(kXMLEngine_RowList_Tag, u"", CopyHeader(document, *mScratch));
}

// Lays out one sample row and its cells as trees, writes them as text and cuts them apart where
// the number and the values go. The strings are kept until the depth or the output flags change.
// The list of fields must be ready, as the cells are made from it.
const DataTransferRecords::RowText& DataTransferRecords::PrepareRowText(const TF_XML_Results& document, int depth) {
    const uint32_t flags = document.GetXMLOutputFlags();
    if (mRowText && mRowText->depth == depth && mRowText->flags == flags) return *mRowText;
    mRowText = std::make_unique<RowText>();
    RowText& text = *mRowText;
    text.depth = depth;
    text.flags = flags;

    TF_XML_Result* rowList = NewScratchRowList(document);
    TF_XML_Result* row = AddRow(*mScratch, rowList, u"1");
    // The id is the attribute whose value changes from row to row, so the template is split there.
    const TF_XML_Result* number = row->firstAttribute;
    while (number && number->name != kXMLEngine_id_Attribute) number = number->next;
    std::vector<std::string> pieces = TF_XML::WriteTemplate_UTF8(*mScratch, row, depth, {&number, 1});
    text.end = "</" + unistring(kXMLEngine_Row_Tag).ToUTF8() + ">";
    // The row has no cells yet, so its end tag follows its start tag.
    if (pieces.size() != 2 || !pieces[1].ends_with(text.end)) return text;
    text.quick = true;
    text.beforeNumber = std::move(pieces[0]);
    // The end tag is cut off, since the cells have to go between it and the start tag.
    text.afterNumber = pieces[1].substr(0, pieces[1].size() - text.end.size());
    TF_XML::AppendLineStart_UTF8(text.cellLineStart, flags, depth + 1);
    TF_XML::AppendLineStart_UTF8(text.endLineStart, flags, depth);

    for (const WrittenField& field : mWrittenFields) {
        // Added before any test, so that a field without a quick form still takes up its index.
        RowText::Cell& cell = text.cells.emplace_back();
        if (!field.exists || field.repetitions >= 2 || !mValueTransfer) continue;
        // An empty value has a sample of its own, because its cell need not be the valued one with
        // the text taken out.
        TF_XML_Result* empty = EmbedCell(*mScratch, row, field, Text(), kXMLEngine_Cell_Tag, true);
        // The dash is there to bring about a text section, whose place is then cut open for the
        // real value.
        TF_XML_Result* valued = EmbedCell(*mScratch, row, field, Text(u"-"), kXMLEngine_Cell_Tag, true);
        const TF_XML_Result* data = mScratch->GetNextChildByName(
            kXMLEngine_Data_Tag, mScratch->GetNextChildByName(kXMLEngine_StyledText_Tag, valued));
        // The value has to be the whole content of its section; with elements inside there is no
        // single place to put it.
        if (!data || data->FirstChild()) continue;
        pieces = TF_XML::WriteTemplate_UTF8(*mScratch, valued, depth + 1, {&data, 1});
        if (pieces.size() != 2) continue;
        cell.quick = true;
        cell.asStored = field.definition.dataType == DBDataType::kText && ProducesValue(field.definition);
        cell.empty = TF_XML::WriteTemplate_UTF8(*mScratch, empty, depth + 1).front();
        cell.beforeValue = std::move(pieces[0]);
        cell.afterValue = std::move(pieces[1]);
    }
    return text;
}

// Writes the row that `XMLSerialize_Row` would make, but from prepared strings where it can. Each
// cell tries the cheapest way first: the stored text, then the value read from the record, and at
// last a scratch tree for styled text, binary data and repeating fields.
void DataTransferRecords::WriteRowText(const TF_XML_Results& document, std::string& out, int depth,
                                       DBRecordCursor& cursor, DBFieldCatalog& fields, int64_t position) {
    if (!cursor.IsOnRecord()) return;
    mLosses = document.GetLosses().get();
    mRowPosition = position;
    const std::vector<WrittenField>& written = WrittenFields(document, fields);
    const RowText& text = PrepareRowText(document, depth);
    // The whole row is made as a tree and written at the same depth.
    if (!text.quick) {
        TF_XML_Result* rowList = NewScratchRowList(document);
        XMLSerialize_Row(*mScratch, rowList, cursor, fields, position);
        if (const TF_XML_Result* row = mScratch->GetFirstChild(rowList))
            out += TF_XML::WriteTemplate_UTF8(*mScratch, row, depth).front();
        return;
    }

    out += text.beforeNumber;
    // Enough for any 64-bit number, which has at most 20 characters with its sign. `std::to_chars`
    // adds no terminator and knows no locale, so the digits end at the returned pointer.
    char digits[24];
    out.append(digits, std::to_chars(std::begin(digits), std::end(digits), position).ptr);
    out += text.afterNumber;
    // Marks where the cells begin, to tell at the end whether any was written.
    const size_t start = out.size();
    // Most values stand in their cell's section as they are, and are written straight from the record or the value.
    const auto appendPlain = [&out, &text](const RowText::Cell& cell, const auto& value, auto append) {
        const size_t mark = out.size();
        out += text.cellLineStart;
        out += cell.beforeValue;
        if (!append(out, value)) {
            // `append` may have written a part before giving up. Cutting back to the mark removes
            // that and the start of the cell, so that the next way can begin afresh.
            out.resize(mark);
            return false;
        }
        out += cell.afterValue;
        return true;
    };
    // A table without fields gets a row without cells, as `XMLSerialize_Cells` does it.
    if (mFieldCount != 0) {
        const HBAbstractKey table = GetCatalogMemberKey();
        DBData value;
        DBRecordCursor::StoredText& stored = text.stored;
        for (size_t index = 0; index < written.size(); ++index) {
            const WrittenField& field = written[index];
            const RowText::Cell& cell = text.cells[index];
            if (cell.quick) {
                const DBFieldSpec spec(table, field.field.GetKey(), 1);
                // Spares making a `DBData`. If the text is not to be had this way or cannot be
                // appended plainly, the value is read in full below.
                if (cell.asStored && cursor.GetStoredText(spec, stored)) {
                    if (stored.isASCII && stored.ascii.empty()) {
                        out += text.cellLineStart;
                        out += cell.empty;
                        continue;
                    }
                    if (stored.isASCII ? appendPlain(cell, stored.ascii, TF_XML::AppendPlainCDATAValue_ASCII)
                                       : appendPlain(cell, std::u16string_view(stored.unicode),
                                                     TF_XML::AppendPlainCDATAValue_UTF8))
                        continue;
                }
                value = DBData();
                (void)cursor.GetData(value, spec, kNoSummary);
                // No cell at all, just as `XMLSerialize_Cell` makes none for an invalid value.
                if (!value.IsValid()) continue;
                if (cell.asStored) {
                    const Text& held = value.GetAsText();
                    // Styles would be lost in a plain section, so styled text goes on to the tree.
                    if (!held.HasStyles() && appendPlain(cell, held.view(), TF_XML::AppendPlainCDATAValue_UTF8))
                        continue;
                }
                if (field.definition.dataType != DBDataType::kContainer) {
                    // From here on the text is fit for XML, with numbers and dates in the fixed
                    // locale; dropping characters may have left it empty, hence the test that
                    // follows.
                    const Text valueText = CarriedCellText(value, field);
                    if (valueText.empty()) {
                        out += text.cellLineStart;
                        out += cell.empty;
                        continue;
                    }
                    if (!valueText.HasStyles()) {
                        out += text.cellLineStart;
                        out += cell.beforeValue;
                        TF_XML::AppendCDATAValue_UTF8(out, valueText.view());
                        out += cell.afterValue;
                        continue;
                    }
                } else if (!ProducesValue(field.definition) || !value.HasBinaryData()) {
                    out += text.cellLineStart;
                    out += cell.empty;
                    continue;
                }
            }
            // Anything else is made as the tree would hold it.
            TF_XML_Result* row = NewScratchRowList(document);
            XMLSerialize_FieldCell(*mScratch, row, cursor, field);
            // The loop also covers a field that leaves nothing behind, such as one that does not
            // exist.
            for (const TF_XML_Result* each = mScratch->GetFirstChild(row); each; each = each->next) {
                out += text.cellLineStart;
                out += TF_XML::WriteTemplate_UTF8(*mScratch, each, depth + 1).front();
            }
        }
    }
    // With no cell written, the end tag follows the start tag directly instead of standing on a
    // line of its own.
    if (out.size() != start) out += text.endLineStart;
    out += text.end;
}

// Adds the names of the data type and the field type to the reference, so a number field that is
// calculated says "Number" and "Calculated". Without a transfer or a reference the cell is left as
// it is, and `WrittenFields` then remembers no reference for the field.
void DataTransferRecords::EmbedCellFieldReference(TF_XML_Results& xml, TF_XML_Result* cell, const DBField& field,
                                                  int16_t repetition) {
    std::unique_ptr<ObjectTransferBase> transfer = MakeTablesTransfer(xml, false);
    if (!transfer) return;
    TF_XML_Result* reference =
        OTU::EmbedFieldReference(transfer.get(), xml, cell, field, field.GetCatalog().GetTableKey(), repetition);
    if (!reference) return;
    const DBFieldDefinition definition = field.GetFieldDefinition();
    xml.SetAttribute(kXMLEngine_datatype_Attribute, NameOf(kDataTypeNames, static_cast<size_t>(definition.dataType)),
                     reference);
    xml.SetAttribute(kXMLEngine_type_Attribute, NameOf(kFieldTypeNames, static_cast<size_t>(definition.fieldType)),
                     reference);
}

}  // namespace Zelto
