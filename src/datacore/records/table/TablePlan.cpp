/*
 * Turns the catalog of one base table into a plan: its fields with their definitions and formulas,
 * where their values come from and what they depend on. The TablePlan constructor gathers the
 * fields, from those that a commit left behind or from the catalog, and then has Builder run its
 * passes over them. The passes share the plan's fields and the signatures, which tell a stored
 * calculation whose cells can be read from one whose cells were made in another way.
 */
#include "datacore/records/table/TablePlan.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>

#include "basekit/core/ByteBuffer.h"
#include "datacore/calc/DBOpcode.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/storage/RecordStore.h"
#include "datacore/records/table/RelationGraph.h"
#include "datacore/schema/DBTable.h"
#include "datacore/store/SqlDatabase.h"
#include "datacore/store/StoppableCommits.h"

namespace Zelto {
namespace {

using Source = FieldPlan::Source;
using Selector = DBField::CalculationSelector;

/// Fields with higher ids are searched for.
constexpr FieldId kDirectIdLimit = 1 << 15;

// A field with one of these validation bits is listed among the validated ones, whatever its type.
constexpr uint32_t kValueRules = DBField::kValidateByCalculation | DBField::kNotEmpty | DBField::kUnique |
                                 DBField::kExisting | DBField::kInRange | DBField::kInValueList | DBField::kMaxLength |
                                 DBField::kStrictNumber | DBField::kStrictFourDigitYear | DBField::kStrictTimeOfDay;

/// Marks the signature of a stored calculation that skips its empty inputs and reads a calculation, which counts as not
/// empty: cells that were made while such an input was judged by its value are made again.
constexpr uint64_t kCalculatedInputCountsAsNotEmpty = 1;

/// FNV-1a: it is stored, so it must be the same everywhere.
class Digest {
public:
    // Takes the number's lowest byte first by shifting, so that the byte order of the machine does
    // not show in a stored signature.
    void Add(uint64_t number) {
        for (int byte = 0; byte < 8; ++byte, number >>= 8) AddByte(static_cast<uint8_t>(number));
    }
    void Add(BlobProxy bytes) {
        for (const uint8_t byte : bytes) AddByte(byte);
    }
    uint64_t Get() const { return mValue; }

private:
    void AddByte(uint8_t byte) { mValue = (mValue ^ byte) * 0x100000001B3; }

    uint64_t mValue = 0xCBF29CE484222325;
};

/// What a formula may read or set of what the formulas solved before it did: variables, custom and plug-in functions,
/// and the built-in functions that read fields by name through a window or a data request (ObjectAttribute,
/// RunDataRequest) or set what the session answers (SetModelTokensUsed).
constexpr DBOpcode kStatefulOpcodes[] = {
    DBOpcode::kSymbol,          DBOpcode::kVariableRepetition, DBOpcode::kCustomFunction, DBOpcode::kPluginFunction,
    DBOpcode::kObjectAttribute, DBOpcode::kSetModelTokensUsed, DBOpcode::kRunDataRequest,
};

// For a stored calculation kCell is a first guess: Classify turns it into kFormula when the inputs
// or the signature do not allow it.
Source GetDeclaredSource(const DBFieldDefinition& definition) {
    if (definition.IsSummary()) return Source::kSummary;
    if (definition.IsCalculated()) return definition.IsStored() ? Source::kCell : Source::kFormula;
    return definition.IsGlobal() ? Source::kGlobal : Source::kCell;
}

}  // namespace

// The members are initialized in the order of their declaration, and each step needs the ones
// before: the definition is read through `member`, the type comes from the definition, the tree
// from the type. IsEntered, used in the body, needs `source`.
FieldPlan::FieldPlan(DBFieldCatalog& catalog, const HBAbstractKey& key, size_t position, const DBFieldDefinition* known)
    : id(static_cast<FieldId>(key.GetSerialKeyValue())),
      index(position),
      member(catalog, key),
      definition(known ? *known : member.GetFieldDefinition()),
      type(definition.dataType == DBDataType::kNone ? DBDataType::kText : definition.dataType),
      tree(type, definition.indexLanguage),
      source(GetDeclaredSource(definition)) {
    if (definition.IsSummary()) summary = member.GetSummaryDef();
    if (definition.IsCalculated() || (IsEntered() && Has(DBField::kEnterCalculation))) {
        formula = member.GetCalculation(Selector::kFormula);
    }
    if (formula) {
        references = formula->GetAllFields();
        readsState =
            std::ranges::any_of(kStatefulOpcodes, [&](DBOpcode opcode) { return formula->CalcHasTheDBOpcode(opcode); });
    }
    if (IsEntered() && Has(DBField::kEnterLookup)) lookup = member.GetLookupDef();
    if (definition.Has(DBField::kValidateByCalculation)) validation = member.GetCalculation(Selector::kValidation);
}

// The option against automatic indexes refuses one only while no index has been chosen either;
// with a choice made, the field can be indexed despite the option.
bool FieldPlan::AllowsIndex(const DBFieldDefinition& definition) {
    const bool refused = definition.Has(DBField::kNoAutoIndex) && definition.indexChoice == DBField::IndexChoice::kNone;
    return definition.IsStored() && !definition.IsContainer() && !refused;
}

/// Works out what depends on what.
class TablePlan::Builder {
public:
    Builder(TablePlan& plan, const HBAbstractKey& table, const RelationGraph& graph,
            const TableStore::Signatures* stored)
        : mPlan(plan), mTable(table), mGraph(graph), mStored(stored) {}

