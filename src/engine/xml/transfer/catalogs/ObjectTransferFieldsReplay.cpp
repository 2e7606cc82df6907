/*
 * Holds back the parts of a field that can depend on things not yet read, such as formulas, value
 * lists, lookups and summary fields, and applies them again in one pass. While fields are read,
 * the note functions append entries to mReplayList, and mKept holds copies of the elements that
 * must be resolved again. Replay_ProcessList then takes the entries in the order they were noted,
 * sends each to the code for its kind, and clears the list. A formula is noted by context and
 * text, then finalized, and only after that may CommentOutCalculation report on it. The last two
 * functions are separate: they write a field's reference into a modify action and update its
 * member counts.
 */
#include <memory>
#include <optional>
#include <utility>

#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcParse.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/ErrorMessages.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/catalogs/ObjectTransferFields.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

/// The calculation that a replay kind restores. Each gets the table's first occurrence as its context, as a field
/// made here does, or the table itself while it has none: a formula stored with the table as its context would be
/// written with no occurrence that a reader could find.
struct ReplayTarget {
    uint64_t kind;
    DBField::CalculationSelector selector;
};

// Holds only the kinds that are restored by setting a formula's text. Value lists, lookups and
// summaries have their own replay functions and are handled before this table is searched.
constexpr ReplayTarget kReplayTargets[] = {
    {ObjectTransferFields::kReplayFormula, DBField::CalculationSelector::kFormula},
    {ObjectTransferFields::kReplayAutoEnter, DBField::CalculationSelector::kAutoEnter},
    {ObjectTransferFields::kReplayValidation, DBField::CalculationSelector::kValidation},
    {ObjectTransferFields::kReplayStorageLocation, DBField::CalculationSelector::kStorageLocation},
};

// Returns null for a kind that has no row, and Replay_ProcessList then skips the entry. The
// pointer leads into the constant table, so it stays valid.
const ReplayTarget* FindTarget(uint64_t kind) {
    for (const ReplayTarget& target : kReplayTargets) {
        if (target.kind == kind) return &target;
    }
    return nullptr;
}

/// The field by its table and name, for a calculation whose place in the document is unknown.
unistring PlaceOf(const DBField& field) {
    return DBTable(field.GetFileUser(), field.GetTableKey()).GetName() + kDotStringsDoubleColon + field.GetName();
}

}  // namespace

// Null arguments leave the noted value as it was, so table, field and kind can arrive in separate
// calls.
void ObjectTransferFields::Replay_NoteContext(const HBAbstractKey& table, const HBAbstractKey& field, uint64_t kind) {
    if (table != KNull) {
        // A field and kind noted under one table mean nothing under another. If field 3 of table A
        // was noted and table B follows with no field, the field goes back to null and the next
        // finalize keeps nothing.
        if (table != mReplayTableKey) {
            mReplayFieldKey = KNull;
            mReplayKind = kReplayNone;
        }
        mReplayTableKey = table;
    }
    if (field != KNull) mReplayFieldKey = field;
    if (kind != kReplayNone) mReplayKind = kind;
}

void ObjectTransferFields::Replay_NoteStringData(const unistring& text) { mReplayText = text; }

// Closes one calculation. Kind and text are cleared whether or not an entry was made, so they
// cannot leak into the next calculation, while table and field stay noted for further calculations
// of the same field.
void ObjectTransferFields::Replay_FinalizeContext() {
    mReplayTookLast = mReplayFieldKey != KNull && mReplayKind != kReplayNone && !mReplayText.empty();
    // The place is left empty here. CommentOutCalculation fills it in if the read reports this
    // formula as failed; a formula that was read without trouble is replayed too, with its place
    // still empty.
    if (mReplayTookLast) mReplayList.push_back({mReplayTableKey, mReplayFieldKey, mReplayKind, mReplayText, {}});
    mReplayKind = kReplayNone;
    mReplayText.clear();
}

// Puts off the report when the failed calculation is the one just finalized, since the replay may
// still succeed. A formula that exceeds the parser's limits is reported at once.
void ObjectTransferFields::CommentOutCalculation(const unistring& where, const Error& why) {
    const bool deferred = mReplayTookLast && !DBCalcParse::ExceedsLimits(why) && !mReplayList.empty();
    // Cleared before either way out, so a second report cannot overwrite the place of an entry
    // that already has one.
    mReplayTookLast = false;
    if (!deferred) return ObjectTransferMemberBase::CommentOutCalculation(where, why);
    mReplayList.back().where = where;
}

