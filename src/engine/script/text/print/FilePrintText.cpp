// The steps that import, export and save files, run SQL and work with data files.

#include "datacore/schema/DBTableAlias.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/script/text/lists/ScriptStepParameterStringBuilder.h"
#include "engine/script/text/print/PrintFamilies.h"
#include "strings/import.h"

namespace Zelto::PrintTexts {
namespace {

namespace FileType = TFTranslationData;

// Compares the type with each listed one; the lists are short, so a linear search will do.
bool IsOneOf(QuadChar type, std::initializer_list<QuadChar> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

void SaveAsXML(P& p) {
    // The line is borrowed from the editor's builder and then cut, because the part about details
    // is replaced by the flags below.
    unistring line = ScriptStepParameterStringBuilder::GetStepString(&p.step, &p.list, 0, true);
    const unistring& details = Localized(StringId::kStepIncludeDetails);
    // Cuts the line from the details label on, together with the two characters before it. A label
    // found at 30 leaves 28 characters. At 0 or 1 the subtraction would wrap around in the
    // unsigned type, so the line is emptied instead. If the label is absent, the line stays whole.
    if (const size_t found = line.find(details); found != unistring::npos) line.resize(found < 2 ? 0 : found - 2);
    Plain(p, line);
    const unistring flags = FlagsText(p);
    // The separator is written by hand, so it is left out when there are no flags to follow it.
    if (!flags.empty()) Plain(p, u"; " + flags);
    if (p.step.Has(StepFlag::SaveAsXML::kSpecifyJSONOptions)) {
        Calc(p, Slot::SaveAsXML::kJSONOptions, StringId::kStepJSONOptions);
    }
}

/// The options of the file's import, as the step keeps them.
void ImportOptions(P& p, int16_t fieldNameRow) {
    TFImportOptions options(p.list.GetFileUser());
    p.step.GetImportSpec(p.list, options);
    const HBAbstractKey& table = options.GetTable();
    // KNewTable is a marker rather than the key of an existing table, so no alias is looked up for
    // it.
    const bool newTable = table == TFImportOptions::KNewTable;
    Add(p, newTable ? Localized(StringId::kStepNewTable) : DBTableAlias(p.list.GetFileUser(), table).GetName(),
        StringId::kStepTarget, true);

    unistring action = RunText(StringId::kImportAction, static_cast<int>(options.GetAction()), 0, 2);
    // The text of the action may hold line feeds, which would break the printed line.
    action.DeleteChar(u'\n');
    Add(p, action, StringId::kStepImportActionLabel);
    if (options.HasFlag(TImportFlags::kAddRemainingRecords)) Add(p, StringId::kStepAddRemainingRecords);
    Add(p, RunText(StringId::kImportCharacterSet, static_cast<int>(options.GetCharacterSet()), 0, 9),
        StringId::kStepCharacterSet, true);

    Text map;
    map.SetDefaultStyle(csPlain);
    const TFImportOptions::FieldMap& entries = options.GetFieldMap();
    // The printed number is the position in the whole map. If the second of three entries is
    // skipped, the others print as 1 and 3. Imported and matched entries are numbered; one that is
    // only auto-entered gets a line without a number; the rest are passed over.
    for (size_t index = 0; index < entries.size(); ++index) {
        const TFImportFieldMapEntry& entry = entries[index];
        // Remembers where this entry starts, so that the closing separator is added only if
        // something was appended.
        const size_t start = map.size();
        using Mapping = TFImportFieldMapEntry::MappingOption;
        if (entry.mapping == Mapping::kImport || entry.mapping == Mapping::kMatch) {
            if (index > 0) (void)map.Append(csPlain, u'\r');
            const ResourceId pattern =
                entry.mapping == Mapping::kImport ? StringId::kStepMapImport : StringId::kStepMapMatch;
            (void)map.Append(csPlain, FormatLocalized(pattern, {unistring::NumToString(index + 1)}));
        } else if (entry.Has(TFImportFieldMapEntry::kAutoEnter)) {
            (void)map.Append(csPlain, u'\r');
        } else {
            continue;
        }
        // The map stores fields without their table, so the target table is combined with each one
        // to name it.
        p.step.AppendFieldName(p.list, map, DBFieldSpec(table, entry.field),
                               newTable ? StringId::kStepNewField : ResourceId{});
        // This text hides the import options of the same name in the enclosing scope, which cannot
        // be reached from here to the end of the loop body. With both flags set it ends up as two
        // texts joined by a comma in one pair of brackets.
        unistring options;
        if (entry.Has(TFImportFieldMapEntry::kAutoEnter)) options = Localized(StringId::kStepMapAutoEnter);
        if (entry.Has(TFImportFieldMapEntry::kKeepOriginalData)) {
            if (!options.empty()) options += u", ";
            options += Localized(StringId::kStepMapKeepOriginal);
        }
        if (!options.empty()) map += u"(" + options + u")";
        if (map.size() > start) map += u"; ";
    }
    ScriptStep::AppendText(p.brackets, map, StringId::kStepFieldMap);
    // The caller passes -1 when it took no row from the profile. Any row from 0 up prints the
    // note.
    if (fieldNameRow >= 0) Below(p, StringId::kStepSkipFieldNamesRow);
}

/// Import Records and Convert File.
void ImportRecords(P& p) {
    FlagsBelow(p);
    // Both steps share this function, so the flags of Convert File are looked at only for that
    // step. The first one is stored as a negative: the file is opened unless the flag is set.
    if (p.step.Id() == StepId::kConvertFile) {
        if (!p.step.Has(StepFlag::ConvertFile::kDontOpenFile)) Add(p, StringId::kStepOpenAfterConversion);
        if (p.step.Has(StepFlag::ConvertFile::kSkipIndexes)) Add(p, StringId::kStepDontCreateIndexes);
    }
    const std::unique_ptr<TFTranslationProfile> profile = p.step.GetProfile(p.list);
    // Without a profile the type is FTNone, so the tests of the type below fail and the missing
    // profile is not dereferenced.
    const QuadChar type = profile ? profile->GetFileType() : FileType::FTNone;
    int16_t fieldNameRow = -1;
    if (p.step.Has(StepFlag::kPath)) {
        if (!profile) {
            FileName(p, StringId::kSourcePrompt);
            // The file is still named, followed by a message built from the data key of the
            // profile that could not be loaded.
            Unchanged(p, MissingProfileString(p.list, p.step.GetDataKey()));
        } else {
            // For these types the profile describes its own source; for the others the step's file
            // name is printed. Only here is the field name row kept for ImportOptions.
            if (IsOneOf(type, {FileType::FTBatchFile, FileType::FTXML, FileType::FTODBC, FileType::FTExcel2003,
                               FileType::FTExcel2007})) {
                unistring source;
                profile->GetPrintString(source);
                Add(p, source);
                fieldNameRow = static_cast<int16_t>(profile->GetFieldNameRow());
            } else {
                FileName(p, StringId::kSourcePrompt);
            }
            // The Excel types are in this list and the one above, so they print both the profile's
            // description and the row.
            if (IsOneOf(type,
                        {FileType::FTTabSep, FileType::FTCommaSep, FileType::FTExcel2003, FileType::FTExcel2007})) {
                Add(p, unistring::NumToString(static_cast<int16_t>(profile->GetFieldNameRow())),
                    StringId::kStepFieldNameRow);
            }
        }
    }
    if (profile && IsOneOf(type, {FileType::FTTabSep, FileType::FTCommaSep})) {
        // The kind starts as 0 because the result of the call is ignored: if nothing is filled in,
        // the delimiter prints as not custom.
        int kind = 0;
        unistring delimiter;
        (void)profile->GetFieldDelimiter(kind, delimiter);
        Add(p, kind != 0 ? StringId::kYes : StringId::kNo, StringId::kStepCustomDelimiter);
        Add(p, delimiter, StringId::kStepDelimiter, true);
    }
    // Both flags are required: a specification that is stored but not restored prints no options.
    if (p.step.Has(StepFlag::kSpecification) && p.step.Has(StepFlag::kRestore)) ImportOptions(p, fieldNameRow);
}

/// The options of Save Records as Excel, and of an export to that format.
void ExcelOptions(P& p, bool restored) {
    namespace Excel = Slot::SaveRecordsAsExcel;
    // The caller decides whether the stored options apply; if they do not, nothing is printed.
    if (restored) {
        const auto records = p.step.GetNumericData<int16_t>(p.list, Excel::kRecords);
        if (records == StepChoice::Records::kBeingBrowsed) Add(p, StringId::kStepBrowsedRecords);
        if (records == StepChoice::Records::kCurrent) Add(p, StringId::kStepCurrentRecord);
        // The slot is inverted: 0 means that the field names are used as headers. ExportRecords
        // reads the same slot and prints the opposite text for any other number.
        if (p.step.GetNumericData<int16_t>(p.list, Excel::kUseFieldNames) == 0) {
            Add(p, StringId::kStepUseFieldNamesAsHeaders);
        }
        Calc(p, Excel::kWorksheet, StringId::kStepWorksheet);
        Calc(p, Excel::kTitle, StringId::kStepWorkbookTitle);
        Calc(p, Excel::kSubject, StringId::kStepWorkbookSubject);
        Calc(p, Excel::kAuthor, StringId::kStepWorkbookAuthor);
    }
}

unistring ExportCharacterSet(int value) {
    // The texts lie in two separate runs. Values 0 to 6 count from the first; 8 to 10 are moved
    // down by 8, so 8 gives the first text of the second run and 10 the third. The gap at 7 and
    // anything outside gives an empty text.
    if (value >= 0 && value <= 6) return Localized(StringId::kStepExportWindowsANSI + value);
    if (value >= 8 && value <= 10) return Localized(StringId::kStepExportSimplifiedChinese + (value - 8));
    return {};
}

void ExportRecords(P& p) {
    if (p.step.Has(StepFlag::kPath)) {
        FileName(p, StringId::kStepOutputFileLabel);
        const std::unique_ptr<TFTranslationProfile> profile = p.step.GetProfile(p.list);
        if (!profile) {
            Unchanged(p, MissingProfileString(p.list, p.step.GetDataKey()));
        } else {
            unistring format;
            profile->GetPrintString(format);
            Add(p, format);
            // The workbook options apply only when the profile really exports to that format.
            ExcelOptions(p, profile->GetFileType() == FileType::FTExcel2007Export);
        }
        // A workbook that the file's extension chooses is headed by the names unless the step says otherwise.
        if ((!profile || profile->GetFileType() != FileType::FTExcel2007Export) &&
            p.step.GetNumericData<int16_t>(p.list, Slot::SaveRecordsAsExcel::kUseFieldNames) != 0) {
            Add(p, StringId::kStepNoFieldNamesAsHeaders);
        }
    }
    FlagsBelow(p);
    YesNo(p, StepFlag::kCreateDirectories, StringId::kStepCreateFoldersLabel);
    // The field order and the character set belong to a restored export, so a step without the
    // flag ends after the file and its flags.
    if (!p.step.Has(StepFlag::kRestore)) return;
    TFExportOptions options;
    // These defaults are set before the specification is read, so they hold wherever reading
    // leaves the options untouched.
    options.options.characterSet = TFExportOptions::TExportOptions::kDefaultCharacterSet;
    options.options.formatUsingLayout = false;
    p.step.GetExportSpec(p.list, options);
    Add(p, ExportCharacterSet(options.options.characterSet), StringId::kStepCharacterSet, true);
    Text fields;
    fields.SetDefaultStyle(csPlain);
    for (size_t index = 0; index < options.entries.size(); ++index) {
        const TFExportOptions::Entry& entry = options.entries[index];
        // The break goes in front of every field but the first, so the list does not end with an
        // empty line.
        if (index > 0) (void)fields.Append(csPlain, u'\r');
        p.step.AppendFieldName(p.list, fields, entry.field);
        // An empty specification would name the step's own field.
        if (!entry.summaryBy.IsEmpty())
            p.step.AppendFieldName(p.list, fields, entry.summaryBy, StringId::kStepGroupedBy);
    }
    ScriptStep::AppendText(p.brackets, fields, StringId::kStepFieldOrder);
    if (options.options.formatUsingLayout) Below(p, StringId::kStepApplyLayoutFormatting);
}

void SaveACopyAs(P& p) {
    FileName(p);
    YesNo(p, StepFlag::kCreateDirectories, StringId::kStepCreateFoldersLabel);
    Below(p, RunText(StringId::kStepCopyKindSelfContained, static_cast<uint16_t>(p.step.GetExternalID()), 0,
                     StepChoice::SaveACopy::kSelfContained));
}

void ExecuteSQL(P& p) {
    FlagsBelow(p);
    const std::unique_ptr<TFTranslationProfile> profile = p.step.GetProfile(p.list);
    // Without a profile there is neither a source nor a query, and only the flags are printed.
    if (!profile) return;
    unistring source;
    (void)profile->GetScriptString(0, source);
    Add(p, source, StringId::kODBCSourcePrint, true);
    // Any other kind of profile has no query to show.
    const auto* connection = dynamic_cast<const TFODBCConnProfile*>(profile.get());
    // The source has already been added at this point, so a profile of another kind still shows
    // where its data comes from.
    if (!connection) return;
    // The statement is kept either as a calculation or as plain text, and the query type tells
    // which of the two is current. The label differs accordingly.
    if (connection->GetQueryType() == TFODBCConnProfile::QueryType::kCalculation) {
        Add(p, connection->GetODBCCalcString(), StringId::kSQLCalculationPrompt);
    } else {
        Add(p, connection->GetQuery(), StringId::kSQLTextPrompt);
    }
}

void ExportFieldContents(P& p) {
    OwnField(p);
    FileName(p);
    YesNo(p, StepFlag::kCreateDirectories, StringId::kStepCreateFoldersLabel);
}

void SaveRecordsAsExcel(P& p) {
    FlagsBelow(p);
    FileName(p, StringId::kStepOutputFileLabel);
    YesNo(p, StepFlag::kCreateDirectories, StringId::kStepCreateFoldersLabel);
    // A step that names its file writes its workbook with its own options, restored or not; one that stores no
    // choice of records writes those being browsed.
    const bool restored = p.step.Has(StepFlag::kRestore);
    const auto records = p.step.GetNumericData<int16_t>(p.list, Slot::SaveRecordsAsExcel::kRecords);
    if (!restored && p.step.Has(StepFlag::kPath) && records < StepChoice::Records::kBeingBrowsed) {
        // This covers only values below kBeingBrowsed. ExcelOptions prints the same text when the
        // value equals it, so the line does not appear twice.
        Add(p, StringId::kStepBrowsedRecords);
    }
    ExcelOptions(p, restored || p.step.Has(StepFlag::kPath));
}

void SaveAsReferenceFile(P& p) {
    FileName(p, StringId::kStepOutputFileLabel);
    YesNo(p, StepFlag::kCreateDirectories, StringId::kStepCreateFoldersLabel);
    const int records = static_cast<uint16_t>(p.step.GetExternalID());
    // The base is moved back by kBeingBrowsed, so that adding the stored value lands on the right
    // text: kBeingBrowsed itself leads to kStepBrowsedRecords, and the next value to the text
    // after it.
    Add(p, RunText(StringId::kStepBrowsedRecords + -StepChoice::Records::kBeingBrowsed, records,
                   StepChoice::Records::kBeingBrowsed, StepChoice::Records::kCurrent));
}

void GetFolderPath(P& p) {
    namespace Variable = Slot::Variable;
    // The step is skipped only if it has neither a data key nor the flag for creating folders; the
    // flag alone is worth printing.
    if (!p.step.HasDataKey() && !p.step.Has(StepFlag::GetFolderPath::kAllowFolderCreation)) return;
    FlagsInBrackets(p);
    Add(p, p.step.GetVariableString(p.list));
    Calc(p, Variable::kValue, StringId::kStepValue);
    Calc(p, Variable::kDialogTitle, StringId::kStepDialogTitle);
    Calc(p, Variable::kDefaultLocation, StringId::kStepDefaultLocation);
}

void SaveRecordsAsJSONL(P& p) {
    namespace Flag = StepFlag::SaveRecordsAsJSONL;
    namespace JSONL = Slot::SaveRecordsAsJSONL;
    const bool fineTune = p.step.Has(Flag::kFineTuneFormat);
    // The format is printed whether it is on or off, since it determines which of the options
    // below apply.
    Add(p, fineTune ? StringId::kStepOn : StringId::kStepOff, StringId::kStepFineTuneFormatLabel);
    if (p.step.Has(Flag::kTable)) {
        unistring table = Localized(StringId::kStepJSONLTable);
        ScriptStep::AppendString(table, TableName(p), {}, u':');
        Add(p, table);
    }
    // The three prompts and the completion field exclude each other. With the fine-tune format on,
    // a field that the step still stores is not printed.
    if (fineTune) {
        Calc(p, JSONL::kSystemPrompt, StringId::kStepSystemPrompt);
        Calc(p, JSONL::kUserPrompt, StringId::kStepJSONLUserPrompt);
        Calc(p, JSONL::kAssistantPrompt, StringId::kStepAssistantPrompt);
    } else if (p.step.Has(StepFlag::kField)) {
        Add(p, PlainFieldName(p, 0, Localized(StringId::kStepCompletionField)));
    }
    if (p.step.Has(StepFlag::kPath)) FileName(p);
    // The choice is spelled as on or off to match the first option of this step, unlike the other
    // steps here, which use YesNo for the same flag.
    Add(p, p.step.Has(StepFlag::kCreateDirectories) ? StringId::kStepOn : StringId::kStepOff,
        StringId::kStepCreateFoldersLabel);
}

/// The steps that are described well by their line in the editor.
void AsInTheEditor(P& p) { EditorLine(p); }

// Import Records and Convert File share one function, which checks the step's ID where they
// differ.
constexpr Entry kSteps[] = {
    {StepId::kSaveAsXML, SaveAsXML},
    {StepId::kImportRecords, ImportRecords},
    {StepId::kConvertFile, ImportRecords},
    {StepId::kExportRecords, ExportRecords},
    {StepId::kSaveACopyAs, SaveACopyAs},
    {StepId::kSaveAsAddonPackage, AsInTheEditor},
    {StepId::kExecuteSQL, ExecuteSQL},
    {StepId::kExportFieldContents, ExportFieldContents},
    {StepId::kSaveRecordsAsExcel, SaveRecordsAsExcel},
    {StepId::kSaveAsReferenceFile, SaveAsReferenceFile},
    {StepId::kGetFolderPath, GetFolderPath},
    {StepId::kGetFileExists, AsInTheEditor},
    {StepId::kGetFileSize, AsInTheEditor},
    {StepId::kCreateDataFile, AsInTheEditor},
    {StepId::kOpenDataFile, AsInTheEditor},
    {StepId::kWriteToDataFile, AsInTheEditor},
    {StepId::kReadFromDataFile, AsInTheEditor},
    {StepId::kGetDataFilePosition, AsInTheEditor},
    {StepId::kSetDataFilePosition, AsInTheEditor},
    {StepId::kCloseDataFile, AsInTheEditor},
    {StepId::kDeleteFile, AsInTheEditor},
    {StepId::kRenameFile, AsInTheEditor},
    {StepId::kSetErrorLogging, AsInTheEditor},
    {StepId::kSaveRecordsAsJSONL, SaveRecordsAsJSONL},
};

}  // namespace

// The table outlives every caller, so the span may be held without copying the entries.
std::span<const Entry> FileSteps() { return kSteps; }

}  // namespace Zelto::PrintTexts
