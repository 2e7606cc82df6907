// The import and export specifications that Import Records, Convert File and Export Records keep, and the tables that
// other steps name: the target of an import, a table occurrence, the base table of Truncate Table and the occurrences
// that a model request describes.

#include "engine/xml/classic/steps/ImportExportStepOptions.h"

#include <algorithm>
#include <span>
#include <vector>

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/classic/XMLTable.h"
#include "engine/xml/classic/XMLTableAlias.h"
#include "engine/xml/classic/steps/StepReferenceOptions.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"

namespace Zelto {

namespace {

using S = StepId;
using Word = std::u16string_view;

constexpr Word kImportOptions = u"ImportOptions";
constexpr Word kExportOptions = u"ExportOptions";
constexpr Word kTable = u"Table";
constexpr Word kBaseTable = u"BaseTable";
constexpr Word kTargetFields = u"TargetFields";
constexpr Word kExportEntries = u"ExportEntries";
constexpr Word kExportEntry = u"ExportEntry";
constexpr Word kSummaryFields = u"SummaryFields";
constexpr Word kTableAliases = u"TableAliases";
constexpr Word kMethod = u"method";
constexpr Word kCharacterSet = u"CharacterSet";
constexpr Word kTargetTableName = u"TargetTableName";
constexpr Word kFormatUsingCurrentLayout = u"FormatUsingCurrentLayout";
constexpr Word kMap = u"map";
constexpr Word kFieldOptions = u"FieldOptions";
constexpr Word kGroupByFieldIsSelected = u"GroupByFieldIsSelected";
constexpr Word kUUID = u"UUID";

/// The id under which "BaseTable" names the current table.
constexpr Word kCurrentTableId = u"-1";
/// The text of "name" for the current table; the reader looks only at the id.
constexpr int64_t kCurrentTableString = 693;

/// Truncate Table's choice: the current table, or the one it names.
constexpr int16_t kCurrentTable = 0;
// Kept as the step's external ID. The table itself is in the reference key, which the writer
// consults when the kLayout flag is set too.
constexpr int16_t kNamedTable = 1;

/// The model request keeps the occurrences that it describes here while its flag is set.
constexpr int16_t kTableListSlot = StepSlot::LLMRequest::kTableList;

/// Training and fine-tuning read from a file, and name no table occurrence, while this flag is set.
constexpr uint32_t kWithoutTable = StepFlag::kStoreReference;

// Ties an attribute name to its flag, so that writing and reading go through the same rows and
// cannot drift apart.
struct ImportFlagAttribute {
    Word name;
    TImportFlags flag;
};

/// In the order in which they are written. "AddRemainingRecords" is written apart.
constexpr ImportFlagAttribute kImportFlags[] = {
    {u"SplitRepetitions", TImportFlags::kSplitRepetitions}, {u"AutoEnter", TImportFlags::kAutoEnter},
    {u"MatchFieldNames", TImportFlags::kMatchFieldNames},   {u"PreserveContainer", TImportFlags::kPreserveContainer},
    {u"KeepOriginalData", TImportFlags::kKeepOriginalData},
};
// Kept out of kImportFlags because the writer leaves it out when the action is kAdd, whereas the
// reader looks for it whatever the action.
constexpr ImportFlagAttribute kAddRemainingRecords{u"AddRemainingRecords", TImportFlags::kAddRemainingRecords};

/// One word of an option; a value may have more than one row, and the first row of a word is the one read back.
struct OptionWord {
    uint8_t value;
    Word word;
};

// The first row doubles as the fallback: an action without a row is written as "Add", and an
// unknown word is read as 0.
constexpr OptionWord kMethods[] = {{0, u"Add"}, {1, u"Update"}, {2, u"UpdateOnMatch"}};
// The numbers are not those of the export table: 4 is "UnicodeBE" here but "UTF-8" there, and 5 is
// "UTF-8" here but "IsoLatin1" there. The two tables must not be merged or swapped.
constexpr OptionWord kImportCharacterSets[] = {
    {0, u"Windows"},
    {1, u"DOS"},
    {2, u"Macintosh"},
    {3, u"Unicode"},
    {4, u"UnicodeBE"},
    {5, u"UTF-8"},
    {6, u"ShiftJIS"},
    {7, u"ChineseSimplified"},
    {8, u"ChineseTraditional"},
    {9, u"EUC-KR"},
};
// "Windows" has two rows, 0 and 7. A stored 7 is written as "Windows" and comes back as 0, since
// the search by word stops at the first row.
constexpr OptionWord kExportCharacterSets[] = {
    {0, u"Windows"},   {1, u"DOS"},      {2, u"Macintosh"}, {3, u"Unicode"},           {4, u"UTF-8"},
    {5, u"IsoLatin1"}, {6, u"ShiftJIS"}, {7, u"Windows"},   {8, u"ChineseSimplified"}, {9, u"ChineseTraditional"},
    {10, u"EUC-KR"},
};
constexpr OptionWord kMappings[] = {{0, u"Import"}, {1, u"DoNotImport"}, {2, u"Match"}};

// The row of "DoNotImport", so a mapping word that is not understood keeps its field out of the
// import instead of overwriting data.
constexpr uint8_t kFallbackMapping = 1;

// A number with no row gives the fallback without an error; the writer does not report it. Reading
// is stricter, as ValueOf logs what it cannot match.
Word WordOf(std::span<const OptionWord> table, uint8_t value, Word fallback) {
    const auto found = std::ranges::find(table, value, &OptionWord::value);
    return found == table.end() ? fallback : found->word;
}

/// The value of a word; any other is error 11, naming the attribute and the word, and gives `fallback`.
uint8_t ValueOf(XMLIScriptStep& reader, std::span<const OptionWord> table, const unistring& word, Word attribute,
                uint8_t fallback) {
    // The match is exact, so "utf-8" does not find "UTF-8" and ends in the logged fallback.
    const auto found = std::ranges::find(table, word.view(), &OptionWord::word);
    if (found != table.end()) return found->value;
    reader.LogError(unistring(attribute), DBError(Error::kInvalidName), word);
    return fallback;
}

// The words of the import and export options, and back. A word outside its table is reported.

Word GetImportMethodValue(TImportAction method) { return WordOf(kMethods, uint8_t(method), kMethods[0].word); }
Word GetImportCharacterSetValue(TCharacterSet set) { return WordOf(kImportCharacterSets, uint8_t(set), u"Windows"); }
Word GetExportCharacterSetValue(uint8_t set) { return WordOf(kExportCharacterSets, set, u"Windows"); }
// An option outside the table is written as "DoNotImport", in line with kFallbackMapping on the
// reading side.
Word GetImportMappingOptionValue(TFImportFieldMapEntry::MappingOption option) {
    return WordOf(kMappings, uint8_t(option), u"DoNotImport");
}

TImportAction GetImportMethod(XMLIScriptStep& reader, const unistring& word) {
    return TImportAction(ValueOf(reader, kMethods, word, kMethod, 0));
}
TCharacterSet GetImportCharacterSet(XMLIScriptStep& reader, const unistring& word) {
    return TCharacterSet(ValueOf(reader, kImportCharacterSets, word, kCharacterSet, 0));
}
uint8_t GetExportCharacterSet(XMLIScriptStep& reader, const unistring& word) {
    return ValueOf(reader, kExportCharacterSets, word, kCharacterSet, 0);
}
TFImportFieldMapEntry::MappingOption GetImportMappingOption(XMLIScriptStep& reader, const unistring& word) {
    return TFImportFieldMapEntry::MappingOption(ValueOf(reader, kMappings, word, kMap, kFallbackMapping));
}

// These two steps share the import specification, and so the same options and field map; Convert
// File adds the name of a new table.
bool IsImport(StepId id) { return id == S::kImportRecords || id == S::kConvertFile; }

const TF_XML_Results& Tree(const XMLIScriptStep& reader) { return *reader.GetResults(); }

/// The attribute, or error 10 naming the element and the attribute.
bool RequireAttribute(XMLIScriptStep& reader, const TF_XML_Result* element, Word name, unistring& value,
                      bool report = true) {
    // With `report` false, a missing attribute just returns false, which is how optional
    // attributes are read. In both cases the caller must leave its option untouched on false.
    if (reader.GetAttribute(element, name, value)) return true;
    if (report) reader.LogError(element->name, DBError(Error::kDataMissing), unistring(name));
    return false;
}

/// Truncate Table then works on the table that `key` names, or on none for KNull.
void SetNamedTable(ScriptStep& step, const HBAbstractKey& key) {
    // The external ID, the flag and the key belong together, because GenerateStepTable checks them
    // in that order. With KNull as the key it finds an empty table and writes no element, so the
    // step stays on no table rather than on the current one.
    step.SetExternalID(kNamedTable);
    step.SetFlag(StepFlag::kLayout, true);
    step.SetReferenceKey(key);
}

}  // namespace

// Writing

TF_XML_Result* ImportExportStepOptions::GenerateStepImportExportOptions(XMLScriptStep& writer, TF_XML_Result* step,
                                                                        HBSerialKey<>& targetTable) {
    // Set before the early returns, so the caller has a defined key even for a step without a
    // specification or for an export. The import branch replaces it, and the key is then handed to
    // GenerateStepTable and GenerateStepImportExportFields.
    targetTable = KUnknown;
    const ScriptStep& source = writer.GetStep();
    if (!source.Has(StepFlag::kSpecification)) return nullptr;
    if (IsImport(writer.GetStepId())) {
        // This is the writer's own object, taken by reference and filled here.
        // GenerateStepImportExportFields later reads the same object without loading it again, so
        // this method has to run first for the same step.
        TFImportOptions& options = writer.GetImportOptions();
        source.GetImportSpec(writer.GetItems(), options);
        targetTable = options.GetTable();
        TF_XML_Result* element = writer.AppendElement(step, kImportOptions);
        writer.SetAttribute(element, kMethod, GetImportMethodValue(options.GetAction()));
        for (const ImportFlagAttribute& flag : kImportFlags) {
            writer.SetAttribute(element, flag.name, StepXML::StateWord(options.HasFlag(flag.flag)));
        }
        // For a plain add the attribute is left out. The reader accepts that, because it reads the
        // flags without reporting those that are absent.
        if (options.GetAction() != TImportAction::kAdd) {
            writer.SetAttribute(element, kAddRemainingRecords.name,
                                StepXML::StateWord(options.HasFlag(kAddRemainingRecords.flag)));
        }
        writer.SetAttribute(element, kCharacterSet, GetImportCharacterSetValue(options.GetCharacterSet()));
        if (writer.IsStep(S::kConvertFile)) writer.SetAttribute(element, kTargetTableName, options.GetNewTableName());
        return element;
    }
    if (!writer.IsStep(S::kExportRecords)) return nullptr;
    // As with the import options, the writer keeps this object, and the entries and summary fields
    // are later written from what is loaded here.
    TFExportOptions& options = writer.GetExportOptions();
    source.GetExportSpec(writer.GetItems(), options);
    TF_XML_Result* element = writer.AppendElement(step, kExportOptions);
    writer.SetAttribute(element, kCharacterSet, GetExportCharacterSetValue(options.options.characterSet));
    writer.SetAttribute(element, kFormatUsingCurrentLayout, StepXML::StateWord(options.options.formatUsingLayout));
    return element;
}

TF_XML_Result* ImportExportStepOptions::GenerateStepTable(XMLScriptStep& writer, TF_XML_Result* step,
                                                          const HBSerialKey<>& targetTable) {
    const ScriptStep& source = writer.GetStep();
    const DBFileUser& file = writer.GetItems().GetFileUser();
    // Stays KNull when the step's flags say that no occurrence applies, and the check after the
    // switch then writes nothing.
    HBAbstractKey occurrence = KNull;
    switch (writer.GetStepId()) {
        // The occurrence is part of the import specification, not of the step's main slot, so it
        // comes from the key that GenerateStepImportExportOptions returned.
        case S::kImportRecords:
            if (source.Has(StepFlag::kSpecification)) occurrence = targetTable;
            break;
        case S::kGoToRelatedRecord:
        case S::kFineTuneLLM:
            if (!source.Has(kWithoutTable)) occurrence = source.GetTableAliasKey(writer.GetItems(), StepSlot::kMain);
            break;
        case S::kSaveRecordsAsJSONL:
            if (source.Has(StepFlag::SaveRecordsAsJSONL::kTable)) {
                occurrence = source.GetTableAliasKey(writer.GetItems(), StepSlot::kMain);
            }
            break;
        case S::kTruncateTable: {
            // KNull stands for no table and KUnknown for the current one. A step with external ID
            // 1 but without the kLayout flag keeps KNull and gets no element.
            HBAbstractKey table = KNull;
            if (source.GetExternalID() == kCurrentTable) {
                table = KUnknown;
            } else if (source.Has(StepFlag::kLayout)) {
                table = source.GetReferenceKey();
            }
            if (table.empty()) return nullptr;
            if (table == KUnknown) {
                // The current table is written as a "BaseTable" with the id "-1" instead of a real
                // table's id; GetStepBaseTable recognises it by that id alone.
                TF_XML_Result* current = writer.AppendElement(step, kBaseTable);
                writer.SetAttribute(current, StepXML::kName,
                                    DBResource::GetResourceString(StringTable::kGeneral, kCurrentTableString));
                writer.SetAttribute(current, StepXML::kId, kCurrentTableId);
                return current;
            }
            return XMLTable(writer.GetResults(), DBTable(file, table)).GetNode(step, false, true);
        }
        default: return nullptr;
    }
    if (occurrence.empty()) return nullptr;
    return XMLTableAlias(writer.GetResults(), DBTableAlias(file, occurrence)).GetNode(step, false, false, true);
}

TF_XML_Result* ImportExportStepOptions::GenerateStepImportExportFields(XMLScriptStep& writer, TF_XML_Result* step,
                                                                       const HBSerialKey<>& targetTable) {
    const ScriptStep& source = writer.GetStep();
    if (!source.Has(StepFlag::kSpecification)) return nullptr;
    const DBFileUser& file = writer.GetItems().GetFileUser();
    if (IsImport(writer.GetStepId())) {
        const TFImportOptions& options = writer.GetImportOptions();
        if (options.GetFieldMap().empty()) return nullptr;
        // For Convert File the element's own text is the new table's name, and the reader takes it
        // back from there. For Import Records the text is empty.
        TF_XML_Result* fields = writer.AppendElement(
            step, kTargetFields, writer.IsStep(S::kConvertFile) ? options.GetNewTableName().view() : Word());
        for (const TFImportFieldMapEntry& entry : options.GetFieldMap()) {
            // The map entry holds just a field key, so the target table's key is needed to make it
            // a full field. That is why the key travels through these methods as an argument.
            TF_XML_Result* field = XMLField(writer.GetResults(), DBField(file, targetTable, entry.field))
                                       .GetNode(fields, false, false, false, false, 1, true);
            // No node means no element to carry the attributes, so the entry is left out and the
            // rest of the map is still written.
            if (!field) continue;
            writer.SetAttribute(field, kMap, GetImportMappingOptionValue(entry.mapping));
            writer.SetAttribute(field, kFieldOptions, XMLScriptUtils::GetAttribAsUnistring(uint64_t{entry.options}));
        }
        return fields;
    }
    if (!writer.IsStep(S::kExportRecords)) return nullptr;
    const TFExportOptions& options = writer.GetExportOptions();
    // Ends as the last list appended: the summary fields when there are some, otherwise the
    // entries, and null when the export has neither.
    TF_XML_Result* last = nullptr;
    if (!options.entries.empty()) {
        last = writer.AppendElement(step, kExportEntries);
        for (const TFExportOptions::Entry& entry : options.entries) {
            TF_XML_Result* exportEntry = writer.AppendElement(last, kExportEntry);
            StepReferenceOptions::GenerateField(writer, exportEntry, entry.field, false,
                                                ScriptStep::kTargetVariableSlot);
            // The order of the two fields carries their meaning: GetStepExportEntry takes the
            // first "Field" as the exported one and the next as the one to summarise by.
            if (!entry.summaryBy.IsEmpty()) {
                StepReferenceOptions::GenerateField(writer, exportEntry, entry.summaryBy, false,
                                                    ScriptStep::kTargetVariableSlot);
            }
        }
    }
    if (!options.groupBy.empty()) {
        last = writer.AppendElement(step, kSummaryFields);
        for (const TFExportOptions::GroupByEntry& entry : options.groupBy) {
            TF_XML_Result* field =
                StepReferenceOptions::GenerateField(writer, last, entry.field, false, ScriptStep::kTargetVariableSlot);
            if (field) writer.SetAttribute(field, kGroupByFieldIsSelected, StepXML::StateWord(entry.selected));
        }
    }
    return last;
}

TF_XML_Result* ImportExportStepOptions::GenerateStepTables(XMLScriptStep& writer, TF_XML_Result* parent) {
    // Appended before the step is checked, so a step that keeps no list still gets an empty
    // element, and the method returns that element in each case.
    TF_XML_Result* aliases = writer.AppendElement(parent, kTableAliases);
    const ScriptStep& source = writer.GetStep();
    if (!writer.IsStep(S::kLLMRequest) || !source.Has(StepFlag::LLMRequest::kTableList)) return aliases;
    const DBFileUser& file = writer.GetItems().GetFileUser();
    for (const HBAbstractKey& key : source.GetTableAliasesKey(writer.GetItems(), kTableListSlot)) {
        const DBTableAlias occurrence(file, key);
        // A key whose occurrence is no longer in the file is passed over, so the written list can
        // be shorter than the stored one.
        if (occurrence.Exists()) XMLTableAlias(writer.GetResults(), occurrence).GetNode(aliases, false, false, true);
    }
    return aliases;
}

// Reading

void ImportExportStepOptions::GetStepImportOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    TFImportOptions options(reader.GetItems().GetFileUser());
    // The present specification is loaded, changed and stored back. Starting from a blank one
    // would lose the target table and the field map, which other methods here put into the same
    // specification.
    step.GetImportSpec(reader.GetItems(), options);
    // One shared string serves each attribute in turn, so a value must be used before the next
    // attribute is read.
    unistring& value = XMLIScriptStep::smScratchUnistring2;

