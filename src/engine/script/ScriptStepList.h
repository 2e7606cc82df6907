#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/script/MemberItemList.h"
#include "engine/script/ScriptStep.h"

namespace Zelto {

class DotStringsManager;
class IObjectTransfer;
class TF_XML_Results;
struct TF_XML_Result;

/// The steps of one script, in order, and the storage of their data. Edits reach the file when the script is committed.
/// References to steps become invalid when steps are added or moved, and when the list is unloaded.
class ScriptStepList : public MemberItemList {
public:
    static constexpr int kMaxSteps = INT16_MAX;

    explicit ScriptStepList(DBCatalogMember& owner) : MemberItemList(owner) {}

    int16_t GetCount() const { return static_cast<int16_t>(mSteps.size()); }
    bool IsValidIndex(int index) const { return index >= 0 && index < GetCount(); }
    /// Null for an index outside the list.
    ScriptStep* GetStepPtr(int index) { return IsValidIndex(index) ? &mSteps[index] : nullptr; }
    const ScriptStep* GetStepPtr(int index) const { return IsValidIndex(index) ? &mSteps[index] : nullptr; }
    ScriptStep& operator[](int index) { return mSteps[index]; }
    const ScriptStep& operator[](int index) const { return mSteps[index]; }
    auto begin() { return mSteps.begin(); }
    auto end() { return mSteps.end(); }
    auto begin() const { return mSteps.begin(); }
    auto end() const { return mSteps.end(); }

    // Editing. An index outside the list does nothing.

    /// Appends a step and returns its index, or -1 when the list is full. A negative id adds a disabled step.
    int16_t Add(int signedStepID, bool withDefaults);
    int16_t Add(StepId id, bool withDefaults = true) { return Add(static_cast<int>(id), withDefaults); }
    /// Appends a copy with data of its own and returns its index, or -1.
    int16_t Duplicate(int index);
    /// Removes the step with its data.
    void Delete(int index);
    /// Gives the step another id, that id's defaults and a new identity; its other fields and data stay.
    void Replace(int index, int signedStepID);
    /// Moves `count` steps up so that they start at `destination`, or down so that they end there.
    void Reorder(int first, int count, int destination);
    /// Forgets the steps, leaving their data.
    void Clear() { mSteps.clear(); }
    /// Makes the list exactly that long, with empty steps. False for a length that no list can have.
    bool Reserve(int count);

    // The stored form: the steps' records, one after another.

    /// A missing value is an empty list.
    void Load(const HBPosition& position, const HBAbstractKey& key);
    Error Save(const HBPosition& position, const HBAbstractKey& key);
    /// Empties the list, and lets go of its room.
    void Unload();

    /// Tells whether any step was changed.
    bool DoRecover(Task& task, RecoverInfo& info);

    // Object-transfer XML. The grammar version of the document (its root's "version") chooses the form of the
    // parameters; the strings manager, which may be empty, maps the localisable texts of a template or an add-on.

    /// Adds the "Step" element of the step at `index` to `parent` and returns it; null for an index outside the list,
    /// or without a tree or parent.
    TF_XML_Result* SerializeToXML(int index, const RefCountedObjPtr<TF_XML_Results>& xml, TF_XML_Result* parent);
    /// Appends the step that a "Step" element describes, reading it with `transfer` (may be null), and returns its
    /// index; -1 for another element, a missing tree or a full list.
    int16_t DeserializeFromXML(const RefCountedObjPtr<TF_XML_Results>& xml, TF_XML_Result* element,
                               IObjectTransfer* transfer);
    /// Puts the step that a "Step" element describes in place of the step at `index`. False, changing nothing, for
    /// another element or an index outside the list.
    bool ReplaceFromXML(int index, const RefCountedObjPtr<TF_XML_Results>& xml, TF_XML_Result* element,
                        IObjectTransfer* transfer);
    void SetStringsManager(std::shared_ptr<DotStringsManager> strings) { mStrings = std::move(strings); }
    const std::shared_ptr<DotStringsManager>& GetStringsManager() const { return mStrings; }

private:
    std::vector<ScriptStep> mSteps;
    std::shared_ptr<DotStringsManager> mStrings;
};

}  // namespace Zelto
