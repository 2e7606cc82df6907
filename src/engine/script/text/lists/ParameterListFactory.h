#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/script/ScriptStep.h"
#include "engine/script/text/lists/ParameterDeclarations.h"
#include "engine/script/text/parameters/BoolParameter.h"
#include "engine/script/text/parameters/CalcParameter.h"
#include "engine/script/text/parameters/LabelParameter.h"
#include "engine/script/text/parameters/ListParameter.h"
#include "engine/script/text/parameters/ScriptPickerDialogParameter.h"

namespace Zelto {

class TF_XML;

/// Builds the parameters with which the script editor shows one step. Each builder appends to the list and returns
/// what it made, for the caller to adjust; a fault that it meets becomes that parameter's problem. Building stores the
/// defaults that the step lacks, and clears flags whose data are missing. Not thread-safe.
class ParameterListFactory {
public:
    using Parameters = std::vector<std::shared_ptr<ScriptStepParameter>>;
    using BoolPtr = std::shared_ptr<BoolParameter>;
    using DialogPtr = std::shared_ptr<DialogParameter>;
    using LabelPtr = std::shared_ptr<LabelParameter>;
    using ListPtr = std::shared_ptr<ListParameter>;
    using Choices = std::initializer_list<Declare::Choice>;

    /// Any other number gives the full lists.
    enum Mode : int {
        kFull = 0,
        kBrief = 1,   ///< Without the options that only make sense in a running script, such as pausing.
        kButton = 3,  ///< Brief, and Perform Script also says what becomes of the script that is running.
    };

    ParameterListFactory(ScriptStep* step, DBCatalogItemList* list, int mode) : mStep(step), mList(list), mMode(mode) {}

    /// Starts an empty list for another step.
    void Reset(ScriptStep* step, DBCatalogItemList* list, int mode);
    /// Appends the step's parameters, through the list that FindStepList gives for its id. Never clears the list first.
    void GenerateParameters();
    /// Empties the list; the pool keeps the factory's storage.
    void ClearParameters() { mParameters.clear(); }
    const Parameters& GetParameters() const { return mParameters; }

    /// The list of one step id: appends that step's parameters through the builders below.
    using StepList = void (*)(ParameterListFactory& factory);
    /// Null for an id without parameters, and for ids outside 1 to 246. The table lies with the lists of the steps
    /// (StepListTable.cpp), so that a family of steps can be added without touching the factory.
    static StepList FindStepList(StepId id);

    /// Without it, plug-in steps have no parameters. It must live until it is replaced.
    static void SetXMLSupport(TF_XML* xml) { sXMLSupport = xml; }

    // Texts

    static unistring WrapInLocalizedSmartQuotes(const unistring& text);
    static void WrapInLocalizedSmartQuotes(Text& text);
    /// Drops trailing colons and blanks, but never the first character.
    static unistring RemoveTrailingColonForLabel(const unistring& label);
    static unistring RemoveTrailingColonForLabel(ResourceId label);
    /// The name of `value` as the choice of a step with that id and those flags; empty when it has none. `withPrefix`
    /// labels the source of Insert from Device.
    static unistring GetMenuSelectionValue(StepId id, uint16_t value, uint32_t flags, bool withPrefix);
    /// The name of the kind of window that the WindowStyle bits describe.
    static ResourceId GetWindowStyleString(uint32_t style);
    /// Whether the step exports to a file type that the compatibility mode rules out.
    static bool Specialized_IsNotCompatibile(const ScriptStep& step, const DBCatalogItemList& list);

    // The step

    ScriptStep& Step() const { return *mStep; }
    DBCatalogItemList& List() const { return *mList; }
    StepId Id() const { return mStep->Id(); }
    bool Has(uint32_t flags) const { return mStep->Has(flags); }
    int16_t Selection() const { return mStep->GetExternalID(); }
    bool IsBrief() const { return mMode == kBrief || mMode == kButton; }
    /// A calculation as a line shows it; empty when the step's options leave it unused.
    unistring CalcText(int16_t slot, ResourceId label = {}, size_t maxLength = ScriptStep::kMaxCalcLength) const;
    /// The list value of the slot, which first becomes `value` when none is stored.
    int32_t StoreDefault(int16_t slot, int32_t value);
    /// Whether steps are checked against one of these RunMode bits.
    static bool IsCheckedFor(uint32_t modes);
    /// Whether the mode word has that bit, as it also does when no check is made.
    static bool ModeIncludes(uint32_t mode) { return (ScriptStep::GetCompatibilityMode() & mode) != 0; }

    // What Print to PDF checks before it shows its options, which it drops when their data are missing

    /// Whether the slot's formula holds more than blanks.
    bool HasCalculationText(int16_t slot) const;
    /// Whether the field reference of the slot names a field, or a variable with a name.
    bool HasTargetAt(int16_t slot) const;
    /// The same for the inline reference.
    bool HasFirstTarget() const;
    bool HasPathList() const;