    if (RequireAttribute(reader, element, kMethod, value)) {
        options.SetAction(GetImportMethod(reader, value));
    }
    // A flag left out keeps its default, as an option element left out does.
    const auto readFlag = [&](const ImportFlagAttribute& flag) {
        if (RequireAttribute(reader, element, flag.name, value, false)) {
            // Only the exact true word switches the flag on. Any other text that is present
            // switches it off, unlike an absent attribute, which changes nothing.
            options.SetFlag(flag.flag, value == StepXML::kTrue);
        }
    };
    for (const ImportFlagAttribute& flag : kImportFlags) readFlag(flag);
    readFlag(kAddRemainingRecords);
    if (RequireAttribute(reader, element, kCharacterSet, value)) {
        options.SetCharacterSet(GetImportCharacterSet(reader, value));
    }
    // The order of the conditions matters: for Import Records the attribute is not looked for, so
    // its absence is not logged as an error.
    if (reader.IsStep(S::kConvertFile) && RequireAttribute(reader, element, kTargetTableName, value)) {
        options.SetNewTableName(value);
    }
    step.SetImportSpec(reader.GetItems(), options);
}

void ImportExportStepOptions::GetStepExportOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    TFExportOptions options;
    // Loaded first so that the entries and summary fields already in the specification survive
    // when just these two options are replaced.
    step.GetExportSpec(reader.GetItems(), options);
    unistring& value = XMLIScriptStep::smScratchUnistring2;
    if (RequireAttribute(reader, element, kCharacterSet, value)) {
        options.options.characterSet = GetExportCharacterSet(reader, value);
    }
    if (RequireAttribute(reader, element, kFormatUsingCurrentLayout, value)) {
        options.options.formatUsingLayout = value == StepXML::kTrue;
    }
    step.SetExportSpec(reader.GetItems(), options);
}

