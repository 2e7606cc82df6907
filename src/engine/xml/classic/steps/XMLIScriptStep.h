#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "basekit/core/RefCountedObj.h"
#include "datacore/store/DBError.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/xml/classic/XMLSortSpecReader.h"

namespace Zelto {

class DBCatalogItemList;
class DBFileReference;
class FileFilterSpec;
class ItemImportEventLogger;
class UniversalPath;
enum class DBDataType : uint8_t;

/// Reads one "Step" element of the classic grammar into a step of the destination file, resolving what it names
/// there. Every problem is reported to the optional import log and kept as the reader's error; reading always goes on
/// with the next child, and what cannot be read keeps its default.
///
/// Not reentrant: the reader's scratch texts and name tables are shared by the whole process.
class XMLIScriptStep : public XMLSortSpecReader {
public:
    using Results = RefCountedObjPtr<TF_XML_Results>;
    using Items = RefCountedObjPtr<DBCatalogItemList>;
    using Word = std::u16string_view;

    /// A script that a paste made under another name or key than its source's.
    struct ScriptRemapping {
        unistring name;
        HBSerialKey<> sourceKey;
        HBSerialKey<> destinationKey;
    };
    /// The paste's remappings by the source's name and the serial of its key, so that a step finds its own in a time
    /// that does not grow with their number.
    using ScriptRemappings = std::map<std::pair<unistring, uint64_t>, ScriptRemapping>;

    /// Attribute texts of the step reader, and of the readers of its options.
    static unistring smScratchUnistring;
    static unistring smScratchUnistring2;

    /// `remappings` and `log` may be null and must outlive the reader.
    XMLIScriptStep(Results& results, TF_XML_Result* element, const Items& items, ScriptStep& step,
                   const ScriptRemappings* remappings, ItemImportEventLogger* log);
    ~XMLIScriptStep() override;
    XMLIScriptStep(const XMLIScriptStep&) = delete;
    XMLIScriptStep& operator=(const XMLIScriptStep&) = delete;

    /// Fills the step and returns the last error reported, or none.
    DBError Import();

    // Errors. Each form logs when there is a log, and keeps the error.

    /// Keeps a code that is not 0 and differs from the one held.
    void SetError(const DBError& error);
    virtual void LogError(const DBError& error, const unistring& name, bool variant);
    void LogError(const unistring& item, const DBError& error, const unistring& name) override;
    virtual void LogError(const unistring& item, const DBError& error, const char* name);
    virtual void LogError(const char* item, const DBError& error, const unistring& name);
    virtual void LogError(const char* item, const DBError& error, const char* name);
    /// Error 11 for an element that nothing under `parentName` takes.
    void LogUnknownElement(Word parentName, const TF_XML_Result* element);
    /// For an element that the step takes by its name but not with the attributes that it has: names the attribute
    /// that it does not take, or the one that it lacks. False for an element that the step does not take.
    bool LogUntakenAttribute(const TF_XML_Result* element);

    // The children of the step

    void GetStepDetails();
    /// The names that the main chain leaves. Whether one took the child.
    bool GetStepDetails_More(TF_XML_Result* child, const unistring& state);
    /// Sets the flag that `child` names for this step. False, changing nothing, for a name that is no flag of it.
    bool GetStepFlag(const TF_XML_Result* child, bool state);
    /// Whether the step takes the element as a flag, given its "state".
    bool TakesFlagElement(const TF_XML_Result* child) const;
    bool GetStepMenuSelection(const TF_XML_Result* child, const unistring& value);
    /// Whether the step takes the element as a choice, given its "value".
    bool TakesChoiceElement(const TF_XML_Result* child) const;
    /// A field of the file, or else the variable that the element's text names, as the step's inline reference.
    void GetStepField(const TF_XML_Result* field);
    /// Perform Script and its server forms: the script is named by calculation 2.
    /// A "Calculation" straight inside the step: its main calculation, where the step has one there.
    void GetStepMainCalc(const TF_XML_Result* calculation);
    void GetCalculatedChoice(const TF_XML_Result* calculated);
    /// The transition of the steps that change the layout. A word it does not know is ignored.
    void GetTransitionAnimation(const TF_XML_Result* animation);

    // Attributes into stored data. Each tells whether the attribute exists; a missing one changes nothing.

    bool GetStepNumericDataFromBoolAttrib(const TF_XML_Result* node, Word name, int16_t slot);
    bool GetStepTextFromAttrib(const TF_XML_Result* node, Word name, int16_t slot);
    bool GetStepNumericDataFromQuadCharAttrib(const TF_XML_Result* node, Word name, int16_t slot);
    /// The attribute's text, an empty one counting as missing.
    bool GetAttribute(const TF_XML_Result* node, Word name, unistring& value) const;

