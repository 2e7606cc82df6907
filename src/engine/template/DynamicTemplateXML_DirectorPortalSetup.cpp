// Portal setups and the layout objects of add-ons: what the directives of a document make on the layout in front of
// the user, with the relationships that join it to the document's tables.

#include "basekit/crypto/UUniqueID.h"
#include "basekit/locale/Locale.h"
#include "basekit/text/DBObjectTags.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBRelation.h"
#include "datacore/schema/DBRelationCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/LayoutPart.h"
#include "engine/layout/LayoutPartList.h"
#include "engine/layout/LayoutPartListIter.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "engine/template/DirectorWalks.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/ThemeIds.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferText.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

namespace {

using DirectorWalks::ExistingBaseTable;
using DirectorWalks::IsKnown;
using DirectorWalks::IsNamed;
using DirectorWalks::kPrimaryKeyConfidence;
using Side = DBRelation::Side;

/// Flags above these mean that the layout's objects use auto-resizing anchors, which new objects then keep.
constexpr uint32_t kHighestPlainFlags = 0x3FFFFFFF;
/// The placement codes of a portal setup button; any other text places it as the last.
constexpr std::u16string_view kPlacements[] = {u"TL", u"TR", u"BL"};
/// The language of add-on objects when neither a window nor a file says another.
constexpr std::u16string_view kDefaultLanguage = u"en";
/// The kind of a group in the documents.
constexpr std::u16string_view kGroupKind = u"8";
/// The slot of the script parameter of a button's step.
constexpr int16_t kButtonParameterSlot = 0;
/// What GenerateAddonLayoutObjects reports: the located object is not a group; nothing was placed.
const Error kAddonObjectNotAGroup(5);
const Error kAddonNotPlaced(100);

/// Whether the layout's objects use anchors that new objects are to keep.
bool UsesAutoResizing(LayoutObjectStore& store) {
    // One object with such flags settles it. The limit covers the lower 30 bits, so 0x3FFFFFFF is
    // still plain and 0x40000000 is not. A layout without objects gives false, and new objects
    // then lose their anchors.
    for (const LayoutObject* object : store.GetRoot().GetPreorderList()) {
        if (object->GetFlags() > kHighestPlainFlags) return true;
    }
    return false;
}

bool UsesTouchTheme(const TFLayout& layout) {
    // A layout without a theme counts as not using the touch theme.
    const TFTheme* theme = layout.GetTheme();
    return theme && theme->GetName().CaseInsensitiveEqual(kTFLAYOUT_UNITOUCH_THEME_ID);
}

/// Writes the bounds, in whole points, into the element's "Bounds".
void SetBoundsOfElement(TF_XML_Results& xml, TF_XML_Result* element, const CoordRect& bounds) {
    // An element without bounds is left as it is; no node is created for it.
    TF_XML_Result* node = xml.GetNextChildByName(kXMLEngine_Bounds_Tag, element);
    if (!node) return;
    // Fractions are cut off after the edges have been added up. With left 10.6 and width 5.6 the
    // edges are 10 and 16, so the written width can differ from the real one by a point.
    const auto whole = [](Coord value) { return unistring::NumToString(static_cast<int64_t>(value.AsDouble())); };
    xml.SetAttribute(kXMLEngine_right_Attribute, whole(bounds.left + bounds.width), node);
    xml.SetAttribute(kXMLEngine_bottom_Attribute, whole(bounds.top + bounds.height), node);
    xml.SetAttribute(kXMLEngine_left_Attribute, whole(bounds.left), node);
    xml.SetAttribute(kXMLEngine_top_Attribute, whole(bounds.top), node);
}

/// The part at the top left of the bounds, else the body; -1 and null when the layout has neither.
int16_t FindTargetPart(const LayoutPartListIter& parts, const CoordRect& bounds, LayoutPart*& part) {
    // The part is cleared first, because the tests below read it to see whether a search
    // succeeded.
    part = nullptr;
    int16_t index = parts.FindPart(CoordPoint{bounds.left, bounds.top}, part);
    // Bounds that begin outside the parts still need a home, and the body is the natural one.
    if (!part) index = parts.FindPart(PartType::kBody, part);
    return part ? index : -1;
}

}  // namespace

// Portal setups

void DynamicTemplateXML_Director::PrepModifyWithDynamicTemplateXML(TFWindowModel* window, UniversalPath& path,
                                                                   PortalLayoutObject& placeholder,
                                                                   Document& document) {
    // Prepares a run that replaces the placeholder portal by the template's portal and button. It
    // reads the document and its strings, and sets the positions that the later steps use; nothing
    // is put on the layout yet.
    if (!window || !mXMLSupport) return;
    // If the template cannot be read, the director keeps its earlier strings, window and setup.
    if (!GetXMLFromFile(path, document, mXMLSupport)) return;
    mTemplateSourcePath = path;
    // The names are listed before the template adds objects, so a new object is numbered against
    // what the user already has.
    BuildLayoutObjectNamesList(window->GetLayout());
    TFFileUser& file = window->GetFileUser();
    const Directory folder(path);
    // The strings file lies in the same folder as the template, and its name depends on the
    // language determined for the file.
    const unistring language = ObjectTransferUtility::DetermineLanguageXMLFilename(file, folder, true);
    auto strings = std::make_shared<DotStringsManager>(folder.MakeUniversalPath(language));
    (void)strings->ParseFile();
    // The strings and the window must be in place before the preflight, which renames texts in the
    // map and reads the window's layout.
    SetDotStringsManager(std::move(strings));
    SetWindowContext(window);
    PreflightModifyXML(document);
    (void)PreflightExistingTables(file);

    DynTempXML_PortalSetupInfo& info = mPortalSetupInfo;
    // The preflight resets this data, so the values below have to be set after it. The flag also
    // tells the relationship step that no UUIDs are prescribed.
    info.setupRequested = true;
    info.placeholderPortal = &placeholder;
    const CoordRect& drawn = placeholder.GetBounds();
    // Only the corner comes from the placeholder. Width and height stay those that the preflight
    // read from the document.
    info.portalBounds.left = drawn.left;
    info.portalBounds.top = drawn.top;
    info.createdPortal = nullptr;
    // The button starts one point left of the portal. The post-processing step starts from this
    // place when it works out the final one.
    info.buttonBounds.left = drawn.left - 1;
    info.buttonBounds.top = drawn.top;
    info.createdButton = nullptr;
    // These are starting values. A location element in the directives replaces them later.
    info.placement = unistring(DynTempXML_PortalSetupInfo::kDefaultPlacement);
    info.placementOffset = {0, 0};
}