namespace {

/// The first "Field" of an export entry and, when it has another that resolves, its second.
bool GetStepExportEntry(XMLIScriptStep& reader, const TF_XML_Result* entry, TFExportOptions::Entry& out) {
    // Returns false, and the caller drops the entry, when there is no "Field" or the first one
    // does not resolve. A problem with the second field does not cost the entry.
    const TF_XML_Results& tree = Tree(reader);
    const TF_XML_Result* first = tree.GetFirstChild(entry);
    while (first && !IsNamed(first, StepXML::kField)) first = tree.GetNextPeer(first);
    if (!first) {
        // The error names the entry's first child, which stands where a field was expected, or an
        // empty name when the entry has no children.
        const TF_XML_Result* child = tree.GetFirstChild(entry);
        reader.LogError(entry->name, DBError(Error::kInvalidName), child ? child->name : unistring());
        return false;
    }
    DBFieldSpec field(KUnknown, KUnknown, 1);
    if (!StepReferenceOptions::GetField(reader, first, field, nullptr, false)) return false;
    out.field = field;
    const TF_XML_Result* second = tree.GetNextPeer(first);
    while (second && !IsNamed(second, StepXML::kField)) second = tree.GetNextPeer(second);
    DBFieldSpec summaryBy(KUnknown, KUnknown, 1);
    // Copied only after it resolves; otherwise the entry keeps its default `summaryBy` and is
    // exported without it.
    if (second && StepReferenceOptions::GetField(reader, second, summaryBy, nullptr, false)) out.summaryBy = summaryBy;
    return true;
}

}  // namespace