    // The order of the passes matters. Classify settles the source of the fields, which
    // CollectInputs needs to tell cells from formulas, and Order follows the inputs that were
    // collected. Progress is cleared in between because Classify and Order both use it for their
    // own recursion.
    void Run() {
        for (FieldPlan& field : mPlan.mFields) Classify(field);
        for (FieldPlan& field : mPlan.mFields) CollectInputs(field);
        mProgress.clear();
        for (FieldPlan& field : mPlan.mFields) Order(field);
        for (FieldPlan& field : mPlan.mFields) List(field);
        MarkMatchFields();
    }

private:
    enum class Progress { kUntouched, kBegun, kDone };

    FieldPlan* Find(const HBAbstractKey& key) const { return const_cast<FieldPlan*>(mPlan.Find(key)); }

    // A formula declared in the context of another table, or of an occurrence that does not stand
    // for this one, is taken from the base table itself.
    HBAbstractKey GetContext(const HBAbstractKey& declared) const {
        return mGraph.StandsFor(declared, mTable) ? declared : mTable;
    }
    HBAbstractKey GetContext(const FieldPlan& field) const { return GetContext(field.formula->GetContext().tableKey); }

    // Whether the formula reads the field from its own record rather than through a relationship.
    // When the context is the base table, any local occurrence of it will do; when it is an
    // occurrence, another occurrence of the same table counts as related.
    bool IsOwn(const HBAbstractKey& context, const DBFieldSpec& spec) const {
        const HBAbstractKey& table = spec.GetTableKey();
        return table == context || table == mTable || (context == mTable && mGraph.StandsFor(table, mTable));
    }

