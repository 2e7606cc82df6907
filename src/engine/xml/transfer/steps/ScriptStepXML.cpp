/*
 * Turns one script step into its Step element and back, and holds what the two forms of the format
 * share. CREATE picks the form by version; SerializeScriptStep and DeserializeScriptStep then take
 * the identity first, next the parameters, and last the records or the flags that the parameters
 * cannot tell. The parameters follow a table of entries for the step; the Serialize and
 * Deserialize pairs do nothing here, and a form supplies those it handles. mNode is the current
 * element: it starts as the given one and moves to the parameter values, so an object serves a
 * single step.
 */
#include "engine/xml/transfer/steps/ScriptStepXML.h"

#include <algorithm>
#include <cstdint>

#include "basekit/core/ErrorString.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferScriptSteps.h"
#include "engine/xml/transfer/steps/StepParameterTable.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"
#include "strings/step_xml.h"

namespace Zelto {

// Returns null when the step, the list, the results or the element is missing, so step and list
// can be dereferenced below. Versions before kVelmarXMLVersion get the V1 form, that version and
// later ones the V2 form.
std::unique_ptr<ScriptStepXML> ScriptStepXML::CREATE(ScriptStep* step, DBCatalogItemList* list,
                                                     const ObjectTransferXMLVersion& version,
                                                     RefCountedObjPtr<TF_XML_Results> xml, Node* element,
                                                     std::shared_ptr<DotStringsManager> strings) {
    if (!step || !list || !xml || !element) return nullptr;
    std::unique_ptr<ScriptStepXML> serializer;
    if (version < kVelmarXMLVersion) {
        serializer = std::make_unique<V1_ScriptStepXML>(*list, *step, std::move(xml), element, std::move(strings));
    } else {
        serializer = std::make_unique<V2_ScriptStepXML>(*list, *step, std::move(xml), element, std::move(strings));
    }
    // Set only after construction, so a constructor must not depend on it; MakeTransferObject
    // passes it on to nested transfers.
    serializer->mVersion = version;
    return serializer;
}

ScriptStepXML::ScriptStepXML(DBCatalogItemList& list, ScriptStep& step, RefCountedObjPtr<TF_XML_Results> xml,
                             Node* element, std::shared_ptr<DotStringsManager> strings)
    : mList(list), mStep(step), mXML(std::move(xml)), mNode(element), mStrings(std::move(strings)) {}

ScriptStepXML::~ScriptStepXML() { Unload(); }

// Drops the element and the string map but keeps mXML. After that SerializeScriptStep returns null
// and GetValueFromMap gives back its text unchanged.
void ScriptStepXML::Unload() {
    mNode = nullptr;
    mStrings.reset();
}

// The "Step" element

ScriptStepXML::Node* ScriptStepXML::SerializeScriptStep(uint16_t index) {
    if (!mXML || !mNode) return nullptr;
    Node* step = mXML->AddChild(kXMLEngine_Step_Tag, {}, mNode);
    WriteStepIdentity(step, index);

    // ProcessParameterValues works on mNode, so mNode must move to the new element first. It is
    // not set back: a second call would nest a Step inside these parameter values.
    mNode = mXML->AddChild(kXMLEngine_ParameterValues_Tag, {}, step);
    ProcessParameterValues(true);

    WriteStepRecords(step);
    // The hash comes last so that the records are in place when it is taken; an element added to
    // the step later would not be part of it.
    SetAttribute(kXMLEngine_hash_Attribute, mXML->GetNodeAllDataAsHash(step), step);
    return step;
}

void ScriptStepXML::WriteStepIdentity(Node* step, uint16_t index) {
    SetAttribute(kXMLEngine_enable_Attribute, TrueFalse(mStep.IsStepEnabled()), step);
    if (mStep.Has(StepFlag::kBreakpoint)) SetAttribute(kXMLEngine_breakpoint_Attribute, kXMLEngine_True_Value, step);
    SetAttribute(kXMLEngine_name_Attribute, mStep.GetName(), step);
    SetNumberAttribute(kXMLEngine_id_Attribute, static_cast<int>(mStep.Id()), step);
    ObjectTransferUtility::EmbedIndexNumber(*mXML, step, index);
}

void ScriptStepXML::WriteStepRecords(Node* step) {
    Text printText;
    mStep.GetPrintText(mList, printText);
    unistring stepText;
    // The hash passed with the text is taken before the text is added, when the step holds its
    // identity and parameters but none of these records. If the text cannot be had, the other
    // records are still written.
    if (printText.Get(stepText) == Error::kNone) {
        ObjectTransferUtility::EmbedScript_StepTextOnly(*mXML, step, stepText, mXML->GetNodeAllDataAsHash(step),
                                                        GetStepUUIDText());
    }
    // The whole flag word is written. On reading, ReadStepIdentity restores all of it, and
    // KeepWrittenOptions restores part of it again after the parameters.
    mXML->AddChild(kXMLEngine_Options_Tag, unistring::NumToString(mStep.GetFlags()), step);
    const HBAbstractKey& key = mStep.GetDataKey();
    ObjectTransferUtility::EmbedTagList(mTransfer, *mXML, step, mList.GetTagListString(key), false);
    ObjectTransferUtility::EmbedOwnerID(mTransfer, *mXML, step, mList, key, {});
    ObjectTransferUtility::EmbedUUID(mTransfer, *mXML, step, mList, key, false);
    ObjectTransferUtility::EmbedUUID(mTransfer, *mXML, step, mList, key, true);
}

// Returns the element it was given when there is nothing more to read: another kind of element, an
// action without a Step, or a step without parameter values.
ScriptStepXML::Node* ScriptStepXML::DeserializeScriptStep() {
    if (!mXML) return mNode;
    if (!mNode) return nullptr;
    Node* given = mNode;
    const bool isAction = given->name.CaseInsensitiveEqual(kXMLEngine_action_Attribute);
    if (!isAction && !given->name.CaseInsensitiveEqual(kXMLEngine_Step_Tag)) return given;

    Node* step = isAction ? mXML->GetNextChildByName(kXMLEngine_Step_Tag, given) : given;
    if (!step) return given;
    ReadStepIdentity(step, isAction);

    // Runs once the identity is known and before the parameters are read. With no transfer, or one
    // of another type, the cast gives null and this is skipped.
    if (auto* steps = dynamic_cast<ObjectTransferScriptSteps*>(mTransfer)) {
        steps->DoPreCommitProcessing_ObjList(mXML.get(), step, &mList, mStep.GetDataKey());
    }

    Node* parameters = mXML->GetNextChildByName(kXMLEngine_ParameterValues_Tag, step);
    // The flags need no repair here: no parameter reader has run since ReadStepIdentity took the
    // options word.
    if (!parameters) return given;
    mNode = parameters;
    Node* read = ProcessParameterValues(false);
    // Must follow the parameters, because their readers switch on the flags that this puts back.
    KeepWrittenOptions(step);
    return read;
}

namespace {

/// The flags of each step that its parameters cannot tell. A reader sets them whenever it finds their parameter, as a
/// document without an options word needs, though the writer writes the parameter whether they are on or off: the
/// restore switch of Replace Field Contents, the order or options of Sort Records, Export Records and Insert File, the
/// script of the steps that perform one, the choice of Save a Copy As, the calculation of Save as XML, the menu set of
/// Install Menu Set, the kind of source of the import steps, the table of Truncate Table, and the two ways of folding
/// a Comment, which one count of hidden steps stands for. A step that performs a script offers no choice, and its
/// name's calculation always stands for a name that is a calculation.
constexpr struct {
    // A step has a single entry, since the search stops at the first match; several flags of one
    // step are joined in its mask.
    StepId id;
    uint32_t flags;
} kUntoldFlags[] = {
    {StepId::kPerformScript, StepFlag::kChoice | StepFlag::PerformScript::kNameCalculation | StepFlag::kScript},
    {StepId::kPerformScriptOnServer, StepFlag::kChoice | StepFlag::PerformScript::kNameCalculation | StepFlag::kScript},
    {StepId::kPerformScriptOnServerWithCallback, StepFlag::kScript},
    {StepId::kExecuteURL, StepFlag::kScript},
    {StepId::kSaveAsXML, StepFlag::kCalculation},
    {StepId::kExportRecords, StepFlag::kSpecification},
    {StepId::kSaveACopyAs, StepFlag::kChoice},
    {StepId::kSortRecords, StepFlag::kSpecification},
    {StepId::kReplaceFieldContents, StepFlag::kRestore},
    {StepId::kInsertFile, StepFlag::kCalculation | StepFlag::kSpecification},
    {StepId::kInstallMenuSet, StepFlag::kLayout},
    {StepId::kImportRecords, StepFlag::kChoice},
    {StepId::kConvertFile, StepFlag::kChoice},
    {StepId::kTruncateTable, StepFlag::kChoice},
    {StepId::kComment, StepFlag::Block::kCollapsed | StepFlag::kDisabledStepCollapsed},
};

}  // namespace

// With the options word, which the writer writes from the step's flags, the step keeps those that its parameters
// cannot tell as they were written, so that it comes back with every option it had and a save made again is the same.
void ScriptStepXML::KeepWrittenOptions(Node* step) {
    const auto untold = std::ranges::find(kUntoldFlags, mStep.Id(), [](const auto& entry) { return entry.id; });
    if (untold == std::end(kUntoldFlags)) return;
    Node* options = mXML->GetNextChildByName(kXMLEngine_Options_Tag, step);
    if (!options) return;
    const uint32_t written = mXML->GetNodeValueAsUnsignedNumber(options) & untold->flags;
    // Takes the listed bits from the document and leaves the others as the parameters set them.
    // With a mask of 0110, flags of 1110 and a written word of 0101, the written part is 0100 and
    // the result 1100.
    mStep.SetFlags((mStep.GetFlags() & ~untold->flags) | written);
    MarkModified();
}

namespace {

/// The size of a step id as a document gives it, for every 64-bit id: the lowest one has no positive twin.
uint64_t IdMagnitude(int64_t number) {
    // Subtracts in unsigned arithmetic, where nothing overflows: -5 becomes 2^64 - 5 and then 5,
    // and the lowest id becomes 2^63, which int64_t could not hold.
    return number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
}

}  // namespace

// Gives the id in signed form, positive for an enabled step and negative for a disabled one. The
// sign in the document is dropped and the enable attribute alone decides; a missing one counts as
// enabled. So id 89 with enable off gives -89.
int16_t ScriptStepXML::GetListedStepID(const TF_XML_Results& xml, const Node* step) {
    const int64_t number = xml.GetAttribute(kXMLEngine_id_Attribute, step).StringToNum();
    // An id too large for 16 bits becomes 32767, so 65537 cannot wrap round to step 1. The
    // negation below fits as well, since -32767 is in range.
    const auto id = static_cast<int16_t>(std::min<uint64_t>(IdMagnitude(number), INT16_MAX));
    const bool disabled = !ObjectTransferUtility::ReadBoolean(xml, step, kXMLEngine_enable_Attribute).value_or(true);
    return static_cast<int16_t>(disabled ? -id : id);
}

// Returns an empty error for an element that is no Step and for a step whose id is acceptable;
// otherwise an error that tells the script, the step's place, its name and its id.
Error ScriptStepXML::RefuseUnlistedStep(const TF_XML_Results& xml, const Node* step, uint64_t place,
                                        const unistring& script) {
    if (!step || !step->name.CaseInsensitiveEqual(kXMLEngine_Step_Tag)) return {};
    const unistring id = xml.GetAttribute(kXMLEngine_id_Attribute, step);
    const int64_t number = id.StringToNum();
    const uint64_t magnitude = IdMagnitude(number);
    // Comparing with the number written back refuses other spellings, such as 007, as well as text
    // that is no number. The size must lie from 1 to kStepIdCount - 1; a negative id is judged by
    // its size.
    if (id == unistring::NumToString(number) && magnitude > 0 && magnitude < uint64_t{kStepIdCount}) return {};
    xml.MarkReadWhole(step);
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, step);
    // An empty id counts as missing, a bad one as out of range. `place` starts at zero, so the
    // first step is reported as 1.
    return ErrorString(
        id.empty() ? Error::kDataMissing : Error::kOutOfRange,
        FormatLocalized(StringId::kTransferStepIdUnknown,
                        {script, unistring::NumToString(static_cast<int64_t>(place + 1)), u"\"" + name + u"\"", id}));
}

