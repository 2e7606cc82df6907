#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "basekit/core/BlobProxy.h"
#include "basekit/core/Error.h"
#include "basekit/core/QuadChar.h"
#include "datacore/calc/DBDataType.h"
#include "datacore/resource/DBResource.h"
#include "datacore/store/HBPosition.h"
#include "engine/script/StepFlags.h"
#include "engine/script/StepId.h"

namespace Zelto {

class DBCalcFormula;
class DBCatalogItemList;
class DBFieldSpec;
class DBRequestSet;
class DBSortSpec;
class FileFilterSpec;
class PDFSettings;
class PageFormatCommon;
class PrintSettingsCommon;
class ScriptStepParameter;
class SwapIStream;
class SwapOStream;
class TFExportOptions;
class TFImportOptions;
class TFLayout;
class TFTranslationProfile;
class Task;
class Text;
class UniversalPath;
struct RecoverInfo;

/// One line of a script, or the action of a button or a menu item: a small fixed record, and a key to whatever else the
/// step needs. That data lives in the item list that owns the step (`list` below), in numbered slots and a few fixed
/// entries; one slot may hold a value of each kind at once. Getters give an empty value when nothing is stored.
///
/// A plain value: a copy refers to the same stored data. Not thread-safe.
class ScriptStep {
public:
    /// Bits of namespace StepFlag.
    using StepFlags = uint32_t;

    /// State that is never stored.
    enum StateFlags : uint32_t {
        kChanged = 0x1,
        kMadeForMenuCommand = 0x100,
    };

    /// What a plug-in step stores of its plug-in.
    struct ExternalInfo {
        enum ParameterKind : uint8_t { kNone, kCalculation, kBoolean, kList };

        QuadChar plugInID;
        std::array<ParameterKind, 10> parameterKinds{};
    };

    /// A field that a step names and, when its repetition is calculated, that calculation.
    using FieldReference = std::pair<DBFieldSpec, RefCountedObjPtr<DBCalcFormula>>;

    static constexpr size_t kRecordSize = 28;

    // Slots that mean the same in every step that uses them.
    static constexpr int16_t kJumpSlot = 0;                ///< Number: see ScanScript.
    static constexpr int16_t kVariableNameSlot = 0;        ///< Text: the variable that the step sets.
    static constexpr int16_t kVariableRepetitionSlot = 2;  ///< Calculation: the repetition of that variable.
    static constexpr int16_t kAnimationSlot = 6;           ///< List value: the layout transition.
    static constexpr int16_t kTargetRepetitionSlot = 10;   ///< Calculation: the repetition of the inline field.
    static constexpr int16_t kTargetVariableSlot = 32;     ///< Text: the name of a variable that is the inline field.
    static constexpr int16_t kHiddenStepsCountSlot = 50;   ///< Text: how many steps a collapsed block hides.

    // Identity and state. Setters mark the step changed unless they say otherwise.

    /// The same for a disabled step as for an enabled one.
    StepId Id() const { return static_cast<StepId>(mSignedId < 0 ? -mSignedId : mSignedId); }
    /// Keeps the step enabled or disabled.
    void SetId(StepId id);
    /// The id as it is stored: negative for a disabled step.
    int16_t GetSignedID() const { return mSignedId; }
    void SetSignedID(int16_t id);
    bool IsStepEnabled() const { return mSignedId >= 0; }
    void SetStepEnabled(bool enabled);

    bool IsStepIDValid() const { return mSignedId > -kStepIdCount && mSignedId < kStepIdCount; }
    static bool IsStepIDObsolete(StepId id);
    /// Also true for an import or export of a file type that is no longer supported.
    bool IsStepObsolete(const DBCatalogItemList& list) const;
    /// Whether the step steers the running of scripts.
    bool IsStepScriptFlow() const;

    /// The step's list choice (StepChoices.h), a plug-in's step number, or the index that a control step jumps to.
    int16_t GetExternalID() const { return mExternalId; }
    void SetExternalID(int16_t id);
    /// The same field, as the steps that print use it.
    uint16_t GetDocPrintType() const { return static_cast<uint16_t>(mExternalId); }
    void SetDocPrintType(uint16_t type);
    QuadChar GetPlugInID() const { return mPlugInId; }
    void SetPlugInID(QuadChar id);