    /// Decides whether a calculation can be stored, and gives it its signature if so.
    void Classify(FieldPlan& field) {
        if (!field.IsStoredCalculation() || mProgress[field.index] != Progress::kUntouched) return;
        // Stays at kBegun while the inputs are classified, which is how circles show. If A reads B
        // and B reads A, Classify(A) calls Classify(B), which finds A begun and makes B a formula;
        // A then finds B not storable and becomes a formula too.
        mProgress[field.index] = Progress::kBegun;
        Digest digest;
        ByteBuffer tokens;
        field.member.GetMemberData(KFormula, tokens);
        digest.Add(tokens);
        digest.Add(field.Has(DBField::kAlwaysEvaluate));
        AddShape(digest, field);
        bool storable = true;
        for (const DBFieldSpec& spec : field.references) {
            // Once a reference has ruled storing out, the later ones are skipped, so `storable`
            // cannot turn true again. A field of the own table that is missing rules nothing out.
            storable = storable && IsOwn(GetContext(field), spec);
            FieldPlan* input = storable ? Find(spec.GetFieldKey()) : nullptr;
            if (!input) continue;
            // The input comes first, since its source and its signature are needed below.
            Classify(*input);
            storable = (input->source == Source::kCell || input->solvedAsStored) &&
                       mProgress[input->index] != Progress::kBegun;
            // Takes in the signature of the input as well, so that a change to a formula also
            // changes the signatures of the stored calculations built on it, directly or through
            // others.
            AddShape(digest, *input);
            if (input->definition.IsCalculated() && !field.Has(DBField::kAlwaysEvaluate)) {
                digest.Add(kCalculatedInputCountsAsNotEmpty);
            }
        }
        // Without `stored`, the calculation counts as current, which yields the signatures the
        // cells ought to have. With it, a signature that is missing or different means that the
        // cells cannot be read as they are.
        const bool current = !mStored || (mStored->contains(field.id) && mStored->at(field.id) == digest.Get());
        if (storable && current) {
            mPlan.mSignatures[field.id] = digest.Get();
            mPlan.mCalculations.push_back(&field);
        } else {
            field.source = Source::kFormula;
            field.solvedAsStored = storable;
            // Keeps the signature for calculations that read this one. Without it theirs would
            // come out different from the stored ones, and their good cells would be solved again
            // for nothing.
            if (storable) mStandInSignatures[field.id] = digest.Get();
        }
        mProgress[field.index] = Progress::kDone;
    }

    void AddShape(Digest& digest, const FieldPlan& field) const {
        // The type sits above the lowest 16 bits and the repetitions below: type 2 with 3
        // repetitions gives 2 * 65536 + 3 = 131075.
        digest.Add(static_cast<uint64_t>(field.type) << 16 | field.definition.repetitions);
        const auto signature = mPlan.mSignatures.find(field.id);
        if (signature != mPlan.mSignatures.end()) digest.Add(signature->second);
        const auto standIn = mStandInSignatures.find(field.id);
        if (standIn != mStandInSignatures.end()) digest.Add(standIn->second);
    }

    // Works out which fields of the same record lead to this one being made again. Just cells need
    // this, since other sources hold no value in the record that could go out of date.
    void CollectInputs(FieldPlan& field) {
        if (field.source != Source::kCell) return;
        std::set<size_t> formulaInputs, lookupInputs;
        AddFormulaInputs(field, formulaInputs);
        // An entered formula that names Self corrects what is typed.
        const bool namesSelf = field.formula && field.formula->CalcHasTheDBOpcode(DBOpcode::kSelf);
        if (namesSelf && field.IsEntered()) formulaInputs.insert(field.index);
        if (field.lookup) AddMatchFields(GetContext(field.lookup->context), field.lookup->source, lookupInputs);
        field.formulaInputs.assign(formulaInputs.begin(), formulaInputs.end());
        field.lookupInputs.assign(lookupInputs.begin(), lookupInputs.end());
        // Merging comes after both lists are copied out, because it moves elements from one set to
        // the other. The union then marks each input once.
        formulaInputs.merge(lookupInputs);
        for (const size_t input : formulaInputs) mPlan.mFields[input].hasDependents = true;
    }

    void AddFormulaInputs(const FieldPlan& field, std::set<size_t>& inputs) const {
        for (const DBFieldSpec& spec : field.references) {
            if (IsOwn(GetContext(field), spec)) {
                AddInput(spec.GetFieldKey(), inputs);
            } else {
                AddMatchFields(GetContext(field), spec, inputs);
            }
        }
    }

    void AddMatchFields(const HBAbstractKey& context, const DBFieldSpec& related, std::set<size_t>& inputs) const {
        const RelationPath& path = mGraph.FindPath(context, related.GetTableKey());
        // No path means that nothing in this record leads to the related field. Otherwise the
        // first hop alone counts: its left fields belong to this record, while those of later hops
        // lie in other tables.
        if (path.empty()) return;
        for (const DBJoinPred& predicate : path.front()->predicates) AddInput(predicate.leftField, inputs);
    }