void ObjectTransferFields::NoteValueListReference(const TF_XML_Results& xml, const TF_XML_Result& reference,
                                                  const DBField& field) {
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, &reference);
    const unistring uuid = xml.GetAttribute(kXMLEngine_UUID_Tag, &reference);
    // One written for a list that its own file had lost names none.
    if (name.empty() && uuid.empty()) return;
    OTF_REPLAY_ENTRY entry{field.GetTableKey(), field.GetKey(), kReplayValueList, name, xml.PlaceOf(reference)};
    entry.id = xml.GetAttribute(kXMLEngine_id_Attribute, &reference);
    entry.uuid = uuid;
    // A plain pointer, used again during the replay, so the document must outlive the list.
    entry.document = &xml;
    mReplayList.push_back(std::move(entry));
    // This entry is now the last in the list. Without the reset, a later report about a formula
    // would write its place here.
    mReplayTookLast = false;
}

void ObjectTransferFields::Replay_ValueList(DBFieldCatalog& fields, const OTF_REPLAY_ENTRY& entry) {
    DBField field(fields, entry.fieldKey);
    const HBAbstractKey list = ObjectTransferUtility::FindValueList(entry.id, entry.text, entry.uuid,
                                                                    field.GetFileUser().GetValueListCatalog());
    // An unresolved list is passed over before the field is opened, so the field keeps what it
    // has.
    if (list == KNull || list == KUnknown) {
        if (entry.document)
            entry.document->PassOverUnresolved(unistring(kXMLEngine_ValueListReference_Tag), entry.where);
        return;
    }
    // True only if the field was closed and this call opened it. A field that was already open is
    // changed but not committed here; that is left to whoever opened it.
    const bool opened = !field.IsOpen() && !field.Open(false);
    field.SetValidValueListKey(list);
    // Adds the value list check to the options already set instead of replacing them.
    field.SetValidationOptions(field.GetValidationOptions() | DBField::kInValueList);
    if (opened) static_cast<void>(CommitField(field));
}

void ObjectTransferFields::NoteLookup(const TF_XML_Results& xml, const TF_XML_Result& lookedUp, const DBField& field) {
    const TF_XML_Result* source = xml.GetNextChildByName(kXMLEngine_FieldReference_Tag, &lookedUp);
    // One written for a field that its own file had lost names none.
    if (!source || (xml.GetAttribute(kXMLEngine_name_Attribute, source).empty() &&
                    xml.GetAttribute(kXMLEngine_UUID_Tag, source).empty())) {
        return;
    }
    // The whole element is kept, because the replay needs its context as well as its source field.
    KeepForReplay(xml, lookedUp, field, kReplayLookup);
}

void ObjectTransferFields::KeepForReplay(const TF_XML_Results& xml, const TF_XML_Result& element, const DBField& field,
                                         uint64_t kind) {
    if (!mKept) mKept = std::make_unique<TF_XML_Results>();
    OTF_REPLAY_ENTRY entry{field.GetTableKey(), field.GetKey(), kind, {}, xml.PlaceOf(element)};
    entry.document = &xml;
    // The copy belongs to mKept, so entry.kept is valid only until Replay_ClearList releases that
    // document.
    entry.kept = mKept->DuplicateNode(&element, nullptr);
    mReplayList.push_back(std::move(entry));
    mReplayTookLast = false;
}

void ObjectTransferFields::Replay_Lookup(DBFieldCatalog& fields, const OTF_REPLAY_ENTRY& entry) {
    DBField field(fields, entry.fieldKey);
    std::optional<DBField::LookupDef> lookup = field.GetLookupDef();
    // The replay only completes a lookup the field already has; it does not create one.
    if (!lookup || !mKept || !entry.kept) return;
    DBTableAliasCatalog& occurrences = field.GetCatalog().GetTableAliasCatalog();
    const TF_XML_Result* context = mKept->GetNextChildByName(kXMLEngine_Context_Tag, entry.kept);
    // A context element with no children names no occurrence. It counts as absent, and the context
    // already in the definition stays.
    if (context && !mKept->GetFirstChild(context)) context = nullptr;
    if (context) {
        lookup->context =
            ObjectTransferUtility::ExtractTableAliasReference(this, *mKept, context, occurrences, GetOwnerID());
    }
    const DBFieldSpec source =
        ObjectTransferUtility::ExtractFieldReference(this, *mKept, entry.kept, occurrences, GetOwnerID());
    // Source and context must both resolve, or nothing is written. A real source key with an
    // unknown context is reported and the lookup stays as it was.
    if (!source.GetFieldKey().IsRealSerialKey() || (context && lookup->context == KUnknown)) {
        if (entry.document) entry.document->PassOverUnresolved(unistring(kXMLEngine_Looked_up_Value), entry.where);
        return;
    }
    // The definition was read from the field, so its other settings go back unchanged.
    lookup->source = source;
    const bool opened = !field.IsOpen() && !field.Open(false);
    field.SetLookupDef(*lookup);
    if (opened) static_cast<void>(CommitField(field));
}