// Runs the four steps of a portal setup in a fixed order. The first collects keys and nodes, the
// second builds relationships from the keys, the third makes the objects from the nodes, and the
// last moves the finished button.
void DynamicTemplateXML_Director::ProcessDirectivesXML_PortalSetup(const DBFileUser* file, DBSchema& schema,
                                                                   Document& document, TF_XML_Result* element) {
    if (!mWindowContext || GetProcessingMode() != ObjectTransferProcessingMode::kDynamicTemplateApply) return;
    ProcessDirectivesXML_PortalSetup_SetProgrammaticsInfo(file, schema, document, element);
    ProcessDirectivesXML_PortalSetup_Programmatics(file, schema);
    ProcessDirectivesXML_PortalSetup_SetupPortal(document);
    ProcessDirectivesXML_PortalSetup_PostProcessOutsidePortalButton();
}

void DynamicTemplateXML_Director::ProcessDirectivesXML_PortalSetup_SetProgrammaticsInfo(const DBFileUser* file,
                                                                                        DBSchema& schema,
                                                                                        Document& document,
                                                                                        TF_XML_Result* element) {
    if (!file || !document || !element) return;
    TF_XML_Results& xml = *document;
    DBTableAliasCatalog& occurrences = schema.GetTableAliasCatalog();
    // Two transfers are needed for reading: this one resolves field references, the next one
    // references to occurrences.
    const std::unique_ptr<ObjectTransferBase> tables =
        MakeReadingTransfer(kObjectTransferType_Tables, &schema.GetTableCatalog(), &occurrences, false);
    const std::unique_ptr<ObjectTransferBase> occurrenceTransfer =
        MakeReadingTransfer(kObjectTransferType_TableOccurrences, &occurrences, nullptr, false);
    DynTempXML_PortalSetupInfo& info = mPortalSetupInfo;
    // The children may come in whatever order, since each branch just fills its own values and
    // nothing is created until the loop is done.
    for (TF_XML_Result* child = xml.GetFirstChild(element); child; child = xml.GetNextPeer(child)) {
        if (IsNamed(child, kXMLEngine_ForeignKeyField_Tag)) {
            const DBFieldSpec key =
                ObjectTransferUtility::ExtractFieldReference(tables.get(), xml, child, occurrences, mOwnerContext);
            // The reference yields two keys: the occurrence of the related table and the field in
            // it that will point back to the window's table.
            info.foreignKeyTableOccurrence = key.GetTableKey();
            info.foreignKeyField = key.GetFieldKey();
        } else if (IsNamed(child, kXMLEngine_AdditionalField_Tag)) {
            // An additional field means that the portal shows a join table, which needs a second
            // relationship to the template's table.
            info.manyToMany = true;
            // The occurrence is read from the portal setup element itself, while the field comes
            // from the child.
            info.templateTableOccurrence = ObjectTransferUtility::ExtractTableAliasReference(
                occurrenceTransfer.get(), xml, element, occurrences, mOwnerContext);
            info.additionalField =
                ObjectTransferUtility::ExtractFieldReference(tables.get(), xml, child, occurrences, mOwnerContext)
                    .GetFieldKey();
        } else if (IsNamed(child, kXMLEngine_LayoutObject_Tag)) {
            const unistring type = xml.GetAttribute(kXMLEngine_type_Attribute, child);
            if (type.CaseInsensitiveEqual(kXMLEngine_Portal_Tag)) {
                // The node is kept, not copied. It points into the document, which must stay
                // loaded until the portal has been made from it.
                info.portalNode = child;
                TF_XML_Result* portal = xml.GetNextChildByName(kXMLEngine_Portal_Tag, child);
                info.portalTableOccurrence = ObjectTransferUtility::ExtractTableAliasReference(
                    occurrenceTransfer.get(), xml, portal, occurrences, mOwnerContext);
            } else if (type.CaseInsensitiveEqual(kXMLEngine_Button_Tag)) {
                info.buttonNode = child;
            }
        } else if (IsNamed(child, kXMLEngine_Location_Tag)) {
            CreateDirectivesXML_SetupPortal_DetermineButtonPlacement(xml.GetNodeValueWithoutCDATAIfPresent(child));
        }
    }
    // The key on the near side belongs to the user's own table, which the document cannot know. It
    // is therefore worked out from the table behind the current layout.
    const HBAbstractKey table = ExistingBaseTable(*file, mWindowContext->GetLayout().GetTableAliasKey());
    if (IsKnown(table)) {
        const HBAbstractKey key = DBTable(*file, table).GetMostLikelyPrimaryKeyField(kPrimaryKeyConfidence);
        // If no field is likely enough to be the key, the value already held is not overwritten
        // with an unknown one.
        if (key != KUnknown) info.primaryKeyField = key;
    }
}

// Splits a text into a corner code, one separating character and an offset. "TR 10x4" gives the
// top right corner with 10 across and 4 down: the x is at index 5, so characters 3 and 4 form the
// first number.
void DynamicTemplateXML_Director::CreateDirectivesXML_SetupPortal_DetermineButtonPlacement(const unistring& text) {
    DynTempXML_PortalSetupInfo& info = mPortalSetupInfo;
    // Both values go back to their defaults first, so a text with an unknown code or without an
    // offset still gives a complete placement.
    info.placement = unistring(DynTempXML_PortalSetupInfo::kDefaultPlacement);
    info.placementOffset = {0, 0};
    const unistring code(text.view().substr(0, std::min<size_t>(text.size(), 2)));
    for (const std::u16string_view known : kPlacements) {
        if (code.CaseInsensitiveEqual(known)) info.placement = unistring(known);
    }
    // The first small x separates the two numbers. Without one there is no offset, and the corner
    // code alone counts.
    const size_t x = text.view().find(u'x');
    if (x == std::u16string_view::npos) return;
    // In a short text the x can come before index 3. Capping the start at the x keeps the length x
    // - start from going below zero and wrapping around.
    const size_t start = std::min<size_t>(3, x);
    info.placementOffset.x = static_cast<double>(unistring(text.view().substr(start, x - start)).StringToNum());
    info.placementOffset.y = static_cast<double>(unistring(text.view().substr(x + 1)).StringToNum());
}

