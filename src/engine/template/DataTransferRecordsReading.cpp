// Reading the records of tables: rows from their trees, or straight from their records.

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "basekit/core/ErrorString.h"
#include "basekit/number/FixPt.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "basekit/time/DateTime.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBFieldError.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/resource/ErrorMessages.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/foundation/xml/TF_XML_ElementRecord.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/template/DataTransferRecords.h"
#include "engine/template/DataTransferRecordsShared.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "strings/logs.h"

namespace Zelto {

namespace OTU = ObjectTransferUtility;
using RecordValues::CanonicalLocale;
using RecordValues::SameNumber;

namespace {

constexpr int32_t kMonthsPerYear = 12;
constexpr int32_t kLongestMonth = 31;

bool IsNamed(const TF_XML_Result* node, std::u16string_view name) {
    if (!node || !node->name.CaseInsensitiveEqual(name)) return false;
    node->MarkRead();
    return true;
}

// Brings the month into 1 to 12, carrying into the year.
void WrapMonth(int16_t& month, int32_t& year) {
    if (month < 1) {
        month = static_cast<int16_t>(month + kMonthsPerYear);
        --year;
    }
    if (month > kMonthsPerYear) {
        month = static_cast<int16_t>(month - kMonthsPerYear);
        ++year;
    }
}

/// Appends the names and values of the node's attributes and of its subtree's.
void AppendReferenceText(const TF_XML_Result& node, unistring& text) {
    text += node.name;
    text += u'\x1F';
    text += node.value;
    for (const TF_XML_Result* attribute = node.firstAttribute; attribute; attribute = attribute->next) {
        text += u'\x1E';
        text += attribute->name;
        text += u'\x1F';
        text += attribute->value;
    }
    for (const TF_XML_Result* child = node.FirstChild(); child; child = child->next) {
        text += u'\x1D';
        AppendReferenceText(*child, text);
        text += u'\x1C';
    }
}

/// The repetition that a cell's field reference names, as it is written: empty when it names none.
unistring NamedRepetition(const TF_XML_Results& xml, const TF_XML_Result* reference) {
    return reference ? xml.GetAttribute(kXMLEngine_repetition_Attribute, reference) : unistring();
}

/// The member's own name in a reference's name: a localised document holds a string id in its place, which is the
/// catalog's prefix and the name, a field's after its table's and "::".
unistring ReferencedName(const unistring& name, std::u16string_view prefix, bool field) {
    unistring own = name.starts_with(prefix) ? name.substr(prefix.size()) : name;
    const size_t colons = field ? own.find(kDotStringsDoubleColon) : unistring::npos;
    return colons == unistring::npos ? own : own.substr(colons + kDotStringsDoubleColon.size());
}

/// Whether the text is a whole number from 1 to `most`.
bool IsRepetitionUpTo(const unistring& text, int64_t most) {
    const std::optional<int64_t> number = text.ToInteger();
    return number && *number >= 1 && *number <= most;
}

}  // namespace

// Dynamic dates

int32_t DTR_GetRawAdjustedElement(int32_t base, const unistring& element) {
    if (element.empty() || element[0] == u'*') return base;
    if (element.size() > 1 && element[0] == u'-')
        return base - static_cast<int32_t>(unistring(element.substr(1)).StringToNum());
    if (element.size() > 1 && element[0] == u'+')
        return base + static_cast<int32_t>(unistring(element.substr(1)).StringToNum());
    return static_cast<int32_t>(element.StringToNum());
}

void DTR_ExtractDateElements(const Text& tag, int32_t& year, int32_t& month, int32_t& day) {
    const DateTime today = DateTime::NowMicroSec();
    year = today.GetYear();
    month = today.GetMonth();
    day = today.GetDay();
    const unistring& whole = tag.GetString();
    if (whole.size() < kDTR_DynamicXMLDateTemplatePrefix.size()) return;
    const unistring text(whole.substr(kDTR_DynamicXMLDateTemplatePrefix.size()));
    const size_t y = text.find(u'Y');
    const size_t m = text.find(u'M');
    const size_t d = text.find(u'D');
    if (y == unistring::npos || m == unistring::npos || d == unistring::npos) return;

    // Each element ends at the next space; an element whose space comes before its letter is not there.
    const auto element = [&text](size_t letter, size_t space) -> const unistring* {
        static thread_local unistring found;
        if (space == unistring::npos || space <= letter) return nullptr;
        found = unistring(text.substr(letter + 1, space - letter - 1));
        return &found;
    };
    const size_t first = text.find(u' ');
    if (const unistring* e = element(y, first)) year = DTR_GetRawAdjustedElement(year, *e);
    const size_t second = text.find(u' ', first == unistring::npos ? 0 : first + 1);
    if (const unistring* e = element(m, second)) month = DTR_GetRawAdjustedElement(month, *e);
    const size_t third = second == unistring::npos ? unistring::npos : text.find(u' ', second + 1);
    if (const unistring* e = element(d, third)) day = DTR_GetRawAdjustedElement(day, *e);
}

void DTR_SetWithConstructedDate(DBData& value, int32_t year, int32_t month, int32_t day) {
    int32_t adjustedYear = year;
    auto adjustedMonth = static_cast<int16_t>(month);
    auto adjustedDay = static_cast<int16_t>(day);
    WrapMonth(adjustedMonth, adjustedYear);
    if (adjustedDay < 1) {
        adjustedDay = static_cast<int16_t>(adjustedDay + kLongestMonth);
        --adjustedMonth;
    } else if (adjustedDay > kLongestMonth) {
        adjustedDay = static_cast<int16_t>(adjustedDay - kLongestMonth);
        ++adjustedMonth;
    }
    WrapMonth(adjustedMonth, adjustedYear);

    DateTime date;
    date.SetDate(adjustedMonth, adjustedDay, adjustedYear);
    if (!date.NormalizeAsDate()) {
        date.Clear();
        date.SetDate(month, day, year);
    }
    date.SetDateSeparator(0);
    value.SetDateTime(date, DBDataType::kDate);
}

void DeserializeDateAndSpecialTags(const Text& text, const DBField& field, DBData& value) {
    if (field.GetDataType() != DBDataType::kDate) return;
    if (!text.GetString().starts_with(kDTR_DynamicXMLDateTemplatePrefix)) {
        DateTime date;
        date.Set(text.view(), CanonicalLocale());
        // An ordinary date takes the separator of the file's locale, never a dynamic mark.
        date.SetDateSeparator(0);
        value.SetDateTime(date, DBDataType::kDate);
        return;
    }
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    DTR_ExtractDateElements(text, year, month, day);
    DTR_SetWithConstructedDate(value, year, month, day);
}

// Reading

bool DataTransferRecords::DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) {
    if (!IsNamed(element, kXMLEngine_Records_Tag) || !dynamic_cast<DBTableCatalog*>(GetCatalog())) return false;
    if (BeginRecords(xml, element)) {
        TF_XML_Result* rowList = xml.GetNextChildByName(kXMLEngine_RowList_Tag, element);
        for (TF_XML_Result* row = xml.GetFirstChild(rowList); row && !mFailure; row = row->next) ReadRow(xml, row);
    }
    EndRecords();
    return true;
}

