#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "basekit/core/RefCountedObj.h"
#include "basekit/text/unistring.h"
#include "datacore/calc/DBDataType.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/StepId.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"

namespace Zelto {

class DBCatalog;
class DBCatalogItemList;
class DBFieldSpec;
class DotStringsManager;
class HBAbstractKey;
class IObjectTransfer;
class ObjectTransferBase;
class ScriptStep;
class TFFileUser;
struct StepParameterEntry;
enum class StepParameterKind : uint8_t;

/// Writes one script step into an object-transfer document as a "Step" element, and reads it back. The parameters of
/// the step go through a dispatcher that calls one pair of operations per kind of parameter: the older form
/// (`V1_ScriptStepXML`, one element per option) for documents below version 2.0.0.0, among them every copy and paste,
/// and the newer form (`V2_ScriptStepXML`, typed "Parameter" elements) from 2.0.0.0 on.
///
/// A serialiser is made by `CREATE` for one step, used for one write or one read, and destroyed. The step and the item
/// list that holds its data must outlive it. Not thread-safe.
///
/// Writers take the element to write into and return the element they wrote, or null when they wrote nothing. Readers
/// take the element to read from; they leave whatever they do not find as it was and report nothing.
class ScriptStepXML {
public:
    using Node = TF_XML_Result;
    using View = std::u16string_view;

    /// Null when any of the step, the list, the tree or the element is missing. Below `kVelmarXMLVersion` the older
    /// form, else the newer one; either keeps `version` as the document's version.
    static std::unique_ptr<ScriptStepXML> CREATE(ScriptStep* step, DBCatalogItemList* list,
                                                 const ObjectTransferXMLVersion& version,
                                                 RefCountedObjPtr<TF_XML_Results> xml, Node* element,
                                                 std::shared_ptr<DotStringsManager> strings = {});

    ScriptStepXML(const ScriptStepXML&) = delete;
    ScriptStepXML& operator=(const ScriptStepXML&) = delete;
    virtual ~ScriptStepXML();

    /// Adds the step's "Step" element to the element given to `CREATE` and returns it; null without a tree or element.
    Node* SerializeScriptStep(uint16_t index);
    /// Reads the step from the element given to `CREATE`: a "Step", or an "action" that holds one. Returns what the
    /// dispatcher returns when there is a "ParameterValues", else the element given.
    Node* DeserializeScriptStep();
    /// Forgets the element and releases the strings manager.
    void Unload();

    /// The stored id of the step that a "Step" element describes, as a step list adds it: its "id" made positive
    /// (an id beyond 16 bits stays unknown), negative when "enable" is "False".
    static int16_t GetListedStepID(const TF_XML_Results& xml, const Node* step);
    /// For a step element whose id names no step (missing, 0, or past the last step), the failure that names the
    /// script, the step's place in the list (from 0) and its name; for any other element, none. The refused element is
    /// marked read whole, so that what it holds is not named again as skipped.
    static Error RefuseUnlistedStep(const TF_XML_Results& xml, const Node* step, uint64_t place,
                                    const unistring& script);
    /// Whether the element is a "Step".
    static bool IsStepElement(const Node* element);

    /// The transfer object of a paste in progress, for the length of one read; null for none. Not owned.
    virtual void SetTransferObject(IObjectTransfer* transfer) { mTransfer = transfer; }
    /// Takes each reference of a button's step to a layout that the file lacks as the step is read: the layout may
    /// come later in the document, so the layout reader names it once every layout is in, if the file still lacks it.
    /// Without one, such a reference is named as the step is read.
    using LayoutReferenceTaker = std::function<void(const Node* reference)>;
    virtual void SetLayoutReferenceTaker(LayoutReferenceTaker take) { mTakeLayoutReference = std::move(take); }
    const ObjectTransferXMLVersion& GetVersion() const { return mVersion; }

    // The map between localisable texts and their keys of an add-on or template; without a manager texts stay as they
    // are, and the questions answer false or empty.

