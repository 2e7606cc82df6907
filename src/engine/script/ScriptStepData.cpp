// The data that a step keeps in its item list.

#include <algorithm>
#include <functional>

#include "basekit/number/FixPt.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/StoredKeys.h"
#include "engine/script/options/FileFilterSpec.h"
#include "engine/script/options/PageFormatCommon.h"
#include "engine/script/options/PrintSettingsCommon.h"

namespace Zelto {
namespace {

// Counted in graphemes, not bytes or code units; only the formula between the brackets in
// GetVariableString is cut to it.
constexpr size_t kMaxRepetitionText = 255;

// Joins slot and property into one key path, so slot 3 with KValue addresses the value entry below
// child 3 of the step's node. Each slot can thus hold a formula, a text, a field and a path side
// by side.
HBAbstractKey Entry(int16_t slot, const HBAbstractKey& property) { return HBInt16Key(slot) + property; }

/// Visits the keys of the slots below `node` in order, until `visit` answers true.
bool AnySlot(HBPosition node, const std::function<bool(const HBAbstractKey&)>& visit) {
    // The empty key starts the walk at the first child, and GetNext then moves on from the key it
    // last returned. Callers also pass the default position of a step without a data key and rely
    // on the loop ending at once.
    for (HBAbstractKey child; node.GetNext(child);) {
        // Children that are not slots are skipped. A slot key may carry only a number from
        // SetListValue and have nothing below it, so visitors must test for the property they
        // want.
        if (child.IsInt16Key() && visit(child)) return true;
    }
    return false;
}

bool ReadField(const HBPosition& node, const HBAbstractKey& key, DBFieldSpec& field) {
    ByteBuffer bytes;
    // The span below has a fixed extent, so the size must match exactly before it is built. A
    // missing entry or one of another length leaves the field as the caller passed it.
    if (!node.Get(key, bytes) || bytes.size() != DBFieldSpec::kStoredSize) return false;
    field = DBFieldSpec::FromStored(std::span<const uint8_t, DBFieldSpec::kStoredSize>(bytes.data(), bytes.size()));
    return true;
}

// The count of a key list is the one number of a step that is stored little-endian.

void WriteKeyList(HBPosition node, int16_t slot, const HBAbstractKey& property, std::span<const HBAbstractKey> keys) {
    // The keys are packed back to back in records of equal size, so key 2 starts at offset 2 *
    // kKeySlotSize. An empty list still writes its entry, with a count of 0.
    ByteBuffer bytes;
    bytes.resize(keys.size() * kKeySlotSize);
    for (size_t i = 0; i < keys.size(); ++i) keys[i].ToStored({bytes.data() + i * kKeySlotSize, kKeySlotSize});
    node.Put(Entry(slot, property), bytes);
    // PutSwapped swaps the bytes itself, so swapping beforehand cancels that out: a count of 2 is
    // stored as 02 00 00 00. The count belongs to the slot and not to the property, so a table
    // alias list and a script list must not share a slot.
    node.PutSwapped(Entry(slot, KCount), __builtin_bswap32(static_cast<uint32_t>(keys.size())));
}

std::vector<HBAbstractKey> ReadKeyList(const HBPosition& node, int16_t slot, const HBAbstractKey& property) {
    uint32_t count = 0;
    node.GetSwapped(Entry(slot, KCount), count);
    HBCharIStream in(node, Entry(slot, property));
    // The smaller of the stored count and the number of whole records present decides, so a count
    // of 5 with bytes for two keys yields two. This bounds the allocation and keeps ReadBytes
    // within the entry. An absent count stays 0 and gives an empty list.
    std::vector<HBAbstractKey> keys(std::min<size_t>(__builtin_bswap32(count), in.GetRemaining() / kKeySlotSize));
    for (HBAbstractKey& key : keys) key = HBAbstractKey::FromStored(in.ReadBytes(kKeySlotSize));
    return keys;
}

/// Collects the fields that a formula names, each with the repetition that it is given.
class FieldInCalcFinder : public DBCalc::ForeachFunction {
public:
    // The opcodes restrict the walk to field nodes and to fields with a repetition. The finder
    // keeps references to the file and the result vector, so it must not outlive either;
    // GetFieldReferences creates one for each formula.
    FieldInCalcFinder(const DBFileUser& file, std::vector<ScriptStep::FieldReference>& references)
        : ForeachFunction({DBOpcode::kQualifiedField, DBOpcode::kField, DBOpcode::kFieldRepetition}),
          mFile(file),
          mReferences(references) {}