bool DataTransferRecords::BeginRecords(TF_XML_Results& xml, TF_XML_Result* element, bool rowsComing) {
    EndRecords();
    mRowsRead = 0;
    mFailure = Error();
    auto* tables = dynamic_cast<DBTableCatalog*>(GetCatalog());
    if (!IsNamed(element, kXMLEngine_Records_Tag) || !tables) return false;
    ResolveActiveLocale();
    std::unique_ptr<ObjectTransferBase> transfer = MakeTablesTransfer(xml, false);
    if (!transfer) return false;
    if (xml.GetNextChildByName(kXMLEngine_ODBCDataSourceReference_Tag, element)) return false;
    const HBAbstractKey table =
        OTU::ExtractBaseTableReference(transfer.get(), xml, element, *tables, transfer->GetOwnerID());
    TF_XML_Result* rowList = xml.GetNextChildByName(kXMLEngine_RowList_Tag, element);
    // The list's count of its rows is not what decides: a row that it leaves out would be lost.
    const bool rows = rowsComing || xml.GetNextChildByName(kXMLEngine_Row_Tag, rowList);
    if (table == KNull || table == KUnknown) {
        // Rows that no table takes would be lost.
        const TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_BaseTableReference_Tag, element);
        const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, reference);
        // An earlier writer wrote the rows of a table that the schema leaves out by its name; they are passed over.
        if (rows && !LeftOutByName(ReferencedName(name, kDotStringsBaseTable, false))) {
            mFailure = ErrorString(Error::kTableMissing,
                                   FormatLocalized(StringId::kTransferNoSuchTable,
                                                   {name, xml.GetAttribute(kXMLEngine_id_Attribute, reference)}));
        }
        return false;
    }
    if (!rows) return false;

    mReading = std::make_unique<Reading>();
    mReading->table = table;
    mReading->fields = &tables->GetFieldCatalog(table);
    mReading->belowVelmar = ObjectTransferXMLVersion(OTU::GetVersion(xml)) < kVelmarXMLVersion;
    mReading->transfer = std::move(transfer);
    // A stop ends the storing of a batch, one long value's too, and keeps none of the batch.
    mReading->transaction.SetStoppable(true);
    // Records that a save wrote come back with the values that it holds, and the serial numbers take none: their next
    // values are those that the schema's document gives. Nor does a rule refuse them: the file held them so, as it
    // holds a record entered before a rule that it breaks. A template's records are entered as an import enters them.
    const bool saved = GetProcessingMode() == ObjectTransferProcessingMode::kSaveAsXMLForTools ||
                       GetProcessingMode() == ObjectTransferProcessingMode::kAddonInstall;
    mReading->transaction.SetSkipAutoEnter(saved);
    mReading->transaction.SetSkipValidation(saved);
    return true;
}