void ImportExportStepOptions::GetStepImportExportFields(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    DBCatalogItemList& items = reader.GetItems();
    const TF_XML_Results& tree = Tree(reader);
    unistring& value = XMLIScriptStep::smScratchUnistring;

    if (reader.IsStep(S::kExportRecords)) {
        TFExportOptions options;
        step.GetExportSpec(items, options);
        // The element's name decides which list is replaced. Only that list is cleared, so
        // "ExportEntries" and "SummaryFields" can be read in either order without wiping each
        // other.
        const bool entries = IsNamed(element, kExportEntries);
        if (entries) {
            options.entries.clear();
        } else {
            options.groupBy.clear();
        }
        for (const TF_XML_Result* child = tree.GetFirstChild(element); child; child = tree.GetNextPeer(child)) {
            if (entries && IsNamed(child, kExportEntry)) {
                TFExportOptions::Entry entry;
                if (GetStepExportEntry(reader, child, entry)) options.entries.push_back(entry);
            } else if (!entries && IsNamed(child, StepXML::kField)) {
                TFExportOptions::GroupByEntry entry;
                // A summary field that does not resolve is left out, and reading goes on with the
                // next child.
                if (!StepReferenceOptions::GetField(reader, child, entry.field, nullptr, false)) continue;
                // An absent attribute counts as not selected. The comparison ignores case here,
                // while the import flags need the exact word.
                entry.selected = reader.GetAttribute(child, kGroupByFieldIsSelected, value) &&
                                 value.CaseInsensitiveEqual(StepXML::kTrue);
                options.groupBy.push_back(entry);
            } else {
                // Also reached by a child that belongs to the other list, such as an "ExportEntry"
                // inside "SummaryFields".
                reader.LogUnknownElement(element->name, child);
            }
        }
        step.SetExportSpec(items, options);
        return;
    }

    TFImportOptions options(items.GetFileUser());
    step.GetImportSpec(items, options);
    // The counterpart of the writer's element text. It replaces a name set earlier from the
    // "TargetTableName" attribute, even when the text is empty.
    if (reader.IsStep(S::kConvertFile)) options.SetNewTableName(element->value);
    TFImportOptions::FieldMap& map = options.GetFieldMap();
    // The map is a reference into `options`, so clearing and filling it changes the specification
    // that is stored at the end. Old rows do not mix with those read here.
    map.clear();
    // The fields are looked up in this table. For Import Records GetStepTable stores it in the
    // specification, so the table element has to be read before the fields for them to resolve
    // against it.
    const HBAbstractKey target = options.GetTable();
    for (const TF_XML_Result* child = tree.GetFirstChild(element); child; child = tree.GetNextPeer(child)) {
        if (!IsNamed(child, StepXML::kField)) {
            reader.LogUnknownElement(element->name, child);
            continue;
        }
        TFImportFieldMapEntry entry;
        entry.madeHere = true;
        DBFieldSpec field(target, KUnknown, 1);
        // The result is not a condition for keeping the row: each "Field" child adds one entry, so
        // a field that fails to resolve does not shift the rows after it. The export lists, in
        // contrast, drop such a field.
        StepReferenceOptions::GetField(reader, child, field, &target, true);
        entry.field = field.GetFieldKey();
        // A missing attribute gives kDoNotImport silently; an unknown word gives the same mapping
        // but is logged.
        entry.mapping = reader.GetAttribute(child, kMap, value) ? GetImportMappingOption(reader, value)
                                                                : TFImportFieldMapEntry::MappingOption::kDoNotImport;
        // Clamped before the cast so that a large number does not wrap: "300" is stored as 255,
        // where a bare cast would give 44, and "-4" becomes 0.
        entry.options = reader.GetAttribute(child, kFieldOptions, value)
                            ? static_cast<uint8_t>(std::clamp<int64_t>(value.StringToNum(), 0, UINT8_MAX))
                            : uint8_t{0};
        map.push_back(entry);
    }
    step.SetImportSpec(items, options);
}