    StepFlags GetFlags() const { return mFlags; }
    /// Whether any of the bits is set.
    bool Has(StepFlags bits) const { return (mFlags & bits) != 0; }
    void SetFlag(StepFlags bits, bool on);
    void SetFlags(StepFlags flags);
    void ClearKeyFlags() { SetFlag(StepFlag::kKeyFlags, false); }
    bool HasState(StateFlags bits) const { return (mState & bits) != 0; }
    /// Does not mark the step changed.
    void SetStateFlag(StateFlags bits, bool on);

    /// Forgets the id, the external id, the flags and the keys. Stored data is not touched.
    void Clear();
    /// Drops the flags, the references and the stored data, and applies the defaults of the step's id.
    void ClearAll(DBCatalogItemList& list);
    /// Gives the step the options with which a new one of its id starts.
    void InitDefaultValue(DBCatalogItemList& list);

    // Texts

    unistring GetName() const { return GetName(Id(), true, mPlugInId, mExternalId); }
    /// Without `asStep`, the name under which a button offers the action. These take the id as a disabled step stores
    /// it too, negated: its texts are those of the magnitude.
    static unistring GetName(StepId id, bool asStep = true, QuadChar plugInID = {}, int16_t externalID = 0);
    static const unistring& GetDescription(StepId id);
    static const unistring& GetCategory(StepId id);

    /// The editor's parameters of the step.
    void GetParameters(DBCatalogItemList& list, std::vector<std::shared_ptr<ScriptStepParameter>>& parameters,
                       int mode);
    /// The step's line in the editor. The layout plays no part.
    void GetDisplayString(const DBCatalogItemList& list, unistring& line, bool flag, const TFLayout* layout,
                          bool fullMode) const;
    /// The step as listings show it: its name, and its options in brackets. Passwords and keys are masked.
    void GetPrintText(const DBCatalogItemList& list, Text& text) const;

    // Joining the pieces of a text. An empty value adds nothing; any other is set off from what stands before it by the
    // separator (0 for none) and a blank. A label stands directly before its value; `{}` is no label.

    /// The usual limit for a calculation in a line, in UTF-16 units. A limit of 0 never cuts.
    static constexpr size_t kMaxCalcLength = 255;

    static void AppendString(unistring& line, const unistring& value, ResourceId label = {}, char16_t separator = u';');
    /// Puts `labelSeparator` and a blank between the label and the value.
    static void AppendStringAndLabel(unistring& line, const unistring& value, ResourceId label,
                                     char16_t separator = u';', char16_t labelSeparator = u':');
    /// The value keeps its face and takes the font, size and colour of `text`. Tells whether it added anything.
    static bool AppendText(Text& text, const Text& value, const unistring& label, bool quoted, char16_t separator);
    static bool AppendText(Text& text, const Text& value, ResourceId label = {}, bool quoted = false,
                           char16_t separator = u';');
    static void AppendString(Text& text, const unistring& value, const unistring& label, bool quoted,
                             char16_t separator);
    static void AppendString(Text& text, const unistring& value, ResourceId label = {}, bool quoted = false,
                             char16_t separator = u';');

    /// A text constant that is cut keeps its closing quote.
    unistring GetCalcString(const DBCatalogItemList& list, int16_t slot, size_t maxLength = kMaxCalcLength) const;
    /// Adds nothing where the step's options leave the calculation unused.
    void AppendCalcString(const DBCatalogItemList& list, unistring& line, ResourceId label, int16_t slot,
                          size_t maxLength = kMaxCalcLength, bool withoutLineBreaks = false) const;
    void AppendCalcStringWithoutCR(const DBCatalogItemList& list, unistring& line, ResourceId label, int16_t slot,
                                   size_t maxLength = kMaxCalcLength) const;
    void AppendScriptParameterString(const DBCatalogItemList& list, unistring& line, ResourceId label, int16_t slot,
                                     size_t maxLength = kMaxCalcLength, bool withoutLineBreaks = false) const;
    /// A mask in place of the calculation, when there is one.
    void AppendPasswordString(const DBCatalogItemList& list, unistring& line, ResourceId label, int16_t slot) const;
    /// Tells whether it added anything.
    bool AppendCalcText(const DBCatalogItemList& list, Text& text, ResourceId label, int16_t slot,
                        char16_t separator = u';', const unistring& labelSuffix = {}) const;
    void AppendWindowNameCalc(const DBCatalogItemList& list, unistring& line, ResourceId label, int16_t slot) const;
    void AppendWindowNameCalc(const DBCatalogItemList& list, Text& text, ResourceId label, int16_t slot) const;