void DataTransferRecords::ReadRow(TF_XML_Results& xml, TF_XML_Result* row) {
    if (!mReading || mFailure) return;
    XMLDeserialize_Row(xml, row, *mReading);
    if (GetTask()) (void)GetTask()->Continue();
}

void DataTransferRecords::EndRecords() {
    if (!mReading) return;
    // An element that failed is not kept: its pending rows, the refused one among them, are dropped.
    if (mFailure) {
        mReading->transaction.Abort();
    } else {
        CommitRows(*mReading);
    }
    mReading.reset();
}

namespace {

/// How many new records are stored together.
constexpr int64_t kRowsPerCommit = 1000;

}  // namespace

void DataTransferRecords::CommitRows(Reading& reading) {
    if (reading.pending == 0) return;
    reading.pending = 0;
    // A template's records are validated as an import validates them: by the rules that always apply. A record that
    // one of them refuses, or a batch that cannot be stored, fails the reading, for its rows would be lost.
    if (const Error error = reading.transaction.Commit(nullptr, false, false)) {
        // A stop refuses no row: it only ends the reading.
        if (error != Error::kUserCanceled || !IsStopped()) RefuseRows(reading, error);
        reading.transaction.Abort();
    }
    reading.pendingRows.clear();
}

bool DataTransferRecords::IsStopped() const { return (GetTask() && GetTask()->IsAborted()) || Task().IsAborted(); }

void DataTransferRecords::DropRows(Reading& reading) {
    reading.transaction.Abort();
    reading.pendingRows.clear();
    reading.pending = 0;
}

DBRecordCursor* DataTransferRecords::CreateRecord(Reading& reading) {
    DBFileUser& file = GetCatalog()->GetFileUser();
    if (!reading.cursor) {
        // One set of the table's records serves every row: made anew for each, it would copy the list of all.
        Error error;
        std::shared_ptr<DBRecordSet> set = DBRecordSet::Create(file, reading.table, &error);
        if (error) return nullptr;
        reading.cursor = std::make_unique<DBRecordCursor>(std::move(set), KBegin);
        // What follows from the values of a record (its calculations, entered formulas and lookups) is worked out
        // once, when the record is stored, rather than anew for each value: a calculation of many repetitions would be
        // solved whole for each value of the fields that it reads. The document's values are kept as it gives them:
        // no lookup writes over one.
        reading.cursor->DeferDependencies(reading.transaction, reading.fields->GetMemberKeys(),
                                          reading.cursor->GetAutoEntry().enabled);
    }
    file.GetTableProxy(reading.table).ProcessNotifications();
    // The record is made and filled in one transaction, so that it is validated whole, as an import validates it: made
    // empty and committed first, a record whose fields must not be empty would be refused before its values came.
    if (reading.cursor->Create(reading.transaction)) return nullptr;
    reading.pendingRows.emplace_back(reading.cursor->GetRowKey(), reading.row);
    ++mRowsRead;
    return reading.cursor.get();
}

bool DataTransferRecords::StillOnRecord(const Reading& reading) {
    // The set holds every record of the table, so the cursor stands on a record of it exactly when its record exists;
    // asking the set would make it learn anew of each record made since it last looked.
    return reading.cursor->RowExists();
}

