/*
 * Reads, changes and checks the stored design of one field. The basic properties lie together in
 * one record under KType, which the small setters read, alter and write back whole; formulas,
 * lookup, summary and serial value lie under keys of their own. Setting a formula, a lookup or a
 * summary marks the field's sources as changed, and DoCommitProcessing then tests whether the
 * account may read them. The moving serial counter is kept outside the schema and tied to the
 * design by a stamp.
 */
#include "datacore/schema/DBField.h"

#include <json/value.h>

#include <algorithm>
#include <limits>

#include "basekit/core/ErrorString.h"
#include "basekit/crypto/Random.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBCalcParse.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBJson.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/storage/RowImage.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/MemberData.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "datacore/store/KeyTree.h"
#include "strings/schema.h"

namespace Zelto {
namespace {

constexpr HBAbstractKey kSerialKey{4};
constexpr HBAbstractKey kSummaryKey{5};
constexpr HBAbstractKey kYomiganaKey{6};
constexpr HBAbstractKey kDisplayNameFormulaKey{7};

/// By CalculationSelector.
constexpr HBAbstractKey kCalculationKeys[] = {
    KFormula, KFormula, KValidateFormula, KStorageFormula, KValidateMessageFormula, kDisplayNameFormulaKey};

/// By DBFieldSpec::DisplayPurpose.
constexpr const char* kDisplayNameMembers[] = {"common", "export", "sort", "tableView"};

/// In KAdvancedFlags.
constexpr uint32_t kDisplayNamesFlag = 0x2;

// Derives the index bits from the choice and the data type. Only text distinguishes minimal from
// full indexing: a number field set to kMinimal still gets kValueIndex, while a text field gets
// kMinimalTextIndex, with kWordIndex added for any choice but kMinimal and kNone.
uint32_t IndexOptions(const DBFieldDefinition& definition) {
    if (definition.indexChoice == DBField::IndexChoice::kNone) return 0;
    if (definition.dataType != DBDataType::kText) return DBField::kValueIndex;
    if (definition.indexChoice == DBField::IndexChoice::kMinimal) return DBField::kMinimalTextIndex;
    return DBField::kMinimalTextIndex | DBField::kWordIndex;
}

}  // namespace

DBField::DBField(const DBFileUser& file, const HBAbstractKey& table, const HBAbstractKey& key)
    : DBField(file.GetFieldCatalog(table), key) {}

namespace {

/// Decodes the stored definition, as SetFieldDefinition wrote it.
DBField::Definition DecodeDefinition(ByteBuffer bytes) {
    DBField::Definition d;
    // The values carry no names, so their order here must match the order in SetFieldDefinition.
    MemberData::Decode(std::move(bytes), d.fieldType, d.dataType, d.entryVariable, d.indexChoice, d.options,
                       d.validation, d.serialIncrement, d.maxDataLength, d.repetitions, d.indexLanguage);
    // Keeps the count usable whatever was stored: 0 becomes 1, and a count above the limit becomes
    // kMaxRepetitions.
    d.repetitions = std::clamp<uint16_t>(d.repetitions, 1, DBField::Definition::kMaxRepetitions);
    return d;
}

}  // namespace

DBField::Definition DBField::GetFieldDefinition() const {
    ByteBuffer bytes;
    GetMemberData(KType, bytes);
    return DecodeDefinition(std::move(bytes));
}

// Finds the definition that a change set carries for this field, by the byte path of its KType
// record. An empty result means that the set brings no readable definition, not that the field has
// none.
std::optional<DBField::Definition> DBField::GetFieldDefinitionIn(const ChangeSet& changes) const {
    const HBPosition data = GetDataPos();
    if (!data) return std::nullopt;
    std::string path = data.GetAnchorPath();
    path += KType.GetBytes();
    const auto row = changes.GetRows().find(path);
    if (row == changes.GetRows().end() || !row->second) return std::nullopt;
    ByteBuffer bytes;
    if (!bytes.Set(*row->second).IsOK()) return std::nullopt;
    return DecodeDefinition(std::move(bytes));
}

void DBField::SetFieldDefinition(const Definition& d) {
    // Index bits in the caller's options are dropped and worked out anew. Switching one on through
    // SetOption therefore has no effect, whereas a change of data type or index choice adjusts
    // them by itself.
    const uint32_t options = (d.options & ~kAnyIndex) | IndexOptions(d);
    MemberData::Write(*this, KType, d.fieldType, d.dataType, d.entryVariable, d.indexChoice, options, d.validation,
                      d.serialIncrement, d.maxDataLength, d.repetitions, d.indexLanguage);
}

// Replaces one member and writes the whole record again, so each small setter costs a read and a
// write. To change several properties, fill a Definition and call SetFieldDefinition once.
template <class Part>
void DBField::SetPart(Part Definition::*part, Part value) {
    Definition definition = GetFieldDefinition();
    definition.*part = value;
    SetFieldDefinition(definition);
}

void DBField::SetFieldType(FieldType type) { SetPart(&Definition::fieldType, type); }
void DBField::SetDataType(DBDataType type) { SetPart(&Definition::dataType, type); }
void DBField::SetEntryVariable(EntryVariable variable) { SetPart(&Definition::entryVariable, variable); }
void DBField::SetOptions(uint32_t options) { SetPart(&Definition::options, options); }
void DBField::SetOption(Option option, bool on) { SetOptions(on ? GetOptions() | option : GetOptions() & ~option); }
void DBField::SetValidationOptions(uint32_t rules) { SetPart(&Definition::validation, rules); }
void DBField::SetSerialIncrement(int32_t increment) { SetPart(&Definition::serialIncrement, increment); }
void DBField::SetValidMaxDataLength(uint32_t length) { SetPart(&Definition::maxDataLength, length); }
void DBField::SetMaxRepetitions(uint16_t repetitions) { SetPart(&Definition::repetitions, repetitions); }
void DBField::SetIndexingChoice(IndexChoice choice) { SetPart(&Definition::indexChoice, choice); }
void DBField::SetIndexLanguage(LocaleType language) { SetPart(&Definition::indexLanguage, language); }

bool DBField::IsShadow() const {
    const Definition definition = GetFieldDefinition();
    return definition.IsNormal() && !definition.Has(kSupplemental) && GetCatalog().IsShadow();
}

// The definition holds the serial value that was last designed, with a random stamp. The counter that moves as records
// are made lies outside the schema, and counts only while it carries that stamp, so a commit of a new value resets it.

HBAbstractKey DBField::GetLiveSerialPath() const { return KFileDefaults + KAutoValue + GetTableKey() + GetKey(); }

// Suppose the design holds stamp 77 and "100", and the live counter holds 77 and "105": the result
// is "105". Once a design with stamp 91 and "500" is committed, the counter still carries 77, so
// the result is "500".
unistring DBField::GetNextSerialValue() const {
    uint64_t stamp = 0;
    // Stands in when the member has no stored serial value: "1" for a field that exists, empty for
    // one that does not.
    unistring designed = Exists() ? u"1" : u"";
    MemberData::Read(*this, kSerialKey, stamp, designed);

    HBCharIStream live(GetFileUser().GetMainFilePos(), GetLiveSerialPath());
    // The stamp is read first because it was written first; reading it moves the stream on to the
    // value.
    if (live.Read<uint64_t>() != stamp) return designed;
    const auto value = live.Read<unistring>();
    // The stream is tested after the value was read, so a counter that breaks off early yields the
    // designed value.
    return live && Exists() ? value : designed;
}

// Works on one of two values. While the member is open, it designs a new start value; otherwise it
// moves the live counter, which changes no schema but needs a writable file and the right to
// create or edit records.
Error DBField::SetNextSerialValue(const unistring& value) {
    uint64_t stamp = 0;
    if (IsOpen()) {
        // A fresh stamp makes the present counter stale even when the same value is designed
        // again, which comparing the values could not do.
        Random::FillFromPool(&stamp, sizeof stamp);
        return MemberData::Write(*this, kSerialKey, stamp, value);
    }
    if (!Exists()) return Error::kFieldMissing;
    const DBAccess access = DBPrivileges(GetFileUser()).GetTableAccess(GetTableKey());
    if (GetFileUser().IsReadOnly() ||
        (access.GetRowAccessLevel(DBAccess::Selector::kCreate) == DBAccess::RowLevel::kNone &&
         access.GetRowAccessLevel(DBAccess::Selector::kEdit) == DBAccess::RowLevel::kNone)) {
        return Error::kNoPrivilege;
    }
    // The counter must carry the stamp of the current design, or GetNextSerialValue would pass
    // over it.
    MemberData::Read(*this, kSerialKey, stamp);
    HBCharOStream live(GetFileUser().GetMainFilePos(), GetLiveSerialPath());
    live << stamp << value;
    return live.Close();
}

HBAbstractKey DBField::GetValidValueListKey() const { return MemberData::ReadKey(*this, KValueLists); }

void DBField::SetValidValueListKey(const HBAbstractKey& valueList) {
    // No value list is stored as KUnknown rather than as an empty key.
    SetMemberData(KValueLists, valueList.empty() ? KUnknown : valueList);
}

void DBField::SetValidRangeValues(const unistring& minimum, const unistring& maximum) {
    SetMemberData(KMinValue, minimum);
    SetMemberData(KMaxValue, maximum);
}

// Without a stored summary this returns a default SummaryDef, unlike GetLookupDef, which reports
// absence by an empty optional.
DBField::SummaryDef DBField::GetSummaryDef() const {
    SummaryDef summary;
    MemberData::Read(*this, kSummaryKey, summary.operation, summary.flags, summary.field, summary.auxField);
    return summary;
}

void DBField::SetSummaryDef(const SummaryDef& summary) {
    // Makes the next commit test the account's rights to the fields that the summary names.
    mSourcesChanged = true;
    MemberData::Write(*this, kSummaryKey, summary.operation, summary.flags, summary.field, summary.auxField);
}

std::optional<DBField::LookupDef> DBField::GetLookupDef() const {
    LookupDef lookup;
    if (!MemberData::Read(*this, KLookup, lookup.noMatch, lookup.copyEmpty, lookup.source, lookup.context)) return {};
    return lookup;
}

void DBField::SetLookupDef(const LookupDef& lookup) {
    mSourcesChanged = true;
    MemberData::Write(*this, KLookup, lookup.noMatch, lookup.copyEmpty, lookup.source, lookup.context);
}

std::optional<DBField::YomiganaDef> DBField::GetYomiganaInput() const {
    YomiganaDef yomigana;
    if (!MemberData::Read(*this, kYomiganaKey, yomigana.mode, yomigana.field)) return {};
    return yomigana;
}

void DBField::SetYomiganaInput(YomiganaInput mode, const HBAbstractKey& field) {
    MemberData::Write(*this, kYomiganaKey, mode, field);
}

uint32_t DBField::GetBaseDirectory() const {
    // Remains the result when the field has no directory stored.
    uint32_t id = DBBaseDirectoryEntry::kNoEntry;
    MemberData::Read(*this, KBaseDirectories, id);
    return id;
}

void DBField::SetBaseDirectory(uint32_t id) { MemberData::Write(*this, KBaseDirectories, id); }

// Reading, writing and solving a formula all find its key here. The selector is used as an index
// without a range check, so a new selector needs an entry in kCalculationKeys.
HBAbstractKey DBField::GetCalculationKey(CalculationSelector selector) {
    return kCalculationKeys[static_cast<size_t>(selector)];
}

namespace {

/// A parser of the field's formulas, which may name the field itself by the name that it is being given, before the
/// catalog holds it under that name.
DBCalcParse MakeParser(const DBField& field, const Locale* locale) {
    // Without a given locale, formulas are read and written in the locale of the field.
    DBCalcParse parser(locale ? *locale : field.GetLocale(), field.GetCatalog().GetTableAliasCatalog());
    if (field.IsOpen()) {
        if (unistring name = field.GetName(); !name.empty())
            parser.GetParsingInfo().SetDefinedField({&field.GetCatalog(), std::move(name), field.GetKey()});
    }
    return parser;
}

}  // namespace

Error DBField::GetCalculationText(CalculationSelector selector, HBAbstractKey& context, Text& text,
                                  const Locale* locale) const {
    return DBCalcFormula::Get(ReadData(), GetCalculationKey(selector), text, context, MakeParser(*this, locale));
}

// Parses the text and stores the formula under the selector's key. Names in it are resolved from
// the given context, or from the table's first occurrence when the context is no real serial key.
Error DBField::SetCalculation(CalculationSelector selector, const HBAbstractKey& context, const Text& text,
                              const Locale* locale) {
    if (!IsOpen()) return Error::kNoPrivilege;
    const DBTableAliasCatalog& occurrences = GetCatalog().GetTableAliasCatalog();
    HBAbstractKey table = context.IsRealSerialKey() ? context : occurrences.GetFirstTableAliasKey(GetTableKey());
    // A table without an occurrence serves as its own context.
    if (table == KUnknown) table = GetTableKey();
    HBPosition data = GetDataPos();
    // Set ahead of the parsing, so a text that is refused costs no more than a needless test at
    // commit.
    mSourcesChanged = true;
    DBCalcParse parser = MakeParser(*this, locale);
    return DBCalcFormula::Set(data, GetCalculationKey(selector), text, table, parser, DBCalcOption::kField);
}

namespace {

/// Whether the account may read the values of a field of the base table, as DBField::GetAccessLevel.
bool MayRead(const DBPrivileges& rights, const HBAbstractKey& table, const DBFieldSpec& field) {
    // A reference that leads to no table or field counts as readable, so a dangling one does not
    // hold up a commit.
    if (table == KUnknown || field.IsEmpty()) return true;
    const auto view = rights.GetTableAccess(table).GetRowAccessLevel(DBAccess::Selector::kView);
    return view != DBAccess::RowLevel::kNone &&
           rights.GetFieldAccess(table, field.GetFieldKey()) >= DBAccessLevel::kReadOnly;
}

constexpr DBField::CalculationSelector kAllSelectors[] = {
    DBField::CalculationSelector::kFormula,           DBField::CalculationSelector::kAutoEnter,
    DBField::CalculationSelector::kValidation,        DBField::CalculationSelector::kStorageLocation,
    DBField::CalculationSelector::kValidationMessage, DBField::CalculationSelector::kDisplayName,
};

}  // namespace

// Gathers the fields that the formulas, the lookup and the summary name, then returns the first
// that the account may not read, or an empty spec when there is none. Formulas and a lookup count
// whenever they are stored, whatever the field's type; a summary counts only for a summary field.
DBFieldSpec DBField::FindUnreadableSource() const {
    const DBPrivileges rights(GetFileUser());
    std::vector<DBFieldSpec> sources;
    for (const CalculationSelector selector : kAllSelectors) {
        if (const DBCalcFormulaPtr formula = GetCalculation(selector)) {
            const std::vector<DBFieldSpec> fields = formula->GetAllFields();
            sources.insert(sources.end(), fields.begin(), fields.end());
        }
    }
    if (const std::optional<LookupDef> lookup = GetLookupDef()) sources.push_back(lookup->source);
    if (GetFieldType() == FieldType::kSummary) {
        const SummaryDef summary = GetSummaryDef();
        sources.push_back(summary.field);
        sources.push_back(summary.auxField);
    }
    DBTableAliasCatalog& occurrences = GetCatalog().GetTableAliasCatalog();
    // Taken by copy, because a missing table is filled in below.
    for (DBFieldSpec source : sources) {
        // A summary names a field of its own table without an occurrence.
        if (source.GetTableKey() == KUnknown) source.SetTableKey(occurrences.GetFirstTableAliasKey(GetTableKey()));
        // A table of another file is read with the rights that the account has there.
        if (source.GetTableKey().IsTableAliasKey() && DBTableAlias(occurrences, source.GetTableKey()).IsForeignTable())
            continue;
        // Rights are asked for by base table, so the occurrence is traced back to the table behind
        // it.
        const HBAbstractKey table = occurrences.GetBaseTableKey(source.GetTableKey());
        if (!MayRead(rights, table, source)) return source;
    }
    return {};
}

// The rights are tested only after a formula, lookup or summary was set. Someone who merely
// renames a field can thus commit it although its formula reads fields closed to that account.
// Global access needs no test.
Error DBField::DoCommitProcessing(InteractiveErrorHandler* handler) {
    if (Error error = DBCatalogMember::DoCommitProcessing(handler)) return error;
    const bool changed = std::exchange(mSourcesChanged, false);
    if (!changed || GetFileUser().HasGlobalAccess()) return {};
    const DBFieldSpec unreadable = FindUnreadableSource();
    if (unreadable.IsEmpty()) return {};
    return ErrorString(Error::kNoPrivilege, FormatLocalized(StringId::kFieldReadsUnreadable,
                                                            {GetName(), unreadable.GetName(GetFileUser())}));
}

DBCalcFormulaPtr DBField::GetCalculation(CalculationSelector selector) const {
    return DBCalcFormula::Get(GetFileUser(), ReadData(), GetCalculationKey(selector));
}

// Evaluates the stored formula for a record. A selector without a formula gives
// kCalculationMissing, which callers can tell from an error of the evaluation itself.
Error DBField::Solve(CalculationSelector selector, const DBCalcRecord* record, DBData& result) const {
    const DBCalcFormulaPtr formula = GetCalculation(selector);
    if (!formula) return Error::kCalculationMissing;
    const DBFieldSpec self(GetTableKey(), GetKey());
    return formula->Solve(result, record, nullptr, nullptr, &self);
}

Error DBField::GetValidationCalcedMessage(const DBCalcRecord* record, unistring& message) const {
    DBData result;
    const Error error = Solve(CalculationSelector::kValidationMessage, record, result);
    // Cleared on failure, so the caller is not left with the text of an earlier call.
    message = error ? unistring() : result.GetAsUnistring();
    return error;
}

bool DBField::HasDisplayNames() const { return GetMemberDataSwapped<uint32_t>(KAdvancedFlags) & kDisplayNamesFlag; }

void DBField::SetHasDisplayNames(bool enabled) {
    // The other bits of the flags are carried over: 0x5 becomes 0x7 when names are switched on,
    // and 0x5 again when they are switched off.
    const uint32_t others = GetMemberDataSwapped<uint32_t>(KAdvancedFlags) & ~kDisplayNamesFlag;
    SetMemberDataSwapped(KAdvancedFlags, enabled ? others | kDisplayNamesFlag : others);
}

// Returns a JSON object as text, or nothing when names are off, the formula fails or its result is
// empty. A result that is already an object passes unchanged; any other is wrapped, so "Price"
// becomes an object whose member "common" is "Price".
unistring DBField::GetDisplayNameJson(const DBCalcRecord* record) const {
    DBData result;
    if (!HasDisplayNames() || Solve(CalculationSelector::kDisplayName, record, result) || result.IsEmpty()) return {};
    if (const Json::Value* json = result.GetAsConstJsonValue(); json && json->isObject())
        return result.GetAsUnistring();
    Json::Value names;
    names[kDisplayNameMembers[0]] = result.GetAsUTF8();
    std::string text;
    DBJson::Write(names, text);
    return unistring(text);
}

unistring DBField::GetDisplayName(DBFieldSpec::DisplayPurpose purpose, const DBCalcRecord* record) const {
    Json::Value names;
    // Indexing by name needs an object. GetDisplayNameJson delivers either one or an empty text,
    // for which the field's own name is used.
    if (DBJson::Parse(GetDisplayNameJson(record).ToUTF8(), names)) {
        // Tries the name for the purpose, then the common one. With "common" as "Price" and "sort"
        // empty, sorting gets "Price"; a missing member reads as null and is passed over like an
        // empty one.
        for (const char* member : {kDisplayNameMembers[static_cast<size_t>(purpose)], kDisplayNameMembers[0]}) {
            if (names[member].isString() && names[member] != "") return unistring(names[member].asString());
        }
    }
    return GetName();
}

// The right to view records comes before the right to the field: where no record of the table may
// be viewed, the result is kNone whatever the field's own setting.
DBAccessLevel DBField::GetAccessLevel() const {
    if (!Exists()) return DBAccessLevel::kUnknown;
    if (GetFileUser().HasGlobalAccess()) return DBAccessLevel::kReadWrite;
    const DBPrivileges rights(GetFileUser());
    const auto view = rights.GetTableAccess(GetTableKey()).GetRowAccessLevel(DBAccess::Selector::kView);
    return view == DBAccess::RowLevel::kNone ? DBAccessLevel::kNone : rights.GetFieldAccess(GetTableKey(), GetKey());
}

// Picks the most telling error for a field that could not be used: a missing table or field first,
// then denied access, and `otherwise` only when the field exists and is readable.
Error DBField::GetAccessError(const Error& otherwise) const {
    if (!Exists())
        return GetTableKey() == KUnknown && GetKey().IsRealSerialKey() ? Error::kTableMissing : Error::kFieldMissing;
    // Relies on DBAccessLevel being ordered, with the levels that forbid reading below kReadOnly.
    return GetAccessLevel() < DBAccessLevel::kReadOnly ? Error::kFieldAccessDenied : otherwise;
}

Error DBField::Create(const HBAbstractKey& key) {
    // Records hold values for fields whose ids fit a record's cells; a field beyond them would take none.
    if (key != KNull && key != KUnknown && key.GetSerialKeyValue() > std::numeric_limits<FieldId>::max())
        return Error::kUnknown;
    // The member must exist before its definition and serial value can be stored under it.
    if (Error error = DBCatalogMember::Create(key)) return error;
    SetFieldDefinition(
        {.fieldType = FieldType::kNormal, .dataType = DBDataType::kText, .indexLanguage = GetLocale().GetType()});
    return SetNextSerialValue(u"1");
}

Error DBField::ValidateName(const unistring& name) const {
    return MemberData::WarnIfAwkward(DBCatalogMember::ValidateName(name), name);
}

// Repairs what the base class leaves: the definition, then the formulas. True when any step
// changed something.
bool DBField::DoRecover(Task& task, RecoverInfo& info) {
    bool changed = DBCatalogMember::DoRecover(task, info);
    // A definition equal to a default one is taken as lost and replaced by a plain text field.
    if (GetFieldDefinition() == Definition()) {
        // Text shows whatever the records hold.
        SetFieldDefinition({.fieldType = FieldType::kNormal, .dataType = DBDataType::kText});
        changed = true;
    }
    HBPosition data = GetDataPos();
    // The compound assignment evaluates Recover for each key even after a change was noted; a
    // short-circuiting `||` would skip the remaining formulas.
    for (const HBAbstractKey& key : kCalculationKeys) changed |= DBCalcFormula::Recover(data, key);
    return changed;
}

}  // namespace Zelto