    /// The options that the flags and the external id stand for. Without a list, those that need one are left out.
    void AppendFlags(unistring& line, bool printForm, const DBCatalogItemList* list) const;

    // The names of what the step refers to. An Error is that of the matching check below, or kCommandUnavailable for an
    // option that the compatibility mode rules out, which `withNote` also says in the text.

    unistring GetFieldName(const DBCatalogItemList& list, const DBFieldSpec& field) const;
    Error AppendFieldName(const DBCatalogItemList& list, unistring& line, char16_t separator = u';') const;
    /// Underlined. An empty `field` stands for the inline reference.
    void AppendFieldName(const DBCatalogItemList& list, Text& text, const DBFieldSpec& field, ResourceId label = {},
                         char16_t separator = u';') const;
    Error AppendIndexFieldName(const DBCatalogItemList& list, unistring& line, int16_t slot,
                               char16_t separator = u';') const;
    void AppendRepetition(const DBCatalogItemList& list, const DBFieldSpec& field, unistring& line) const;
    void AppendRepetition(const DBCatalogItemList& list, const DBFieldSpec& field, Text& text) const;
    /// Replaces `line` when the slot has a calculation.
    void GetRepetitionString(const DBCatalogItemList& list, unistring& line, int16_t slot) const;
    void AppendTableName(const DBCatalogItemList& list, unistring& line) const;
    Error AppendBaseTableName(const DBCatalogItemList& list, unistring& line, bool withLabel) const;
    void AppendFileNameOnly(const DBCatalogItemList& list, unistring& line) const;
    Error AppendFileName(const DBCatalogItemList& list, unistring& line, bool withNote) const;
    /// Every path of the slot, in full.
    void AppendFileName(const DBCatalogItemList& list, Text& text, ResourceId label, int16_t slot, bool withNote) const;
    void AppendFileReference(const DBCatalogItemList& list, unistring& line) const;
    void GetFileReferenceName(const DBCatalogItemList& list, unistring& name) const;
    void AppendTextData(const DBCatalogItemList& list, unistring& line, int16_t slot, bool cut) const;
    void AppendDeviceOptions(const DBCatalogItemList& list, unistring& line, bool withTypeList) const;
    /// May open the file that holds the script.
    Error AppendScriptName(const DBCatalogItemList& list, unistring& line, bool nameOnly, bool noCheck) const;
    Error AppendScriptName(const DBCatalogItemList& list, unistring& line, StepFlags scriptFlag, int16_t scriptSlot,
                           StepFlags fileFlag, int16_t fileSlot, bool nameOnly, bool noCheck) const;
    /// `currentLayout`, which may be null, lends its name while it is being edited.
    Error AppendLayoutName(const DBCatalogItemList& list, unistring& line, const TFLayout* currentLayout) const;
    Error AppendAnimationName(const DBCatalogItemList& list, unistring& line, bool withNote, bool withLabel) const;
    void AppendMenuSetName(const DBCatalogItemList& list, unistring& line) const;
    void AppendPrivilegeName(const DBCatalogItemList& list, unistring& line) const;

    // Descriptions of the options of particular steps