void DataTransferRecords::XMLDeserialize_Row(TF_XML_Results& xml, TF_XML_Result* row, Reading& reading) {
    if (!IsNamed(row, kXMLEngine_Row_Tag)) return;
    ++reading.row;
    DBRecordCursor* cursor = CreateRecord(reading);
    if (!cursor) return;
    for (TF_XML_Result* cell = xml.GetFirstChild(row); cell && !mFailure && StillOnRecord(reading); cell = cell->next)
        XMLDeserialize_Cell(xml, cell, *cursor, reading);
    if (mFailure) return;
    if (++reading.pending >= kRowsPerCommit) CommitRows(reading);
}

void DataTransferRecords::XMLDeserialize_Cell(TF_XML_Results& xml, TF_XML_Result* cell, DBRecordCursor& cursor,
                                              Reading& reading) {
    if (!IsNamed(cell, kXMLEngine_Cell_Tag)) return;
    ObjectTransferBase& transfer = *reading.transfer;
    DBFieldCatalog& fields = *reading.fields;
    const bool belowVelmar = reading.belowVelmar;
    // The reference is resolved against the schema once for the element; the same reference then stands for the same
    // field.
    const TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_FieldReference_Tag, cell);
    unistring key;
    if (reference) AppendReferenceText(*reference, key);
    // The text of the reference, its table's reference with it, stands for the field that it was resolved to.
    for (const TF_XML_Result* part = reference ? reference->FirstChild() : nullptr; part; part = part->next) {
        part->MarkRead();
    }
    DBFieldSpec spec;
    if (const auto known = reference ? reading.resolved.find(key) : reading.resolved.end();
        known != reading.resolved.end()) {
        spec = known->second;
    } else {
        spec = OTU::ExtractFieldReference(&transfer, xml, cell, fields, transfer.GetOwnerID());
        if (reference) reading.resolved.emplace(std::move(key), spec);
    }
    DBFileUser& file = fields.GetFileUser();
    // A repetition beyond what the field holds would be dropped, and the record would come in short of it.
    const bool known = spec.GetFieldKey() != KUnknown && spec.GetFieldKey() != KNull;
    if (!known) {
        // An earlier writer wrote the cells of a field that the schema leaves out by its name; they are passed over.
        // Any other value would have nowhere to go.
        const unistring name = reference ? xml.GetAttribute(kXMLEngine_name_Attribute, reference) : unistring();
        if (!LeftOutByName(ReferencedName(name, kDotStringsBaseTableField, true))) RefuseField(reading, xml, reference);
        return;
    }
    const unistring named = NamedRepetition(xml, reference);
    if (!named.empty() && !IsRepetitionUpTo(named, DBField(file, spec).GetMaxRepetitions())) {
        RefuseRepetition(reading, spec, named);
        return;
    }
    const int16_t repetitions = spec.GetRepetition();

    // The index of a repetition element, when it is a number from `lowest` to the field's repetitions; else 0. An
    // index outside 1 to the repetitions refuses the row.
    const auto indexOf = [&](const TF_XML_Result* element, int16_t lowest) -> int16_t {
        const unistring index = xml.GetAttribute(kXMLEngine_index_Attribute, element);
        if (index.empty()) return 0;
        if (!IsRepetitionUpTo(index, repetitions)) {
            RefuseRepetition(reading, spec, index);
            return 0;
        }
        const int64_t number = index.StringToNum();
        return number >= lowest && number <= repetitions ? static_cast<int16_t>(number) : 0;
    };

    TF_XML_Result* valueElement = cell;
    int16_t repetition = repetitions;
    if (repetitions >= 2) {
        valueElement = xml.GetNextChildByName(kXMLEngine_repetition_Attribute, cell);
        if (!valueElement) return;
        const int16_t index = indexOf(valueElement, 1);
        if (mFailure) return;
        repetition = index ? index : int16_t{1};
    }
    spec.SetRepetition(repetition);
    if (!StoreValue(xml, valueElement, cursor, reading, spec)) return;

    if (repetitions >= 2 && !belowVelmar) {
        // Every further repetition element counts, in whatever order they stand, so that none is lost.
        for (TF_XML_Result* sibling = valueElement->next; sibling; sibling = sibling->next) {
            if (!IsNamed(sibling, kXMLEngine_repetition_Attribute)) continue;
            const int16_t index = indexOf(sibling, 1);
            if (mFailure) return;
            if (!index) {
                RefuseRepetition(reading, spec, unistring());
                return;
            }
            spec.SetRepetition(index);
            if (!StoreValue(xml, sibling, cursor, reading, spec)) return;
        }
    }
    DBField field(file, spec);
    (void)field.Commit(false);
    (void)fields.Commit(false);
}