// Joins the window's occurrence to the portal's and, in a many-to-many setup, the template's
// occurrence to the portal's as well. The portal's occurrence is then the join table that both
// sides meet in.
void DynamicTemplateXML_Director::ProcessDirectivesXML_PortalSetup_Programmatics(const DBFileUser* file,
                                                                                 DBSchema& schema) {
    if (!file || !mWindowContext) return;
    const DynTempXML_PortalSetupInfo& info = mPortalSetupInfo;
    const HBAbstractKey window = mWindowContext->GetLayout().GetTableAliasKey();
    // The foreign key is given the type of the primary key before the relationship compares the
    // two for equality.
    ProcessDirectivesXML_PortalSetup_Programmatics_MatchFieldTypes(schema, window, info.primaryKeyField,
                                                                   info.portalTableOccurrence, info.foreignKeyField);
    ProcessDirectivesXML_PortalSetup_Programmatics_CreateRelation(
        schema, window, info.portalTableOccurrence, info.primaryKeyField, info.foreignKeyField,
        info.manyToMany ? CreateRelationType::kToJoinTable : CreateRelationType::kOneToMany);
    if (info.manyToMany) {
        // The far side of the join needs its own primary key, found in the table behind the
        // template's occurrence. Without a likely one, the second relationship is left out and the
        // first stays.
        const HBAbstractKey table = ExistingBaseTable(*file, info.templateTableOccurrence);
        const HBAbstractKey key =
            IsKnown(table) ? DBTable(*file, table).GetMostLikelyPrimaryKeyField(kPrimaryKeyConfidence) : KUnknown;
        if (key != KUnknown) {
            // Again the key's field is the model, and the join table's additional field is the one
            // that changes.
            ProcessDirectivesXML_PortalSetup_Programmatics_MatchFieldTypes(
                schema, info.templateTableOccurrence, key, info.portalTableOccurrence, info.additionalField);
            ProcessDirectivesXML_PortalSetup_Programmatics_CreateRelation(
                schema, info.templateTableOccurrence, info.portalTableOccurrence, key, info.additionalField,
                CreateRelationType::kJoinToTemplate);
        }
    }
    (void)schema.Commit(nullptr);
}

// Makes field B take the type of field A; A is only read. An unknown key, a missing field or a
// failure to open ends the attempt quietly, and field B keeps its type.
void DynamicTemplateXML_Director::ProcessDirectivesXML_PortalSetup_Programmatics_MatchFieldTypes(
    DBSchema& schema, const HBAbstractKey& occurrenceA, const HBAbstractKey& fieldA, const HBAbstractKey& occurrenceB,
    const HBAbstractKey& fieldB) {
    if (!IsKnown(occurrenceA) || !IsKnown(occurrenceB) || !IsKnown(fieldA) || !IsKnown(fieldB)) return;
    DBFieldCatalog& fieldsA = schema.GetFieldCatalog(occurrenceA);
    DBFieldCatalog& fieldsB = schema.GetFieldCatalog(occurrenceB);
    // The keys may be known and yet name fields that the catalogs do not have, so both are looked
    // up before the fields are used.
    if (!fieldsA.MemberExists(fieldA) || !fieldsB.MemberExists(fieldB)) return;
    const DBField source(fieldsA, fieldA);
    DBField target(fieldsB, fieldB);
    // Fields that already agree are not opened, which spares the file a needless change.
    if (target.GetFieldType() == source.GetFieldType() && target.GetDataType() == source.GetDataType()) return;
    // A field of a file that this user cannot change keeps its type.
    if (fieldsB.GetFileUser().IsReadOnly()) return;
    // Open returns an error, which counts as true when it failed. The catalog has to be open
    // before the field in it.
    if (!fieldsB.IsOpen() && fieldsB.Open()) return;
    if (target.Open()) return;
    target.SetFieldType(source.GetFieldType());
    target.SetDataType(source.GetDataType());
    // A field whose change could not be committed must be aborted, or it would stay open with the
    // unsaved type.
    if (target.Commit(true, nullptr)) target.Abort();
}