    /// Binds the parameter, unless it is a list, and numbers it by its place unless it has an id. Ignores null.
    void AppendParameter(std::shared_ptr<ScriptStepParameter> parameter);
    /// Has a reset of the parameter clear `flag`.
    void ResetByFlag(ScriptStepParameter& parameter, uint32_t flag) const;
    void Append_NOT_IMPLEMENTED() {}

    // Switches

    BoolPtr AppendBoolean(const Declare::Switch& declared);
    /// "Reference": a file is not stored, only its path.
    BoolPtr AppendBoolean_StoreRefNOTCOMPATIBLE();
    /// For the bits `selectionMask` of the external id.
    BoolPtr AppendBoolean_SetStepValueVariant(const Declare::Switch& declared, uint32_t selectionMask);
    BoolPtr AppendWithDialogSwitch(bool byDefault = true);
    /// "With dialog" where the dialog only asks whether to go on.
    BoolPtr AppendConfirmationSwitch(bool byDefault = true);
    BoolPtr AppendSelectAllSwitch(Declare::Importance importance = Declare::Importance::kOptional);
    BoolPtr AppendCreateFoldersSwitch(bool byDefault = false);
    BoolPtr AppendVerifyCertificatesSwitch();
    /// The whole list of a step that turns something on or off.
    void AppendOnOffSwitch();

    // Labels. An empty text makes none, and gives null.

    LabelPtr AppendLabel(const unistring& text, bool incompatible = false, bool marked = false);
    LabelPtr AppendLabel(ResourceId text, bool incompatible = false);
    /// "Label: value". Without `evenWhenEmpty`, only when there is a value.
    LabelPtr AppendLabel(const Declare::Label& label, const unistring& value, bool evenWhenEmpty = false);
    LabelPtr AppendStandardCalcAsLabel(const Declare::Label& label, int16_t slot, bool evenWhenEmpty = false);
    /// The step's first text, in quotes.
    LabelPtr AppendStandardTextAsLabel(const Declare::Label& label, bool evenWhenEmpty = false);
    LabelPtr AppendLabelAndCheckCalc(const unistring& text, int16_t slot, bool incompatible, bool marked);
    LabelPtr AppendScriptParamAsLabel(const Declare::Label& label, int16_t slot, bool evenWhenEmpty = false);
    /// With `asCalculation`, also when the step has no repetition.
    LabelPtr AppendRepetitionLabel(bool asCalculation);
    /// Only while the step uses its stored options.
    void AppendRestoreLabel();

    // Lists

    /// For the external id; always shown.
    ListPtr AppendChoiceList(const Declare::Label& label, int32_t byDefault, Choices choices, ResourceId popover = {});
    ListPtr AppendValueList(const Declare::ValueList& declared, Choices choices);
    ListPtr AppendFixedTextList(const Declare::Label& label, const unistring& text, ResourceId popover = {},
                                Declare::Importance importance = Declare::Importance::kAlways);
    static void AddChoice(ListParameter& list, int32_t value, const unistring& text);

    // Dialogs. Those with a check box are optional: their flag says that they are in use, and a reset clears it.

    DialogPtr AppendDialog(ScriptStepParameter::ParameterDialogType type, const Declare::Dialog& declared);
    /// Without a flag, it is there when the step has any calculation.
    DialogPtr AppendCalcDialog(Declare::Dialog declared);
    DialogPtr AppendCalcDialog_withCheckbox(const Declare::Dialog& declared);
    DialogPtr AppendFieldPickerDialog(const Declare::Dialog& declared);
    /// Its popover names what the check box turns on, for each step, unless `declared` gives one.
    DialogPtr AppendFieldPickerDialog_GotoFieldCheckbox(Declare::Dialog declared = {});
    DialogPtr AppendTargetPickerDialog(const Declare::Dialog& declared);
    DialogPtr AppendTargetPickerDialog_GotoTargetCheckbox(const Declare::Dialog& declared);
    DialogPtr AppendTablePickerDialog(const Declare::Dialog& declared);
    DialogPtr AppendTablePickerDialog_withCheckbox(const Declare::Dialog& declared);
    DialogPtr AppendTablesPickerDialog(const Declare::Dialog& declared);
    DialogPtr AppendTablesPickerDialog_withCheckbox(const Declare::Dialog& declared);
    DialogPtr AppendScriptPickerDialog(const Declare::Dialog& declared);
    DialogPtr AppendScriptPickerDialog_SpecifyScriptCheckbox(Declare::Dialog declared = {});
    DialogPtr AppendScriptsPickerDialog(const Declare::Dialog& declared);
    using StorePosition = ScriptPickerDialogParameter::StorePosition;
    DialogPtr AppendScriptPickerDialogWithStorePosition(const Declare::Dialog& script, StorePosition parameter,
                                                        StorePosition file);
    DialogPtr AppendScriptPickerDialog_SpecifyScriptCheckboxWithStorePosition(const Declare::Dialog& script,
                                                                              StorePosition parameter,
                                                                              StorePosition file);
    DialogPtr AppendFileReferenceDialog(const Declare::Dialog& declared);
    /// For the step's path list.
    DialogPtr AppendFileReferenceDialog_GenericCheckbox(ResourceId popover, uint32_t argument = 1);
    DialogPtr AppendStepSpecificDialog(const Declare::Dialog& declared);
    /// Hidden.
    DialogPtr AppendStepSpecificDialog_GenericCheckbox(const Declare::Dialog& declared, uint32_t resetFlag);
    /// The options dialog of that step, by default of the factory's; null when it has none.
    DialogPtr AppendStepSpecificDialog(StepId id = StepId::kNone);
    /// Always shown.
    std::shared_ptr<CalcParameter> AppendCalcWidget(DBDataType resultType, const Declare::Label& label = {});