void DataTransferRecords::RefuseRepetition(const Reading& reading, const DBFieldSpec& spec,
                                           const unistring& repetition) {
    if (mFailure) return;
    const DBFileUser& file = reading.fields->GetFileUser();
    const unistring table = DBTable(file.GetTableCatalog(), reading.table).GetName();
    const unistring row = unistring::NumToString(reading.row);
    const unistring field = DBField(file, spec).GetName();
    mFailure = ErrorString(Error::kRepetitionInvalid,
                           repetition.empty()
                               ? FormatLocalized(StringId::kTransferUnnumberedRepetition, {table, row, field})
                               : FormatLocalized(StringId::kTransferNoSuchRepetition, {table, row, field, repetition}));
}

void DataTransferRecords::RefuseField(const Reading& reading, const TF_XML_Results& xml,
                                      const TF_XML_Result* reference) {
    if (mFailure) return;
    const DBFileUser& file = reading.fields->GetFileUser();
    const unistring table = DBTable(file.GetTableCatalog(), reading.table).GetName();
    mFailure = ErrorString(
        Error::kFieldMissing,
        FormatLocalized(StringId::kTransferNoSuchField, {table, unistring::NumToString(reading.row),
                                                         xml.GetAttribute(kXMLEngine_name_Attribute, reference),
                                                         xml.GetAttribute(kXMLEngine_id_Attribute, reference)}));
}

namespace {

bool IsContainerField(DBField::FieldType type, DBDataType dataType) {
    return type == DBField::FieldType::kNormal && dataType == DBDataType::kContainer;
}

/// The value that a cell's text gives a field of the type, which is no container: none unless the field is normal.
/// A text that is no value of the field's type goes in as the text, as an import puts it, for the field to keep.
void SetValueFromText(DBData& value, Text text, const DBFileUser& file, const DBFieldSpec& spec,
                      DBField::FieldType type, DBDataType dataType) {
    if (type != DBField::FieldType::kNormal) return;
    switch (dataType) {
        case DBDataType::kText: (void)value.SetAsText(std::move(text), CanonicalLocale(), DBDataType::kText); return;
        case DBDataType::kNumber: {
            FixPt number;
            number.Set(text.view(), CanonicalLocale());
            // The file keeps the text as it was written where it reads it as the same number.
            if (SameNumber(FixPt(text.view(), file.GetLocale()), number)) {
                (void)value.SetAsText(text.view(), file.GetLocale(), DBDataType::kNumber);
                return;
            }
            value.SetAsNumber(number, DBDataType::kNumber);
            return;
        }
        case DBDataType::kDate: DeserializeDateAndSpecialTags(text, DBField(file, spec), value); break;
        case DBDataType::kTime:
        case DBDataType::kTimeStamp: {
            DateTime time;
            time.Set(text.view(), CanonicalLocale());
            value.SetDateTime(time, dataType);
            break;
        }
        default: return;
    }
    if (!value.IsValid() && !text.empty()) (void)value.SetAsText(text.view(), file, DBDataType::kText);
}

bool HoldsContainer(const TF_XML_Results& xml, const TF_XML_Result* valueElement) {
    return xml.GetNextChildByName(kXMLEngine_BinaryData_Tag, valueElement) ||
           xml.GetNextChildByName(kXMLEngine_LibraryReference_Tag, valueElement);
}

}  // namespace