// Returns false only when the element has no name attribute. An unknown name is logged, yet the
// step is still updated and the method returns true.
bool ImportExportStepOptions::GetStepTable(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    DBCatalogItemList& items = reader.GetItems();
    HBAbstractKey key = KUnknown;
    HBAbstractKey id = KUnknown;
    // Only an import may target a new table, which has a reserved id and no occurrence to find by
    // name. The step is tested first, so other steps do not go through the id lookup at all.
    const bool newTable = reader.IsStep(S::kImportRecords) &&
                          StepReferenceOptions::GetCatalogMemberKey(reader, element, id, true) &&
                          id == TFImportOptions::KNewTable;
    if (newTable) {
        key = id;
    } else {
        unistring name;
        if (!XMLGetNodeAttribute(reader.GetResults(), element, StepXML::kName, name, true)) {
            reader.LogError(DBError(Error::kTableMissing), unistring(), false);
            return false;
        }
        // An empty name is the writer's form of a step that names no occurrence yet, which it keeps so.
        if (!name.empty()) {
            key = items.GetFileUser().GetTableAliasCatalog().GetKeyByName(name);
            // The key stays KUnknown and is stored below, so a target or occurrence the step had
            // before does not remain in use under a name it does not match.
            if (key == KUnknown) reader.LogError(DBError(Error::kTableMissing), name, false);
        }
    }
    // An import keeps its target inside the specification, the other steps in their main slot,
    // matching where the writer looks for each.
    if (reader.IsStep(S::kImportRecords)) {
        TFImportOptions options(items.GetFileUser());
        step.GetImportSpec(items, options);
        options.SetTableKey(key);
        step.SetImportSpec(items, options);
    } else {
        step.SetTableAliasKey(items, key, StepSlot::kMain);
    }
    return true;
}