namespace {

/// Whether the element of a summary's field names one: one written for a field that its own file had lost names none.
bool NamesField(const TF_XML_Results& xml, const TF_XML_Result* holder) {
    const TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_FieldReference_Tag, holder);
    return reference && !(xml.GetAttribute(kXMLEngine_name_Attribute, reference).empty() &&
                          xml.GetAttribute(kXMLEngine_UUID_Tag, reference).empty());
}

}  // namespace

void ObjectTransferFields::Replay_Summary(DBFieldCatalog& fields, const OTF_REPLAY_ENTRY& entry) {
    DBField field(fields, entry.fieldKey);
    if (!mKept || !entry.kept || field.GetFieldType() != FieldType::kSummary) return;
    DBField::SummaryDef summary = field.GetSummaryDef();
    // Returns false only for a field that is named but still cannot be found. An element that
    // names none, or a key that is already real, counts as done and leaves the spec alone.
    const auto read = [&](std::u16string_view name, DBFieldSpec& spec) {
        const TF_XML_Result* holder = mKept->GetNextChildByName(name, entry.kept);
        if (!NamesField(*mKept, holder) || spec.GetFieldKey().IsRealSerialKey()) return true;
        spec = ObjectTransferUtility::ExtractFieldReference(this, *mKept, holder, fields, GetOwnerID());
        return spec.GetFieldKey().IsRealSerialKey();
    };
    const bool summarized = read(kXMLEngine_SummaryField_Tag, summary.field);
    const bool additional = read(kXMLEngine_AdditionalField_Tag, summary.auxField);
    // One report covers both fields, and the work goes on: if the summarized field resolves and
    // the additional one does not, the definition is still stored with the first.
    if ((!summarized || !additional) && entry.document) {
        entry.document->PassOverUnresolved(unistring(kXMLEngine_SummaryInfo_Tag), entry.where);
    }
    // Read before the definition is set and put back after it, so that setting the summary cannot
    // leave the field with another data type.
    const DBDataType dataType = field.GetDataType();
    const bool opened = !field.IsOpen() && !field.Open(false);
    field.SetSummaryDef(summary);
    field.SetDataType(dataType);
    if (opened) static_cast<void>(CommitField(field));
}

// Entries go before mKept, since they point into it. The noted context is reset too, so the next
// read starts with no table or field.
void ObjectTransferFields::Replay_ClearList() {
    mReplayList.clear();
    mKept.reset();
    mReplayTableKey = KNull;
    mReplayFieldKey = KNull;
    mReplayKind = kReplayNone;
    mReplayText.clear();
}

void ObjectTransferFields::Replay_ProcessList() {
    auto* fields = dynamic_cast<DBFieldCatalog*>(GetCatalog());
    // Without both catalogs nothing can be resolved, so the entries are dropped unreported.
    if (!fields || !GetSecondCatalog()) {
        Replay_ClearList();
        return;
    }
    const DBTableAliasCatalog& occurrences = fields->GetTableAliasCatalog();
    for (const OTF_REPLAY_ENTRY& entry : mReplayList) {
        if (entry.kind == kReplayValueList) {
            Replay_ValueList(*fields, entry);
            continue;
        }
        if (entry.kind == kReplayLookup) {
            Replay_Lookup(*fields, entry);
            continue;
        }
        if (entry.kind == kReplaySummary) {
            Replay_Summary(*fields, entry);
            continue;
        }
        const ReplayTarget* target = FindTarget(entry.kind);
        if (!target) continue;
        DBField field(*fields, entry.fieldKey);
        const HBAbstractKey first = occurrences.GetFirstTableAliasKey(entry.tableKey);
        const HBAbstractKey context = first == KUnknown ? entry.tableKey : first;
        const bool opened = !field.IsOpen() && !field.Open(false);
        if (const Error error = field.SetCalculation(target->selector, context, Text(entry.text))) {
            // Only a field opened here is aborted; one that was open before may hold other
            // changes.
            if (opened) field.Abort();
            // The formula stays as the read kept it, a comment, named with what it lacks still.
            DBCalcParse parser(occurrences.GetFileUser().GetLocale(), occurrences);
            // Parsed again only to learn which name is missing. That name is used only if this
            // parse gives the same error as setting the calculation; otherwise the first error is
            // reported as it is.
            const Error parsed = parser.DoParse(entry.text, context);
            const Error reason =
                parsed == error ? ObjectTransferUtility::NameUnresolved(error, parser.GetUnresolvedName(entry.text))
                                : error;
            // Calls the base class directly, because the override in this class could put the
            // report off again, and this is the last attempt.
            ObjectTransferMemberBase::CommentOutCalculation(entry.where.empty() ? PlaceOf(field) : entry.where, reason);
        } else if (opened) {
            static_cast<void>(CommitField(field));
        }
    }
    Replay_ClearList();
}

