#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "basekit/core/RefCountedObj.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"

namespace Zelto {

class DBCatalogItemList;
class FileFilterSpec;
class TFExportOptions;
class TFImportOptions;

/// Writes one script step as a "Step" element of the classic grammar: its name, id and enabled state, its printed line
/// when asked for, one element for each of its flags, and its options. Made on the stack for one step.
///
/// Steps may be written on several threads at once: `mShowDisplayCalc` is each thread's own.
class XMLScriptStep {
public:
    using Results = RefCountedObjPtr<TF_XML_Results>;
    using Items = RefCountedObjPtr<DBCatalogItemList>;
    using Word = std::u16string_view;

    /// While set, every calculation is followed by its display form. Callers set it around one write and restore it.
    static thread_local bool mShowDisplayCalc;

    /// Writes `step` below `parent`, or as a top-level node without one, and returns the "Step" element.
    /// `openReferencedFile` lets a script reference open the other file that holds the script; `withStepText` adds the
    /// printed line; `alwaysMenuSelection` writes the choice of Perform Script even when the step has not set it (for
    /// buttons and menu items).
    static TF_XML_Result* GenerateScriptStep(Results& results, TF_XML_Result* parent, const Items& items,
                                             const ScriptStep& step, bool openReferencedFile, bool withStepText,
                                             bool alwaysMenuSelection);

    XMLScriptStep(Results& results, const Items& items, const ScriptStep& step);
    ~XMLScriptStep();
    XMLScriptStep(const XMLScriptStep&) = delete;
    XMLScriptStep& operator=(const XMLScriptStep&) = delete;

    TF_XML_Result* GenerateScriptStep(TF_XML_Result* parent, bool openReferencedFile, bool withStepText,
                                      bool alwaysMenuSelection);

    // Flags

    void GenerateStepFlags(TF_XML_Result* step);
    /// Null when the flag has no element for this step.
    TF_XML_Result* GenerateStepFlag(TF_XML_Result* step, ScriptStep::StepFlags flag);
    /// Whether the flag has an element for the step's id, and then its name.
    bool GetStepFlag(ScriptStep::StepFlags flag, Word& name) const;

    // What the option writers share. Each appends to the given parent, last, and returns what it made or null.

    /// A new last child, with empty text unless `value` is given.
    TF_XML_Result* AppendElement(TF_XML_Result* parent, Word name, Word value = {});
    void SetAttribute(TF_XML_Result* node, Word name, Word value);
    /// Sets the attribute whenever `value` is not null, an empty text included. `scratch` takes the converted text.
    void SetIfNotEmpty(TF_XML_Result* node, Word name, const char* value, unistring& scratch);
    /// "True" or "False" from the 8-bit number at `slot`, when the step has stored data.
    void SetBoolAttribFromStepNumericData(TF_XML_Result* node, Word name, int16_t slot);
    /// The four-character code of the 32-bit number at `slot`, when the step has stored data and it is not 0.
    void SetQuadCharAttribFromStepNumericData(TF_XML_Result* node, Word name, int16_t slot);

    // The one choice from a fixed list that many steps keep

    TF_XML_Result* GenerateStepMenuSelection(TF_XML_Result* step, bool always);
    bool GetMenuSelectionName(Word& name) const;
    /// True without a word (which writes nothing) for a number that has none.
    bool GetMenuSelectionValue(Word& word) const;

    // Calculations, texts and numbers

    /// The calculation of `slot` as a "Calculation" element in a new element `name`, or in `parent` itself when the
    /// name is empty. Null when the slot cannot be read, or is empty and `always` is false. Returns the element
    /// written into.
    TF_XML_Result* CreateCalcNode(TF_XML_Result* parent, int16_t slot, Word name, bool always);
    /// An element `name` ("Text" when empty) holding text value `slot`. `unused` is ignored.
    TF_XML_Result* CreateTextNode(TF_XML_Result* parent, int16_t slot, Word name, bool unused = false);
    /// The same, with a "repetition" when that is 0 or more than 1.
    TF_XML_Result* CreateTextNodeWithRepetition(TF_XML_Result* parent, int16_t slot, Word name, bool unused,
                                                int16_t repetition);
    /// A recipient of Send Mail: its calculation and whether it is taken from the found set.
    TF_XML_Result* CreateMailRecipientCalcNode(TF_XML_Result* parent, int16_t slot, int16_t foundSetSlot, Word name);
    TF_XML_Result* GenerateStepCalculations(TF_XML_Result* step);
    TF_XML_Result* GenerateStepTextAndOrNumericData(TF_XML_Result* step);
    /// Whether a step of that id writes its main calculation as a "Calculation" of its own, straight inside the step;
    /// the reader takes one there from those steps alone.
    static bool WritesBareCalculation(StepId id);
    /// Whether the step's stored profile is that of a workbook export.
    static bool hasExcelProfile(const Items& items, const ScriptStep& step);