bool ScriptStepXML::IsStepElement(const Node* element) {
    if (!element || !element->name.CaseInsensitiveEqual(kXMLEngine_Step_Tag)) return false;
    element->MarkRead();
    return true;
}

void ScriptStepXML::ReadStepIdentity(Node* step, bool fromAction) {
    if (fromAction) {
        // An id beyond 16 bits stays an unknown step rather than wrapping round to another one.
        const int64_t id = std::clamp<int64_t>(AttributeNumber(kXMLEngine_id_Attribute, step), -INT16_MAX, INT16_MAX);
        // The cast fits after the clamp: 65537 has become 32767. The enable switch is set after
        // the id, because the sign of a signed id also tells whether the step is disabled.
        mStep.SetSignedID(static_cast<int16_t>(id));
        MarkModified();
        mStep.SetStepEnabled(IsTrue(kXMLEngine_enable_Attribute, step));
    }
    // The options word carries the flags that no parameter writes, so a plain "Step" (whose id and switch the step
    // list has set) takes it as well as the step of a button or a menu item.
    if (Node* options = mXML->GetNextChildByName(kXMLEngine_Options_Tag, step)) {
        // Replaces all flags at once, so it has to run before the breakpoint below and before the
        // parameter readers, which change single flags.
        mStep.SetFlags(mXML->GetNodeValueAsUnsignedNumber(options));
        MarkModified();
    }
    // Only turns the flag on; a missing or false attribute leaves what the options word said.
    if (IsTrue(kXMLEngine_breakpoint_Attribute, step)) mStep.SetFlag(StepFlag::kBreakpoint, true);
}