    unistring GetValueFromMap(const unistring& text) const;
    unistring SetValueToMap(const unistring& key, const unistring& value, bool flag) const;
    bool UpdateMapValue(const unistring& key, const unistring& value) const;
    bool HasMapKey(const unistring& text) const;
    bool HasMapValue(const unistring& text) const;
    unistring GetKeyFromMap(const unistring& text) const;

    // The labels of the values of fixed lists (table 129); empty for a value outside the list.

    static unistring GetAdjustWindowList(uint16_t value);
    static unistring GetShowHideToggleList(uint16_t value);
    static unistring GetOnOffToggleList(uint16_t value);
    static unistring GetViewAsList(uint16_t value);
    static unistring GetPausedPlayingStoppedList(uint16_t value);
    static unistring GetSaveACopyAsList(uint16_t value);
    static unistring GetSaveAsReferenceFileList(uint16_t value);
    static unistring GetUndoRedoList(uint16_t value);
    static unistring GetLoopList(uint16_t value);
    static unistring GetScrollWindowList(uint16_t value);
    static unistring GetSetMultiUserList(uint16_t value);
    static unistring GetZoomLevelList(uint16_t value);
    static unistring GetArrangeAllWindowsList(uint16_t value);
    static unistring GetHaltExitResumePauseList(uint16_t value);
    /// Whether the step chooses its script from a list or by name.
    static unistring GetFromListByNameList(uint32_t stepFlags);
    /// Any label of table 129; empty for an id that has none.
    static const unistring& Label(int64_t id);
    /// Whether the text begins and ends with a double quote.
    static bool IsQuoted(View text);
    /// The member that a reference names by its written "id" in a file that cannot be opened and so not searched;
    /// `none` when there is no id.
    static HBAbstractKey KeyOfWrittenId(const unistring& id, const HBAbstractKey& none);
    /// A side of a window's "Bounds": the element that holds it and the calculation that gives it.
    struct WindowSide {
        View name;
        int16_t slot;
    };
    /// The sides in the order that "Bounds" lists them.
    static std::span<const WindowSide> WindowSides();
    /// A filter name that did not parse where it was read comes back as a comment, " /*name */" or "/* name */": the
    /// name as a literal. Any other text as it is.
    static unistring UncommentFilterName(unistring text);

    // The dispatcher: writes (true) or reads the step's parameters into or from the current element, its
    // "ParameterValues". Null without a tree or current element.

    virtual Node* ProcessParameterValues(bool serialize);
    /// Nothing here; the newer form writes "membercount".
    virtual void AddParameterValuesCountElement(bool force);

    // One pair per kind of parameter. The defaults read nothing and write nothing.