// Creates one relationship with a single equality between two fields. It is stored complete or not
// at all.
void DynamicTemplateXML_Director::ProcessDirectivesXML_PortalSetup_Programmatics_CreateRelation(
    DBSchema& schema, const HBAbstractKey& occurrence1, const HBAbstractKey& occurrence2, const HBAbstractKey& field1,
    const HBAbstractKey& field2, CreateRelationType kind) {
    DBRelationCatalog& relations = schema.GetRelationCatalog();
    if (!relations.IsOpen()) (void)relations.Open();
    DBRelation relation(relations);
    // If creation fails there is nothing to abort yet, so the method simply ends.
    if (relation.Create()) return;
    relation.AddTag(unistring(DBObjectTags::kAutoCreatedObjectTag));
    // For add-ons the portal layout name is borrowed to carry the UUID that the directives
    // prescribe. A requested portal setup has a real name there, which must not be taken for a
    // UUID.
    if (!mPortalSetupInfo.setupRequested) (void)relation.SetUUID(mPortalSetupInfo.portalLayoutName, false);
    // The owner id ties the relationship to the installation that made it.
    relation.SetOwnerID(mOwnerContext);
    // Related records are created and deleted on the portal's side; the order of the settings is the storage engine's.
    using Option = DBRelation::Option;
    // A relationship of kind kNone gets no creation and no deletion of related records on either
    // side.
    const bool generated = kind != CreateRelationType::kNone;
    if (kind == CreateRelationType::kJoinToTemplate) {
        relation.SetOption(Option::kCreateRight, true);
        relation.SetOption(Option::kDeleteRight, true);
        relation.SetOption(Option::kCreateLeft, false);
        relation.SetOption(Option::kDeleteLeft, false);
    } else {
        relation.SetOption(Option::kCreateLeft, false);
        relation.SetOption(Option::kDeleteLeft, false);
        relation.SetOption(Option::kCreateRight, generated);
        relation.SetOption(Option::kDeleteRight, generated);
    }
    // Relationships that start at the window's table have their related records on the right. For
    // the join from the template's table the left side is used.
    const Side sorted =
        kind == CreateRelationType::kOneToMany || kind == CreateRelationType::kToJoinTable ? Side::kRight : Side::kLeft;
    // A relationship whose tables or fields cannot be set would join nothing: it is not stored.
    Error error = relation.SetTables(occurrence1, occurrence2);
    // The predicate is added only if the tables were accepted, as its fields belong to them.
    if (!error) error = relation.AddJoinPredicate({field1, DBJoinPred::Type::kEqual, field2});
    if (!error) {
        relation.SetSortSpec(sorted, {});
        // An empty sort specification with sorting switched off leaves the related records
        // unsorted.
        relation.SetSortRelated(sorted, false);
        error = relation.Commit(true, nullptr);
    }
    // This catches a failure at any of the steps above, so a half-built relationship is not left
    // open in the catalog.
    if (error) relation.Abort();
    (void)schema.Commit(nullptr);
}

// Makes the portal and the button on the layout from the nodes kept earlier. They go into the
// placeholder's part and container where there is a placeholder.
void DynamicTemplateXML_Director::ProcessDirectivesXML_PortalSetup_SetupPortal(Document& document) {
    DynTempXML_PortalSetupInfo& info = mPortalSetupInfo;
    // A portal that already exists is not made a second time.
    if (!mWindowContext || !document || info.createdPortal) return;
    TF_XML_Results& xml = *document;
    TFLayout& layout = mWindowContext->GetLayout();
    TFFileUser& file = mWindowContext->GetFileUser();
    LayoutObjectStore& store = layout.GetObjectStore();
    std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_Layouts, mDocumentVersion, nullptr);
    // Objects can only be made by the transfer for layouts, so a transfer of another kind ends the
    // step before the layout is touched.
    auto* layouts = dynamic_cast<ObjectTransferLayouts*>(transfer.get());
    if (!layouts) return;
    transfer->SetCatalogs(&layout.GetCatalog(), &file.GetTableAliasCatalog());
    SetUpTransfer(*transfer, /*withProcessingInfo*/ false);
    // New objects follow the layout: if none of its objects uses anchors, the template's anchors
    // are removed.
    layouts->SetRemoveAutoResizing(!UsesAutoResizing(store));
    layouts->SetTargetUsesTouchTheme(UsesTouchTheme(layout));

    // Opening and aborting reread every part and object of the layout, so the placeholder is found again by its key.
    const HBAbstractKey placeholder =
        info.placeholderPortal ? info.placeholderPortal->GetKey() : LayoutObject::kNoObjectKey;
    // The old pointer must not be used after the layout has been reopened or aborted. The helper
    // looks the object up by its key and gives null if it is no longer there.
    const auto findPlaceholder = [&] {
        info.placeholderPortal =
            placeholder != LayoutObject::kNoObjectKey ? layout.GetObjectStore().Get(placeholder) : nullptr;
    };
    // A layout that was already open is the user's own editing session. It is not opened again
    // here, and it must not be aborted on failure.
    const bool wasOpen = layout.IsOpen();
    if (!wasOpen) {
        if (layout.Open(false)) return;
        findPlaceholder();
    }
    LayoutPartListIter parts = layout.GetPartList();
    LayoutPart* part = nullptr;
    // The part is sought in three steps: where the placeholder is, then at the portal's top left
    // corner, then the body.
    if (info.placeholderPortal) (void)info.placeholderPortal->FindPart(parts, part);
    if (!part) (void)FindTargetPart(parts, info.portalBounds, part);
    if (!part) {
        if (!wasOpen) {
            layout.Abort();
            // Aborting replaces the objects once more, so the placeholder has to be looked up
            // again even though this run ends.
            findPlaceholder();
        }
        return;
    }
    // A placeholder inside a group or similar container passes its container on, so the new portal
    // stays inside it. Otherwise the objects go to the root.
    ContainerLayoutObject* parent = info.placeholderPortal && info.placeholderPortal->GetParent()
                                        ? info.placeholderPortal->GetParent()
                                        : &store.GetRoot();
    if (info.portalNode) {
        // The object is made from the document, so the target position has to be written into the
        // node before it is read.
        SetBoundsOfElement(xml, info.portalNode, info.portalBounds);
        info.createdPortal = layouts->XMLDeserialize_Object_Portal(xml, info.portalNode, part, parent, layout);
    }
    // The button is independent of the portal node; a setup may contain just one of them.
    if (info.buttonNode) {
        SetBoundsOfElement(xml, info.buttonNode, info.buttonBounds);
        info.createdButton = layouts->XMLDeserialize_Object_Button(xml, info.buttonNode, part, parent, layout);
    }
    layout.SetChanged();
}