// The value map

unistring ScriptStepXML::GetValueFromMap(const unistring& text) const {
    if (text.empty() || !mStrings) return text;
    unistring value = mStrings->GetMapValue(text);
    return value.empty() ? text : value;
}

unistring ScriptStepXML::SetValueToMap(const unistring& key, const unistring& value, bool flag) const {
    return DotStringsManager::SetValueToMap(key, value, flag, mStrings.get());
}

bool ScriptStepXML::UpdateMapValue(const unistring& key, const unistring& value) const {
    return mStrings && mStrings->UpdateMapValue(key, value);
}

bool ScriptStepXML::HasMapKey(const unistring& text) const { return mStrings && mStrings->HasMapKey(text); }

bool ScriptStepXML::HasMapValue(const unistring& text) const { return mStrings && mStrings->HasMapValue(text); }

// Unlike GetValueFromMap this does not fall back to the text: without a map the result is empty.
unistring ScriptStepXML::GetKeyFromMap(const unistring& text) const {
    return mStrings ? mStrings->GetMapKey(text) : unistring();
}

// The labels of fixed lists

namespace {

/// The label of `value` when it lies in [first, last]: `base` + value, or the entry of `ids` for value - first.
unistring RangeLabel(uint16_t value, uint16_t first, uint16_t last, int64_t base) {
    // Adds the whole value to `base`, not its distance from `first`: with first 1 and base 385,
    // value 1 gives string 386. A value outside the range gives an empty label.
    if (value < first || value > last) return {};
    return DBResource::GetResourceString(StringTable::kGeneral, base + value);
}

template <size_t N>
unistring ListedLabel(uint16_t value, uint16_t first, const int64_t (&ids)[N]) {
    // Tests value < first before the difference serves as an index. With first 1 and three ids,
    // values 1 to 3 are accepted and 2 picks ids[1].
    if (value < first || value - first >= static_cast<int>(N)) return {};
    return DBResource::GetResourceString(StringTable::kGeneral, ids[value - first]);
}

}  // namespace