    void AppendDefaultDisplayString(const DBCatalogItemList& list, bool printForm, unistring& line) const;
    /// The parameters of a plug-in step: all of them, or the essential ones.
    void AppendExternalStepInfo(const DBCatalogItemList& list, unistring& line, bool allParameters) const;
    Error AppendWebViewerString(const DBCatalogItemList& list, unistring& line, bool withNote) const;
    void AppendInstallMonitorRegionDisplayString(const DBCatalogItemList& list, unistring& line) const;
    void AppendInstallLocalNotificationDisplayString(const DBCatalogItemList& list, unistring& line) const;
    void GetVariableStringWithStoreIndex(const DBCatalogItemList& list, unistring& variable, int16_t nameSlot,
                                         int16_t repetitionSlot) const;
    void GetPersistentDataString(const DBCatalogItemList& list, unistring& name) const;
    void GetDisplayFindReplace(const DBCatalogItemList& list, unistring& line) const;
    /// The labels of the file and of the parameter of a trigger's script.
    static void GetTriggerStrings(unistring& fileLabel, unistring& parameterLabel);
    void AppendSortSpec(const DBCatalogItemList& list, Text& text) const;
    void AppendFindRequests(const DBCatalogItemList& list, Text& text) const;
    void AppendPDFSpec(const DBCatalogItemList& list, Text& text, bool withPageRange) const;
    void AppendFileFilterSpec(const DBCatalogItemList& list, Text& text) const;
    void GetPrintFindReplace(const DBCatalogItemList& list, Text& brackets, Text& secondLine) const;
    void GetPrintShowCustomDialog(const DBCatalogItemList& list, Text& text) const;

    // Checks for options that are incomplete, or that refer to what no longer exists. Each passes the steps that it
    // does not concern. A disabled step is checked like an enabled one.

    bool HasProblemInOptions(const DBCatalogItemList& list) const;
    Error CheckForCommonIssuesInTopSteps(const DBCatalogItemList& list) const;
    Error CheckFieldReference(const DBCatalogItemList& list) const;
    Error CheckIndexFieldReference(const DBCatalogItemList& list, int16_t slot) const;
    Error CheckLayoutReference(const DBCatalogItemList& list) const;
    Error CheckScriptReference(const DBCatalogItemList& list) const;
    Error CheckScriptReferenceWithStorePosition(const DBCatalogItemList& list, StepFlags scriptFlag, int16_t scriptSlot,
                                                StepFlags fileFlag, int16_t fileSlot) const;
    Error CheckCallbackScriptReference(const DBCatalogItemList& list) const;
    Error CheckStandardCalculations(const DBCatalogItemList& list) const;
    Error CheckStandardCalculationsWithStorePosition(const DBCatalogItemList& list, int16_t slot) const;
    Error CheckCalculation(const DBCatalogItemList& list, int16_t slot, bool required) const;
    Error CheckIfCalculation(const DBCatalogItemList& list) const;
    Error CheckFileBasedSteps(const DBCatalogItemList& list) const;

    // Options and run modes of each id

    /// The flags that are options of the step; 0 for an unknown id.
    StepFlags GetApplicableOptions() const;
    /// With `forXML`, those that the classic step XML writes.
    static StepFlags GetApplicableOptions(StepId id, bool forXML);
    /// The RunMode bits in which steps of this id can run.
    static uint32_t GetUnstoredStepOptions(StepId id);

    /// The RunMode against which the editor checks steps, for the whole process; RunMode::kAll for no check.
    static void SetCompatibilityMode(uint32_t mode);
    static uint32_t GetCompatibilityMode();
    // Each is true when a check is made and includes that mode.
    static bool IsServerCompatible();
    static bool IsCustomWebCompatible();
    static bool IsWebCanvasCompatible();
    static bool IsWebCompatible();

    // The data key

    /// The key below which the step's data lies in its list; KNull while it has none.
    const HBAbstractKey& GetDataKey() const { return mPrefixedKey.empty() ? mKey : mPrefixedKey; }
    bool HasDataKey() const { return !GetDataKey().empty(); }
    /// Has the list give the step a key when it has none.
    const HBAbstractKey& MakeDataKey(DBCatalogItemList& list);
    /// Drops the prefix.
    void SetDataKey(const HBAbstractKey& key);
    void ClearDataKey() { SetDataKey(KNull); }
    /// For a step that is part of another item: its data then lies below that item's key. The prefix is not stored.
    void SetDataKeyPrefix(const HBAbstractKey& prefix);