// Moves the button to a corner outside the portal, enlarges the layout part if necessary and
// completes the button's script parameter. It needs both objects.
void DynamicTemplateXML_Director::ProcessDirectivesXML_PortalSetup_PostProcessOutsidePortalButton() {
    DynTempXML_PortalSetupInfo& info = mPortalSetupInfo;
    if (!info.createdPortal || !info.createdButton || !mWindowContext) return;
    TFLayout& layout = mWindowContext->GetLayout();
    const CoordRect button = info.createdButton->GetBounds();
    const CoordRect portal = info.createdPortal->GetBounds();
    // The two answers together select one of four corners. A code that is neither left nor above
    // ends up at the bottom right.
    const bool left = info.placement == u"TL" || info.placement == u"BL";
    const bool above = info.placement == u"TL" || info.placement == u"TR";
    CoordRect moved = button;
    // The left formula undoes the one-point shift from the preparation: with the button at 99 and
    // the portal at 100 it gives 198 - 100 + 2 = 100, the portal's edge. On the right the edges
    // are aligned: 100 + 300 - 40 = 360.
    moved.left = left ? button.left * 2 - portal.left + 2 : portal.left + portal.width - button.width;
    // The button touches the portal without covering it. For a portal top of 200 and a button
    // height of 20, the top becomes 180 when placed above; below, it begins where the portal ends.
    moved.top = above ? portal.top - button.height : portal.top + portal.height;
    // The offset is added after the corner, so it moves the button right and down from there.
    moved.left += info.placementOffset.x;
    moved.top += info.placementOffset.y;

    LayoutPartListIter parts = layout.GetPartList();
    LayoutPart* part = nullptr;
    // The part is looked up from where the button is now, before it moves; if none is found, the
    // last part of the layout is used.
    int16_t index = info.createdButton->FindPart(parts, part);
    if (!part && parts.GetCount() > 0) {
        index = static_cast<int16_t>(parts.GetCount() - 1);
        part = parts.GetPart(index);
    }
    const Coord bottom = moved.top + moved.height;
    // The part must reach below the button. ResizePart is given a height, so the part's offset is
    // subtracted: with offset 100 and a button bottom of 320 the height is 221, which leaves one
    // point to spare.
    if (part && bottom > part->GetBottom()) parts->ResizePart(index, bottom + 1 - part->GetOffset(), true, true);
    info.createdButton->SetBounds(moved);

    // Only a button that carries a script step has a parameter to fill in; for another kind the
    // work ends with the move.
    auto* withStep = dynamic_cast<ScriptStepButtonLayoutObject*>(info.createdButton);
    if (!withStep) return;
    LayoutObjectStore& store = layout.GetObjectStore();
    ScriptStep& step = withStep->GetScriptStep();
    HBAbstractKey context = KUnknown;
    Text parameter;
    // A parameter that the template brings along is kept. If the present one cannot be read, it is
    // not overwritten either.
    if (step.GetCalculationText(store, context, parameter, kButtonParameterSlot) || !parameter.empty()) return;
    // The button's script is told which record it was pressed for by the window table's key field.
    TFFileUser& file = mWindowContext->GetFileUser();
    const HBAbstractKey window = layout.GetTableAliasKey();
    const unistring field = DBField(file, window, info.primaryKeyField).GetName();
    // The quotation marks make the calculation a text constant. The script receives the qualified
    // name, such as Customers::ID, and not the value of that field.
    const unistring qualified = u"\"" + DBTableAlias(file, window).GetName() + u"::" + field + u"\"";
    (void)step.SetCalculation(store, KUnknown, Text(qualified), DBDataType::kText, kButtonParameterSlot);
}

// Add-on layout objects

void DynamicTemplateXML_Director::BuildLayoutObjectNamesList(const TFLayout& layout) {
    // The list describes one layout at a time, so names from an earlier one must go first.
    mUsedLayoutObjectNames.clear();
    for (const LayoutObject* object : layout.GetObjectStore().GetRoot().GetPreorderList()) {
        const unistring name = object->GetObjectName();
        // The map serves as a set: the presence of a name is what UniqueLayoutObjectName asks for.
        // Objects without a name cannot clash and are left out.
        if (!name.empty()) mUsedLayoutObjectNames[name] = true;
    }
}

// Finds the add-on's layout object for the user's language. The result may be an object of another
// kind than a group, so GenerateAddonLayoutObjects tests the kind before it goes on.
TF_XML_Result* DynamicTemplateXML_Director::AddonLayoutObjects_LocateGroupNode(Document& document) {
    if (!document) return nullptr;
    unistring language(kDefaultLanguage);
    // The window's language has priority over that of the target file, and the default remains
    // when neither is set.
    if (mWindowContext) {
        language = Locale::GetISO639_1FromType(mWindowContext->GetLocale().GetType());
    } else if (mSessionRecord.targetFile) {
        language = Locale::GetISO639_1FromType(mSessionRecord.targetFile->GetLocale().GetType());
    }
    TF_XML_Results& xml = *document;
    TF_XML_Result* root = xml.GetNextPeer(nullptr);
    TF_XML_Result* directives = root ? xml.GetNextChildByName(kXMLEngine_Directives_Tag, root) : nullptr;
    TF_XML_Result* layout = directives ? xml.GetNextChildByName(kXMLEngine_Layout_Tag, directives) : nullptr;
    TF_XML_Result* locales = layout ? xml.GetNextChildByName(kXMLEngine_ByLocalesList_Tag, layout) : nullptr;
    // Objects are found only through the list of locales; a document without one has no object to
    // place.
    if (!locales) return nullptr;
    TF_XML_Result* chosen = nullptr;
    // The loop ends with the first locale that matches, so a second entry for the same language is
    // not considered.
    for (TF_XML_Result* locale = xml.GetFirstChild(locales); locale && !chosen; locale = xml.GetNextPeer(locale)) {
        if (xml.GetAttribute(kXMLEngine_ISO639_1_Attribute, locale).CaseInsensitiveEqual(language)) chosen = locale;
    }
    // If the user's language is missing, the first locale in the list is used, because an object
    // in another language is better than none.
    if (!chosen) chosen = xml.GetNextChildByName(kXMLEngine_locale_Tag, locales);
    return chosen ? xml.GetNextChildByName(kXMLEngine_LayoutObject_Tag, chosen) : nullptr;
}

