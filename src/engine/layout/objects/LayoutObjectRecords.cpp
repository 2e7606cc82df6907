// What an object keeps below its key in the store's data.

#include <algorithm>
#include <utility>

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "datacore/store/IndexList.h"
#include "engine/layout/attributes/SharedObjectAttrs.h"
#include "engine/layout/attributes/TLayoutBaseObjectAttrs.h"
#include "engine/layout/conditions/CFCondition.h"
#include "engine/layout/conditions/RuntimeCFCondition.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/triggers/ScriptTriggerCache.h"
#include "engine/style/properties/PropertyTable.h"

namespace Zelto {
namespace {

// Reads what SetCFConditions wrote under the same tag; the locale should be that of the store in
// both directions.
unistring ReadConditionValue(const HBPosition& condition, const HBAbstractKey& tag, const Locale& locale) {
    DBData value;
    value.ReadTranslatedTextData(condition, tag, locale);
    return value.GetAsUnistring();
}

/// How many conditions to read: no more than are there, whatever a damaged count says.
uint16_t CountConditions(const HBPosition& conditions) {
    uint16_t stored = 0;
    conditions.GetSwapped(KCount, stored);
    // Counting stops at the first gap: a stored count of 5 with entries 0, 1 and 3 gives 2. A
    // missing count leaves zero, and so no conditions.
    uint16_t count = 0;
    while (count < stored && conditions.Exists(HBInt16Key(count))) ++count;
    return count;
}

}  // namespace

// The base of everything below. An object without a store or without a key gets an empty position,
// which the methods here either test for or pass on. A position that is not empty also proves that
// there is a store, so they dereference it without a further check.
HBPosition LayoutObject::GetDataNode() const {
    const LayoutObjectStore* store = GetLayoutObjectStore();
    return store && HasKey() ? store->GetDataPos().At(mKey) : HBPosition();
}

unistring LayoutObject::GetObjectName() const {
    unistring name;
    GetDataNode().Get(KName, name);
    return name;
}

void LayoutObject::SetObjectName(const unistring& name) {
    GetDataNode().Put(KName, name);
    // Sent after the name is stored, so that listeners who read it find the new one.
    PostObjectChangeNotification();
}

// Formulas by tag

bool LayoutObject::HasRecord(const HBAbstractKey& tag) const { return GetDataNode().Exists(tag); }

LayoutObject::Formula LayoutObject::GetFormula(const HBAbstractKey& tag) const {
    const HBPosition node = GetDataNode();
    // The node is tested first, because GetLayoutObjectStore may be null when it is empty.
    return node ? DBCalcFormula::Get(GetLayoutObjectStore()->GetFileUser(), node, tag) : nullptr;
}

RefCountedObjPtr<const DBCalc> LayoutObject::GetFormulaTree(const HBAbstractKey& tag) const {
    return DBCalcFormula::LoadCalc(GetDataNode(), tag);
}

Error LayoutObject::GetFormulaText(const HBAbstractKey& tag, Text& text) const {
    const HBPosition node = GetDataNode();
    // An object outside a store has no formulas, so the text is emptied and no error reported.
    if (!node) return text.Reset();
    const LayoutObjectStore& store = *GetLayoutObjectStore();
    HBAbstractKey context;
    const Error error =
        DBCalcFormula::Get(node, tag, text, context, store.GetFileUser().GetTableAliasCatalog(), store.GetLocale());
    // A formula that was never set is an ordinary case, not a failure. Other errors reach the
    // caller.
    return error == Error::kDataMissing ? Error() : error;
}

// On an object outside a store nothing is kept, and still no error is returned.
Error LayoutObject::SetFormulaText(const HBAbstractKey& tag, const Text& text) {
    HBPosition node = GetDataNode();
    if (!node) return {};
    const LayoutObjectStore& store = *GetLayoutObjectStore();
    return DBCalcFormula::Set(node, tag, text, KUnknown, store.GetFileUser().GetTableAliasCatalog(), store.GetLocale(),
                              DBCalcOption::kLayoutObject);
}

// A formula that is merely a text constant does not count as variable, and neither does a missing
// one.
bool LayoutObject::HasVariableFormula(const HBAbstractKey& tag) const {
    const Formula formula = GetFormula(tag);
    return formula && !formula->IsTextConstant();
}

LayoutObject::Formula LayoutObject::GetTooltipCalc() const {
    // The flag answers for most objects without a lookup in the store. It must agree with the
    // stored record, which SetTooltipCalcText sees to.
    return HasFlag(ObjectFlag::kHasTooltip) ? GetFormula(KDescription) : nullptr;
}

Error LayoutObject::GetTooltipCalcText(Text& text) const {
    return HasFlag(ObjectFlag::kHasTooltip) ? GetFormulaText(KDescription, text) : text.Reset();
}

Error LayoutObject::SetTooltipCalcText(const Text& text) {
    const Error error = SetFormulaText(KDescription, text);
    // Taken from what is stored after the attempt, not from the text or the error, so flag and
    // record agree even when setting fails.
    SetFlag(ObjectFlag::kHasTooltip, HasRecord(KDescription));
    return error;
}

// Unlike the tooltip, accessibility texts have no flag, so each question goes to the store.
bool LayoutObject::HasAccTitle() const { return HasRecord(KAccessibilityTitleKey); }
LayoutObject::Formula LayoutObject::GetAccTitleCalc() const { return GetFormula(KAccessibilityTitleKey); }
Error LayoutObject::GetAccTitleCalcText(Text& text) const { return GetFormulaText(KAccessibilityTitleKey, text); }
Error LayoutObject::SetAccTitleCalcText(const Text& text) { return SetFormulaText(KAccessibilityTitleKey, text); }

bool LayoutObject::HasAccHelp() const { return HasRecord(KAccessibilityHelpKey); }
LayoutObject::Formula LayoutObject::GetAccHelpCalc() const { return GetFormula(KAccessibilityHelpKey); }
Error LayoutObject::GetAccHelpCalcText(Text& text) const { return GetFormulaText(KAccessibilityHelpKey, text); }
Error LayoutObject::SetAccHelpCalcText(const Text& text) { return SetFormulaText(KAccessibilityHelpKey, text); }

// The hide condition

const LayoutObject& LayoutObject::GetHideConditionOwner() const { return IsPanel() && mParent ? *mParent : *this; }

// The panels of one control share its condition: every getter and setter for hiding goes through
// here, so a change made on one panel holds for its siblings. A panel without a parent speaks for
// itself.
LayoutObject& LayoutObject::GetHideConditionOwner() { return IsPanel() && mParent ? *mParent : *this; }

bool LayoutObject::HasHideCondition() const { return GetHideConditionOwner().HasFlag(ObjectFlag::kHasHideCondition); }

bool LayoutObject::HasEvaluateHideConditionInFindMode() const {
    return GetHideConditionOwner().HasFlag(ObjectFlag::kHideInFindMode);
}

// Set on the owner, where HasEvaluateHideConditionInFindMode looks for it.
void LayoutObject::SetEvaluateHideConditionInFindMode(bool evaluate) {
    GetHideConditionOwner().SetFlag(ObjectFlag::kHideInFindMode, evaluate);
}

LayoutObject::Formula LayoutObject::GetHideConditionCalc() const {
    // The flag gates the compiled formula here, while the text getter reads the record whatever
    // the flag says.
    return HasHideCondition() ? GetHideConditionOwner().GetFormula(KHideCondition) : nullptr;
}

Error LayoutObject::GetHideConditionCalcText(Text& text) const {
    return GetHideConditionOwner().GetFormulaText(KHideCondition, text);
}

Error LayoutObject::SetHideConditionCalcText(const Text& text) {
    LayoutObject& owner = GetHideConditionOwner();
    const Error error = owner.SetFormulaText(KHideCondition, text);
    // Both the flag and the record are the owner's. Setting the flag on a panel would have no
    // effect, because HasHideCondition never reads it there.
    owner.SetFlag(ObjectFlag::kHasHideCondition, owner.HasRecord(KHideCondition));
    return error;
}

// Formulas by index

LayoutObject::Formula LayoutObject::GetCalculation(int16_t index) const {
    const LayoutObjectStore* store = GetLayoutObjectStore();
    return store ? store->GetCalculation(mKey, index) : nullptr;
}

RefCountedObjPtr<const DBCalc> LayoutObject::GetCalculationTree(int16_t index) const {
    const LayoutObjectStore* store = GetLayoutObjectStore();
    return store ? store->GetCalculationTree(mKey, index) : nullptr;
}

Error LayoutObject::GetCalculationText(Text& text, int16_t index) const {
    // An empty node covers both a missing store and a missing key, and makes the dereference below
    // valid.
    if (!GetDataNode()) return text.Reset();
    HBAbstractKey context;
    return GetLayoutObjectStore()->GetCalculationText(mKey, context, text, index);
}

Error LayoutObject::SetCalculation(const Text& text, DBDataType type, int16_t index) {
    // Without a node the call does nothing and reports no error.
    return GetDataNode() ? GetLayoutObjectStore()->SetCalculation(mKey, KUnknown, text, type, index) : Error();
}

bool LayoutObject::DeleteCalculation(int16_t index) {
    HBPosition node = GetDataNode();
    // Delete returns an error, so its negation means success. False also covers an object that is
    // not in the store.
    return node.Exists() && !node.Delete(HBInt16Key(index));
}

// Conditional formats

bool LayoutObject::GetCFConditions(std::vector<CFCondition>& conditions) const {
    const HBPosition node = GetDataNode().At(KCFConditions);
    // Both the flag and a stored count are needed. On false the caller's list is left as it was.
    if (!HasConditionalFormatting() || !node.HasValue(KCount)) return false;

    const LayoutObjectStore& store = *GetLayoutObjectStore();
    // Clearing before resizing gives freshly built entries; resizing alone would keep old values
    // in those that remain.
    conditions.clear();
    conditions.resize(CountConditions(node));
    int16_t index = 0;
    for (CFCondition& condition : conditions) {
        const HBPosition entry = node.At(HBInt16Key(index));
        condition.Load(entry, KFormat);
        condition.rangeBegin = ReadConditionValue(entry, KValue, store.GetLocale());
        condition.rangeEnd = ReadConditionValue(entry, KSecondaryData, store.GetLocale());
        HBAbstractKey context;
        Text formula;
        // Formulas are kept in the store below this object's conditions, by the same index as the
        // entry. The index is therefore advanced only here, at its last use.
        store.GetCalculationText(mKey + KCFConditions, context, formula, index++);
        condition.calculation = formula.GetString();
    }
    return true;
}

void LayoutObject::SetCFConditions(const std::vector<CFCondition>& conditions) {
    HBPosition node = GetDataNode().At(KCFConditions);
    if (!node) return;

    // Starting afresh keeps a condition whose formula does not parse from inheriting that of its predecessor.
    node.DeleteBelow();
    // Written even for an empty list, so that GetCFConditions finds a count; the flag below is
    // then cleared.
    node.PutSwapped(KCount, static_cast<uint16_t>(conditions.size()));
    LayoutObjectStore& store = *GetLayoutObjectStore();
    int16_t index = 0;
    for (const CFCondition& condition : conditions) {
        HBPosition entry = node.At(HBInt16Key(index));
        condition.Save(entry, KFormat);
        DBData::FromText(condition.rangeBegin, store.GetLocale()).WriteTranslatedTextData(entry, KValue);
        DBData::FromText(condition.rangeEnd, store.GetLocale()).WriteTranslatedTextData(entry, KSecondaryData);
        // The formula goes through the store, below the same key and index from which both readers
        // fetch it. Its result is asked for as a boolean.
        store.SetCalculation(mKey + KCFConditions, KUnknown, Text(condition.calculation), DBDataType::kBoolean, index++,
                             DBCalcOption::kHasSelf);
    }
    // GetCFConditions refuses to read without this flag, whatever the store holds.
    SetFlag(ObjectFlag::kHasConditionalFormatting, !conditions.empty());
}

bool LayoutObject::GetRuntimeCFConditions(RuntimeConditions& conditions) const {
    // Loaded once, then answered from the cache. The list is copied, but its entries are shared
    // pointers, so callers share the conditions themselves.
    if (mConditionCache) {
        conditions = *mConditionCache;
        return true;
    }
    conditions.clear();
    const HBPosition node = GetDataNode().At(KCFConditions);
    if (!node) return false;

    uint16_t count = 0;
    node.GetSwapped(KCount, count);
    for (uint16_t index = 0; index < count; ++index) {
        auto condition = std::make_shared<RuntimeCFCondition>();
        // One unreadable condition fails the whole load. The list then holds those read before it,
        // so callers must heed the result and not the list.
        if (!condition->Load(node, HBInt16Key(index) + KFormat)) return false;
        condition->formula = GetLayoutObjectStore()->GetCalculation(mKey + KCFConditions, static_cast<int16_t>(index));
        // A stored style may carry a fill color the condition does not use. Removing it keeps it
        // from overriding the object's own; the icon color below is treated alike.
        if (!(condition->flags & CFCondition::kFillColor)) {
            condition->style.Clear(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kBackgroundColor);
        }
        if (!(condition->flags & CFCondition::kIconColor)) {
            condition->style.Clear(TFStyle::kIcon, TFStyle::kNormal, TFStyle::kIconColor);
        }
        conditions.push_back(std::move(condition));
    }
    // Reached only when every condition has loaded, so a partial list is never cached. An empty
    // one is cached too.
    mConditionCache = std::make_unique<RuntimeConditions>(conditions);
    return true;
}

// Script triggers

bool LayoutObject::LoadScriptTriggerCache(bool complete, bool force) const {
    // With force, the object's kind is not asked whether it can have triggers.
    if (!force && !CanHaveScriptTrigger()) return false;
    // A cache with texts serves both sorts of request, one without them only an incomplete one.
    // Asking for a complete cache therefore reads again, at most once.
    if (mTriggerCache && (mTriggerCache->LoadsText() || !complete)) return true;
    const HBPosition node = GetDataNode();
    if (!node) return false;
    const LayoutObjectStore& store = *GetLayoutObjectStore();
    // Replaces any earlier cache, so trigger pointers taken from that one no longer hold.
    mTriggerCache = std::make_unique<ScriptTriggerCache>(complete);
    mTriggerCache->Read(node, KScriptTriggers, store.GetFileUser(), store.GetLocale());
    return true;
}

// Needs no texts, so the cheaper cache is enough.
bool LayoutObject::HasScriptTrigger() const { return LoadScriptTriggerCache(false) && mTriggerCache->size() > 0; }

// The pointer belongs to the cache. A later request with complete set may replace that cache, so
// do not keep the pointer across calls.
const ScriptTrigger* LayoutObject::GetScriptTrigger(uint16_t eventId, bool complete) const {
    return LoadScriptTriggerCache(complete) ? mTriggerCache->FindTrigger(eventId) : nullptr;
}

bool LayoutObject::GetScriptTriggerIDs(std::vector<uint16_t>& eventIds) const {
    return LoadScriptTriggerCache(true) && mTriggerCache->GetScriptTriggerIDs(eventIds) > 0;
}

void LayoutObject::SetScriptTrigger(const ScriptTrigger& trigger, bool force) {
    // The trigger may belong to a cache without texts, which loading them replaces.
    std::unique_ptr<ScriptTriggerCache> previous;
    // Moving the old cache out keeps the trigger alive until the method returns, and leaves the
    // member null, so that the next line reads the store again.
    if (mTriggerCache && !mTriggerCache->LoadsText()) previous = std::move(mTriggerCache);
    if (!LoadScriptTriggerCache(true, force)) return;
    mTriggerCache->StoreTrigger(trigger);
    WriteScriptTriggers();
}

void LayoutObject::RemoveScriptTrigger(uint16_t eventId) {
    // Asked for with texts, because WriteScriptTriggers refuses to write a cache that lacks them.
    if (!GetScriptTrigger(eventId, true)) return;
    mTriggerCache->RemoveTrigger(eventId);
    WriteScriptTriggers();
}

void LayoutObject::WriteScriptTriggers() {
    // A cache without texts holds no changes, and writing it would erase the parameters.
    HBPosition node = GetDataNode();
    if (!node || !mTriggerCache || !mTriggerCache->LoadsText()) return;
    const LayoutObjectStore& store = *GetLayoutObjectStore();
    mTriggerCache->Write(node, KScriptTriggers, store.GetFileUser(), store.GetLocale());
}

// Tab order

void LayoutObject::LoadTabOrderList(IndexList& list) const {
    // An object that cannot be tabbed to thus gives an empty list, while any other gives at least
    // one place.
    list.clear();
    if (!IsTabbable()) return;
    list.Load(GetDataNode(), KList);
    SetTabOrderList(list);
}

void LayoutObject::SaveTabOrderList(IndexList list, bool keepOmitFlag) {
    HBPosition node = GetDataNode();
    if (!node || !IsTabbable()) return;
    // The list is a copy, so trimming it here does not touch the caller's.
    SetTabOrderList(list);
    if (!keepOmitFlag) {
        // Omitted means that no place is positive: {3} clears the flag and {0} sets it.
        SetFlag(ObjectFlag::kTabOrderOmitted, std::ranges::none_of(list, [](int16_t place) { return place > 0; }));
    }
    list.Save(node, KList);
}

void LayoutObject::ClearTabOrder() {
    // Only the list goes; the omit flag stays as it was.
    if (IsTabbable()) GetDataNode().Delete(KList);
}

// Makes the list exactly one place long: {3, 5} becomes {3}, and an empty one gets kNoTabPosition.
void LayoutObject::SetTabOrderList(IndexList& list) const { list.resize(1, kNoTabPosition); }

// Display formats

TLayoutBaseObjectAttrs LayoutObject::GetBaseExtendedAttrs() const {
    if (mAttributeCache) return *mAttributeCache;
    const HBPosition node = GetDataNode();
    TLayoutBaseObjectAttrs attrs;
    if (HBCharIStream in(node, KFormat); !attrs.Read(*this, in)) {
        // A failed read may have filled some members, so it starts over from defaults and marks
        // the result as unreadable.
        attrs = {};
        attrs.attributeState = TLayoutBaseObjectAttrs::kUnreadable;
    }
    // Not cached without a node, or the defaults would stick once the object gets its place in the
    // store. An unreadable result is cached like any other.
    if (node) mAttributeCache = std::make_shared<const TLayoutBaseObjectAttrs>(attrs);
    return attrs;
}

void LayoutObject::SetBaseExtendedAttrs(const TLayoutBaseObjectAttrs& attrs) {
    const HBPosition node = GetDataNode();
    if (!node) return;
    HBCharOStream out(node, KFormat);
    attrs.Write(*this, out);
    // The cache takes the value just written, so the next read does not return the old one.
    mAttributeCache = std::make_shared<const TLayoutBaseObjectAttrs>(attrs);
}

void LayoutObject::SetBaseExtendedAttrs(SharedObjectAttrs& attrs) {
    HBPosition node = GetDataNode();
    if (!node) return;
    // A stored form that could not be written leaves the stored value as it was, as a stream that failed would.
    if (const ByteBuffer* stored = attrs.GetStored(TLayoutBaseObjectAttrs::GetExtent(*this))) {
        node.Put(KFormat, *stored);
    }
    // Takes what the shared attributes hold instead of making a copy for this object, and does so
    // even when no bytes were stored.
    mAttributeCache = attrs.Get();
}

}  // namespace Zelto