    /// The node of the step's data, for records that store themselves; a null position while the step has no key.
    HBPosition GetDataNode(const DBCatalogItemList& list) const;
    HBPosition MakeDataNode(DBCatalogItemList& list);
    /// Whether some slot has that entry.
    bool HasProperty(const DBCatalogItemList& list, const HBAbstractKey& property) const;
    /// Whether anything is stored beyond the step's identity.
    bool HasAnyProperty(const DBCatalogItemList& list) const;

    // The inline reference, which holds one field or one key

    /// Its bytes, for records that store a step in a form of their own.
    std::span<const uint8_t> GetReferenceBytes() const { return mReference; }
    std::span<uint8_t> GetReferenceBytes() { return mReference; }
    /// The key as it stands, whatever the flags say it is; KNull in a new step.
    HBAbstractKey GetReferenceKey() const { return HBAbstractKey::FromStored({mReference.data(), mReference.size()}); }
    /// Sets no flag and does not mark the step changed.
    void SetReferenceKey(const HBAbstractKey& key);
    void SetLayoutKey(const HBAbstractKey& key);
    void SetMenuSetKey(const HBAbstractKey& key) { SetLayoutKey(key); }
    void SetScriptKey(const HBAbstractKey& key);
    void SetPrivilegeKey(const HBAbstractKey& key) { SetReferenceKey(key); }

    // Fields. Slot 0 is the inline reference; other slots set no flag.

    DBFieldSpec GetFieldSpec() const;
    DBFieldSpec GetFieldSpec(const DBCatalogItemList& list, int16_t slot) const;
    void SetFieldSpec(const DBFieldSpec& field);
    void SetFieldSpec(DBCatalogItemList& list, const DBFieldSpec& field, int16_t slot);
    /// Whether the reference stands for a script variable.
    static bool IsVariable(const DBFieldSpec& field);

    /// Appends the fields of the inline reference, of the slots and of their calculations.
    void GetFieldReferences(const DBCatalogItemList& list, std::vector<FieldReference>& references) const;
    /// Whether the inline reference, the sort order, the find requests or a calculation name `field` (any field, for
    /// KUnknown) through one of `tables`.
    bool FindFieldReference(const DBCatalogItemList& list, std::span<const HBAbstractKey> tables,
                            const HBAbstractKey& field) const;

    // Calculations

    /// An empty formula removes the calculation. When it does not parse, nothing changes.
    Error SetCalculation(DBCatalogItemList& list, const HBAbstractKey& table, const Text& formula, DBDataType type,
                         int16_t slot);
    /// Stores the calculation that is just that field.
    Error SetCalculation(DBCatalogItemList& list, const HBAbstractKey& table, const DBFieldSpec& field, int16_t slot);
    void ClearCalculation(DBCatalogItemList& list, int16_t slot);
    /// Null when there is none.
    RefCountedObjPtr<DBCalcFormula> GetCalculation(const DBCatalogItemList& list, int16_t slot) const;
    /// Having no calculation is no error: the text is then empty, and `table` is left alone.
    Error GetCalculationText(const DBCatalogItemList& list, HBAbstractKey& table, Text& text, int16_t slot) const;
    Error GetCalculationString(const DBCatalogItemList& list, unistring& text, int16_t slot) const;
    /// Leaves the calculations able to run, but no longer readable.
    void StripAllCalculationText(DBCatalogItemList& list);
    bool CalculationUsesField(const DBCatalogItemList& list, std::span<const HBAbstractKey> tables,
                              const HBAbstractKey& field) const;

    // Texts and numbers

    /// An empty text removes the entry.
    void SetTextData(DBCatalogItemList& list, const unistring& text, int16_t slot);
    unistring GetTextData(const DBCatalogItemList& list, int16_t slot) const;
    /// A number kept as the slot's text.
    void SetTextData(DBCatalogItemList& list, int64_t number, int16_t slot);
    void GetTextData(const DBCatalogItemList& list, int64_t& number, int16_t slot) const;
    /// The variable that the step sets, with its repetition in square brackets unless that is 1.
    unistring GetVariableString(const DBCatalogItemList& list) const;