unistring ScriptStepXML::GetAdjustWindowList(uint16_t value) { return RangeLabel(value, 1, 5, 385); }

unistring ScriptStepXML::GetShowHideToggleList(uint16_t value) {
    constexpr int64_t kIds[] = {380, 381, 382};
    return ListedLabel(value, 1, kIds);
}

unistring ScriptStepXML::GetOnOffToggleList(uint16_t value) {
    constexpr int64_t kIds[] = {365, 367, 382};
    return ListedLabel(value, 1, kIds);
}

unistring ScriptStepXML::GetViewAsList(uint16_t value) { return RangeLabel(value, 1, 4, 371); }

// The one range here that starts at 0: values 0 to 2 give strings 587 to 589.
unistring ScriptStepXML::GetPausedPlayingStoppedList(uint16_t value) { return RangeLabel(value, 0, 2, 587); }

unistring ScriptStepXML::GetSaveACopyAsList(uint16_t value) { return RangeLabel(value, 1, 4, 420); }

unistring ScriptStepXML::GetSaveAsReferenceFileList(uint16_t value) { return RangeLabel(value, 1, 2, 938); }

unistring ScriptStepXML::GetUndoRedoList(uint16_t value) { return RangeLabel(value, 1, 3, 382); }

unistring ScriptStepXML::GetLoopList(uint16_t value) { return RangeLabel(value, 1, 3, 769); }