bool DataTransferRecords::StoreValue(TF_XML_Results& xml, TF_XML_Result* valueElement, DBRecordCursor& cursor,
                                     Reading& reading, const DBFieldSpec& spec) {
    const DBFileUser& file = reading.fields->GetFileUser();
    ObjectTransferBase& transfer = *reading.transfer;
    Text text;
    OTU::ExtractStyledText(&transfer, xml, valueElement, text, file);
    const DBFieldDefinition definition = DBField(file, spec).GetFieldDefinition();
    const bool normal = definition.fieldType == DBField::FieldType::kNormal;
    DBData value(file, DBDataType::kText);
    if (IsContainerField(definition.fieldType, definition.dataType)) {
        if (HoldsContainer(xml, valueElement)) {
            DBBinaryData binary;
            OTU::ExtractLibraryKeyOrBinaryData(&transfer, xml, valueElement, file, &binary);
            value.SetBinaryData(binary);
        } else if (!text.empty()) {
            // A container keeps a text as an import puts it there.
            (void)value.SetAsText(text.view(), file, DBDataType::kText);
        }
    } else if (normal && HoldsContainer(xml, valueElement)) {
        RefuseValue(reading, reading.row, spec, Error::kWrongDataType);
        return false;
    } else {
        SetValueFromText(value, std::move(text), file, spec, definition.fieldType, definition.dataType);
    }
    // Calculated and summary fields take no value of their own; any other field that refuses one loses it.
    const Error error = cursor.PutData(reading.transaction, value, spec);
    if (!error || !normal) return true;
    RefuseValue(reading, reading.row, spec, error);
    return false;
}

void DataTransferRecords::RefuseValue(const Reading& reading, int64_t row, const DBFieldSpec& spec,
                                      const Error& reason) {
    if (mFailure) return;
    const DBFileUser& file = reading.fields->GetFileUser();
    const unistring table = DBTable(file.GetTableCatalog(), reading.table).GetName();
    mFailure = ErrorString(reason.GetCode(), FormatLocalized(StringId::kTransferValueRefused,
                                                             {table, unistring::NumToString(row),
                                                              DBField(file, spec).GetName(), GetErrorMessage(reason)}));
}

void DataTransferRecords::RefuseRows(const Reading& reading, const Error& reason) {
    if (mFailure || reading.pendingRows.empty()) return;
    if (const DBFieldError* detail = DBFieldError::Retrieve(reason)) {
        const auto named =
            std::ranges::find(reading.pendingRows, detail->GetRecordKey(), &std::pair<HBAbstractKey, int64_t>::first);
        if (named != reading.pendingRows.end())
            return RefuseValue(reading, named->second, detail->GetFieldSpec(), reason);
    }
    const DBFileUser& file = reading.fields->GetFileUser();
    const unistring table = DBTable(file.GetTableCatalog(), reading.table).GetName();
    mFailure = ErrorString(
        reason.GetCode(),
        FormatLocalized(StringId::kTransferRowsNotStored,
                        {table, unistring::NumToString(reading.pendingRows.front().second),
                         unistring::NumToString(reading.pendingRows.back().second), GetErrorMessage(reason)}));
}

// Reading rows from their records

namespace {

using Kind = TF_XML_ElementRecord::Kind;

enum class NameMatch {
    kNone,
    kExact,
    kOther,  ///< It may be the name to a comparison that ignores case, which the tree makes.
};

constexpr char32_t FoldASCII(char32_t letter) { return letter >= 'A' && letter <= 'Z' ? letter + ('a' - 'A') : letter; }

NameMatch MatchName(std::string_view name, std::u16string_view wanted) {
    // A name of other letters has as many in UTF-16 only when it has as many bytes, or more bytes beyond ASCII.
    if (name.size() < wanted.size()) return NameMatch::kNone;
    if (name.size() > wanted.size()) {
        const bool beyondASCII = std::ranges::any_of(name, [](char byte) { return byte & 0x80; });
        return beyondASCII ? NameMatch::kOther : NameMatch::kNone;
    }
    bool exact = true;
    for (size_t at = 0; at < name.size(); ++at) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (byte == wanted[at]) continue;
        if (byte >= 0x80 || FoldASCII(byte) != FoldASCII(wanted[at])) return NameMatch::kNone;
        exact = false;
    }
    return exact ? NameMatch::kExact : NameMatch::kOther;
}

/// The first child of the element that starts at `element`, past its attributes.
size_t FirstChild(const TF_XML_ElementRecord& record, size_t element) {
    size_t child = element + 1;
    while (child < record.Size() && record.KindOf(child) == Kind::kAttribute) ++child;
    return child;
}

size_t NextSibling(const TF_XML_ElementRecord& record, size_t child) {
    return record.KindOf(child) == Kind::kStart ? record.EndOf(child) + 1 : child + 1;
}