    /// List values and numbers set no flag and do not mark the step changed.
    void SetListValue(DBCatalogItemList& list, int16_t slot, int32_t value);
    /// kDataMissing, with `value` left alone, when none is stored.
    Error GetListValue(const DBCatalogItemList& list, int16_t slot, int32_t& value) const;
    int32_t GetListValueOr(const DBCatalogItemList& list, int16_t slot, int32_t fallback) const;

    template <StorableNumber T>
    void SetNumericData(DBCatalogItemList& list, T value, int16_t slot) {
        MakeDataNode(list).PutSwapped(HBInt16Key(slot) + KUnique, value);
    }
    /// `value` is 0 when none is stored. Answers whether the step has a data key.
    template <StorableNumber T>
    bool GetNumericData(const DBCatalogItemList& list, T& value, int16_t slot) const {
        value = T{};
        GetDataNode(list).GetSwapped(HBInt16Key(slot) + KUnique, value);
        return HasDataKey();
    }
    /// Whether a number is stored in the slot, which the getters cannot tell from a stored 0.
    bool HasNumericData(const DBCatalogItemList& list, int16_t slot) const {
        return GetDataNode(list).Exists(HBInt16Key(slot) + KUnique);
    }
    /// `step.GetNumericData<bool>(list, kSlot)`
    template <StorableNumber T>
    T GetNumericData(const DBCatalogItemList& list, int16_t slot) const {
        T value;
        GetNumericData(list, value, slot);
        return value;
    }

    /// Moves the media player's presentation choice from the slot where older steps kept it.
    void UpdateAVPlayerPresentationPos(DBCatalogItemList& list);

    // Keys

    void SetTableAliasKey(DBCatalogItemList& list, const HBAbstractKey& key, int16_t slot);
    /// KUnknown when there is none.
    HBAbstractKey GetTableAliasKey(const DBCatalogItemList& list, int16_t slot) const;
    void SetTableAliasesKey(DBCatalogItemList& list, std::span<const HBAbstractKey> keys, int16_t slot);
    std::vector<HBAbstractKey> GetTableAliasesKey(const DBCatalogItemList& list, int16_t slot) const;
    void SetScriptsKey(DBCatalogItemList& list, std::span<const HBAbstractKey> keys, int16_t slot);
    std::vector<HBAbstractKey> GetScriptsKey(const DBCatalogItemList& list, int16_t slot) const;

    /// The data source of another file; KNull for none.
    void SetFileReferenceKey(DBCatalogItemList& list, const HBAbstractKey& key);
    HBAbstractKey GetFileReferenceKey(const DBCatalogItemList& list) const;

    /// A further script or data source, kept as a text constant in a calculation slot while `flag` is set.
    void SetScriptKeyWithStorePosition(DBCatalogItemList& list, StepFlags flag, int16_t slot, const HBAbstractKey& key);
    HBAbstractKey GetScriptKeyWithStorePosition(const DBCatalogItemList& list, StepFlags flag, int16_t slot) const;
    void SetFileReferenceKeyWithStorePosition(DBCatalogItemList& list, StepFlags flag, int16_t slot,
                                              const HBAbstractKey& key);
    HBAbstractKey GetFileReferenceKeyWithStorePosition(const DBCatalogItemList& list, StepFlags flag,
                                                       int16_t slot) const;

    // Paths

    /// An empty list removes the entry.
    void SetUniversalPathList(DBCatalogItemList& list, const std::vector<UniversalPath>& paths, int16_t slot);
    /// Leaves `paths` alone when the step has none. With `expand`, variables are replaced by their values.
    void GetUniversalPathList(const DBCatalogItemList& list, std::vector<UniversalPath>& paths, int16_t slot,
                              bool expand) const;

    // Whole records. The getters leave their argument alone unless StepFlag::kSpecification is set.

