#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "basekit/text/unistring.h"
#include "engine/layout/PartType.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class ContainerLayoutObject;
class DBFileUser;
class ILayoutObjectVisitor;
class ImageMemoryManager;
class LayoutObject;
class LayoutObjectStore;
class LayoutPart;
class ObjectStyle;
class ScriptStep;
class ScriptTrigger;
class TFLayout;
class TFLayoutCatalog;

/// A hook through which the host writes a chart's content into its "Chart" element, or reads it from there into the
/// object. Charts travel without their content while the host installs none.
using ChartXMLHook = void (*)(TF_XML_Results& xml, TF_XML_Result* chartElement, LayoutObject& object);
extern ChartXMLHook gSaveAsXML;
extern ChartXMLHook gLoadFromXML;

/// The transfer of the layout catalog: one layout as a "Layout" element under "LayoutCatalog", with its parts, its
/// table-view columns and every object, and the replace, modify and add actions of templates on layouts and single
/// objects. Callers drive it member by member through the layout's own hand-over; the catalog-wide forms do nothing.
/// The fields below the public interface are the state that the readers and writers of one layout share; they are
/// valid only during that layout's pass. One pass, one thread.
class ObjectTransferLayouts : public ObjectTransferMemberBase {
public:
    ObjectTransferLayouts();
    ~ObjectTransferLayouts() override;

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_LayoutCatalog_Tag); }
    /// Whether every local-CSS writer also writes the merged style as "FullCSS"; set around directive layouts.
    bool GetFullCSS() const { return mWriteFullCSS; }
    void SetFullCSS(bool full) { mWriteFullCSS = full; }
    /// Whether the destination layout takes the touch theme; handed to the local-CSS reader.
    void SetTargetUsesTouchTheme(bool touch) { mTargetUsesTouchTheme = touch; }
    /// Whether pasted objects lose their auto-resizing anchors.
    void SetRemoveAutoResizing(bool remove) { mRemoveAutoResizing = remove; }
    /// The text that button steps take as their script parameter when an add-on is applied.
    void SetStepReplacementText(const unistring& text) { mStepReplacementText = text; }
    const unistring& GetStepReplacementText() const { return mStepReplacementText; }
    /// The object store that objects read one by one enter with their identity and owner; null when done.
    void SetObjectStore(LayoutObjectStore* store) { mObjectStore = store; }

    /// Writes the layout of the member key as "Layout" below the "LayoutCatalog" element. Nothing, without the layout
    /// or the table-occurrence catalog, or below another element. Answers false in every case.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* parent, IObjectTransfer* transfer) override;
    /// Reads a "Layout" element into a new layout, into the document's id, or over the layout of a whole-layout
    /// replace. The outcome goes to the logger, the counters, the key list and the member key; the answer is whether
    /// the element was one to read.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* transfer) override;
    /// kUnknown without replacement key B, a tree or an element; else the object replace of replacement key A, or the
    /// whole-layout replace.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
    /// Once every layout that the document brings is in, gives the buttons' steps that go to layouts that came after
    /// their own those layouts, and names those that the file still lacks (see ScriptStepXML::SetLayoutReferenceTaker).
    /// Call it after the last layout of a document.
    void Replay_ProcessList() override;
    /// Points the accessibility labels of the pasted objects at the new keys of their labels, and forgets the keys.
    void PostCatalogMemberCleanup(DBCatalogMember& member) override;
    bool SerializeToXML(TF_XML_Results&, TF_XML_Result*) override { return false; }
    bool DeserializeFromXML(TF_XML_Results&, TF_XML_Result*) override { return false; }

    // The layout element

    /// Options, client type, margins, columns, grid, folder marks, width, name, id and identity. `isFolder` tells
    /// whether the layout is a folder or the end of one.
    void XMLSerialize_BasicProperties(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout, bool& isFolder);
    void XMLSerialize_MenuSetReference(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout);
    void XMLSerialize_ScriptTriggers(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout);
    /// A refused name stops the basic properties there. kNone or the naming error.
    Error XMLDeserialize_BasicProperties(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout, bool& isFolder);
    void XMLDeserialize_LayoutStyle(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout,
                                    const DBFileUser& file);
    void XMLDeserialize_MenuSetReference(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout);
    void XMLDeserialize_ScriptTriggers(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout);

    // Parts

    TF_XML_Result* XMLSerialize_PartsList(TF_XML_Results& xml, TF_XML_Result* layoutElement, TFLayout& layout);
    /// Null for a part that is not written.
    TF_XML_Result* XMLSerialize_Part(TF_XML_Results& xml, TF_XML_Result* partsList, LayoutPart& part, TFLayout& layout);
    /// Leaves the objects of the part's list, in reverse preorder, to be made as the writer reaches the list, a batch
    /// at a time; answers how many the list will hold.
    uint32_t DeferPartObjects(TF_XML_Results& xml, TF_XML_Result* objectList, const std::list<LayoutObject*>& objects);
    TF_XML_Result* XMLSerialize_PartDefinition(TF_XML_Results& xml, TF_XML_Result* partElement, LayoutPart& part,
                                               TFLayout& layout);
    void XMLDeserialize_PartsList(TF_XML_Results& xml, TF_XML_Result* layoutElement, TFLayout& layout);
    void XMLDeserialize_Part(TF_XML_Results& xml, TF_XML_Result* partElement, TFLayout& layout);
    /// The kind that a part or its definition gives, or else the kind of its type's word; -1 for neither.
    int64_t ExtractPartKind(const TF_XML_Results& xml, const TF_XML_Result* element) const;
    void XMLDeserialize_PartDefinition(TF_XML_Results& xml, TF_XML_Result* definition, LayoutPart& part,
                                       TFLayout& layout);
    /// The part types that documents carry: 0 to 8, 12 and 13.
    static bool IsSerializablePartType(int32_t type);
    static unistring GetPartTypeString(int32_t type);
    /// kUnknownPart for a text that names no part type.
    static PartType GetPartType(const unistring& text);

    // Table-view columns

    /// Null when the table view has no column candidates.
    TF_XML_Result* XMLSerialize_TableView_LayoutObject(TF_XML_Results& xml, TF_XML_Result* layoutElement,
                                                       TFLayout& layout);
    static void XMLDeserialize_TableView_LayoutObject(TF_XML_Results& xml, TF_XML_Result* layoutElement,
                                                      TFLayout& layout);

    // Replace, modify and add actions of templates

    Error Replace_Layout(TF_XML_Results& xml, TF_XML_Result* layoutElement);
    Error Replace_LayoutObject(TF_XML_Results& xml, TF_XML_Result* objectElement);
    /// The "Part" of the modify action of the layout below the document's "Structure"; null without one.
    TF_XML_Result* XMLSerialize_ModifyAction_Part(TF_XML_Results& xml, TFLayout& layout);
    /// Mirrors the path from the nearest "ObjectList" above `current` down to the step below `modifyPart`, and answers
    /// the "ParameterValues" there; null without a part or such a path.
    TF_XML_Result* XMLSerialize_ModifyAction_Button_StepParameterValues(TF_XML_Results& xml, TF_XML_Result* modifyPart,
                                                                        TF_XML_Result* current, ScriptStep& step,
                                                                        LayoutObject& button);
    /// Places one object into the first part of the type that `partType` gives; kNone also when there is none.
    Error Add_LayoutObject(TF_XML_Results& xml, TF_XML_Result* objectElement, const unistring& partType,
                           TFLayout& layout);

    // The object element, dispatched by kind

    /// The new "LayoutObject" element; null for no object, for a popover, and when the element cannot be added.
    TF_XML_Result* XMLSerialize_Object(TF_XML_Results& xml, TF_XML_Result* parent, LayoutObject* object,
                                       TFLayout& layout);
    /// Identity, bounds, flags, tab order, kind, name and digest; each kind writer calls it last.
    TF_XML_Result* XMLSerialize_Object_BaseProperties(TF_XML_Results& xml, TF_XML_Result* element,
                                                      LayoutObject& object);
    /// The object that a group, button, popover button or slide control reader returns; null for the other kinds
    /// and for an element that is not read.
    LayoutObject* XMLDeserialize_Object(TF_XML_Results& xml, TF_XML_Result* element, LayoutPart* part,
                                        ContainerLayoutObject* container, TFLayout& layout);
    void XMLDeserialize_Object_BasicProperties(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject& object,
                                               const unistring& sourceUUID);
    /// The object, when it has taken the place of the object that a replace names; `sourceUUID` receives that one's
    /// source UUID. Null otherwise.
    LayoutObject* FetchReplacementLayoutObjectIfNeeded(LayoutObject& object, unistring& sourceUUID);
    /// 1 or 2 for the names of field and text objects, else 0.
    static uint8_t GetLayoutObjectType(const unistring& name);

    // Display formats

    TF_XML_Result* XMLSerialize_Object_ExtendedAttributes(TF_XML_Results& xml, TF_XML_Result* element,
                                                          LayoutObject& object);
    void XMLDeserialize_Object_ExtendedAttributes(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject& object);

    // The sections that all kinds share. Each writer answers the element it added, or null; each reader leaves what it
    // finds nothing for as it was. Most have one of these shapes:

    using SectionWriter = TF_XML_Result*(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject& object,
                                         const DBFileUser& file);
    using SectionReader = void(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject& object,
                               const DBFileUser& file);

    TF_XML_Result* XMLSerialize_Object_LocalCSS(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject* object,
                                                const DBFileUser& file, TFLayout* layout);
    SectionWriter XMLSerialize_Object_Tooltip;
    SectionWriter XMLSerialize_Object_Accessibility;
    /// Writes nothing for an object that is no field.
    SectionWriter XMLSerialize_Object_FieldEntryCalc;
    SectionWriter XMLSerialize_Object_HideCondition;
    /// Answers "Formatting".
    SectionWriter XMLSerialize_Object_ConditionalFormatting;
    SectionWriter XMLSerialize_Object_ScriptTriggers;
    /// Also serves layouts, parts and conditions; `layout` may be null. Whether a style was read.
    bool XMLDeserialize_LocalCSS(TF_XML_Results& xml, TF_XML_Result* element, ObjectStyle& style,
                                 const DBFileUser& file, TFLayout* layout, const unistring& elementName);
    SectionReader XMLDeserialize_Object_Tooltip;
    SectionReader XMLDeserialize_Object_Accessibility;
    /// Reads nothing into an object that is no field.
    SectionReader XMLDeserialize_Object_FieldEntryCalc;
    SectionReader XMLDeserialize_Object_HideCondition;
    SectionReader XMLDeserialize_Object_ConditionalFormatting;
    SectionReader XMLDeserialize_Object_ScriptTriggers;

    // The parameters of button steps in documents before the grammar's second version

    TF_XML_Result* SerializeBoolean(TF_XML_Results& xml, TF_XML_Result* node, ScriptStep& step, uint32_t stringId,
                                    uint32_t flag);
    TF_XML_Result* SerializeCalculation(TF_XML_Results& xml, TF_XML_Result* node, ScriptStep& step,
                                        LayoutObjectStore& store, int16_t number, const unistring& typeName,
                                        uint32_t dataType);
    TF_XML_Result* SerializeListValue(TF_XML_Results& xml, TF_XML_Result* node, ScriptStep& step,
                                      LayoutObjectStore& store, uint32_t flag, int16_t index,
                                      const unistring& typeName);
    /// `mirror` receives the "ParameterValues" of the template's modify action, or null.
    TF_XML_Result* SerializeLayoutReference(TF_XML_Results& xml, TF_XML_Result* node, ScriptStep& step,
                                            LayoutObject& button, TF_XML_Result*& mirror);
    TF_XML_Result* SerializeWindowReference(TF_XML_Results& xml, TF_XML_Result* node, ScriptStep& step,
                                            TFLayout& layout);
    TF_XML_Result* SerializeTableAliasReference(TF_XML_Results& xml, TF_XML_Result* node, ScriptStep& step,
                                                LayoutObject& button, TF_XML_Result* mirror);
    void DeserializeBoolean(TF_XML_Results& xml, TF_XML_Result* parameter, ScriptStep& step);
    void DeserializeCalculation(TF_XML_Results& xml, TF_XML_Result* parameter, ScriptStep& step, int16_t number,
                                TFLayout& layout);
    void DeserializeListValue(TF_XML_Results& xml, TF_XML_Result* parameter, ScriptStep& step, TFLayout& layout);
    void DeserializeLayoutReference(TF_XML_Results& xml, TF_XML_Result* parameter, ScriptStep& step, TFLayout& layout);
    void DeserializeWindowReference(TF_XML_Results& xml, TF_XML_Result* parameter, ScriptStep& step, TFLayout& layout);
    void DeserializeTableAliasReference(TF_XML_Results& xml, TF_XML_Result* parameter, ScriptStep& step,
                                        TFLayout& layout);

    // The kinds of objects. Each writer adds its kind's element and sections to the object element and ends with the
    // base properties, and answers the kind's element; each reader creates the object, puts it into the container (or
    // in place of the object that a replace names) and reads it. The two shapes that most of them share:

    using KindWriter = TF_XML_Result*(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject* object,
                                      TFLayout& layout);
    using KindReader = LayoutObject*(TF_XML_Results& xml, TF_XML_Result* element, LayoutPart* part,
                                     ContainerLayoutObject* container, TFLayout& layout);

    KindWriter XMLSerialize_Object_Field;
    KindReader XMLDeserialize_Object_Field;
    /// "DisplayCalculations" of a text or a button; null without any.
    KindWriter XMLSerialize_Object_LayCalcs;
    /// `layout` is null for the notes of the relationship graph, which stand on none.
    TF_XML_Result* XMLSerialize_Object_Text(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject* object,
                                            const DBFileUser& file, TFLayout* layout, const unistring& category);
    KindReader XMLDeserialize_Object_Text;
    KindWriter XMLSerialize_Object_Graphic;
    KindReader XMLDeserialize_Object_Graphic;
    KindWriter XMLSerialize_Object_Shape;
    LayoutObject* XMLDeserialize_Object_Shape(TF_XML_Results& xml, TF_XML_Result* element, LayoutPart* part,
                                              ContainerLayoutObject* container, TFLayout& layout, uint8_t kind);
    KindWriter XMLSerialize_Object_External;
    /// Under the "External" element.
    KindWriter XMLSerialize_Object_External_WebViewer;
    KindReader XMLDeserialize_Object_External;
    LayoutObject* XMLDeserialize_Object_External_WebViewer(TF_XML_Results& xml, TF_XML_Result* webViewerElement,
                                                           LayoutPart* part, ContainerLayoutObject* container,
                                                           LayoutObject* object, TFLayout& layout);
    KindWriter XMLSerialize_Object_Button;
    void XMLSerialize_Object_Button_INTERNAL(TF_XML_Results& xml, TF_XML_Result* buttonElement, LayoutObject* button,
                                             TFLayout& layout);
    TF_XML_Result* XMLSerialize_Object_Step(TF_XML_Results& xml, TF_XML_Result* buttonElement, ScriptStep* step,
                                            LayoutObject* object, TFLayout& layout);
    TF_XML_Result* XMLSerialize_Object_Step_Basics(TF_XML_Results& xml, TF_XML_Result* stepElement, ScriptStep& step,
                                                   TFLayout& layout);
    KindReader XMLDeserialize_Object_Button;
    void XMLDeserialize_Object_Button_INTERNAL(TF_XML_Results& xml, TF_XML_Result* buttonElement, LayoutPart* part,
                                               LayoutObject* button, TFLayout& layout);
    void XMLDeserialize_Object_Step(TF_XML_Results& xml, TF_XML_Result* buttonElement, ScriptStep& step,
                                    TFLayout& layout);
    void XMLDeserialize_Object_Step_Basics(TF_XML_Results& xml, TF_XML_Result* actionElement, ScriptStep& step,
                                           TFLayout& layout);
    KindWriter XMLSerialize_Object_Portal;
    KindReader XMLDeserialize_Object_Portal;
    KindWriter XMLSerialize_Object_TabControl;
    KindWriter XMLSerialize_Object_TabPanel;
    KindReader XMLDeserialize_Object_TabControl;
    KindReader XMLDeserialize_Object_TabPanel;
    KindWriter XMLSerialize_Object_GroupButton;
    KindWriter XMLSerialize_Object_ButtonBar;
    KindReader XMLDeserialize_Object_GroupButton;
    KindReader XMLDeserialize_Object_ButtonBar;
    KindWriter XMLSerialize_Object_PopoverButton;
    /// The popover's own object element, under the element of its button.
    KindWriter XMLSerialize_Object_PopoverPanel;
    KindReader XMLDeserialize_Object_PopoverButton;
    LayoutObject* XMLDeserialize_Object_PopoverPanel(TF_XML_Results& xml, TF_XML_Result* element, LayoutPart* part,
                                                     LayoutObject* popoverButton, TFLayout& layout);
    KindWriter XMLSerialize_Object_SlideControl;
    KindWriter XMLSerialize_Object_SlidePanel;
    KindReader XMLDeserialize_Object_SlideControl;
    KindReader XMLDeserialize_Object_SlidePanel;