// Reads the size and one property of an add-on without placing it.
void DynamicTemplateXML_Director::ExtractFromDirectives_forAddons(Document& document, CoordRect& bounds,
                                                                  unsigned long long& flags) {
    // The flags are cleared before the document is tested, so they are defined even without one.
    // The bounds are then left as the caller passed them.
    flags = 0;
    if (!document) return;
    TF_XML_Results& xml = *document;
    bounds = ObjectTransferUtility::ExtractCoordRect(nullptr, xml, AddonLayoutObjects_LocateGroupNode(document),
                                                     kXMLEngine_Bounds_Tag);
    TF_XML_Result* root = xml.GetNextPeer(nullptr);
    TF_XML_Result* directives = root ? xml.GetNextChildByName(kXMLEngine_Directives_Tag, root) : nullptr;
    // The lowest bit reports that the add-on brings relationships, which need a suitable table
    // behind the layout.
    if (directives && xml.GetNextChildByName(kXMLEngine_RelationshipList_Tag, directives)) flags |= 1;
}

// Places an add-on's group on the current layout at the given point. It reads the package, adapts
// the strings, fills them into the document and then carries out the directives. Returns the
// group, or null with the reason in the error.
LayoutObject* DynamicTemplateXML_Director::GenerateAddonLayoutObjects(const UniversalPath& packageFolder,
                                                                      const CoordPoint& point,
                                                                      const unistring& language, DBError* error) {
    if (!mXMLSupport) return nullptr;
    // The run counts as failed until a group exists, so the paths that skip the work need no
    // result of their own.
    Error result = kAddonNotPlaced;
    // Clearing the pointer first ensures that a group from an earlier run is not returned as the
    // result of this one.
    mPortalSetupInfo.createdGroup = nullptr;
    // Besides the mode and a window, an owner id is needed: the matching of occurrences and the
    // new objects depend on it.
    if (GetProcessingMode() == ObjectTransferProcessingMode::kAddonPackage && mWindowContext &&
        !mOwnerContext.empty()) {
        Document document;
        const UniversalPath path = Directory(packageFolder).MakeUniversalPath(u"template.xml");
        // A file that cannot be read gives no group and is reported as not placed, unlike a file
        // whose object is of the wrong kind.
        TF_XML_Result* group =
            GetXMLFromFile(path, document, mXMLSupport) ? AddonLayoutObjects_LocateGroupNode(document) : nullptr;
        if (group && document->GetAttribute(kXMLEngine_kind_Attribute, group) == kGroupKind) {
            TF_XML_Result* root = document->GetNextPeer(nullptr);
            TF_XML_Result* directives = document->GetNextChildByName(kXMLEngine_Directives_Tag, root);
            // The preparation reads this point when it sets the target bounds, so it has to be
            // stored before that call.
            mAddonInsertionPoint = point;
            // This must come before the strings go into the document, because it changes texts in
            // the map; later changes would not reach the document.
            GenerateAddonLayoutObjects_PREP(packageFolder, language, document, group);
            (void)UpdateXMLContentWithStrings(document);
            TFFileUser& file = mWindowContext->GetFileUser();
            DBSchema schema(file);
            ProcessDirectivesXML_Addon(&file, schema, document, directives);
            // A run that made no group, for want of a part or of a readable group, placed nothing.
            result = mPortalSetupInfo.createdGroup ? Error() : kAddonNotPlaced;
        } else if (group) {
            result = kAddonObjectNotAGroup;
        }
        // The map is global, and the directives fill it with try_emplace, which keeps existing
        // entries. If it were not emptied, the next add-on would be given this one's key text and
        // instance UUID.
        gObjectTransferReplacementTagValuesMap.clear();
    }
    // The owner id is valid for one run. It is cleared after a failure as well, so the caller has
    // to set it again before the next.
    mOwnerContext.clear();
    if (error) *error = result;
    return mPortalSetupInfo.createdGroup;
}

// Prepares the director for placing an add-on: it loads the strings for the language, matches the
// occurrences with those in the file and sets up the group as the object to be made.
void DynamicTemplateXML_Director::GenerateAddonLayoutObjects_PREP(const UniversalPath& packageFolder,
                                                                  const unistring& language, Document& document,
                                                                  TF_XML_Result* group) {
    LocaleType type = Locale::GetTypeFromISO639_1(language);
    // A language code that is not recognised falls back to the system's language.
    if (type == LocaleType::kNone) type = Locale(LocaleType::kSystem).GetType();
    const unistring name = DotStringsManager::GetLanguageFile(type, DotStringsManager::FileForm::kXML);
    auto strings = std::make_shared<DotStringsManager>(Directory(packageFolder).MakeUniversalPath(name));
    (void)strings->ParseFile();
    mStringsManager = strings;
    // This fills the table of matched occurrences that the following loop works through.
    GenerateAddonLayoutObjects_PREP_SCRAPE(document);
    // The add-on's occurrences take the names of those they match in the file, and so do its field references.
    for (const auto& [id, entry] : mAddonLayoutObjects) {
        // An occurrence whose name is not an id in the map has no text to replace.
        if (!strings->HasMapKey(id)) continue;
        // The old text is the search text for the field references, so it is read before the entry
        // is overwritten.
        const unistring old = strings->GetMapValue(id);
        (void)strings->UpdateMapValue(id, entry.occurrenceName);
        (void)UpdateMapFromListForFields(old, entry.baseTableName, kDotStringsBaseTableField);
    }

    DynTempXML_PortalSetupInfo& info = mPortalSetupInfo;
    // For an add-on the relationships take prescribed UUIDs, which CreateRelation sets only while
    // this flag is off.
    info.setupRequested = false;
    info.placeholderPortal = nullptr;
    info.createdPortal = nullptr;
    info.createdButton = nullptr;
    info.placement = unistring(DynTempXML_PortalSetupInfo::kDefaultPlacement);
    info.placementOffset = {0, 0};
    // The size comes from the group in the document; the two lines below replace its corner by the
    // point where the user wants it.
    info.portalBounds = ObjectTransferUtility::ExtractCoordRect(nullptr, *document, group, kXMLEngine_Bounds_Tag);
    info.portalBounds.left = mAddonInsertionPoint.x;
    info.portalBounds.top = mAddonInsertionPoint.y;
    // The portal's node is used for the group here. ProcessDirectivesXML_Addon_LayoutObjects takes
    // it from there, and without a button node no button is expected.
    info.portalNode = group;
    info.buttonNode = nullptr;
    info.createdGroup = nullptr;

    mDeletedDefaultTable = true;
    mIgnoreTableOccurrencePositions = false;
    mDeleteAllDefaultCustomMenus = false;
}