    // Files and raw data

    TF_XML_Result* GenerateStepProfile(TF_XML_Result* step);
    TF_XML_Result* GenerateStepFileReference(TF_XML_Result* parent);
    /// The data source kept in calculation `slot` while one of the `flag` bits is set.
    TF_XML_Result* GenerateStepFileReferenceWithStorePosition(TF_XML_Result* parent, ScriptStep::StepFlags flag,
                                                              int16_t slot);
    TF_XML_Result* GenerateStepUniversalPaths(TF_XML_Result* step);
    TF_XML_Result* GenerateStepBlob(TF_XML_Result* step);
    /// The bytes in hexadecimal, inside a CDATA section. Null, writing nothing, when there are none.
    TF_XML_Result* GenerateEncodedNodeData(TF_XML_Result* parent, Word name, const uint8_t* bytes, uint32_t count);
    TF_XML_Result* GenerateStepFindReplaceOperation(TF_XML_Result* step);
    /// The words of the options of Perform Find/Replace; null when the step has no stored data.
    const char* GetFindReplaceTypeValue() const;
    const char* GetFindReplaceDirectionValue() const;
    const char* GetFindReplaceOptionsValue(int16_t slot) const;
    const char* GetFindReplaceMatchOptionValue(int16_t slot) const;
    TF_XML_Result* GenerateSaXMLJSONOptions(TF_XML_Result* step);

    // What the writers of the options of particular steps work with

    Results& GetResults() const { return mResults; }
    DBCatalogItemList& GetItems() const { return *mItems; }
    const Items& GetItemsPtr() const { return mItems; }
    const ScriptStep& GetStep() const { return mStep; }
    StepId GetStepId() const { return mStep.Id(); }
    bool IsStep(StepId id) const { return mStep.Id() == id; }
    TFImportOptions& GetImportOptions() const { return *mImportOptions; }
    TFExportOptions& GetExportOptions() const { return *mExportOptions; }
    FileFilterSpec& GetFileFilterSpec() const { return *mFileFilterSpec; }
    /// The table that an import or export writes to, which the table and field writers read; KNull until the
    /// import and export options have been written.
    HBSerialKey<>& GetTargetTable() { return mTargetTable; }

private:
    void GenerateStepOptions(TF_XML_Result* step, bool openReferencedFile, bool alwaysMenuSelection);
    void GenerateOptionsOfStepId(TF_XML_Result* step, bool openReferencedFile);
    TF_XML_Result* GenerateHiddenStepsCount(TF_XML_Result* step);
    TF_XML_Result* GenerateCustomDialogButtons(TF_XML_Result* step);
    TF_XML_Result* GeneratePerformScriptParameters(TF_XML_Result* step);
    void GenerateMailCalculations(TF_XML_Result* step);
    void GenerateSendEventOptions(TF_XML_Result* step);
    void GenerateMailOptions(TF_XML_Result* step);
    void GenerateSpeechOptions(TF_XML_Result* step);
    void GenerateNewWindowStyles(TF_XML_Result* step);
    void GenerateSerialNumbers(TF_XML_Result* step);
    void GenerateSaveRecordsOptions(TF_XML_Result* step);
    /// An export's choice to write no row of field names, where it has made it.
    void GenerateNoFieldNames(TF_XML_Result* step);

    Results& mResults;
    Items mItems;
    const ScriptStep& mStep;
    std::unique_ptr<TFImportOptions> mImportOptions;
    std::unique_ptr<TFExportOptions> mExportOptions;
    std::unique_ptr<FileFilterSpec> mFileFilterSpec;
    HBSerialKey<> mTargetTable = KNull;
};

}  // namespace Zelto