    // Control

    void AppendPerformScriptParameters();
    void AppendPerformScriptOnServerParameters();
    void AppendPerformScriptOnServerCallBackParameters();
    void AppendHaltExitResumePauseList();
    void AppendLoopList();
    void AppendComment();
    void AppendCommonVariableStepLabels();
    void AppendPersistentDataStepLabels();

    // Navigation

    void AppendLayoutList();
    void AppendLayoutTransitionAnimationList();
    ListPtr AppendGoToRecordList();
    void AppendGoToRelatedRecordLabels();
    void AppendCommonObjectNameStepLabels(bool withRepetition);

    // Fields and records

    void AppendUndoRedoList();
    void AppendPerformFindReplaceLabels();
    void AppendReplaceFieldContentsLabels();
    void AppendInsertFileLabels();
    void AppendInsertFileDialogs();
    void AppendMainDictList();
    void AppendSortDirectionList();
    void AppendFindConstrainExtendList();
    void AppendBaseTableSelectList();

    // Windows and accounts

    void AppendShowHideToggleList();
    void AppendOnOffToggleList();
    void AppendToggleMenubarParameters();
    void AppendViewAsList();
    void AppendAdjustWindowList();
    void AppendScrollWindowList();
    void AppendZoomLevelList();
    void AppendArrangeAllWindowsList();
    void AppendNewWindowPreLabels();
    void AppendCommonWindowStepLabels();
    void AppendNewWindowPostLabels();
    void AppendShowCustomDialogLabels();
    void AppendMenuSetList();
    void AppendChangePasswordLabels();
    void AppendCommonAccountStepLabels();

    // Files, import and export

    void AppendSaveACopyAsList();
    void AppendSetMultiUserList();
    void AppendFileRefDataSourceList();
    ListPtr AppendUserFileEncodingList(bool withBytes);
    void AppendImportParameters();
    void AppendImportFileDialogs() { AppendStepSpecificDialog(); }
    /// `options` may be null.
    void AppendDataSourceList(const TFImportOptions* options);
    void AppendImportOptionsLabel(const TFImportOptions* options);
    /// Also appends the labels of the output file.
    unistring GetDataSourceString(bool& incompatible);
    void AppendOutputFileExtrasLabels();
    void AppendCommonSaveAsStepLabels(bool withOutputFileExtras);
    void AppendCurrentRecordBeingBrowsedList();
    /// "Restore" and the printer's name; empty unless the step uses its stored options.
    unistring GetPrinterRestoreValue() const;

    // Other applications, devices and plug-ins

    void AppendSendEventLabels();
    void AppendSendMailSendViaLabel();
    void AppendSentMailEmailLabels();
    void AppendDDEExecuteLabels();
    void AppendPerformAppleScriptLabels();
    void AppendExecuteSQLLabels();
    void AppendInsertFromDeviceList();
    void AppendAVPlayerPlay();
    void AppendPausedPlayingStoppedList();
    void AppendAVPlayerSetOptions();
    void AppendInstallMonitorRegionParameters();
    void AppendLocalNotificationOptions();
    void AppendConfigureNFCOptions();
    void AppendConfigureCoreMLModelParameters();
    /// Also brings what the step stores of its plug-in into line with the plug-in's description of it.
    void AppendExternalPluginScriptStepOptions();

private:
    /// A list of the values from 1 to `count`, named by GetMenuSelectionValue.
    void AppendNamedSelections(int count);
    DialogPtr Add(DialogPtr dialog, const Declare::Dialog& declared);
    DialogPtr WithCheckbox(DialogPtr dialog, uint32_t flag) const;
    ListPtr Add(ListPtr list, Choices choices, ResourceId popover);
    bool IsDialogOptionIncompatible(ResourceId label, ResourceId popover) const;

    static inline std::atomic<TF_XML*> sXMLSupport = nullptr;

    ScriptStep* mStep;
    DBCatalogItemList* mList;
    Parameters mParameters;
    int mMode;
};

}  // namespace Zelto