// Finds out which of the document's occurrences already exist in the file, and remembers their
// present names, which the user may have changed since the installation.
void DynamicTemplateXML_Director::GenerateAddonLayoutObjects_PREP_SCRAPE(Document& document) {
    // Matches from an earlier package must not be applied to this one, so the table is emptied
    // even if the run then stops.
    mAddonLayoutObjects.clear();
    if (!document || !mWindowContext) return;
    TF_XML_Results& xml = *document;
    TF_XML_Result* root = xml.GetNextPeer(nullptr);
    TF_XML_Result* structure = root ? xml.GetNextChildByName(kXMLEngine_Structure_Tag, root) : nullptr;
    // The occurrences are looked for under the first add action of the structure only.
    TF_XML_Result* add = structure ? xml.GetNextChildByName(kXMLEngine_AddAction_Tag, structure) : nullptr;
    TF_XML_Result* catalog = add ? xml.GetNextChildByName(kXMLEngine_TableOccurrenceCatalog_Tag, add) : nullptr;
    if (!catalog) return;
    const TFFileUser& file = mWindowContext->GetFileUser();
    DBTableAliasCatalog& occurrences = file.GetTableAliasCatalog();
    for (TF_XML_Result* child = xml.GetFirstChild(catalog); child; child = xml.GetNextPeer(child)) {
        if (!IsNamed(child, kXMLEngine_TableOccurrence_Tag)) continue;
        UUniqueID uuid;
        HBAbstractKey modifications;
        // Matching works by UUID, so an occurrence without a readable one cannot be recognised.
        if (!ObjectTransferUtility::ExtractUUID(nullptr, xml, child, uuid, modifications, true)) continue;
        const unistring hex = uuid.ConvertToHex(true);
        // The owner id is part of the search. It separates installations of the same add-on whose
        // occurrences go back to the same UUID in the document.
        const HBAbstractKey match =
            ObjectTransfer_FindMatchingCatalogMemberUUID(&occurrences, u"0", {}, hex, mOwnerContext, nullptr);
        if (!IsKnown(match)) continue;
        const DBTableAlias occurrence(occurrences, match);
        const unistring name = occurrence.GetName();
        // An empty name would wipe out the text in the map, so such a match is dropped.
        if (name.empty()) continue;
        const HBAbstractKey table = occurrence.GetBaseTableKey();
        // The key is the name attribute, which is an id of the strings map; the preparation looks
        // it up there. If the base table is unknown, its name stays empty.
        mAddonLayoutObjects[xml.GetAttribute(kXMLEngine_name_Attribute, child)] = {
            hex, name, IsKnown(table) ? file.GetTableCatalog().GetMemberName(table) : unistring()};
    }
}

// Creates the relationships that join an add-on's tables to the table of the current layout. The
// add-on leaves the window's side open, so the occurrence and primary key of the layout are put in
// there.
void DynamicTemplateXML_Director::ProcessDirectivesXML_Addon_Relationships(const DBFileUser* file, DBSchema& schema,
                                                                           Document& document, TF_XML_Result* section) {
    if (!section || !file || !document || !mWindowContext || mOwnerContext.empty()) return;
    TF_XML_Results& xml = *document;
    DynTempXML_PortalSetupInfo& info = mPortalSetupInfo;
    // The key is reset before the first exit that follows, so an add-on without a relationship
    // list does not continue with an old one.
    info.primaryKeyField = KUnknown;
    TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_RelationshipList_Tag, section);
    if (!list) return;
    const HBAbstractKey window = mWindowContext->GetLayout().GetTableAliasKey();
    const HBAbstractKey table = ExistingBaseTable(*file, window);
    if (!IsKnown(table)) return;
    const DBTable base(*file, table);
    info.primaryKeyField = base.GetMostLikelyPrimaryKeyField(kPrimaryKeyConfidence);
    // Each relationship starts from this key, so without a likely one none can be made.
    if (info.primaryKeyField == KUnknown) return;
    info.primaryKeyText = base.GetName() + u"::" + DBField(*file, table, info.primaryKeyField).GetName();
    // The relationships take the UUIDs that the directives give them.
    info.setupRequested = false;

    DBTableAliasCatalog& occurrences = schema.GetTableAliasCatalog();
    // The two helpers resolve a side of a relationship with the owner id, so that the occurrences
    // found are those of this installation.
    const auto occurrenceOf = [&](TF_XML_Result* side) {
        return ObjectTransferUtility::ExtractTableAliasReference(nullptr, xml, side, occurrences, mOwnerContext);
    };
    const auto fieldOf = [&](TF_XML_Result* side) {
        return ObjectTransferUtility::ExtractFieldReference(nullptr, xml, side, occurrences, mOwnerContext)
            .GetFieldKey();
    };
    // A copy is used in the loop, so the key stays fixed whatever the calls do with the setup
    // data.
    const HBAbstractKey key = info.primaryKeyField;
    for (TF_XML_Result* relationship = xml.GetNextChildByName(kXMLEngine_Relationship_Tag, list); relationship;
         relationship = xml.GetNextPeer(relationship)) {
        // The relationship's UUID travels in the layout name, from where CreateRelation takes it.
        info.portalLayoutName = xml.GetAttribute(kXMLEngine_UUID_Tag, relationship);
        TF_XML_Result* left = xml.GetNextChildByName(kXMLEngine_LeftTable_Tag, relationship);
        TF_XML_Result* right = xml.GetNextChildByName(kXMLEngine_RightTable_Tag, relationship);
        TF_XML_Result* join = xml.GetNextChildByName(kXMLEngine_JoinTable_Tag, relationship);
        // With three parts the left table is a join table. One relationship leads from the
        // window's table to it, and a second from it to the right table.
        if (left && right && join) {
            const HBAbstractKey leftTable = occurrenceOf(left);
            // The occurrences that the rest would join are missing too.
            if (!IsKnown(leftTable) || !occurrences.MemberExists(leftTable)) return;
            const HBAbstractKey leftField = fieldOf(left);
            // The window's key is the model for the type, so the add-on's field adapts and the
            // user's field is not changed.
            ProcessDirectivesXML_PortalSetup_Programmatics_MatchFieldTypes(schema, window, key, leftTable, leftField);
            ProcessDirectivesXML_PortalSetup_Programmatics_CreateRelation(schema, window, leftTable, key, leftField,
                                                                          CreateRelationType::kToJoinTable);
            // The second relationship leaves the join table by another field than the first: the
            // join element names that field, and the right element the one it must equal.
            ProcessDirectivesXML_PortalSetup_Programmatics_CreateRelation(schema, leftTable, occurrenceOf(right),
                                                                          fieldOf(join), fieldOf(right),
                                                                          CreateRelationType::kJoinToTemplate);
        } else if (right) {
            const HBAbstractKey rightTable = occurrenceOf(right);
            const HBAbstractKey rightField = fieldOf(right);
            ProcessDirectivesXML_PortalSetup_Programmatics_MatchFieldTypes(schema, window, key, rightTable, rightField);
            // If the layout is based on the very occurrence that the add-on names, a relationship
            // would join it to itself. The field type is still adapted.
            if (rightTable != window) {
                ProcessDirectivesXML_PortalSetup_Programmatics_CreateRelation(
                    schema, window, rightTable, key, rightField, CreateRelationType::kOneToMany);
            }
        }
    }
}