    // Calculations, texts and numbers

    /// Stores the text of a "Calculation" element (null counts as empty) in `slot`.
    /// The stored text of a formula of the document, kept as a comment when it does not parse here. A formula that no
    /// file could keep as written is logged, and fails the step; with `noteUnread` so is one that does not read.
    unistring ReadCalc(const TF_XML_Result* calculation, bool noteUnread);
    void GetStepCalc(const TF_XML_Result* calculation, int16_t slot, DBDataType type);
    /// Reads the first "Calculation" child of `element` into `slot`; whether there was one.
    bool GetStepDetailCalc(const TF_XML_Result* element, int16_t slot, DBDataType type);
    /// The calculation slot that an element of this name is for this step, or -1.
    int GetStepDetailCalcIndex(const TF_XML_Result* element, DBDataType& type) const;
    bool GetStepTextAndOrNumericDataIfApplicable(const TF_XML_Result* element, const unistring& state);
    void GetPerformScriptParameters(const TF_XML_Result* parameters);
    void GetStepCustomDialogButtons(const TF_XML_Result* buttons);

    // Files and raw data

    void GetStepProfile(const TF_XML_Result* profile);
    void GetStepDataSource(const TF_XML_Result* element, bool odbc);
    /// Keeps the data source in calculation `slot`, marked by `flag`.
    void GetStepDataSourceWithStorePosition(const TF_XML_Result* element, ScriptStep::StepFlags flag, int16_t slot,
                                            bool odbc);
    void GetStepOdbcDataSourceDetails(const TF_XML_Result* element, DBFileReference& reference);
    void GetStepFileReferenceDetails(const TF_XML_Result* element, DBFileReference& reference);
    bool GetStepUniversalPaths(const TF_XML_Result* element);
    /// The "UniversalPathList" element that `element` is or holds, with its text and its paths when asked for.
    const TF_XML_Result* GetUniversalPath(const TF_XML_Result* element, unistring* text,
                                          std::vector<UniversalPath>* paths, bool allowEmpty);
    void GetStepBlob(const TF_XML_Result* element);
    void GetStepFindReplaceOperation(const TF_XML_Result* element);
    int32_t GetFindReplaceType(const unistring& word);
    int32_t GetFindReplaceDirection(const unistring& word);
    int32_t GetFindReplaceOptions(const unistring& word, int16_t slot);
    void GetSaXMLJSONOptions(const TF_XML_Result* element);

    // What the readers of the options of particular steps work with

    Results& GetResults() const { return mStepResults; }
    TF_XML_Result* GetElement() const { return mElement; }
    DBCatalogItemList& GetItems() const { return *mItems; }
    const Items& GetItemsPtr() const { return mItems; }
    ScriptStep& GetStep() const { return mStep; }
    /// -1 until the id is known.
    int16_t GetStepId() const { return mStepId; }
    bool IsStep(StepId id) const { return mStepId == static_cast<int16_t>(id); }
    const ScriptRemappings* GetRemappings() const { return mRemappings; }
    ItemImportEventLogger* GetLog() const { return mLog; }
    FileFilterSpec& GetFileFilterSpec() const { return *mFileFilterSpec; }
    const DBError& GetError() const { return mError; }

protected:
    bool GetSortEntryFieldSpec(const TF_XML_Result* node, DBFieldSpec& field) override;
    bool GetSortEntryValueListKey(const TF_XML_Result* node, HBAbstractKey& valueList) override;

private:
    /// Whether an entry of the main chain took the child.
    bool DispatchChild(TF_XML_Result* child, const unistring& state);
    void GetSerialNumbers(const TF_XML_Result* element);
    void GetSpeechOptions(const TF_XML_Result* element);
    void GetSendEventOptions(const TF_XML_Result* element);
    void GetMailEnumeration(const TF_XML_Result* element);
    bool IsNamed(const TF_XML_Result* node, Word name) const;
    /// Whether a field element without a repetition of its own stands beside the step's Repetition formula, which
    /// then names the repetition, as it does where the element says repetition="0".
    bool NamesRepetitionByFormula(const TF_XML_Result* field) const;

    Results& mStepResults;
    TF_XML_Result* mElement;
    Items mItems;
    ScriptStep& mStep;
    const ScriptRemappings* mRemappings;
    ItemImportEventLogger* mLog;
    DBError mError;
    int16_t mStepId = -1;
    std::unique_ptr<FileFilterSpec> mFileFilterSpec;
};

}  // namespace Zelto