    // A plain field node is recorded with the spec it carries and no formula. Otherwise a node
    // with two operands is taken as a field followed by its repetition.
    void operator()(const DBCalc& node) override {
        if (const auto* field = dynamic_cast<const DBFieldRefArg*>(&node)) {
            mReferences.emplace_back(field->GetFieldSpec(), nullptr);
        } else if (node.GetOperands().size() == 2) {
            AddRepetition(*node.GetOperands()[0], *node.GetOperands()[1]);
        }
    }

private:
    void AddRepetition(const DBCalc& operand, const DBCalc& repetition) {
        const auto* field = dynamic_cast<const DBFieldRefArg*>(&operand);
        // If the first operand is not a direct field reference, nothing is recorded here and
        // nothing is ignored, so the walk can still report fields deeper inside it.
        if (!field) return;
        // The operand is a field node too, and without this it would be reported a second time
        // without its repetition. That works only while the walk reaches the parent before its
        // operands.
        Ignore(*field);
        const DBFieldSpec& spec = field->GetFieldSpec();
        if (const auto* number = dynamic_cast<const DBConstantArg*>(&repetition)) {
            // A constant repetition fits in the spec itself: a field with repetition 3 is recorded
            // as that field with repetition 3 and no formula.
            mReferences.emplace_back(spec.WithRepetition(static_cast<int16_t>(number->GetNumber().AsLong())), nullptr);
        } else {
            // A computed repetition is not known here, so the spec gets kAnyRepetition and the
            // subtree goes along as a formula of its own. The repetition operand is not ignored,
            // which leaves the fields named inside it to the walk.
            mReferences.emplace_back(spec.WithRepetition(DBFieldSpec::kAnyRepetition),
                                     DBCalcFormula::ConvertToFormula(mFile, repetition));
        }
    }

