#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/records/storage/TableStore.h"
#include "datacore/schema/DBField.h"

namespace Zelto {

class RelationGraph;

/// All that reading and writing need to know of one field.
struct FieldPlan {
    /// Where the value comes from.
    enum class Source : uint8_t {
        kCell,
        kGlobal,
        kFormula,  ///< Also for a calculation that asks to be stored, but depends on more than the cells of its record.
        kSummary,
    };

    /// With `definition`, the field's definition is not read.
    FieldPlan(DBFieldCatalog& catalog, const HBAbstractKey& key, size_t position,
              const DBFieldDefinition* definition = nullptr);

    static bool AllowsIndex(const DBFieldDefinition& definition);

    const HBAbstractKey& GetKey() const { return member.GetKey(); }
    bool Has(DBField::Option option) const { return definition.Has(option); }
    bool HasRepetition(int repetition) const { return repetition >= 1 && repetition <= definition.repetitions; }
    bool IsStoredCalculation() const { return source == Source::kCell && definition.IsCalculated(); }
    bool IsEntered() const { return source == Source::kCell && definition.IsNormal(); }
    bool IsIndexable() const { return source == Source::kCell && AllowsIndex(definition); }
    IndexSpec GetIndexSpec(IndexKind kind) const { return {id, kind, definition.repetitions, tree}; }

    FieldId id;
    /// Among the fields of the table.
    size_t index;
    DBField member;
    DBFieldDefinition definition;
    DBDataType type;
    DBMetaTree tree;
    Source source = Source::kCell;
    /// A stored calculation whose cells do not hold its values yet, in a file that this plan may not write: it is
    /// solved as its values would be stored, as the table's own, whoever reads it.
    bool solvedAsStored = false;

    /// That of a calculation, or the one that is entered automatically; and the fields that it names.
    DBCalcFormulaPtr formula;
    std::vector<DBFieldSpec> references;
    /// Whether the formula names a variable, calls a custom or plug-in function, or reads or sets what the session
    /// answers, so that its value may depend on what the formulas solved before it did.
    bool readsState = false;
    std::optional<DBField::LookupDef> lookup;
    DBField::SummaryDef summary;
    DBCalcFormulaPtr validation;

    /// The indexes of the table's fields whose change has the formula solved, or the lookup made, again.
    std::vector<size_t> formulaInputs;
    std::vector<size_t> lookupInputs;
    bool hasDependents = false;
    /// Whether a relationship of the table's own file uses it.
    bool isMatchField = false;
};

/// The fields of a table as the commit that made them wrote them, in the order of their keys.
struct MadeFields {
    /// That of the file's fields just after the commit: they stand for the table's fields only while it stays so.
    uint64_t fieldsVersion = 0;
    std::vector<std::pair<HBAbstractKey, DBFieldDefinition>> fields;
};

/// What the catalogs say of one base table, read once for each version of the schema so that no value costs a look
/// into them. It never changes, and any threads share it.
class TablePlan {
public:
    /// Has the table's next plan take `made`, the fields that were just committed for it, rather than read them back,
    /// when they are all the table's fields; otherwise it reads them as ever. A table of very many fields takes
    /// seconds to read, and the commit that made them leaves none of them in the file's cache.
    static void KeepMadeFields(DBFileUser& file, const HBAbstractKey& table, MadeFields made);

    /// A plan without fields.
    explicit TablePlan(const Error& status) : mStatus(status) {}
    /// With `stored`, calculations whose cells were made under another signature are solved as they are read. A stop
    /// that a StoppableCommits lets it hear leaves it without fields, with kUserCanceled. The fields are those of
    /// `made` while these still stand for them, and are read from the catalog otherwise.
    TablePlan(DBFileUser& file, const HBAbstractKey& table, const RelationGraph& graph, uint64_t version,
              const TableStore::Signatures* stored, const MadeFields* made = nullptr);
    TablePlan(const TablePlan&) = delete;

    const Error& GetStatus() const { return mStatus; }
    uint64_t GetVersion() const { return mVersion; }

    /// Null for a missing field.
    const FieldPlan* Find(uint64_t id) const { return id < mById.size() ? mById[id] : FindSlowly(id); }
    const FieldPlan* Find(const HBAbstractKey& key) const { return Find(key.GetSerialKeyValue()); }
    const std::deque<FieldPlan>& GetFields() const { return mFields; }

    using Fields = std::vector<const FieldPlan*>;
    /// The stored calculations, each after those that it depends on.
    const Fields& GetCalculations() const { return mCalculations; }
    /// Those, and the fields with an entered formula or a lookup. They are in such an order too, unless there are
    /// circles among them.
    const Fields& GetDerived() const { return mDerived; }
    bool HasCircles() const { return mHasCircles; }
    /// Fields that are given a value when a record is created or committed, other than those.
    const Fields& GetAutoEntered() const { return mAutoEntered; }
    /// Fields with a rule; a date, a time or a timestamp always has one.
    const Fields& GetValidated() const { return mValidated; }
    /// Whether one of them has a rule that applies outside data entry too.
    bool IsAlwaysValidated() const { return mAlwaysValidated; }
    bool HasRelationships() const { return mHasRelationships; }
    /// Of the stored calculations.
    const TableStore::Signatures& GetSignatures() const { return mSignatures; }

private:
    class Builder;

    const FieldPlan* FindSlowly(uint64_t id) const;

    Error mStatus;
    uint64_t mVersion = 0;
    std::deque<FieldPlan> mFields;
    Fields mById;
    Fields mCalculations;
    Fields mDerived;
    bool mHasCircles = false;
    Fields mAutoEntered;
    Fields mValidated;
    bool mAlwaysValidated = false;
    bool mHasRelationships = false;
    TableStore::Signatures mSignatures;
};

}  // namespace Zelto