unistring ScriptStepXML::GetScrollWindowList(uint16_t value) { return RangeLabel(value, 1, 5, 403); }

unistring ScriptStepXML::GetSetMultiUserList(uint16_t value) {
    constexpr int64_t kIds[] = {365, 366, 367};
    return ListedLabel(value, 1, kIds);
}

unistring ScriptStepXML::GetZoomLevelList(uint16_t value) { return RangeLabel(value, 1, 11, 424); }

unistring ScriptStepXML::GetArrangeAllWindowsList(uint16_t value) { return RangeLabel(value, 1, 4, 367); }

unistring ScriptStepXML::GetHaltExitResumePauseList(uint16_t value) { return RangeLabel(value, 1, 4, 789); }

// Decided by a flag and not by a number, so no input falls outside the range: without kByName the
// label is string 1684.
unistring ScriptStepXML::GetFromListByNameList(uint32_t stepFlags) {
    constexpr int64_t kFromList = 1684;
    constexpr int64_t kByName = 1685;
    return DBResource::GetResourceString(StringTable::kGeneral,
                                         (stepFlags & StepFlag::PerformScript::kByName) ? kByName : kFromList);
}

// The defaults of the pairs

ScriptStepXML::Node* ScriptStepXML::ProcessParameterValues(bool serialize) {
    if (!mXML || !mNode) return nullptr;
    {
        DispatcherScope scope(*this);
        const auto entries = GetClassicStepParameters(mStep.GetSignedID());
        RunEntries(entries.data(), entries.size(), serialize);
    }
    if (serialize) AddParameterValuesCountElement(false);
    return mNode;
}

void ScriptStepXML::AddParameterValuesCountElement(bool) {}

