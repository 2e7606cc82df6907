#include "host/HostImportManager.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "basekit/core/ErrorString.h"
#include "basekit/io/File.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/store/StoppableCommits.h"
#include "engine/impexp/TFTranslationManager.h"
#include "engine/impexp/import/ImportError.h"
#include "engine/impexp/import/TFImportTranslator.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFFileUser.h"
#include "strings/host.h"
#include "strings/storage.h"

namespace Zelto {

using namespace TFTranslationData;

namespace {

/// `wanted`, cut to fit and, while it is taken, followed by a number from 2 up. The numbers start at `number`, which is
/// left after the one taken: where the taken names only grow, a later search for the same name need not try again
/// those that were taken before.
unistring MakeName(const unistring& wanted, const std::function<bool(const unistring&)>& isTaken, int& number) {
    constexpr size_t kMaxNameLength = 100;
    for (;; ++number) {
        const unistring suffix = number == 1 ? unistring() : u" " + unistring::NumToString(number);
        unistring name = wanted;
        Unicode::TruncateGraphemes(name, kMaxNameLength - suffix.size(), Unicode::Truncation::kPlain);
        if (!isTaken(name.Trim() += suffix)) {
            ++number;
            return name;
        }
    }
}

enum class Content { kASCII, kUTF8, kOther, kStopped, kUnreadable };

/// What the bytes of a file are, from `offset` on; for kOther, `invalidAt` takes the offset of the first byte that is
/// no UTF-8.
Content ScanContent(File& file, int64_t offset, int64_t* invalidAt = nullptr) {
    constexpr size_t kBlockSize = 1 << 20;
    const auto isContinuation = [](char byte) { return (byte & 0xC0) == 0x80; };
    std::string block(kBlockSize, 0);
    Content content = Content::kASCII;
    Task task;
    task.Begin();
    for (bool atEnd = false; !atEnd;) {
        if (!task.Continue()) return Content::kStopped;
        size_t length = block.size();
        atEnd = static_cast<bool>(file.Read(block.data(), length, offset));
        if (!atEnd) {
            // The last character may be cut, so it goes with the next block.
            do --length;
            while (length > kBlockSize - 4 && isContinuation(block[length]));
        }
        const std::string_view bytes(block.data(), length);
        if (const size_t invalid = Unicode::FindInvalidUTF8(bytes); invalid != std::string_view::npos) {
            if (invalidAt) *invalidAt = offset + static_cast<int64_t>(invalid);
            return Content::kOther;
        }
        if (content == Content::kASCII && std::ranges::any_of(bytes, [](char byte) { return (byte & 0x80) != 0; })) {
            content = Content::kUTF8;
        }
        offset += static_cast<int64_t>(length);
    }
    return content;
}

/// Opens the source as its reader does, even while another process holds it exclusively; the error where it cannot.
Error OpenSource(File& file) {
    if (!file.Open(File::Permission::kRead)) return {};
    return file.Open(File::Permission::kSharedRead);
}

/// kUnreadable, with the error in `unreadable`, where the file cannot be opened, as for want of descriptors.
Content ScanText(const UniversalPath& path, int64_t& invalidAt, Error* unreadable = nullptr) {
    File file(path);
    if (Error error = OpenSource(file)) {
        if (unreadable) *unreadable = error;
        return Content::kUnreadable;
    }
    return ScanContent(file, 0, &invalidAt);
}

/// The row, as a reader counts them, and the column of the text file in which the byte at `offset` stands. Quotes
/// and separators are ASCII, which no byte of a character of more than one byte is.
struct TextPlace {
    int64_t row = 1;
    size_t column = 0;
    /// The values of the first row, as its bytes stand, quotes aside.
    std::vector<std::string> firstRow{1};
};

TextPlace FindTextPlace(const UniversalPath& path, int64_t offset, char separator, bool quotes) {
    constexpr size_t kBlockSize = 1 << 20;
    TextPlace place;
    File file(path);
    if (OpenSource(file)) return place;
    std::string block(kBlockSize, 0);
    bool inQuotes = false, atValueStart = true, afterReturn = false;
    for (int64_t position = 0; position < offset;) {
        size_t length = static_cast<size_t>(std::min<int64_t>(kBlockSize, offset - position));
        (void)file.Read(block.data(), length, position);
        if (length == 0) break;
        for (const char byte : std::string_view(block.data(), length)) {
            const bool lineFeedOfReturn = afterReturn && byte == '\n';
            afterReturn = byte == '\r';
            if (quotes && byte == '"' && (inQuotes || atValueStart)) {
                inQuotes = !inQuotes;
            } else if (!inQuotes && (byte == '\r' || byte == '\n')) {
                if (!lineFeedOfReturn) ++place.row;
                place.column = 0;
                atValueStart = true;
                continue;
            } else if (!inQuotes && byte == separator) {
                ++place.column;
                if (place.row == 1) place.firstRow.emplace_back();
                atValueStart = true;
                continue;
            } else if (place.row == 1) {
                place.firstRow.back().push_back(byte);
            }
            atValueStart = false;
        }
        position += static_cast<int64_t>(length);
    }
    return place;
}

/// What the start of a source named as UTF-16 reads as: its own byte order, the other one, or UTF-8. Latin letters
/// in UTF-16 have a zero byte in each pair, which stands after the letter in little-endian order and before it in
/// big-endian; a text with no zero byte that is valid UTF-8 is no UTF-16 of those letters. A byte order mark has the
/// last word, and a text of other scripts, whose pairs seldom hold a zero, tells nothing.
enum class UTF16Reading { kAsNamed, kOtherOrder, kUTF8 };

UTF16Reading ScanUTF16(const UniversalPath& path, bool bigEndian) {
    constexpr size_t kSampleSize = 64 << 10;
    File file(path);
    if (OpenSource(file)) return UTF16Reading::kAsNamed;
    int64_t markSize = 0;
    if (TFTranslationManager::CheckForUnicodeHeader(&file, markSize) != UnicodeEncodingBOMType::kNone) {
        return UTF16Reading::kAsNamed;
    }
    std::string sample(kSampleSize, 0);
    size_t length = sample.size();
    (void)file.Read(sample.data(), length, 0);
    sample.resize(length);
    // Counted by where the zero stands in its pair: first, as big-endian letters have it, or second.
    size_t zeros[2] = {};
    for (size_t at = 0; at + 1 < sample.size(); at += 2) {
        zeros[0] += sample[at] == '\0';
        zeros[1] += sample[at + 1] == '\0';
    }
    if (zeros[bigEndian ? 1 : 0] > zeros[bigEndian ? 0 : 1]) return UTF16Reading::kOtherOrder;
    if (zeros[0] + zeros[1] > 0 || sample.empty()) return UTF16Reading::kAsNamed;
    // The last character may be cut by the end of the sample.
    for (size_t cut = 0; cut < 4 && cut < sample.size(); ++cut) {
        if (Unicode::IsValidUTF8(std::string_view(sample).substr(0, sample.size() - cut))) return UTF16Reading::kUTF8;
    }
    return UTF16Reading::kAsNamed;
}

Content ScanDBaseRecords(const UniversalPath& path) {
    constexpr int64_t kHeaderLengthOffset = 8;
    File file(path);
    uint8_t bytes[2];
    size_t length = sizeof bytes;
    if (OpenSource(file) || file.Read(bytes, length, kHeaderLengthOffset)) return Content::kOther;
    return ScanContent(file, bytes[0] | bytes[1] << 8);
}

}  // namespace

Error HostImportManager::ImportAsNewTable(HBSerialKey<>& table) {
    unistring wanted = GetOptions().GetNewTableName();
    if (wanted.empty()) GetReader()->GetDataSourceBaseName(wanted);
    if (wanted.empty()) wanted = Localized(StringId::kHostUnnamedTable);
    const TFFileUser& file = GetTargetFile();
    int number = 1;
    const unistring name = MakeName(
        wanted,
        [&file](const unistring& candidate) {
            HBAbstractKey key;
            return file.GetTableCatalog().GetKeyByName(candidate, key) ||
                   file.GetTableAliasCatalog().GetKeyByName(candidate, key);
        },
        number);

    std::vector<TableMaker::Column> columns = DescribeColumns();
    table = KUnknown;
    if (Error error = MakeFields(name, table, columns)) return error;
    MapColumns(columns);
    mRenamedColumns = DescribeRenamedColumns(columns);
    return {};
}

void HostImportManager::DiscardNewTable(const HBAbstractKey& table) {
    // Until the first batch of records is committed, the table is not in the file, nor after that commit failed.
    const bool inFile = !mMade || mMade->IsKept();
    mMade.reset();
    if (inFile) (void)TableMaker::RemoveTable(GetTargetFile(), table);
}

bool HostImportManager::IsNewTableLost() const { return mMade && !mMade->IsOpen() && !mMade->IsKept(); }

Error HostImportManager::KeepNewTable() {
    const Error error = mMade ? mMade->Keep() : Error();
    mMade.reset();
    return error;
}

std::vector<unistring> HostImportManager::MakeColumnNames(const std::vector<unistring>& names, size_t count,
                                                          size_t* tried) {
    std::vector<unistring> made(count);
    std::set<unistring, CaseInsensitiveLess> taken;
    std::map<unistring, int, CaseInsensitiveLess> nextNumbers;
    for (size_t index = 0; index < count; ++index) {
        unistring wanted = index < names.size() ? FieldNameFor(names[index]) : unistring();
        if (wanted.empty()) wanted = FormatLocalized(StringId::kHostUnnamedColumn, {unistring::NumToString(index + 1)});
        made[index] = MakeName(
            wanted,
            [&taken, tried](const unistring& name) {
                if (tried) ++*tried;
                return !taken.insert(name).second;
            },
            nextNumbers.try_emplace(wanted, 1).first->second);
    }
    return made;
}

unistring HostImportManager::FieldNameFor(const unistring& heading) {
    unistring name = heading.Trimmed();
    name.ReplaceAllNewLines(u' ');
    DBCatalogMember::CleanNameForConversion(name, true);
    return name;
}

bool HostImportManager::IsRenamed(const TableMaker::Column& column) {
    const unistring heading = column.heading.Trimmed();
    return !heading.empty() && FieldNameFor(heading) != heading;
}

Error HostImportManager::SetupImport(UniversalPath& path, bool noDialog, bool respecify, bool verify) {
    const TCharacterSet wanted = GetOptions().GetCharacterSet();
    const Error setup = TFImportManager::SetupImport(path, noDialog, respecify, verify);
    if (!GetProfile() || !KeepsCharacterSet()) return setup;
    const SourceWords words = GetSourceWords();
    const QuadChar type = GetProfile()->GetFileType();
    const bool isText = type == FTCommaSep || type == FTTabSep;
    const bool changedSet = !setup && GetOptions().GetCharacterSet() != wanted;
    if ((setup == Error::kInvalidEncoding || changedSet) && isText && wanted == TCharacterSet::kUTF8) {
        // The start of the file is no UTF-8: where it stands is told.
        int64_t invalidAt = -1;
        if (ScanText(path, invalidAt) == Content::kOther && invalidAt >= 0) return NameInvalidBytes(path, invalidAt);
    }
    if (setup) return setup;
    if (GetOptions().GetCharacterSet() != wanted) return Error::kInvalidEncoding;

    TFImportTranslator& reader = *GetReader();
    if (isText && reader.GetCharacterSet() == TCharacterSet::kUTF8) {
        // The reader has seen only the start, and would fail with half of the records imported.
        int64_t invalidAt = -1;
        Error unreadable;
        const Content content = ScanText(path, invalidAt, &unreadable);
        if (content == Content::kStopped) return Error::kUserCanceled;
        if (content == Content::kUnreadable) return unreadable;
        if (content == Content::kOther && invalidAt >= 0) return NameInvalidBytes(path, invalidAt);
        if (content == Content::kOther) return Error::kInvalidEncoding;
    } else if (isText && (wanted == TCharacterSet::kUnicode || wanted == TCharacterSet::kUnicodeBE)) {
        // Read in the wrong order or as the wrong set, the text would come in as other characters, whole.
        const bool bigEndian = wanted == TCharacterSet::kUnicodeBE;
        const UTF16Reading reading = ScanUTF16(path, bigEndian);
        if (reading == UTF16Reading::kOtherOrder) {
            return ErrorString(Error::kInvalidEncoding,
                               FormatLocalized(words.otherByteOrder, {bigEndian ? u"utf-16le" : u"utf-16be"}));
        }
        if (reading == UTF16Reading::kUTF8) return ErrorString(Error::kInvalidEncoding, Localized(words.notUTF16));
    } else if (type == FTDBase && (NamesCharacterSet() || ScanDBaseRecords(path) == Content::kUTF8)) {
        // A stopped scan leaves the reader's own character set, and the reader hears of the stop itself.
        // The header's code page has had its say, and there is none for UTF-8.
        reader.SetCharacterSet(NamesCharacterSet() ? wanted : TCharacterSet::kUTF8);
        reader.RestartFile(true);
    }
    return reader.GetError();
}

bool HostImportManager::KeepsCharacterSet() const {
    const ScriptRuntimeBase& runtime = GetScriptRuntime();
    if (!runtime.IsExecutingStep()) return true;
    const ScriptStep& step = runtime.GetCurrentStep();
    return step.Has(StepFlag::kRestore) && step.Has(StepFlag::kSpecification);
}

HostImportManager::SourceWords HostImportManager::GetSourceWords() const {
    return {StringId::kHostStepOtherByteOrder, StringId::kHostStepNotUTF16, StringId::kHostStepBytesNotUTF8};
}

Error HostImportManager::NameInvalidBytes(const UniversalPath& path, int64_t offset) const {
    const bool tabs = GetProfile()->GetFileType() == FTTabSep;
    const TextPlace place = FindTextPlace(path, offset, tabs ? '\t' : ',', !tabs);
    // The row of names is read as far as the place, which it may hold itself.
    unistring name;
    const bool hasHeader = GetProfile()->GetFieldNameRow() != TFTranslationProfile::kNoNamesRow;
    if (hasHeader && place.row > 1 && place.column < place.firstRow.size() &&
        Unicode::IsValidUTF8(place.firstRow[place.column])) {
        name = unistring::FromUTF8(place.firstRow[place.column]).Trimmed();
    }
    const unistring column =
        name.empty() ? unistring::NumToString(place.column + 1) : u"\"" + Unicode::QuotedInPart(name) + u"\"";
    return ErrorString(Error::kInvalidEncoding,
                       FormatLocalized(GetSourceWords().bytesNotUTF8,
                                       {unistring::NumToString(place.row), column, unistring::NumToString(offset)}));
}

std::vector<unistring> HostImportManager::DescribeRenamedColumns(const std::vector<TableMaker::Column>& columns) {
    std::vector<unistring> lines;
    for (const TableMaker::Column& column : columns) {
        if (!IsRenamed(column)) continue;
        lines.push_back(FormatLocalized(StringId::kHostColumnRenamed,
                                        {Unicode::QuotedInPart(column.heading.Trimmed()), column.name}));
    }
    return lines;
}

std::vector<unistring> HostImportManager::DescribeNotices() const {
    std::vector<unistring> lines = mRenamedColumns;
    const TFImportTranslator* reader = GetReader();
    if (!reader) return lines;
    std::ranges::copy(reader->GetNotices(), std::back_inserter(lines));
    if (const int64_t untold = reader->GetUntoldNoticeCount(); untold > 0) {
        lines.push_back(FormatCount(StringId::kHostUntoldNotices, untold));
    }
    return lines;
}

bool HostImportManager::TellsRows(const Error& error) const {
    return !error || error == ImportError::kIncomplete || GetImportedCount() > 0;
}

std::vector<unistring> HostImportManager::DescribeRows() const {
    using namespace StringId;
    static constexpr std::pair<DBDataType, ResourceId> kTypeWords[] = {
        {DBDataType::kNumber, kHostTypeNumber},
        {DBDataType::kDate, kHostTypeDate},
        {DBDataType::kTime, kHostTypeTime},
        {DBDataType::kTimeStamp, kHostTypeTimestamp},
    };
    const auto count = [](ResourceId noun, int64_t number) { return FormatCount(noun, std::max<int64_t>(number, 0)); };
    std::vector<unistring> lines;
    if (GetRefusedCount() > 0 || GetRefusedValueCount() > 0) {
        lines.push_back(FormatLocalized(kHostRefusedSummary, {count(kRecordCount, GetRefusedCount()),
                                                              count(kHostValueCount, GetRefusedValueCount())}));
    }
    for (const RepetitionsLeftOut& field : GetRepetitionsLeftOut()) {
        lines.push_back(FormatLocalized(kHostRepetitionsLeftOut, {field.field, count(kHostRepetitionCount, field.kept),
                                                                  count(kHostValueCount, field.values)}));
    }
    for (const RowRefused& row : GetRefusedRows()) {
        const unistring number = unistring::NumToString(row.row);
        lines.push_back(row.field.empty() ? FormatLocalized(kHostRowRefusedAlone, {number, row.reason})
                                          : FormatLocalized(kHostRowRefused, {number, row.field, row.reason}));
    }
    if (GetKeptAsTextCount() <= 0) return lines;
    for (const ValueKeptAsText& value : GetTextValues()) {
        const auto* word = std::ranges::find(kTypeWords, value.type, &std::pair<DBDataType, ResourceId>::first);
        const unistring type = word == std::end(kTypeWords) ? unistring() : Localized(word->second);
        lines.push_back(FormatLocalized(kHostValueKeptAsText, {unistring::NumToString(value.row), value.field,
                                                               Unicode::QuotedInPart(value.text), type}));
    }
    lines.push_back(FormatCount(kHostValuesKeptAsText, static_cast<uint64_t>(GetKeptAsTextCount())));
    return lines;
}

std::vector<TableMaker::Column> HostImportManager::DescribeColumns() const {
    const TFImportTranslator& reader = *GetReader();
    std::vector<TableMaker::Column> columns(reader.GetColumnCount());
    const std::vector<unistring>& headings = reader.GetColumnNames();
    std::vector<unistring> names = MakeColumnNames(headings, columns.size());
    for (unsigned index = 0; index < columns.size(); ++index) {
        columns[index].name = std::move(names[index]);
        if (index < headings.size()) columns[index].heading = headings[index];
        // A field takes a type that has a name, whatever a source tells of its column.
        const DBDataType type = reader.GetColumnDataType(index);
        const bool named = type == DBDataType::kNumber || IsDateOrTimeType(type) || type == DBDataType::kContainer;
        columns[index].type = named ? type : DBDataType::kText;
        columns[index].repetitions = static_cast<uint16_t>(reader.GetRepetitionCount(index));
    }
    return columns;
}

Error HostImportManager::MakeFields(const unistring& name, HBAbstractKey& occurrence,
                                    std::vector<TableMaker::Column>& columns) {
    // The table, its fields and its layout are hundreds of thousands of rows when the source has many columns, which
    // would take seconds to delete again; they are held until the first batch of records instead. Their own commits
    // are part of that, and a stop in one of them writes nothing of it.
    if (Error error = KeepNewTable()) return error;
    mMade.emplace(GetTargetFile());
    if (Error error = mMade->GetError()) {
        mMade.reset();
        return error;
    }
    const bool made = occurrence == KUnknown;
    // A table without fields, as one just made, then has those of the columns alone, which are not read again.
    const bool bare = made || !GetTargetFile().GetFieldCatalog(occurrence).HasMembers();
    Error error;
    {
        const StoppableCommits stoppable;
        error = TableMaker::AddFields(GetTargetFile(), name, occurrence, columns);
        if (!error) {
            error = bare ? TableMaker::ShowFields(GetTargetFile(), occurrence, columns)
                         : TableMaker::ShowFields(GetTargetFile(), occurrence);
        }
        if (!error && StoppableCommits::IsStopAsked()) error = Error::kUserCanceled;
    }
    if (error) {
        mMade.reset();
        if (made) occurrence = KUnknown;
        return error;
    }
    mMade->KeepWithNextBatch();
    return {};
}

void HostImportManager::MapColumns(const std::vector<TableMaker::Column>& columns) {
    TFImportOptions::FieldMap& map = GetOptions().GetFieldMap();
    map.assign(columns.size(), {});
    for (size_t index = 0; index < columns.size(); ++index) {
        if (columns[index].field == KUnknown) continue;
        map[index].field = columns[index].field;
        map[index].mapping = TFImportOptions::MappingOption::kImport;
        map[index].Set(TFImportFieldMapEntry::kKeepOriginalData, true);
    }
}

}  // namespace Zelto