    /// A calculation that is not stored changes with its own inputs.
    void AddInput(const HBAbstractKey& key, std::set<size_t>& inputs) const {
        const FieldPlan* input = Find(key);
        // The insertion succeeds once for a field, which also ends the recursion when calculations
        // that are not stored refer to one another in a circle.
        if (input && inputs.insert(input->index).second && input->source == Source::kFormula) {
            AddFormulaInputs(*input, inputs);
        }
    }

    /// Calculations cannot be stored in a circle, but entered formulas and lookups can close one.
    void Order(const FieldPlan& field) {
        const bool derived =
            field.source == Source::kCell && (field.formula || field.lookup || field.IsStoredCalculation());
        // Meeting a field that is still begun means that the recursion has come back to it. The
        // circle is noted and the descent ends here, so the fields on it are listed in some order,
        // but not one that respects all their inputs.
        mPlan.mHasCircles |= mProgress[field.index] == Progress::kBegun;
        if (!derived || mProgress[field.index] != Progress::kUntouched) return;
        mProgress[field.index] = Progress::kBegun;
        for (const auto* inputs : {&field.lookupInputs, &field.formulaInputs}) {
            for (const size_t input : *inputs) {
                // A formula that names Self has its own field among its inputs; following that
                // would report a circle where there is none.
                if (input != field.index) Order(mPlan.mFields[input]);
            }
        }
        mProgress[field.index] = Progress::kDone;
        mPlan.mDerived.push_back(&field);
    }

    void List(FieldPlan& field) {
        if (field.source == Source::kSummary && field.summary.Has(DBField::SummaryDef::kIndividualRepetitions)) {
            const FieldPlan* summarized = Find(field.summary.field.GetFieldKey());
            // With individual repetitions, the summary has as many results as the summarized field
            // has repetitions, whatever its own definition says.
            if (summarized) field.definition.repetitions = summarized->definition.repetitions;
        }
        if (!field.IsEntered()) return;
        constexpr uint32_t kEntered =
            DBField::kEnterVariable | DBField::kEnterSerial | DBField::kEnterConstant | DBField::kEnterLastVisited;
        if (field.definition.options & kEntered) mPlan.mAutoEntered.push_back(&field);
        // A date, time or timestamp goes on to the list without any rule set; other types need one
        // of kValueRules.
        if (!(field.definition.validation & kValueRules) && !IsDateOrTimeType(field.type)) return;
        mPlan.mValidated.push_back(&field);
        mPlan.mAlwaysValidated |= field.definition.Has(DBField::kValidateAlways);
    }

    // Occurrences that take their data from another file are passed over, as are hops' right
    // fields, which belong to the table at the other end.
    void MarkMatchFields() {
        for (const RelationGraph::Entry* entry : mGraph.GetOccurrencesOf(mTable)) {
            if (!entry->second.isLocal) continue;
            for (const RelationHop& hop : entry->second.hops) {
                mPlan.mHasRelationships = true;
                for (const DBJoinPred& predicate : hop.predicates) {
                    if (FieldPlan* field = Find(predicate.leftField)) field->isMatchField = true;
                }
            }
        }
    }