protected:
    /// Opens the layout of a whole-layout replace, or creates the layout of a paste. kIDExists, logged and counted,
    /// when the document's id is taken; else the error of Open or Create.
    Error ObtainLayout(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout, bool& created);
    /// Everything after the layout was obtained; the error with which it was abandoned, or kNone.
    Error ReadLayout(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout, bool created);
    /// Reads all but the table view, and commits. kXMLInsufficient when the commit fails, or the error of the
    /// commit and reopening that a created layout needs first.
    Error ReadAndCommitLayout(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout, bool created);
    static void ReadGridStyle(const TF_XML_Results& xml, const TF_XML_Result* grid, TFLayout& layout);
    /// The manager that style readers use for pictures: the transfer's, else the layout's, else `temporary`, which is
    /// made for the file.
    ImageMemoryManager& ChooseImageManager(TFLayout* layout, const DBFileUser& file,
                                           std::unique_ptr<ImageMemoryManager>& temporary) const;

    /// The attributes and the child of a "LayoutReferenceContainer" of a step; the calculation only `withCalculation`.
    void FillLayoutReference(TF_XML_Results& xml, TF_XML_Result* container, ScriptStep& step, LayoutObject& button,
                             bool withCalculation);
    /// Whether the replace is of one object: both replacement keys are set.
    bool IsObjectReplace() const;
    /// The first steps of every kind reader: puts the new object in place of the object that an object replace names,
    /// or else into the container. Answers the object, which the store now owns, with `replaced` telling which; null,
    /// with the object destroyed, when the container refuses it or there is none.
    LayoutObject* PlaceObject(std::unique_ptr<LayoutObject> object, ContainerLayoutObject* container,
                              unistring& sourceUUID, bool& replaced);
    /// In a whole-layout replace, and in a file made from a save, gives the object the document's id where the layout
    /// has no object under it, so that the layout's objects keep their ids as the document gives them. Call it before
    /// PlaceObject.
    void KeepDocumentKey(const TF_XML_Results& xml, const TF_XML_Result* element, LayoutObject& object) const;
    /// PlaceObject, then the base properties of the element. Null for no element, and for an object without a place.
    LayoutObject* PlaceAndReadBase(TF_XML_Results& xml, TF_XML_Result* element, std::unique_ptr<LayoutObject> object,
                                   ContainerLayoutObject* container, unistring& sourceUUID, bool& replaced);
    /// The last step of a kind reader whose object replaced another: the third action count.
    void CountReplacedObject();
    /// A new object of the class in the container, or in the place of the object that an object replace names, with
    /// the bounds of the element: the control or button that a panel or popover outside one gets. Null when the
    /// container refuses it or there is none.
    template <class Owner>
    Owner* PlaceOwner(TF_XML_Results& xml, TF_XML_Result* element, ContainerLayoutObject* container);
    /// The container that a panel's element is read into: `container` when it is a control of the class; else a new
    /// control of the class in its place (PlaceOwner), since a panel stands only in its control.
    template <class Control>
    Control* ControlOfPanel(TF_XML_Results& xml, TF_XML_Result* element, ContainerLayoutObject* container);
    /// A popover that stands outside its button gets a button of its own, with the popover's bounds, which opens it.
    /// Answers the button; null when the container refuses it.
    LayoutObject* XMLDeserialize_Object_LonePopover(TF_XML_Results& xml, TF_XML_Result* element, LayoutPart* part,
                                                    ContainerLayoutObject* container, TFLayout& layout);

    // What the kinds share

    /// The shape of a kind writer: nothing for an object of another class; else the shared sections, the kind's element
    /// of that name, which `fill(kind, kindElement)` fills with the object as its class when the element could be
    /// added, and the base properties. Answers the kind's element. Defined in ObjectTransferLayoutsKinds.h.
    template <class Object, class Fill>
    TF_XML_Result* WriteKind(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject* object, TFLayout& layout,
                             std::u16string_view kindName, const Fill& fill);
    /// The start of a kind reader: a new object of the class in place of the object that an object replace names,
    /// or else in the container, with its base properties read. Null for no element and for an object that has no
    /// place. Defined in ObjectTransferLayoutsKinds.h.
    template <class Object, class... Arguments>
    Object* BeginKindRead(TF_XML_Results& xml, TF_XML_Result* element, ContainerLayoutObject* container, bool& replaced,
                          Arguments&&... arguments);
    /// The sections that a kind writes before its own element, in writing order: script triggers, conditional
    /// formatting, the entry calculation of a field, hide condition, tooltip, accessibility, extended attributes and
    /// local CSS with the layout.
    void WriteKindSections(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject& object, TFLayout& layout);
    /// Accessibility, tooltip, the entry calculation of a field, hide condition, conditional formatting and,
    /// `withTriggers`, script triggers.
    void ReadSharedSections(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject& object, const DBFileUser& file,
                            bool withTriggers);
    /// The local CSS of the element into the object's style; `refresh` then brings the style up to the object.
    void ReadObjectStyle(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject& object, const DBFileUser& file,
                         bool refresh);
    /// "ObjectList" under `parent` with the element of each object in the given order, and "membercount" with the
    /// number written. Null when the list could not be added.
    TF_XML_Result* WriteObjectList(TF_XML_Results& xml, TF_XML_Result* parent,
                                   const std::vector<LayoutObject*>& objects, TFLayout& layout);
    /// The container's own members that the visitor takes, in their order; what lies on them is not looked at.
    static std::vector<LayoutObject*> OwnMembers(const ContainerLayoutObject& container,
                                                 const ILayoutObjectVisitor& visitor);
    /// Reads each child of the "ObjectList" of `parent`, in document order, into the container. Only the outermost
    /// object of an object replace takes the place of another: its members are always new. `read` is told of each
    /// child and of the object that the reader answered for it. A document nested deeper than a container may be is
    /// not read below that depth.
    void ReadObjectList(TF_XML_Results& xml, TF_XML_Result* parent, LayoutPart* part, ContainerLayoutObject& container,
                        TFLayout& layout, const std::function<void(TF_XML_Result*, LayoutObject*)>& read = {});
    /// The picture that library data under `parent` gives: inline data becomes a new library member, a reference to
    /// a member takes one more reference to it. KNull for neither.
    HBAbstractKey ReadLibraryPicture(TF_XML_Results& xml, TF_XML_Result* parent, const DBFileUser& file);

    /// The name of an object's calculation in documents: its current UUID, "_" and the suffix.
    unistring CalculationName(const LayoutObject& object, std::u16string_view suffix) const;
    /// Lowers the library count of the member by one where it is above 0; errors are ignored.
    static void ReleaseLibraryReference(const DBFileUser& file, const HBAbstractKey& key);
    /// Gives up the references that the pass took, and, once the layout is `stored`, those of the objects it replaced;
    /// both lists are then empty. Objects that stay where they were keep their references.
    void SettleLibraryReferences(const DBFileUser& file, bool stored);
    /// Whether the replace is of a whole layout: replacement key B without replacement key A.
    bool IsWholeLayoutReplace() const;
    /// The trigger that a "ScriptTrigger" element gives (ObjectTransferUtility::ExtractScriptTrigger), with the
    /// script that it names and the file lacks named; null for none.
    std::unique_ptr<ScriptTrigger> ReadScriptTrigger(TF_XML_Results& xml, TF_XML_Result* element,
                                                     const DBFileUser& file);
    /// Names the first child `tag` of `parent` as a reference to a member that the file lacks, as a script's step
    /// names one, when `found`, the key that it was read as, is KNull or KUnknown.
    void NameUnresolved(const TF_XML_Results& xml, std::u16string_view tag, const TF_XML_Result* parent,
                        const HBAbstractKey& found) const;
    /// Keeps the reference of the step of a button of `layout` to a layout that the file lacks, for
    /// Replay_ProcessList.
    void KeepLaterLayout(const TF_XML_Results& xml, const TF_XML_Result* reference, const ScriptStep& step,
                         TFLayout& layout);
    /// Gives the step of the object of the layout the layout `target`, and stores it.
    static void SetLaterLayout(TFLayoutCatalog& layouts, const HBAbstractKey& layout, const HBAbstractKey& object,
                               const HBAbstractKey& target);

    /// The top-level objects of each part, in reverse preorder, while a parts list is written.
    std::map<int16_t, std::list<LayoutObject*>> mObjectsByPart;
    int16_t mCurrentPartIndex = 0;
    bool mWriteFullCSS = false;
    bool mTargetUsesTouchTheme = false;
    bool mRemoveAutoResizing = false;
    /// The store of the layout being written or read; set for one pass.
    LayoutObjectStore* mObjectStore = nullptr;
    /// The layout being written, while its object lists are made as the document is written.
    std::shared_ptr<TFLayout> mHeldLayout;
    unistring mStepReplacementText;
    /// The document key of every object read, to its new key.
    std::map<uint64_t, uint64_t> mObjectKeyMap;
    /// The new key of every object read whose label is another object, to the label's document key.
    std::map<uint64_t, uint64_t> mPendingLabelReferences;
    /// Library members whose count drops by one after the pass.
    std::list<HBAbstractKey> mLibraryKeysToRelease;
    /// The pictures of the objects that a whole-layout replace takes away, whose count drops once the layout is stored
    /// without them. (An object replace leaves that to the layout, which counts what its store removes.)
    std::list<HBAbstractKey> mReplacedLibraryKeys;
    /// How many object lists the readers are in.
    size_t mObjectListDepth = 0;
    /// A reference of a button's step to a layout that was not in the file when the step was read, with its place.
    struct LaterLayout {
        const TF_XML_Results* xml = nullptr;
        TFLayoutCatalog* layouts = nullptr;
        /// The layout of the button, and the button; KNull for a button that was not found.
        HBAbstractKey layout;
        HBAbstractKey object;
        unistring element;
        unistring place;
        unistring id;
        unistring name;
        unistring uuid;
    };
    std::vector<LaterLayout> mLaterLayouts;
};

}  // namespace Zelto