bool ImportExportStepOptions::GetStepBaseTable(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    // The step is first put on the current table, which also clears a key left from before. The
    // code below changes that only when the element names another table.
    step.SetFlag(StepFlag::kChoice, true);
    step.SetExternalID(kCurrentTable);
    step.SetFlag(StepFlag::kLayout, false);
    step.SetReferenceKey(KUnknown);

    unistring id;
    unistring name;
    unistring uuid;
    reader.GetAttribute(element, StepXML::kId, id);
    reader.GetAttribute(element, StepXML::kName, name);
    reader.GetAttribute(element, kUUID, uuid);
    if (id == kCurrentTableId) return true;

    DBTableCatalog& tables = reader.GetItems().GetFileUser().GetTableCatalog();
    // The id, name and UUID are all offered for the match, and any of them may be empty when its
    // attribute is absent.
    HBAbstractKey key = ObjectTransfer_FindMatchingCatalogMemberUUID(&tables, id, name, uuid, {}, nullptr);
    if (key == KUnknown || key.empty()) {
        // A table that this file lacks keeps its id, unless the id is that of another table here.
        key = KUnknown;
        // With id "12" and no table 12 here, the step keeps key 12 and nothing is logged. If table
        // 12 exists but did not match, the key stays KUnknown, so the step cannot end up emptying
        // an unrelated table.
        const int64_t serial = id.StringToNum();
        if (serial > 0) {
            HBAbstractKey byId = KNull;
            byId.SetSerialKeyValue(static_cast<uint64_t>(serial));
            if (!tables.MemberExists(byId)) key = byId;
        }
    }
    if (key == KUnknown) {
        reader.LogError(DBError(Error::kTableMissing), name, false);
        // A table that is named and not found leaves the step on no table: on the current one it would empty a
        // table that the pasted step never named.
        SetNamedTable(step, KNull);
        return true;
    }
    SetNamedTable(step, key);
    return true;
}