    TablePlan& mPlan;
    const HBAbstractKey& mTable;
    const RelationGraph& mGraph;
    const TableStore::Signatures* mStored;
    /// Those that the calculations solved as stored would have, which the calculations that read them take in theirs.
    std::map<FieldId, uint64_t> mStandInSignatures;
    std::map<size_t, Progress> mProgress;
};

void TablePlan::KeepMadeFields(DBFileUser& file, const HBAbstractKey& table, MadeFields made) {
    // A user of a file that is only read commits to memory, which the file's version of its fields does not follow.
    if (made.fields.empty() || !file.GetFile() || file.IsReadOnly()) return;
    // Keys that follow one another, from the catalog's first member to its last, leave no room for another field.
    const uint64_t first = made.fields.front().first.GetSerialKeyValue();
    // With a first key of 5, the field at index 2 must have key 7. One gap or a longer key and the
    // fields are not kept.
    for (size_t index = 0; index < made.fields.size(); ++index) {
        const HBAbstractKey& key = made.fields[index].first;
        if (key.GetSubKeyCount() != 1 || key.GetSerialKeyValue() != first + index) return;
    }
    // Held to the end, so that the catalog's bounds, the version and the kept fields belong to the
    // same state of the file.
    const auto guard = file.GetFile()->GetDatabase().Lock();
    HBAbstractKey firstKept, lastKept;
    const DBFieldCatalog& catalog = file.GetFieldCatalog(table);
    if (!catalog.GetMemberKeyBounds(firstKept, lastKept)) return;
    // The keys are known to be consecutive whole numbers, so equal ends on both sides prove that
    // the catalog has no field besides these.
    if (firstKept != made.fields.front().first || lastKept != made.fields.back().first) return;
    made.fieldsVersion = file.GetFile()->GetVersion(KFieldDefs);
    RecordStore::Of(file).GetTable(file, table)->KeepMadeFields(std::make_shared<const MadeFields>(std::move(made)));
}

TablePlan::TablePlan(DBFileUser& file, const HBAbstractKey& table, const RelationGraph& graph, uint64_t version,
                     const TableStore::Signatures* stored, const MadeFields* made)
    : mVersion(version) {
    const DBTable member(file, table);
    // With either status the plan stays without fields, and readers get the reason from GetStatus.
    if (!member.Exists()) mStatus = Error::kTableMissing;
    if (member.IsShadowTable()) mStatus = Error::kDataSourceMissing;
    if (mStatus) return;
    DBFieldCatalog& catalog = file.GetFieldCatalog(table);
    // A table of very many fields takes seconds to read; where a stop is heard, it ends the plan without fields.
    size_t steps = 0;
    // Adds one field and returns false to end the enumeration; a key that is no valid id is
    // skipped by returning true.
    const auto add = [&](const HBAbstractKey& key, const DBFieldDefinition* definition) {
        if (StoppableCommits::IsStopAsked(steps)) {
            mStatus = Error::kUserCanceled;
            return false;
        }
        const uint64_t id = key.GetSerialKeyValue();
        if (id == 0 || id > std::numeric_limits<FieldId>::max()) return true;
        // A deque does not move its elements when it grows at the end, so the pointers put into
        // mById and the lists of Builder stay good. The size before the insertion is the position
        // of the new field.
        const FieldPlan& field = mFields.emplace_back(catalog, key, mFields.size(), definition);
        if (id >= kDirectIdLimit) return true;
        // For id 7 the table grows to 8 entries; those not filled stay null, which Find returns as
        // a missing field. Ids from 32768 on are left to FindSlowly, so that one high id does not
        // make the table huge.
        mById.resize(std::max<size_t>(mById.size(), id + 1));
        mById[id] = &field;
        return true;
    };
    // Any change to the file's fields since they were made, a rollback too, has them read again.
    const bool current =
        made && file.GetFile() && !file.IsReadOnly() && made->fieldsVersion == file.GetFile()->GetVersion(KFieldDefs);
    if (current) {
        for (const auto& [key, definition] : made->fields) {
            if (!add(key, &definition)) break;
        }
    } else {
        catalog.ForEachMemberKey([&](const HBAbstractKey& key) { return add(key, nullptr); });
    }
    // What was read before the stop is dropped, so that a part of the fields is not mistaken for
    // the whole table.
    if (mStatus) {
        mFields.clear();
        mById.clear();
        return;
    }
    // Builder runs last, since it looks up inputs by id and needs the fields complete.
    Builder(*this, table, graph, stored).Run();
}

const FieldPlan* TablePlan::FindSlowly(uint64_t id) const {
    // The binary search needs mFields in ascending order of id, the order in which the constructor
    // has to be given the keys.
    const auto found = std::ranges::lower_bound(mFields, id, {}, &FieldPlan::id);
    return found != mFields.end() && found->id == id ? &*found : nullptr;
}

}  // namespace Zelto