    virtual void DeserializePageSetup(Node* element);
    virtual Node* SerializePageSetup(Node* element, bool useStepFormat);
    virtual void DeserializePrint(Node* element);
    virtual Node* SerializePrint(Node* element);
    virtual void DeserializeInsertFileOptions(Node* element);
    virtual Node* SerializeInsertFileOptions(Node* element);
    virtual void DeserializePerformScript(Node* element);
    virtual Node* SerializePerformScript(Node* element);
    virtual void DeserializePerformScriptParameter(Node* element);
    virtual Node* SerializePerformWebScriptParameter(Node* element);
    virtual void DeserializePerformWebScriptParameter(Node* element);
    virtual Node* SerializePerformScriptParameter(Node* element);
    virtual Node* SerializeCallbackScript(Node* element);
    virtual Node* SerializeCallbackScriptParameter(Node* element);
    virtual Node* SerializeCallbackScriptState(Node* element);
    virtual void DeserializeCallbackScript(Node* element);
    virtual void DeserializeCallbackScriptParameter(Node* element);
    virtual void DerializeCallbackScriptState(Node* element);
    virtual void DeserializeGoToRecord(Node* element);
    virtual Node* SerializeGoToRecord(Node* element);
    virtual void DeserializeGoToPortalRow(Node* element);
    virtual Node* SerializeGoToPortalRow(Node* element);
    virtual void DeserializeGoToObject(Node* element);
    virtual Node* SerializeGoToObject(Node* element);
    virtual void DeserializeSetVariable(Node* element);
    virtual Node* SerializeSetVariable(Node* element);
    virtual void DeserializeSendMail(Node* element);
    virtual Node* SerializeSendMail(Node* element);
    virtual void DeserializeGoToRelatedRecord(Node* element);
    virtual Node* SerializeGoToRelatedRecord(Node* element);
    virtual void DeserializeURL(Node* element);
    virtual Node* SerializeURL(Node* element);
    virtual void DeserializeSetSelection(Node* element);
    virtual Node* SerializeSetSelection(Node* element);
    /// `fieldIndex` is the number of the field specification to fill, `index` the target's slot.
    virtual void DeserializeSpecifyTarget(Node* element, int32_t fieldIndex, int16_t index);
    virtual Node* SerializeSpecifyTarget(Node* element, const DBFieldSpec& field, int16_t index);
    virtual void DeserializeSetPersistentData(Node* element);
    virtual Node* SerializeSetPersistentData(Node* element);
    virtual void DeserializeWindowOptions(Node* element);
    virtual Node* SerializeWindowOptions(Node* element);
    virtual void DeserializeNewWindowHeader(Node* element);
    virtual Node* SerializeNewWindowHeader(Node* element);
    virtual void DeserializeNewWindowFooter(Node* element);
    virtual Node* SerializeNewWindowFooter(Node* element);
    virtual void DeserializeText(Node* element, const unistring& name, int16_t index);
    virtual Node* SerializeText(Node* element, bool localize, const unistring& name, int16_t index);
    virtual void DeserializeLayoutReference(Node* element);
    virtual Node* SerializeLayoutReference(Node* element);
    virtual void DeserializeTransitionAnimation(Node* element);
    virtual Node* SerializeTransitionAnimation(Node* element);
    virtual void DeserializeSpecifySort(Node* element);
    virtual Node* SerializeSpecifySort(Node* element);
    virtual void DeserializeSpecifyField(Node* element);
    virtual Node* SerializeSpecifyField(Node* element);
    virtual void DeserializeRestore(Node* element);
    virtual Node* SerializeRestore(Node* element);
    /// A switch: the bits of `mask` in the step's flags; `label` (table 129, 0 for none) names it for a reader.
    virtual void DeserializeBoolean(Node* element, int64_t label, uint32_t mask);
    virtual Node* SerializeBoolean(Node* element, int64_t label, uint32_t mask);
    /// True when a calculation was stored in the step.
    virtual bool DeserializeCalculation(Node* element, int16_t index, const unistring& name);
    virtual Node* SerializeCalculation(Node* element, DBDataType type, int16_t index, const unistring& name);
    virtual void DeserializeFileNames(Node* element, int16_t list);
    virtual Node* SerializeFileNames(Node* element, int16_t list);
    virtual void DeserializeList(Node* element);
    virtual Node* SerializeList(Node* element);

protected:
    ScriptStepXML(DBCatalogItemList& list, ScriptStep& step, RefCountedObjPtr<TF_XML_Results> xml, Node* element,
                  std::shared_ptr<DotStringsManager> strings);

    /// Writes (from the last entry to the first, so that the document lists them in order) or reads the parameters
    /// of one step.
    void RunEntries(const StepParameterEntry* entries, size_t count, bool serialize);
    /// One entry of a dispatch table. Kinds that only the newer form has are its business.
    virtual void RunEntry(const StepParameterEntry& entry, bool serialize);

    // What all the forms share