/// Calls `each` with each child element of the element and its name's match against the names; false when a
/// name matches none exactly but one otherwise, or when `each` says false.
template <size_t N, typename Each>
bool ForEachChildElement(const TF_XML_ElementRecord& record, size_t element, const std::u16string_view (&names)[N],
                         Each each) {
    const size_t end = record.EndOf(element);
    for (size_t child = FirstChild(record, element); child < end; child = NextSibling(record, child)) {
        if (record.KindOf(child) != Kind::kStart) continue;
        int exact = -1;
        for (size_t index = 0; index < N; ++index) {
            const NameMatch match = MatchName(record.Name(child), names[index]);
            if (match == NameMatch::kOther) return false;
            if (match == NameMatch::kExact) exact = static_cast<int>(index);
        }
        if (!each(child, exact)) return false;
    }
    return true;
}

/// The value of the element as the tree gives it: its first text, which a CDATA section directly after it replaces;
/// sections are appended. Most values are one text or one section, which is taken as it lies in the record; others are
/// joined in the cell.
struct ElementValue {
    std::string_view single;
    bool isJoined = false;
    std::string& joined;
};

void TakeElementValue(const TF_XML_ElementRecord& record, size_t element, ElementValue& value) {
    size_t pieces = 0;
    size_t size = 0;
    const auto clear = [&] {
        pieces = 0;
        size = 0;
        value.joined.clear();
    };
    const auto append = [&](std::string_view piece) {
        if (pieces == 0) value.single = piece;
        if (pieces == 1) value.joined.assign(value.single);
        if (pieces >= 1) value.joined.append(piece);
        ++pieces;
        size += piece.size();
    };
    clear();
    bool childTextSet = false;
    const size_t end = record.EndOf(element);
    for (size_t child = FirstChild(record, element); child < end; child = NextSibling(record, child)) {
        switch (record.KindOf(child)) {
            case Kind::kText:
                if (size != 0) break;
                childTextSet = true;
                clear();
                append(record.Value(child));
                break;
            case Kind::kCDATA:
                if (std::exchange(childTextSet, false)) clear();
                append(record.Value(child));
                break;
            case Kind::kStart:
            case Kind::kComment: childTextSet = false; break;
            default: break;
        }
    }
    if (pieces == 0) value.single = {};
    value.isJoined = pieces > 1;
}

}  // namespace

bool DataTransferRecords::ReadRow(const TF_XML_ElementRecord& row) {
    if (!mReading || mFailure) return true;
    if (!ReadRecordedCells(row, *mReading)) return false;
    StoreRecordedRow(*mReading);
    if (GetTask()) (void)GetTask()->Continue();
    return true;
}

const DataTransferRecords::RecordedField& DataTransferRecords::ResolveRecorded(const TF_XML_ElementRecord& row,
                                                                               size_t cell, size_t reference,
                                                                               size_t position, Reading& reading) {
    const std::string_view bytes = row.Bytes(reference);
    // The cells of a column mostly write their reference the same way in every row.
    if (position < reading.lastFields.size() && reading.lastFields[position] &&
        reading.lastFields[position]->reference == bytes)
        return *reading.lastFields[position];
    std::string key(bytes);
    auto known = reading.recordedFields.find(key);
    if (known == reading.recordedFields.end()) {
        RecordedField field;
        field.reference = key;
        const TF_XML_Results::Mark mark = reading.scratch->GetMark();
        const TF_XML_Result* built = row.Build(*reading.scratch, nullptr, cell);
        field.spec = OTU::ExtractFieldReference(reading.transfer.get(), *reading.scratch, built, *reading.fields,
                                                reading.transfer->GetOwnerID());
        // Only a cell that names the first repetition, or none, is read here; the tree's reading judges the others.
        const unistring named = NamedRepetition(
            *reading.scratch, reading.scratch->GetNextChildByName(kXMLEngine_FieldReference_Tag, built));
        const bool first = named.empty() || named == u"1";
        reading.scratch->DiscardSince(mark);
        const DBFieldDefinition definition = DBField(reading.fields->GetFileUser(), field.spec).GetFieldDefinition();
        field.fieldType = definition.fieldType;
        field.dataType = definition.dataType;
        // A field that the file lacks is refused by the tree's reading too.
        const bool resolved = field.spec.GetFieldKey() != KUnknown && field.spec.GetFieldKey() != KNull;
        field.fromRecord = first && resolved && !IsContainerField(field.fieldType, field.dataType);
        known = reading.recordedFields.emplace(std::move(key), std::move(field)).first;
    }
    if (position >= reading.lastFields.size()) reading.lastFields.resize(position + 1, nullptr);
    reading.lastFields[position] = &known->second;
    return known->second;
}