void ImportExportStepOptions::GetStepTables(XMLIScriptStep& reader, const TF_XML_Result* element) {
    const TF_XML_Results& tree = Tree(reader);
    const DBTableAliasCatalog& occurrences = reader.GetItems().GetFileUser().GetTableAliasCatalog();
    std::vector<HBAbstractKey> keys;
    unistring name;
    for (const TF_XML_Result* child = tree.GetFirstChild(element); child; child = tree.GetNextPeer(child)) {
        // A child without a name is skipped and adds no key.
        if (!reader.GetAttribute(child, StepXML::kName, name)) continue;
        const HBAbstractKey key = occurrences.GetKeyByName(name);
        if (key == KUnknown) reader.LogError(DBError(Error::kTableMissing), name, false);
        // An unknown name is logged but its KUnknown key is still added, so the list keeps one key
        // for each named child.
        keys.push_back(key);
    }
    // Other steps have their names checked and logged by the loop but store nothing. An empty list
    // leaves the request's present tables and flag as they are.
    if (!reader.IsStep(S::kLLMRequest) || keys.empty()) return;
    // The keys and the flag are set together, because GenerateStepTables does not look at the slot
    // while the flag is off.
    reader.GetStep().SetTableAliasesKey(reader.GetItems(), keys, kTableListSlot);
    reader.GetStep().SetFlag(StepFlag::LLMRequest::kTableList, true);
}

}  // namespace Zelto