// Returns the new field reference, or null if the field does not exist or the action element
// cannot be made.
TF_XML_Result* ObjectTransferFields::XMLSerialize_ModifyAction(TF_XML_Results& xml, const DBField& field) {
    if (!field.Exists()) return nullptr;
    const DBTableAliasCatalog& occurrences = field.GetCatalog().GetTableAliasCatalog();
    const DBTableAlias occurrence(field.GetFileUser(), occurrences.GetFirstTableAliasKey(field.GetTableKey()));

    TF_XML_Result* action = ObjectTransferUtility::EmbedChildNodeFromRoot(
        xml, xml.GetNextPeer(nullptr), kXMLEngine_Structure_Tag, kXMLEngine_ModifyAction_Tag);
    if (!action) return nullptr;
    TF_XML_Result* fieldsForTables = ObjectTransferUtility::EmbedChildNode(xml, action, kXMLEngine_FieldsForTables_Tag);

    const unistring name = occurrence.GetName();
    const unistring localized = unistring(kDotStringsTableOccurrence) + name;
    TF_XML_Result* catalog = nullptr;
    for (TF_XML_Result* candidate = xml.GetNextChildByName(kXMLEngine_FieldCatalog_Tag, fieldsForTables); candidate;
         candidate = xml.GetNextPeerByName(kXMLEngine_FieldCatalog_Tag, nullptr, candidate)) {
        const TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_TableOccurrenceReference_Tag, candidate);
        const unistring referenced = xml.GetAttribute(kXMLEngine_name_Attribute, reference);
        // The occurrence may be written with or without the prefix, and case is ignored, so an
        // occurrence named Orders also matches "orders". An empty name matches nothing.
        if (!referenced.empty() &&
            (referenced.CaseInsensitiveEqual(localized) || referenced.CaseInsensitiveEqual(name))) {
            catalog = candidate;
            break;
        }
    }
    TF_XML_Result* list = nullptr;
    if (catalog) {
        list = ObjectTransferUtility::EmbedChildNode(xml, catalog, kXMLEngine_ObjectList_Tag);
    } else {
        catalog = xml.AddChild(kXMLEngine_FieldCatalog_Tag, {}, fieldsForTables);
        list = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, catalog);
        const DBTable table(field.GetFileUser(), occurrence.GetBaseTableKey());
        ObjectTransferUtility::EmbedBaseTableReference(this, xml, catalog, table);
    }
    TF_XML_Result* listed = xml.AddChild(kXMLEngine_Field_Tag, {}, list);
    TF_XML_Result* reference =
        ObjectTransferUtility::EmbedFieldReference(this, xml, listed, field, field.GetTableKey(), 1, false);
    // Runs after the field is added so that the counts include it.
    XMLSerialize_ModifyAction_SetMemberCount(xml, fieldsForTables, list);
    return reference;
}

// Counts direct children afresh, whatever their tag, instead of adding to the old attribute: a
// list with two fields gets 2. Null elements are skipped, and the result is false only if both are
// null.
bool ObjectTransferFields::XMLSerialize_ModifyAction_SetMemberCount(TF_XML_Results& xml, TF_XML_Result* first,
                                                                    TF_XML_Result* second) {
    bool any = false;
    for (TF_XML_Result* element : {first, second}) {
        if (!element) continue;
        int64_t count = 0;
        for (const TF_XML_Result* child = xml.GetFirstChild(element); child; child = child->next) ++count;
        xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(count), element);
        any = true;
    }
    return any;
}

}  // namespace Zelto