    void SetSortSpec(DBCatalogItemList& list, const DBSortSpec& order);
    void GetSortSpec(const DBCatalogItemList& list, DBSortSpec& order) const;
    void SetPageFormatSpec(DBCatalogItemList& list, PageFormatCommon& format);
    void GetPageFormatSpec(const DBCatalogItemList& list, PageFormatCommon& format) const;
    void SetPrintSpec(DBCatalogItemList& list, PrintSettingsCommon& settings);
    void GetPrintSpec(const DBCatalogItemList& list, PrintSettingsCommon& settings) const;
    void SetFindRequestSet(DBCatalogItemList& list, const DBRequestSet& requests);
    void GetFindRequestSet(const DBCatalogItemList& list, DBRequestSet& requests) const;
    void SetExportSpec(DBCatalogItemList& list, const TFExportOptions& options);
    void GetExportSpec(const DBCatalogItemList& list, TFExportOptions& options) const;
    void SetImportSpec(DBCatalogItemList& list, const TFImportOptions& options);
    void GetImportSpec(const DBCatalogItemList& list, TFImportOptions& options) const;

    /// The format of an import or an export, or the data source of Execute SQL.
    void SetProfile(DBCatalogItemList& list, const TFTranslationProfile& profile);
    /// Null when the step has none.
    std::unique_ptr<TFTranslationProfile> GetProfile(const DBCatalogItemList& list) const;
    /// Without a profile, no type for Export Records and any type for other steps.
    QuadChar GetProfileType(const DBCatalogItemList& list) const;
    /// Leaves the flags as they are.
    void DeleteProfile(DBCatalogItemList& list);

    /// The options of Insert File; false for any other step.
    bool SetFileFilterSpec(DBCatalogItemList& list, const FileFilterSpec& spec);
    bool GetFileFilterSpec(const DBCatalogItemList& list, FileFilterSpec& spec) const;
    /// These do nothing: the PDF options of a step are ordinary calculations and numbers (see PDFSettings).
    void GetPDFSettings(const DBCatalogItemList& /*list*/, PDFSettings& /*settings*/) const {}
    void SetPDFSettings(DBCatalogItemList& /*list*/, const PDFSettings& /*settings*/) {}

    void SetBlob(DBCatalogItemList& list, BlobProxy bytes);
    ByteBuffer GetBlob(const DBCatalogItemList& list) const;
    void SetExternalInfo(DBCatalogItemList& list, const ExternalInfo& info);
    ExternalInfo GetExternalInfo(const DBCatalogItemList& list) const;

    // Stored forms. A writer tells whether the stream is still good; a reader, whether it was good before the record.

    /// The record of a script's step list, kRecordSize bytes long.
    bool Write(SwapOStream& out, DBCatalogItemList& list);
    bool Read(SwapIStream& in, const DBCatalogItemList& list);
    bool WriteForCustomMenu(SwapOStream& out, DBCatalogItemList& list);
    bool ReadForCustomMenu(SwapIStream& in, const DBCatalogItemList& list);
    /// Reverses the byte order of the id, the external id and the flags.
    void SwapMembers();

    /// Replaces damaged keys and clears the flags that pointed at them. Tells whether it changed anything.
    bool DoRecover(Task& task, RecoverInfo& info, DBCatalogItemList& list);

private:
    void MarkChanged() { mState |= kChanged; }
    /// The node of the data when `flag` is set, else a null position.
    HBPosition GetDataNodeIf(StepFlags flag, const DBCatalogItemList& list) const;
    void SetKeyAsCalculation(DBCatalogItemList& list, StepFlags flag, int16_t slot, const HBAbstractKey& key);
    HBAbstractKey GetKeyFromCalculation(const DBCatalogItemList& list, int16_t slot) const;
    void StorePlugInID(DBCatalogItemList& list);
    void LoadPlugInID(const DBCatalogItemList& list);

    static uint32_t m_Compatibility;

    HBAbstractKey mKey;
    HBAbstractKey mPrefixedKey;
    std::array<uint8_t, 14> mReference{};
    int16_t mSignedId = 0;
    int16_t mExternalId = 0;
    StepFlags mFlags = 0;
    uint32_t mState = 0;
    QuadChar mPlugInId;
};

}  // namespace Zelto