    const DBFileUser& mFile;
    std::vector<ScriptStep::FieldReference>& mReferences;
};

}  // namespace

HBPosition ScriptStep::GetDataNode(const DBCatalogItemList& list) const {
    // Without a data key there is no node to address. The getters use the default position as an
    // empty node, so a step that never stored anything reads as having no data.
    return HasDataKey() ? list.GetDataPos().At(GetDataKey()) : HBPosition();
}

HBPosition ScriptStep::GetDataNodeIf(StepFlags flag, const DBCatalogItemList& list) const {
    // The flag decides before the data does: an entry that is still in the list is not read while
    // its flag is off.
    return Has(flag) ? GetDataNode(list) : HBPosition();
}

HBPosition ScriptStep::MakeDataNode(DBCatalogItemList& list) {
    // The key must exist first, since GetDataNode returns a default position without it and a
    // write would have no node to go to. Getters use GetDataNode instead, so that reading does not
    // give a step a data key.
    MakeDataKey(list);
    return GetDataNode(list);
}

// Looks through all slots, because a flag such as kText covers the whole step while the data is
// kept by slot. Setters call it after a change to learn whether another slot still needs the flag.
bool ScriptStep::HasProperty(const DBCatalogItemList& list, const HBAbstractKey& property) const {
    const HBPosition node = GetDataNode(list);
    return AnySlot(node, [&](const HBAbstractKey& slot) { return node.Exists(slot + property); });
}

bool ScriptStep::HasAnyProperty(const DBCatalogItemList& list) const {
    HBPosition node = GetDataNode(list);
    for (HBAbstractKey child; node.GetNext(child);) {
        // These four keys do not count as content, so a node that holds just a KUniqueID answers
        // false. Unlike HasProperty, the loop also considers children that are not slots.
        if (child != KUniqueID && child != KSourceUUID && child != KOwnerID && child != KTags) return true;
    }
    return false;
}

// Fields

DBFieldSpec ScriptStep::GetFieldSpec(const DBCatalogItemList& list, int16_t slot) const {
    // Slot 0 stands for the field held in the step itself; other slots are read from the list. A
    // slot with no valid stored field gives a default spec.
    if (slot == 0) return GetFieldSpec();
    DBFieldSpec field;
    ReadField(GetDataNode(list), Entry(slot, KName), field);
    return field;
}

void ScriptStep::SetFieldSpec(DBCatalogItemList& list, const DBFieldSpec& field, int16_t slot) {
    if (slot == 0) return SetFieldSpec(field);
    std::array<uint8_t, DBFieldSpec::kStoredSize> bytes{};
    field.ToStored(bytes);
    // Written at exactly kStoredSize bytes, the only length that ReadField accepts.
    MakeDataNode(list).Put(Entry(slot, KName), BlobProxy(bytes.data(), bytes.size()));
}

void ScriptStep::GetFieldReferences(const DBCatalogItemList& list, std::vector<FieldReference>& references) const {
    if (const DBFieldSpec target = GetFieldSpec(); target.GetFieldKey() != KUnknown) {
        // A target with kAnyRepetition has its repetition computed by the formula in
        // kTargetRepetitionSlot, the same pairing that FieldInCalcFinder produces. Fields named in
        // that formula are found by the slot walk below, like those of other formulas.
        const bool calculated = target.GetRepetition() == DBFieldSpec::kAnyRepetition;
        references.emplace_back(target, calculated ? GetCalculation(list, kTargetRepetitionSlot) : nullptr);
    }
    const HBPosition node = GetDataNode(list);
    AnySlot(node, [&](const HBAbstractKey& slot) {
        // Slots without a formula yield no tree. The flags are not consulted here, so what is
        // stored decides.
        if (const DBCalcPtr tree = DBCalcFormula::LoadCalc(node, slot + KFormula)) {
            FieldInCalcFinder finder(list.GetFileUser(), references);
            tree->Foreach(finder);
        }
        if (DBFieldSpec field; ReadField(node, slot + KName, field)) references.emplace_back(field, nullptr);
        // Answering false keeps AnySlot going to the last slot. References are not merged, so a
        // field named in two slots is listed twice.
        return false;
    });
}

bool ScriptStep::FindFieldReference(const DBCatalogItemList& list, std::span<const HBAbstractKey> tables,
                                    const HBAbstractKey& field) const {
    const auto matches = [&](const DBFieldSpec& spec) {
        // KUnknown as the field matches every field of the given tables. The table must match in
        // either case, so an empty table list finds nothing by this test.
        return (field == KUnknown || spec.GetFieldKey() == field) &&
               std::ranges::find(tables, spec.GetTableKey()) != tables.end();
    };
    if (matches(GetFieldSpec())) return true;

    DBSortSpec order;
    // Leaves the order as constructed if the step has no specification, so there are then no
    // stored entries to match.
    GetSortSpec(list, order);
    if (std::ranges::any_of(order, matches, &DBSortSpec::Entry::field)) return true;

    // kSpecification is shared by several kinds of record and cannot tell whether requests are
    // present. Testing the entry itself avoids creating a request set for steps that have none.
    if (GetDataNode(list).Exists(KRequests)) {
        const std::shared_ptr<DBRequestSet> requests = DBRequestSet::Create(list.GetFileUser());
        GetFindRequestSet(list, *requests);
        for (const DBRequest& request : requests->GetRequests()) {
            if (std::ranges::any_of(request.criteria, [&](const auto& entry) { return matches(entry.first); }))
                return true;
        }
    }
    return CalculationUsesField(list, tables, field);
}

// Calculations

Error ScriptStep::SetCalculation(DBCatalogItemList& list, const HBAbstractKey& table, const Text& formula,
                                 DBDataType type, int16_t slot) {
    // Boolean results are stored as numbers, so a caller that asks for kBoolean and one that asks
    // for kNumber write the same type.
    if (type == DBDataType::kBoolean) type = DBDataType::kNumber;
    if (Error error = list.SetCalculation(MakeDataKey(list), table, formula, type, slot)) return error;
    // An empty formula removes the slot's entry, so the flag follows what is left: clearing slot 2
    // keeps it on while slot 1 has a formula. After an error the flag keeps its former value,
    // although the data key may have been made.
    SetFlag(StepFlag::kCalculation, HasProperty(list, KFormula));
    return {};
}

Error ScriptStep::SetCalculation(DBCatalogItemList& list, const HBAbstractKey& table, const DBFieldSpec& field,
                                 int16_t slot) {
    HBPosition node = MakeDataNode(list);
    if (Error error = DBCalcFormula::Set(node, Entry(slot, KFormula), field, table)) return error;
    // A formula has just been written, so no search through the slots is needed.
    SetFlag(StepFlag::kCalculation, true);
    return {};
}

void ScriptStep::ClearCalculation(DBCatalogItemList& list, int16_t slot) {
    // Empty text is what removes the formula. The flag test spares a step without calculations
    // from being given a data key just to clear nothing.
    if (Has(StepFlag::kCalculation)) SetCalculation(list, KUnknown, Text(), DBDataType::kText, slot);
}

DBCalcFormulaPtr ScriptStep::GetCalculation(const DBCatalogItemList& list, int16_t slot) const {
    const HBPosition node = GetDataNodeIf(StepFlag::kCalculation, list);
    // Null means that the flag is off or that the step has no data node, so callers must test the
    // result before using it.
    return node ? DBCalcFormula::Get(list.GetFileUser(), node, Entry(slot, KFormula)) : nullptr;
}

Error ScriptStep::GetCalculationText(const DBCatalogItemList& list, HBAbstractKey& table, Text& text,
                                     int16_t slot) const {
    // With no formula in the slot the text is emptied and the table is left as the caller passed
    // it.
    if (!GetDataNodeIf(StepFlag::kCalculation, list).Exists(Entry(slot, KFormula))) return text.Reset();
    return list.GetCalculationText(GetDataKey(), table, text, slot);
}

Error ScriptStep::GetCalculationString(const DBCatalogItemList& list, unistring& text, int16_t slot) const {
    HBAbstractKey table;
    Text formula;
    const Error error = GetCalculationText(list, table, formula, slot);
    // Assigned even when an error is returned, so the caller's former text does not survive the
    // call.
    text = formula.GetString();
    return error;
}

void ScriptStep::StripAllCalculationText(DBCatalogItemList& list) {
    HBPosition node = GetDataNode(list);
    AnySlot(node, [&](const HBAbstractKey& slot) {
        // Only the text goes; the entry stays and kCalculation with it, so GetCalculation still
        // finds the formula.
        if (node.Exists(slot + KFormula)) DBCalcFormula::DeleteTextualPortion(node, slot + KFormula);
        return false;
    });
}

bool ScriptStep::CalculationUsesField(const DBCatalogItemList& list, std::span<const HBAbstractKey> tables,
                                      const HBAbstractKey& field) const {
    const HBPosition node = GetDataNode(list);
    // Stops at the first slot whose formula uses the field. The result comes from the stored
    // formulas without looking at kCalculation.
    return AnySlot(node, [&](const HBAbstractKey& slot) {
        return DBCalcFormula::UsesField(node, slot + KFormula, tables, field);
    });
}

// Texts and numbers

void ScriptStep::SetTextData(DBCatalogItemList& list, const unistring& text, int16_t slot) {
    HBPosition node = MakeDataNode(list);
    if (text.empty()) {
        // Empty text is stored as no entry at all, so that HasProperty does not count the slot and
        // an absent text reads the same as an empty one.
        node.Delete(Entry(slot, KValue));
    } else {
        node.Put(Entry(slot, KValue), text);
    }
    // If slot 1 has text and slot 2 is cleared, the flag stays on; clearing slot 1 as well turns
    // it off.
    SetFlag(StepFlag::kText, !text.empty() || HasProperty(list, KValue));
}

unistring ScriptStep::GetTextData(const DBCatalogItemList& list, int16_t slot) const {
    unistring text;
    GetDataNodeIf(StepFlag::kText, list).Get(Entry(slot, KValue), text);
    return text;
}

void ScriptStep::SetTextData(DBCatalogItemList& list, int64_t number, int16_t slot) {
    // Numbers share the text entry, so 42 is stored as the text 42 and the text getter can read it
    // too.
    SetTextData(list, unistring::NumToString(number), slot);
}

void ScriptStep::GetTextData(const DBCatalogItemList& list, int64_t& number, int16_t slot) const {
    number = GetTextData(list, slot).StringToNum();
}

unistring ScriptStep::GetVariableString(const DBCatalogItemList& list) const {
    const unistring name = GetTextData(list, kVariableNameSlot);
    const DBCalcFormulaPtr repetition = name.empty() ? nullptr : GetCalculation(list, kVariableRepetitionSlot);
    // The plain name is returned when there is no repetition formula or when it is the constant 1.
    // A name x thus stays x for repetition 1, but becomes x[3] for the constant 3. An empty name
    // skips the formula and returns empty.
    if (FixPt number; !repetition || (repetition->IsNumericConstant(&number) && number == FixPt(1))) return name;

    unistring formula;
    GetCalculationString(list, formula, kVariableRepetitionSlot);
    // The formula is cut before the brackets are added, so the closing bracket is kept however
    // long the formula is.
    Unicode::TruncateGraphemes(formula, kMaxRepetitionText);
    return name + u'[' + formula + u']';
}

void ScriptStep::SetListValue(DBCatalogItemList& list, int16_t slot, int32_t value) {
    // The number sits on the slot key itself, not on a property below it, and so can stand beside
    // a text or formula of the same slot.
    MakeDataNode(list).PutSwapped(HBInt16Key(slot), value);
}

Error ScriptStep::GetListValue(const DBCatalogItemList& list, int16_t slot, int32_t& value) const {
    return GetDataNode(list).GetSwapped(HBInt16Key(slot), value) ? Error::kNone : Error::kDataMissing;
}

int32_t ScriptStep::GetListValueOr(const DBCatalogItemList& list, int16_t slot, int32_t fallback) const {
    // The result is ignored on purpose: a failed read leaves fallback untouched, and a successful
    // one overwrites it with the stored value.
    GetListValue(list, slot, fallback);
    return fallback;
}

void ScriptStep::UpdateAVPlayerPresentationPos(DBCatalogItemList& list) {
    int32_t presentation = 0;
    // A value already at the new position wins, which makes repeated calls harmless: the first
    // call copies the old value and later ones return here. The old entry is left in place.
    if (!Has(StepFlag::AVPlayer::kPresentation) ||
        GetListValue(list, StepSlot::AVPlayer::kPresentation, presentation).IsOK())
        return;
    if (GetListValue(list, StepSlot::AVPlayer::kOldPresentation, presentation).IsOK()) {
        SetListValue(list, StepSlot::AVPlayer::kPresentation, presentation);
    }
}

// Keys

void ScriptStep::SetTableAliasKey(DBCatalogItemList& list, const HBAbstractKey& key, int16_t slot) {
    // In the form of a key list's first entry, so that either reader can read either.
    std::array<uint8_t, kKeySlotSize> bytes{};
    key.ToStored(bytes);
    MakeDataNode(list).Put(Entry(slot, KAliases), BlobProxy(bytes.data(), bytes.size()));
}

HBAbstractKey ScriptStep::GetTableAliasKey(const DBCatalogItemList& list, int16_t slot) const {
    ByteBuffer bytes;
    GetDataNode(list).Get(Entry(slot, KAliases), bytes);
    // An alias that was not stored reads as KUnknown, not as an empty key.
    return bytes.empty() ? KUnknown : HBAbstractKey::FromStored(bytes);
}

void ScriptStep::SetTableAliasesKey(DBCatalogItemList& list, std::span<const HBAbstractKey> keys, int16_t slot) {
    WriteKeyList(MakeDataNode(list), slot, KAliases, keys);
}

std::vector<HBAbstractKey> ScriptStep::GetTableAliasesKey(const DBCatalogItemList& list, int16_t slot) const {
    return ReadKeyList(GetDataNode(list), slot, KAliases);
}

void ScriptStep::SetScriptsKey(DBCatalogItemList& list, std::span<const HBAbstractKey> keys, int16_t slot) {
    WriteKeyList(MakeDataNode(list), slot, KScriptDefs, keys);
}

std::vector<HBAbstractKey> ScriptStep::GetScriptsKey(const DBCatalogItemList& list, int16_t slot) const {
    return ReadKeyList(GetDataNode(list), slot, KScriptDefs);
}

void ScriptStep::SetFileReferenceKey(DBCatalogItemList& list, const HBAbstractKey& key) {
    SetFlag(StepFlag::kFileReference, !key.empty());
    if (key.empty()) {
        // Clearing goes through GetDataNode so that it does not create a data key. The reference
        // lies directly on the step's node, so there is one for each step and not one for each
        // slot.
        GetDataNode(list).Delete(KFileReferences);
    } else {
        MakeDataNode(list).Put(KFileReferences, key);
    }
}

HBAbstractKey ScriptStep::GetFileReferenceKey(const DBCatalogItemList& list) const {
    HBAbstractKey key;
    GetDataNodeIf(StepFlag::kFileReference, list).Get(KFileReferences, key);
    return key;
}

void ScriptStep::SetScriptKeyWithStorePosition(DBCatalogItemList& list, StepFlags flag, int16_t slot,
                                               const HBAbstractKey& key) {
    SetKeyAsCalculation(list, flag, slot, key);
}

HBAbstractKey ScriptStep::GetScriptKeyWithStorePosition(const DBCatalogItemList& list, StepFlags flag,
                                                        int16_t slot) const {
    // kExecuteURL reads the slot whether or not the flag is set; other steps answer KNull without
    // it. GetKeyFromCalculation still needs kCalculation to be on in both cases.
    return Has(flag) || Id() == StepId::kExecuteURL ? GetKeyFromCalculation(list, slot) : KNull;
}

void ScriptStep::SetFileReferenceKeyWithStorePosition(DBCatalogItemList& list, StepFlags flag, int16_t slot,
                                                      const HBAbstractKey& key) {
    SetKeyAsCalculation(list, flag, slot, key);
}

HBAbstractKey ScriptStep::GetFileReferenceKeyWithStorePosition(const DBCatalogItemList& list, StepFlags flag,
                                                               int16_t slot) const {
    return Has(flag) ? GetKeyFromCalculation(list, slot) : KNull;
}

void ScriptStep::SetKeyAsCalculation(DBCatalogItemList& list, StepFlags flag, int16_t slot, const HBAbstractKey& key) {
    SetFlag(flag, !key.empty());
    // The key is written as a quoted text constant, so it can live in a calculation slot. An empty
    // key becomes an empty formula, which removes what the slot held; SetCalculation then brings
    // kCalculation up to date.
    const Text formula(key.empty() ? unistring() : DBCalcFormula::QuoteText(key.InternalKeyToText()));
    SetCalculation(list, KUnknown, formula, DBDataType::kText, slot);
}

HBAbstractKey ScriptStep::GetKeyFromCalculation(const DBCatalogItemList& list, int16_t slot) const {
    // From the compiled constant, which outlasts StripAllCalculationText.
    HBAbstractKey key;
    const DBCalcFormulaPtr formula = GetCalculation(list, slot);
    // A missing formula, or one that is not a plain text constant, leaves the key empty.
    if (unistring text; formula && formula->IsTextConstant(&text)) key.InternalTextToKey(text);
    return key;
}

// Paths

void ScriptStep::SetUniversalPathList(DBCatalogItemList& list, const UniversalPathList& paths, int16_t slot) {
    HBPosition node = MakeDataNode(list);
    // The old list is removed first, so nothing of a longer list remains under a shorter one, and
    // an empty list leaves no entry for HasProperty to find.
    node.Delete(Entry(slot, KPathString));
    if (!paths.empty()) DBFileReference::WriteUniversalPathList(node, Entry(slot, KPathString), paths);
    SetFlag(StepFlag::kPath, HasProperty(list, KPathString));
}

void ScriptStep::GetUniversalPathList(const DBCatalogItemList& list, UniversalPathList& paths, int16_t slot,
                                      bool expand) const {
    HBPosition node = GetDataNodeIf(StepFlag::kPath, list);
    // Moves the node down to the slot, so the keys below are relative to it. If that fails, the
    // caller's paths stay as they were.
    if (!node.GetAnchor(HBInt16Key(slot))) return;
    // Older files keep the list one level further down.
    if (node.Exists(KPathString + KPathString)) node.SetAnchor(KPathString);

    DBFileReference::ReadUniversalPathList(node, KPathString, paths);
    // The stored list keeps its variables; they are replaced only in the caller's copy and only on
    // request.
    if (expand) list.GetFileUser().ExpandVariables(paths);
}

// Whole records

void ScriptStep::SetSortSpec(DBCatalogItemList& list, const DBSortSpec& order) {
    // One flag serves sort order, page format, print settings, find requests, export and import,
    // each under its own key. These setters only turn it on, so it says that some record exists
    // but not which.
    SetFlag(StepFlag::kSpecification, true);
    HBPosition node = MakeDataNode(list);
    order.Write(node, KSortOrder);
}

void ScriptStep::GetSortSpec(const DBCatalogItemList& list, DBSortSpec& order) const {
    // Without the flag the caller's object is not touched, so pass a fresh one if old contents
    // must not show through. The other getters of this group behave alike.
    if (Has(StepFlag::kSpecification)) order.Read(GetDataNode(list), KSortOrder);
}

void ScriptStep::SetPageFormatSpec(DBCatalogItemList& list, PageFormatCommon& format) {
    SetFlag(StepFlag::kSpecification, true);
    HBCharOStream out(MakeDataNode(list), KPageFormat);
    format.Write(out);
}

void ScriptStep::GetPageFormatSpec(const DBCatalogItemList& list, PageFormatCommon& format) const {
    if (!Has(StepFlag::kSpecification)) return;
    HBCharIStream in(GetDataNode(list), KPageFormat);
    format.Read(in);
}

void ScriptStep::SetPrintSpec(DBCatalogItemList& list, PrintSettingsCommon& settings) {
    SetFlag(StepFlag::kSpecification, true);
    HBCharOStream out(MakeDataNode(list), KPrintSettings);
    settings.Write(out);
}

void ScriptStep::GetPrintSpec(const DBCatalogItemList& list, PrintSettingsCommon& settings) const {
    if (!Has(StepFlag::kSpecification)) return;
    HBCharIStream in(GetDataNode(list), KPrintSettings);
    settings.Read(in);
}

void ScriptStep::SetFindRequestSet(DBCatalogItemList& list, const DBRequestSet& requests) {
    SetFlag(StepFlag::kSpecification, true);
    HBPosition node = MakeDataNode(list);
    requests.Write(node, KRequests);
}

void ScriptStep::GetFindRequestSet(const DBCatalogItemList& list, DBRequestSet& requests) const {
    if (Has(StepFlag::kSpecification)) requests.Read(GetDataNode(list), KRequests);
}

void ScriptStep::SetExportSpec(DBCatalogItemList& list, const TFExportOptions& options) {
    SetFlag(StepFlag::kSpecification, true);
    options.Write(MakeDataNode(list), KExportOrder);
}

void ScriptStep::GetExportSpec(const DBCatalogItemList& list, TFExportOptions& options) const {
    if (Has(StepFlag::kSpecification)) options.Read(GetDataNode(list), KExportOrder);
}

void ScriptStep::SetImportSpec(DBCatalogItemList& list, const TFImportOptions& options) {
    SetFlag(StepFlag::kSpecification, true);
    options.Write(MakeDataNode(list), KImportOrder);
}

void ScriptStep::GetImportSpec(const DBCatalogItemList& list, TFImportOptions& options) const {
    if (Has(StepFlag::kSpecification)) options.Read(GetDataNode(list), KImportOrder);
}

void ScriptStep::SetProfile(DBCatalogItemList& list, const TFTranslationProfile& profile) {
    // The flag is shared with the path lists, and SetUniversalPathList recomputes it from stored
    // paths alone. Set the paths first and the profile after them, or an empty path list can turn
    // the flag off again.
    SetFlag(StepFlag::kPath, true);
    profile.Write(MakeDataNode(list), KProfile);
    // The profile is written in two parts, one under KProfile and one through the step itself.
    // GetProfile reads them back in the same order, so a change to one side needs the other.
    profile.Write(list, *this);
}

std::unique_ptr<TFTranslationProfile> ScriptStep::GetProfile(const DBCatalogItemList& list) const {
    auto profile = TFTranslationProfile::Create(GetDataNodeIf(StepFlag::kPath, list), KProfile);
    // Create may return null, and that null is passed on to the caller.
    if (profile) profile->Read(list, *this);
    return profile;
}

QuadChar ScriptStep::GetProfileType(const DBCatalogItemList& list) const {
    // An export step without kPath has no profile to ask. Other steps go on, and GetFileType is
    // then given a default position.
    if (!Has(StepFlag::kPath) && Id() == StepId::kExportRecords) return TFTranslationData::FTNone;
    // The step writes a workbook whatever its stored profile says, and the first grammar stores none.
    if (Id() == StepId::kSaveRecordsAsExcel) return TFTranslationData::FTExcel2007Export;
    return TFTranslationProfile::GetFileType(GetDataNodeIf(StepFlag::kPath, list), KProfile);
}

// kPath stays as it is, since stored paths may still depend on it.
void ScriptStep::DeleteProfile(DBCatalogItemList& list) { GetDataNode(list).Delete(KProfile); }

bool ScriptStep::SetFileFilterSpec(DBCatalogItemList& list, const FileFilterSpec& spec) {
    return spec.Save(*this, list);
}

bool ScriptStep::GetFileFilterSpec(const DBCatalogItemList& list, FileFilterSpec& spec) const {
    return spec.Reset(*this, list);
}

void ScriptStep::SetBlob(DBCatalogItemList& list, BlobProxy bytes) {
    // The flag is set even for an empty blob, while GetBlob returns an empty buffer both for that
    // and for no blob.
    SetFlag(StepFlag::kBlob, true);
    MakeDataNode(list).Put(KBlob, bytes);
}

ByteBuffer ScriptStep::GetBlob(const DBCatalogItemList& list) const {
    ByteBuffer bytes;
    GetDataNodeIf(StepFlag::kBlob, list).Get(KBlob, bytes);
    return bytes;
}

void ScriptStep::SetExternalInfo(DBCatalogItemList& list, const ExternalInfo& info) {
    // Uses the same KBlob entry as SetBlob, so a step can hold one or the other, and writing
    // either replaces the other. kBlob is not set here, and GetExternalInfo does not ask for it.
    HBCharOStream out(MakeDataNode(list), KBlob);
    out << info.plugInID;
    // No count is written: the layout is the plug-in ID followed by the kinds in order. The reader
    // must therefore loop over the same number of kinds in the same order, or the values shift.
    for (ExternalInfo::ParameterKind kind : info.parameterKinds) out << kind;
}

ScriptStep::ExternalInfo ScriptStep::GetExternalInfo(const DBCatalogItemList& list) const {
    ExternalInfo info;
    HBCharIStream in(GetDataNode(list), KBlob);
    in >> info.plugInID;
    for (ExternalInfo::ParameterKind& kind : info.parameterKinds) in >> kind;
    return info;
}

}  // namespace Zelto