// Makes the add-on's group on the layout, in the part at the insertion point and inside an
// existing group if the place lies in one.
void DynamicTemplateXML_Director::ProcessDirectivesXML_Addon_LayoutObjects(Document& document) {
    if (!mWindowContext || !document) return;
    TF_XML_Results& xml = *document;
    TFLayout& layout = mWindowContext->GetLayout();
    TFFileUser& file = mWindowContext->GetFileUser();
    DynTempXML_PortalSetupInfo& info = mPortalSetupInfo;
    std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_Layouts, mDocumentVersion, nullptr);
    auto* layouts = dynamic_cast<ObjectTransferLayouts*>(transfer.get());
    if (!layouts) return;
    transfer->SetCatalogs(&layout.GetCatalog(), &file.GetTableAliasCatalog());
    SetUpTransfer(*transfer, /*withProcessingInfo*/ true);

    // Values from the relationship step are dropped and worked out anew, since that step ends
    // early when the add-on has no relationships.
    info.primaryKeyField = KUnknown;
    info.primaryKeyText.clear();
    layouts->SetStepReplacementText({});
    const HBAbstractKey table = ExistingBaseTable(file, layout.GetTableAliasKey());
    if (IsKnown(table)) {
        const DBTable base(file, table);
        info.primaryKeyField = base.GetMostLikelyPrimaryKeyField(kPrimaryKeyConfidence);
        if (info.primaryKeyField != KUnknown) {
            info.primaryKeyText = base.GetName() + u"::" + DBField(file, table, info.primaryKeyField).GetName();
            // The key's qualified name is offered as a replacement for a tag in the document's
            // objects. An entry that is already there wins over the new one.
            gObjectTransferReplacementTagValuesMap.try_emplace(unistring(kXMLEngine_TFXMLREPLACE_LayoutPrimaryKey),
                                                               info.primaryKeyText);
            info.primaryKeyText.clear();
        }
    }

    const bool wasOpen = layout.IsOpen();
    // An open layout is used as it is. One opened here is aborted below if no part can be found.
    if (!wasOpen && layout.Open(false)) return;
    LayoutObjectStore& store = layout.GetObjectStore();
    // The objects take the installation's owner id from the store, so that uninstalling it removes them.
    layouts->SetObjectStore(&store);
    layouts->SetTargetUsesTouchTheme(UsesTouchTheme(layout));
    // The group keeps its anchors only if the layout already has objects that use them.
    layouts->SetRemoveAutoResizing(!UsesAutoResizing(store));

    LayoutPartListIter parts = layout.GetPartList();
    LayoutPart* part = nullptr;
    // The index goes with the part and is needed to resize it, so both are taken from the same
    // search.
    const int16_t index = FindTargetPart(parts, info.portalBounds, part);
    if (!part) {
        if (!wasOpen) layout.Abort();
        return;
    }
    const Coord bottom = info.portalBounds.top + info.portalBounds.height;
    // The part grows until it reaches one point below the group. With offset 100 and a group
    // bottom of 450 its new height is 351.
    if (bottom > part->GetBottom()) parts->ResizePart(index, bottom + 1 - part->GetOffset(), true, true);
    CoordRect bounds = info.portalBounds;
    // The search gets a copy of the bounds, so that a change it makes for the group it finds
    // leaves the original position intact.
    ContainerLayoutObject* parent = part->FindParentObjectIfAny(LayoutObjectType::kGroup, bounds);
    if (!parent) {
        parent = &store.GetRoot();
        // Directly on the layout the original position counts, so whatever the search did to the
        // copy is undone.
        bounds = info.portalBounds;
    }
    // The group is made from its node, so the final position must be in the document before the
    // next steps read it.
    SetBoundsOfElement(xml, info.portalNode, bounds);
    // Each placed add-on gets a fresh UUID, so that two instances of the same add-on can be told
    // apart.
    gObjectTransferReplacementTagValuesMap.try_emplace(unistring(kXMLEngine_TFXMLREPLACE_AddonInstanceUUID),
                                                       UUniqueID::Generate().ConvertToHex(true));
    info.createdGroup = layouts->XMLDeserialize_Object_GroupButton(xml, info.portalNode, part, parent, layout);
    // The transfer must not keep the layout's store beyond the making of the group.
    layouts->SetObjectStore(nullptr);
    // The key was meant for this group alone and is not left behind for a later setup.
    info.primaryKeyField = KUnknown;
    info.primaryKeyText.clear();
}

}  // namespace Zelto