// From here on come the empty halves of the pairs. Where a form does not supply its own, reading
// changes nothing and writing answers null.
void ScriptStepXML::DeserializePageSetup(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializePageSetup(Node*, bool) { return nullptr; }
void ScriptStepXML::DeserializePrint(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializePrint(Node*) { return nullptr; }
void ScriptStepXML::DeserializeInsertFileOptions(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeInsertFileOptions(Node*) { return nullptr; }
void ScriptStepXML::DeserializePerformScript(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializePerformScript(Node*) { return nullptr; }
void ScriptStepXML::DeserializePerformScriptParameter(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializePerformWebScriptParameter(Node*) { return nullptr; }
void ScriptStepXML::DeserializePerformWebScriptParameter(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializePerformScriptParameter(Node*) { return nullptr; }
ScriptStepXML::Node* ScriptStepXML::SerializeCallbackScript(Node*) { return nullptr; }
ScriptStepXML::Node* ScriptStepXML::SerializeCallbackScriptParameter(Node*) { return nullptr; }
ScriptStepXML::Node* ScriptStepXML::SerializeCallbackScriptState(Node*) { return nullptr; }
void ScriptStepXML::DeserializeCallbackScript(Node*) {}
void ScriptStepXML::DeserializeCallbackScriptParameter(Node*) {}
void ScriptStepXML::DerializeCallbackScriptState(Node*) {}
void ScriptStepXML::DeserializeGoToRecord(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeGoToRecord(Node*) { return nullptr; }
void ScriptStepXML::DeserializeGoToPortalRow(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeGoToPortalRow(Node*) { return nullptr; }
void ScriptStepXML::DeserializeGoToObject(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeGoToObject(Node*) { return nullptr; }
void ScriptStepXML::DeserializeSetVariable(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeSetVariable(Node*) { return nullptr; }
void ScriptStepXML::DeserializeSendMail(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeSendMail(Node*) { return nullptr; }
void ScriptStepXML::DeserializeGoToRelatedRecord(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeGoToRelatedRecord(Node*) { return nullptr; }
void ScriptStepXML::DeserializeURL(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeURL(Node*) { return nullptr; }
void ScriptStepXML::DeserializeSetSelection(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeSetSelection(Node*) { return nullptr; }
void ScriptStepXML::DeserializeSpecifyTarget(Node*, int32_t, int16_t) {}
ScriptStepXML::Node* ScriptStepXML::SerializeSpecifyTarget(Node*, const DBFieldSpec&, int16_t) { return nullptr; }
void ScriptStepXML::DeserializeSetPersistentData(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeSetPersistentData(Node*) { return nullptr; }
void ScriptStepXML::DeserializeWindowOptions(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeWindowOptions(Node*) { return nullptr; }
void ScriptStepXML::DeserializeNewWindowHeader(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeNewWindowHeader(Node*) { return nullptr; }
void ScriptStepXML::DeserializeNewWindowFooter(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeNewWindowFooter(Node*) { return nullptr; }
void ScriptStepXML::DeserializeText(Node*, const unistring&, int16_t) {}
ScriptStepXML::Node* ScriptStepXML::SerializeText(Node*, bool, const unistring&, int16_t) { return nullptr; }
void ScriptStepXML::DeserializeLayoutReference(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeLayoutReference(Node*) { return nullptr; }
void ScriptStepXML::DeserializeTransitionAnimation(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeTransitionAnimation(Node*) { return nullptr; }
void ScriptStepXML::DeserializeSpecifySort(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeSpecifySort(Node*) { return nullptr; }
void ScriptStepXML::DeserializeSpecifyField(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeSpecifyField(Node*) { return nullptr; }
void ScriptStepXML::DeserializeRestore(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeRestore(Node*) { return nullptr; }
void ScriptStepXML::DeserializeBoolean(Node*, int64_t, uint32_t) {}
ScriptStepXML::Node* ScriptStepXML::SerializeBoolean(Node*, int64_t, uint32_t) { return nullptr; }
bool ScriptStepXML::DeserializeCalculation(Node*, int16_t, const unistring&) { return false; }
// Null means that nothing was written, and callers act on it: SerializeCallbackScriptParameter in
// the V2 form then deletes its wrapper.
ScriptStepXML::Node* ScriptStepXML::SerializeCalculation(Node*, DBDataType, int16_t, const unistring&) {
    return nullptr;
}
void ScriptStepXML::DeserializeFileNames(Node*, int16_t) {}
ScriptStepXML::Node* ScriptStepXML::SerializeFileNames(Node*, int16_t) { return nullptr; }
void ScriptStepXML::DeserializeList(Node*) {}
ScriptStepXML::Node* ScriptStepXML::SerializeList(Node*) { return nullptr; }

// What the forms share

std::unique_ptr<ObjectTransferBase> ScriptStepXML::MakeTransferObject(uint16_t type, DBCatalog* catalog) const {
    // Takes the version of this step so that nested objects follow the same format. The result is
    // null when no object is made for the type.
    std::unique_ptr<ObjectTransferBase> transfer = ObjectTransferServicesBase::CREATE(type, mVersion, nullptr);
    if (!transfer) return nullptr;
    transfer->SetCatalogs(catalog, nullptr);
    if (mStrings) transfer->SetStringsManager(mStrings);
    transfer->ReportCalculationsTo(mTransfer);
    return transfer;
}

std::unique_ptr<ObjectTransferBase> ScriptStepXML::MakeOccurrenceTransferObject() const {
    return MakeTransferObject(kObjectTransferType_TableOccurrences, &mList.GetFileUser().GetTableAliasCatalog());
}

unistring ScriptStepXML::GetStepUUIDText() const { return UUIDToTransferText(mList.GetUUID(mStep.GetDataKey(), true)); }

TFFileUser* ScriptStepXML::GetTFFileUser() const { return dynamic_cast<TFFileUser*>(&mList.GetFileUser()); }

void ScriptStepXML::MarkModified() { mStep.SetStateFlag(ScriptStep::kChanged, true); }

ScriptStepXML::Node* ScriptStepXML::AddParameter(Node* parent, View type) {
    Node* parameter = mXML->AddChild(kXMLEngine_Parameter_Tag, {}, parent);
    SetAttribute(kXMLEngine_type_Attribute, type, parameter);
    return parameter;
}

// Gives back the parent itself when nested. A caller that wants to undo must compare the result
// with the parent, or it would delete an element that it did not add.
ScriptStepXML::Node* ScriptStepXML::AddParameterIfTopLevel(Node* parent, View type) {
    return mTopLevel ? AddParameter(parent, type) : parent;
}

// Finds the first Parameter of the type, or null. With stopAtOther the search ends at the first
// sibling of another name, which keeps it within an unbroken run of parameters; otherwise such
// siblings are passed over.
ScriptStepXML::Node* ScriptStepXML::FindParameter(const Node* parent, View type, bool stopAtOther) const {
    if (!mXML || !parent) return nullptr;
    for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, parent); node; node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) {
            if (stopAtOther) return nullptr;
            continue;
        }
        const unistring found = Attribute(kXMLEngine_type_Attribute, node);
        if (!found.empty() && found.CaseInsensitiveEqual(type)) return node;
    }
    return nullptr;
}

// Falls back to the parent both when nested and when no such parameter exists, so the result is
// null only for a null parent.
ScriptStepXML::Node* ScriptStepXML::FindParameterOrSelf(Node* parent, View type) const {
    if (!mTopLevel) return parent;
    Node* parameter = FindParameter(parent, type);
    return parameter ? parameter : parent;
}

// Tells whether the step's flag means the opposite of the switch in the document. kNoInteract is
// inverted for every step, kOption for two steps only. The mask is compared as a whole, so joined
// flags do not match.
bool ScriptStepXML::IsInvertedSwitch(StepId id, uint32_t mask) {
    if (mask == StepFlag::kNoInteract) return true;
    return mask == StepFlag::kOption && (id == StepId::kPerformScriptOnServer || id == StepId::kConvertFile);
}

void ScriptStepXML::ApplySwitch(uint32_t mask, bool on) {
    if (IsInvertedSwitch(mStep.Id(), mask)) {
        mStep.SetFlag(mask, !on);
    } else if (mask == StepFlag::kHasSwitch) {
        // Set whatever `on` says, so this flag cannot tell the position of the switch.
        mStep.SetFlag(mask, true);
    } else {
        mStep.SetFlag(mask, on);
    }
    MarkModified();
}

bool ScriptStepXML::IsQuoted(View text) { return text.size() >= 2 && text.front() == u'"' && text.back() == u'"'; }

std::span<const ScriptStepXML::WindowSide> ScriptStepXML::WindowSides() {
    namespace Slot = StepSlot::Window;
    // Static, because the returned span only points at the table and would dangle if the table
    // ended with the call.
    static constexpr WindowSide kSides[] = {{kXMLEngine_left_Attribute, Slot::kLeft},
                                            {kXMLEngine_top_Attribute, Slot::kTop},
                                            {kXMLEngine_width_Attribute, Slot::kWidth},
                                            {kXMLEngine_height_Attribute, Slot::kHeight}};
    return kSides;
}

// Turns an id from a document straight into a key without looking for the object. Id 12 gives the
// key of serial 12; an id that is not above zero gives `none`, which ExtractScriptOfFile sets to
// KUnknown.
HBAbstractKey ScriptStepXML::KeyOfWrittenId(const unistring& id, const HBAbstractKey& none) {
    const int64_t serial = id.StringToNum();
    return serial > 0 ? HBAbstractKey::FromSerial(static_cast<uint64_t>(serial)) : none;
}

// Turns a filter name in comment marks into a quoted one. Two layouts are handled, one with a
// space before the opening mark and one with a space after it; text in neither layout comes back
// as it was.
unistring ScriptStepXML::UncommentFilterName(unistring text) {
    constexpr View kSpacedOpen = u" /*";
    constexpr View kPlainOpen = u"/* ";
    constexpr View kClose = u" */";
    if (!text.view().ends_with(kClose)) return text;
    if (text.view().starts_with(kSpacedOpen)) {
        text.ReplaceAll(kSpacedOpen, u"");
        text.ReplaceAll(kClose, u"");
        return ObjectTransferUtility::WrapInQuotes(text);
    }
    // The length test keeps the two marks from sharing one space. An opening mark, one space and a
    // closing mark make 5 characters, fewer than 3 + 3, and come back unchanged; without the test
    // the length 5 - 3 - 3 would wrap below zero.
    if (text.size() >= kPlainOpen.size() + kClose.size() && text.view().starts_with(kPlainOpen)) {
        return ObjectTransferUtility::WrapInQuotes(
            unistring(text.view().substr(kPlainOpen.size(), text.size() - kPlainOpen.size() - kClose.size())));
    }
    return text;
}

std::optional<bool> ScriptStepXML::ReadBoolean(View name, const Node* element) const {
    return ObjectTransferUtility::ReadBoolean(*mXML, element, name);
}

bool ScriptStepXML::IsTrue(View name, const Node* element) const { return ReadBoolean(name, element).value_or(false); }

std::optional<bool> ScriptStepXML::ReadBooleanAsWritten(View name, const Node* element) const {
    return ObjectTransferUtility::ReadBooleanAsWritten(*mXML, element, name);
}

ScriptStepXML::View ScriptStepXML::TrueFalse(bool value) {
    return value ? kXMLEngine_True_Value : kXMLEngine_False_Value;
}

const unistring& ScriptStepXML::Label(int64_t id) { return DBResource::GetResourceString(StringTable::kGeneral, id); }

unistring ScriptStepXML::Attribute(View name, const Node* element) const { return mXML->GetAttribute(name, element); }

int64_t ScriptStepXML::AttributeNumber(View name, const Node* element) const {
    return Attribute(name, element).StringToNum();
}

// Marks later elements that repeat `value` as read. An element is a repeat when name, id, type and
// position agree; other content is not compared. Earlier elements are not looked at, and `value`
// must not be null.
void ScriptStepXML::MarkRepeatsRead(const Node* value, const Node* wrapper) const {
    const auto repeats = [&](const Node* other) {
        if (!other || !other->name.CaseInsensitiveEqual(value->name)) return false;
        for (const View name : {kXMLEngine_id_Attribute, kXMLEngine_type_Attribute, kXMLEngine_position_Attribute}) {
            if (Attribute(name, other) != Attribute(name, value)) return false;
        }
        return true;
    };
    if (wrapper) {
        for (const Node* later = wrapper->next; later; later = later->next) {
            // Only the first child of that name in each later wrapper is compared, but a match
            // marks the whole wrapper.
            if (repeats(mXML->GetNextChildByName(value->name, later))) mXML->MarkReadWhole(later);
        }
    } else {
        for (const Node* later = value->next; later; later = later->next) {
            if (repeats(later)) mXML->MarkReadWhole(later);
        }
    }
}

// Does nothing without an element, so callers can pass on a node that may be null.
void ScriptStepXML::SetAttribute(View name, View value, Node* element) const {
    if (element) mXML->SetAttribute(name, value, element);
}

void ScriptStepXML::SetNumberAttribute(View name, int64_t value, Node* element) const {
    SetAttribute(name, unistring::NumToString(value), element);
}

}  // namespace Zelto