bool DataTransferRecords::ReadRecordedCells(const TF_XML_ElementRecord& row, Reading& reading) {
    reading.cellCount = 0;
    if (row.Size() == 0 || row.KindOf(0) != Kind::kStart ||
        MatchName(row.Name(0), kXMLEngine_Row_Tag) != NameMatch::kExact)
        return false;
    static constexpr std::u16string_view kRowNames[] = {kXMLEngine_Cell_Tag};
    static constexpr std::u16string_view kCellNames[] = {kXMLEngine_FieldReference_Tag, kXMLEngine_StyledText_Tag,
                                                         kXMLEngine_repetition_Attribute, kXMLEngine_BinaryData_Tag,
                                                         kXMLEngine_LibraryReference_Tag};
    static constexpr std::u16string_view kStyledTextNames[] = {kXMLEngine_Data_Tag, kXMLEngine_CharacterStyleList_Tag,
                                                               kXMLEngine_ParagraphStyleList_Tag};
    enum { kReference, kStyledText, kRepetition, kBinaryData, kLibraryReference };
    enum { kData, kCharacterStyles, kParagraphStyles };

    return ForEachChildElement(row, 0, kRowNames, [&](size_t cell, int name) {
        if (name < 0) return true;
        // The first reference and the first styled text count, as the tree's search finds them.
        size_t reference = 0;
        size_t styledText = 0;
        // A container's value is read from the tree, whatever the field that it is for.
        const bool plain = ForEachChildElement(row, cell, kCellNames, [&](size_t child, int childName) {
            if (childName == kReference && !reference) reference = child;
            if (childName == kStyledText && !styledText) styledText = child;
            return childName != kBinaryData && childName != kLibraryReference;
        });
        if (!plain || !reference) return false;
        const RecordedField& field = ResolveRecorded(row, cell, reference, reading.cellCount, reading);
        if (!field.fromRecord) return false;

        if (reading.cellCount == reading.cells.size()) reading.cells.emplace_back();
        RecordedCell& read = reading.cells[reading.cellCount++];
        read.field = &field;
        read.hasData = false;
        if (!styledText) return true;
        size_t data = 0;
        const bool unstyled = ForEachChildElement(row, styledText, kStyledTextNames, [&](size_t child, int childName) {
            if (childName == kData && !data) data = child;
            return childName != kCharacterStyles && childName != kParagraphStyles;
        });
        if (!unstyled) return false;
        if (data) {
            read.hasData = true;
            ElementValue value{.joined = read.joined};
            TakeElementValue(row, data, value);
            read.single = value.single;
            read.isJoined = value.isJoined;
        }
        return true;
    });
}

void DataTransferRecords::StoreRecordedRow(Reading& reading) {
    ++reading.row;
    DBRecordCursor* cursor = CreateRecord(reading);
    if (!cursor) return;
    DBFileUser& file = GetCatalog()->GetFileUser();
    bool stillOnRecord = StillOnRecord(reading);
    for (size_t index = 0; index < reading.cellCount && stillOnRecord; ++index) {
        const RecordedCell& cell = reading.cells[index];
        const RecordedField& field = *cell.field;
        // A long value takes a while to become text and then a value; a stop between them keeps no record half made.
        if (IsStopped()) return DropRows(reading);
        unistring data;
        if (cell.hasData) {
            data.AppendUTF8(cell.Data());
            if (data.starts_with(Unicode::kTFXML_BeginCDATA)) XMLStripCDATASectionTags(data);
        }
        // The characters pass to the value without a copy: a value may be long.
        DBData value(file, DBDataType::kText);
        SetValueFromText(value, Text(std::move(data)), file, field.spec, field.fieldType, field.dataType);
        if (IsStopped()) return DropRows(reading);
        if (const Error error = cursor->PutData(reading.transaction, value, field.spec);
            error && field.fieldType == DBField::FieldType::kNormal) {
            RefuseValue(reading, reading.row, field.spec, error);
            return;
        }
        stillOnRecord = StillOnRecord(reading);
        (void)reading.fields->Commit(false);
    }
    if (++reading.pending >= kRowsPerCommit) CommitRows(reading);
}

}  // namespace Zelto