    /// The step's list of data, and its file when that is a `TFFileUser` (null otherwise).
    TFFileUser* GetTFFileUser() const;
    bool IsTopLevel() const { return mTopLevel; }
    /// A temporary transfer object of that code for the document's version, resolving against `catalog` (may be
    /// null), with the strings manager.
    std::unique_ptr<ObjectTransferBase> MakeTransferObject(uint16_t type, DBCatalog* catalog) const;
    /// The table-occurrence transfer object with which every calculation of a step is written and read.
    std::unique_ptr<ObjectTransferBase> MakeOccurrenceTransferObject() const;
    /// The step's own UUID as documents write it; empty when it has none.
    unistring GetStepUUIDText() const;
    /// Marks the step changed, as every reader does after it sets a flag or a list choice.
    void MarkModified();
    /// With the dispatcher flag set, a "Parameter" of that type added to `parent`; else `parent` itself.
    Node* AddParameterIfTopLevel(Node* parent, View type);
    /// Adds a "Parameter" of that type to `parent` whatever the dispatcher flag.
    Node* AddParameter(Node* parent, View type);
    /// Among the children of `parent`, from its first "Parameter" on, the first "Parameter" of that type (not empty,
    /// ignoring case). Other elements are skipped, or end the search when `stopAtOther`.
    Node* FindParameter(const Node* parent, View type, bool stopAtOther = false) const;
    /// With the dispatcher flag set, the "Parameter" of that type when there is one; else `parent` itself.
    Node* FindParameterOrSelf(Node* parent, View type) const;
    /// Whether the switch of `mask` is on when its bit is clear: the dialog switch of every step, and the first option
    /// of two steps.
    static bool IsInvertedSwitch(StepId id, uint32_t mask);
    /// Sets the flags of a switch read as `on`, and marks the step changed. The "is a switch" bit of on/off steps is
    /// set whatever the value.
    void ApplySwitch(uint32_t mask, bool on);
    /// Marks read the later peers of the switch `value`, or of the "Parameter" `wrapper` that holds it, that repeat
    /// it (the same name, id, type and position): a step that writes its switch twice (Else, on both sides of its
    /// formula) is read by the first.
    void MarkRepeatsRead(const Node* value, const Node* wrapper) const;
    /// What the boolean attribute of the element says (ObjectTransferUtility::ReadBoolean): none where it is missing
    /// or empty, and none for a word that is neither "True" nor "False", which is noted as one that it does not take.
    std::optional<bool> ReadBoolean(View name, const Node* element) const;
    /// ReadBoolean, false where it gives none.
    bool IsTrue(View name, const Node* element) const;
    /// ReadBoolean for an attribute that takes "True" and "False" only in that case
    /// (ObjectTransferUtility::ReadBooleanAsWritten).
    std::optional<bool> ReadBooleanAsWritten(View name, const Node* element) const;
    static View TrueFalse(bool value);
    unistring Attribute(View name, const Node* element) const;
    int64_t AttributeNumber(View name, const Node* element) const;
    void SetAttribute(View name, View value, Node* element) const;
    void SetNumberAttribute(View name, int64_t value, Node* element) const;

    /// Clears the dispatcher flag while it lives, so that generic writers add no "Parameter" of their own.
    class InnerForm {
    public:
        explicit InnerForm(ScriptStepXML& owner) : mOwner(owner), mSaved(owner.mTopLevel) { owner.mTopLevel = false; }
        ~InnerForm() { mOwner.mTopLevel = mSaved; }
        InnerForm(const InnerForm&) = delete;
        InnerForm& operator=(const InnerForm&) = delete;

    private:
        ScriptStepXML& mOwner;
        bool mSaved;
    };
    /// Sets the dispatcher flag while it lives.
    class DispatcherScope {
    public:
        explicit DispatcherScope(ScriptStepXML& owner) : mOwner(owner) { owner.mTopLevel = true; }
        ~DispatcherScope() { mOwner.mTopLevel = false; }
        DispatcherScope(const DispatcherScope&) = delete;
        DispatcherScope& operator=(const DispatcherScope&) = delete;

    private:
        ScriptStepXML& mOwner;
    };

    DBCatalogItemList& mList;
    ScriptStep& mStep;
    RefCountedObjPtr<TF_XML_Results> mXML;
    /// The element given by the caller; while parameters are processed, the "ParameterValues".
    Node* mNode;
    IObjectTransfer* mTransfer = nullptr;
    LayoutReferenceTaker mTakeLayoutReference;
    ObjectTransferXMLVersion mVersion = kTamrinXMLVersion;
    /// True while a dispatcher runs: the newer generic writers then wrap their element in a "Parameter".
    bool mTopLevel = false;
    std::shared_ptr<DotStringsManager> mStrings;

private:
    void WriteStepIdentity(Node* step, uint16_t index);
    void WriteStepRecords(Node* step);
    void ReadStepIdentity(Node* step, bool fromAction);
    void KeepWrittenOptions(Node* step);
};

}  // namespace Zelto
