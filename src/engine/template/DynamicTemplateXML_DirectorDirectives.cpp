// The directives section: what a portal setup template or an add-on places on the layout in front of the user, written
// from a specially named layout of the file, and its routing to the readers.

#include "basekit/crypto/UUniqueID.h"
#include "basekit/text/DBObjectTags.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DirectorWalks.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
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

/// The placement of a portal setup button without a name: below the portal, at its right edge.
constexpr std::u16string_view kDefaultButtonPlacement = u"BR 0x0";
/// What the object names of field objects on a portal setup layout mark.
constexpr std::u16string_view kForeignKeyMark = u"Foreign key";
// Marks the field that serves as the foreign key, as the plain foreign key mark does, but also
// switches the setup to many-to-many. If a layout carries both marks, the field met last in the
// walk supplies the key.
constexpr std::u16string_view kManyToManyLeftMark = u"Many to many left";
constexpr std::u16string_view kManyToManyRightMark = u"Many to many right";
// The field under this mark matters for its table occurrence: in a many-to-many setup that
// occurrence gives the primary table. The field itself is not written.
constexpr std::u16string_view kTemplateTableMark = u"template table";
/// The portal setup directives hold two elements: the setup and its metadata.
constexpr std::u16string_view kPortalSetupMemberCount = u"2";

/// Serialises one object with the layout transfer object's directive mode on.
template <class Serialize>
void SerializeAsDirective(ObjectTransferLayouts& layouts, Serialize serialize) {
    // The earlier setting is put back rather than simply switched off, so a transfer object that
    // already had the mode on keeps it after the call.
    const bool before = layouts.GetFullCSS();
    layouts.SetFullCSS(true);
    serialize();
    layouts.SetFullCSS(before);
}

}  // namespace

// The three writing transfers that the directives need, made together and owned here. IsComplete()
// has to hold before Layouts() is called or a pointer is handed on.
struct DynamicTemplateXML_Director::DirectiveTransfers {
    std::unique_ptr<ObjectTransferBase> tables;
    std::unique_ptr<ObjectTransferBase> occurrences;
    std::unique_ptr<ObjectTransferBase> layouts;

    // The dynamic_cast checks the kind of the layouts transfer as well as its presence; this is
    // what lets Layouts() use an unchecked static_cast.
    bool IsComplete() const { return tables && occurrences && dynamic_cast<ObjectTransferLayouts*>(layouts.get()); }
    ObjectTransferLayouts& Layouts() const { return static_cast<ObjectTransferLayouts&>(*layouts); }
};

// Any of the three may come back null, and nothing is checked here: the callers test IsComplete()
// at the point where they start to need the transfers.
DynamicTemplateXML_Director::DirectiveTransfers DynamicTemplateXML_Director::MakeDirectiveTransfers(
    const TFFileUser& file) {
    DirectiveTransfers transfers;
    DBTableAliasCatalog& occurrences = file.GetTableAliasCatalog();
    // The occurrence catalogue goes along as the second catalogue for tables and layouts, while
    // for the occurrences themselves it is the catalogue being written.
    transfers.tables = MakeWritingTransfer(kObjectTransferType_Tables, &file.GetTableCatalog(), &occurrences);
    transfers.occurrences = MakeWritingTransfer(kObjectTransferType_TableOccurrences, &occurrences, nullptr);
    transfers.layouts = MakeWritingTransfer(kObjectTransferType_Layouts, &file.GetLayoutCatalog(), &occurrences);
    return transfers;
}

// Portal setups

void DynamicTemplateXML_Director::CreateDirectivesXML(const DBFileUser* file, Document& document,
                                                      TF_XML_Result* parent) {
    // A file user that is not a TFFileUser has no engine catalogues to offer here, so the cast
    // yields null and nothing is written.
    const auto* engineFile = dynamic_cast<const TFFileUser*>(file);
    if (!engineFile || !document || !parent) return;
    TFLayoutCatalog& layouts = engineFile->GetLayoutCatalog();
    if (layouts.GetMemberCount(false) == 0) return;
    // The last layout of that name in the custom order is the portal setup layout.
    HBAbstractKey found = KUnknown;
    const std::unique_ptr<DBMemberIterator> members = layouts.MakeIterator(DBCatalog::OrderingID::kCustom);
    // Starting at the end and stepping back means the first match is the last layout of that name,
    // and the walk can stop there.
    members->Reset(DBMemberIterator::Position::kEnd);
    while (members->Prev()) {
        if (layouts.GetMemberName(members->GetCurrentKey()).CaseInsensitiveEqual(DBObjectTags::kAutoCreatedObjectTag)) {
            found = members->GetCurrentKey();
            break;
        }
    }
    if (!IsKnown(found)) return;
    TFLayout layout(layouts, found);
    // The portal has to hang on a table that exists and has a likely primary key field. Without
    // one, no directives element is written at all.
    const HBAbstractKey table = ExistingBaseTable(*engineFile, layout.GetTableAliasKey());
    if (!IsKnown(table) ||
        DBTable(*engineFile, table).GetMostLikelyPrimaryKeyField(kPrimaryKeyConfidence) == KUnknown) {
        return;
    }
    // Reset only after every check has passed: a file without a usable setup layout leaves the
    // earlier setup data as it was. The call below then fills in the primary table's UUID.
    ResetDirectivesData(mPortalSetupInfo);
    CreateDirectivesXML_FROMLAYOUT(file, document, parent, layout);
}

void DynamicTemplateXML_Director::CreateDirectivesXML_GUESS(const DBFileUser*, Document&, TF_XML_Result*) {}

// Walks the layout once to collect the portal, the button and the marked fields, and writes only
// afterwards, because the elements depend on which marks were found together. Only the location is
// written during the walk, so it precedes the layout objects in the setup element.
void DynamicTemplateXML_Director::CreateDirectivesXML_FROMLAYOUT(const DBFileUser* file, Document& document,
                                                                 TF_XML_Result* parent, TFLayout& layout) {
    const auto* engineFile = dynamic_cast<const TFFileUser*>(file);
    if (!engineFile || !document || !parent) return;
    TF_XML_Results& xml = *document;
    TF_XML_Result* directives = xml.AddChild(kXMLEngine_Directives_Tag, {}, parent);
    const DirectiveTransfers transfers = MakeDirectiveTransfers(*engineFile);
    // Outside template application the section is still written, but as an empty one with a count
    // of 0.
    if (GetProcessingMode() != ObjectTransferProcessingMode::kDynamicTemplateApply) {
        xml.SetAttribute(kXMLEngine_membercount_Attribute, u"0", directives);
        return;
    }
    if (!transfers.IsComplete()) return;
    TF_XML_Result* setup = xml.AddChild(kXMLEngine_PortalSetup_Tag, {}, directives);
    // Unknown keys stand for "no such mark on the layout"; the later IsKnown tests on these specs
    // decide which elements are written.
    DBFieldSpec foreignKey(KUnknown, KUnknown);
    DBFieldSpec joinField(KUnknown, KUnknown);
    DBFieldSpec templateField(KUnknown, KUnknown);
    bool manyToMany = false;

    LayoutObjectStore& store = layout.GetObjectStore();
    LayoutObject* portal = nullptr;
    LayoutObject* button = nullptr;
    TF_XML_Result* location = nullptr;
    // The list covers nested objects too, so a portal or a marked field counts at any depth, while
    // a button counts only directly on the layout. When several objects qualify for one role, the
    // last one wins.
    for (LayoutObject* object : store.GetRoot().GetPreorderList()) {
        const LayoutObjectType type = object->GetType();
        if (type == LayoutObjectType::kPortal) {
            portal = object;
        } else if (type == LayoutObjectType::kButton && object->GetParent() == &store.GetRoot()) {
            button = object;
            const unistring name = object->GetObjectName();
            const unistring placement = name.empty() ? unistring(kDefaultButtonPlacement) : name;
            // The element is made once and its value overwritten by later buttons, in step with
            // the button kept. With a first button named "TL 4x4" and a second without a name,
            // there is one location, reading "BR 0x0".
            if (!location) location = xml.AddChild(kXMLEngine_Location_Tag, {}, setup);
            location->value = placement;
        } else if (const auto* field = dynamic_cast<const FieldLayoutObject*>(object)) {
            const unistring name = object->GetObjectName();
            if (name.CaseInsensitiveEqual(kForeignKeyMark)) {
                foreignKey = field->GetFieldSpec();
            } else if (name.CaseInsensitiveEqual(kManyToManyLeftMark)) {
                // The left side of the join shares the variable of the plain foreign key, so both
                // kinds of setup write the same foreign key element further down.
                foreignKey = field->GetFieldSpec();
                manyToMany = true;
            } else if (name.CaseInsensitiveEqual(kManyToManyRightMark)) {
                joinField = field->GetFieldSpec();
                manyToMany = true;
            } else if (name.CaseInsensitiveEqual(kTemplateTableMark)) {
                templateField = field->GetFieldSpec();
                manyToMany = true;
            }
        }
    }

    ObjectTransferLayouts& layoutTransfer = transfers.Layouts();
    if (button) {
        TF_XML_Result* element = xml.AddChild(kXMLEngine_LayoutObject_Tag, {}, setup);
        // The button's name is its placement, which the document carries apart.
        const unistring name = button->GetObjectName();
        // The name is cleared only for the time of the serialisation. The button belongs to the
        // layout's object store, so the name must be put back afterwards or the layout object
        // would stay changed.
        button->SetObjectName({});
        SerializeAsDirective(layoutTransfer,
                             [&] { layoutTransfer.XMLSerialize_Object_Button(xml, element, button, layout); });
        button->SetObjectName(name);
    }
    // This element is added even when the layout has no portal; it then stays empty.
    TF_XML_Result* portalElement = xml.AddChild(kXMLEngine_LayoutObject_Tag, {}, setup);
    if (portal) {
        SerializeAsDirective(layoutTransfer,
                             [&] { layoutTransfer.XMLSerialize_Object_Portal(xml, portalElement, portal, layout); });
    }
    DBTableAliasCatalog& occurrences = engineFile->GetTableAliasCatalog();
    // Adds a named element to the setup and puts a reference to the field, made with the tables
    // transfer, inside it.
    const auto embedField = [&](std::u16string_view name, const DBFieldSpec& spec) {
        TF_XML_Result* element = xml.AddChild(name, {}, setup);
        (void)ObjectTransferUtility::EmbedFieldReference(transfers.tables.get(), xml, element, spec, *file);
    };
    // A known join field means the right-hand mark was found. The occurrence written before it
    // comes from the template table field, not from the join field itself.
    if (IsKnown(joinField.GetFieldKey())) {
        const HBAbstractKey templateOccurrence = templateField.GetTableKey();
        (void)ObjectTransferUtility::EmbedTableAliasReference(transfers.occurrences.get(), xml, setup, occurrences,
                                                              &templateOccurrence, false);
        embedField(kXMLEngine_AdditionalField_Tag, joinField);
    }
    if (IsKnown(foreignKey.GetFieldKey())) embedField(kXMLEngine_ForeignKeyField_Tag, foreignKey);

    TF_XML_Result* metadata = xml.AddChild(kXMLEngine_Metadata_Tag, {}, directives);
    // The metadata tells a many-to-many setup by this extra element; a simple setup leaves it out.
    if (manyToMany) xml.AddChild(kXMLEngine_ForeignKeyField_Tag, kXMLEngine_Multiple_Tag, metadata);
    // In a simple setup the occurrence of the foreign key field counts, in a many-to-many one that
    // of the template table field. For example, with the left mark on a field of occurrence 130
    // and the template table mark on one of 131, the result is 131; with only a plain foreign key
    // mark on 130, it is 130.
    const HBAbstractKey primaryOccurrence = manyToMany ? templateField.GetTableKey() : foreignKey.GetTableKey();
    unistring uuid;
    // The UUID is that of the base table behind the occurrence. If either step finds no known key,
    // it stays empty, and the primary element is still written with an empty value.
    if (IsKnown(primaryOccurrence)) {
        const HBAbstractKey table = DBTableAlias(*engineFile, primaryOccurrence).GetBaseTableKey();
        if (IsKnown(table)) uuid = DBTable(*engineFile, table).GetUUID().ConvertToHex();
    }
    // Kept besides being written, so that the director has the UUID without reading the document
    // again.
    mPortalSetupInfo.primaryTableUUID = uuid;
    xml.AddChild(kXMLEngine_primary_Tag, uuid, metadata);
    // The count is a fixed text that matches the setup and metadata elements added above. A
    // further child of the directives element needs the constant changed too.
    xml.SetAttribute(kXMLEngine_membercount_Attribute, kPortalSetupMemberCount, directives);
}

// Add-ons

void DynamicTemplateXML_Director::CreateDirectivesXML_Addon(const DBFileUser* file, Document& document,
                                                            TF_XML_Result* parent) {
    const auto* engineFile = dynamic_cast<const TFFileUser*>(file);
    if (!engineFile || !document || !parent) return;
    TFLayoutCatalog& layouts = engineFile->GetLayoutCatalog();
    if (layouts.GetMemberCount(false) == 0) return;
    // Done before the search, so the portal setup data is cleared even when no layout carries the
    // add-on prefix.
    ResetDirectivesData(mPortalSetupInfo);
    for (const HBAbstractKey& key : DirectorWalks::MemberKeys(layouts)) {
        // The first layout with the prefix, in the order of the member keys, is the one used; the
        // return below ends the search.
        if (layouts.GetMemberName(key).CaseInsensitiveStartsWith(kAddonLayoutPrefix)) {
            TFLayout layout(layouts, key);
            CreateDirectivesXML_Addon_Layout(file, document, parent, layout);
            return;
        }
    }
}

// Turns the top-level groups of an add-on layout into directives: groups with the relation prefix
// become relationships, and the first other group becomes the layout object for the layout's
// language. Lists already present under the directives element are extended rather than made anew.
void DynamicTemplateXML_Director::CreateDirectivesXML_Addon_Layout(const DBFileUser* file, Document& document,
                                                                   TF_XML_Result* parent, TFLayout& layout) {
    const auto* engineFile = dynamic_cast<const TFFileUser*>(file);
    if (!engineFile || !document || !parent) return;
    TF_XML_Results& xml = *document;
    // The language is whatever follows the prefix in the layout's name. The start is capped at the
    // name's length because substr rejects a start past the end; a name no longer than the prefix
    // gives an empty language.
    const unistring language(
        layout.GetName().view().substr(std::min(layout.GetName().size(), kAddonLayoutPrefix.size())));
    TF_XML_Result* directives = ObjectTransferUtility::EmbedChildNode(xml, parent, kXMLEngine_Directives_Tag);
    if (!directives) return;
    // Either may be null here. Each is created only when the first group that needs it turns up,
    // so a layout without such groups adds no empty lists.
    TF_XML_Result* layoutElement = xml.GetNextChildByName(kXMLEngine_Layout_Tag, directives);
    TF_XML_Result* relationships = xml.GetNextChildByName(kXMLEngine_RelationshipList_Tag, directives);
    const DirectiveTransfers transfers = MakeDirectiveTransfers(*engineFile);
    if (!transfers.IsComplete()) return;

    LayoutObjectStore& store = layout.GetObjectStore();
    bool groupWritten = false;
    for (LayoutObject* object : store.GetRoot().GetPreorderList()) {
        // The list also holds nested objects; groups inside other groups are passed over, as are
        // objects of other kinds.
        if (object->GetType() != LayoutObjectType::kGroup || object->GetParent() != &store.GetRoot()) continue;
        const unistring name = object->GetObjectName();
        if (name.CaseInsensitiveStartsWith(kAddonLayoutRelationGroupPrefix)) {
            // No cap is needed here, since the name was just found to start with the prefix. A
            // name that is the bare prefix gives an empty relation and is skipped.
            const unistring relation(name.view().substr(kAddonLayoutRelationGroupPrefix.size()));
            if (relation.empty()) continue;
            if (!relationships) relationships = xml.AddChild(kXMLEngine_RelationshipList_Tag, {}, directives);
            TF_XML_Result* relationship = xml.AddChild(kXMLEngine_Relationship_Tag, {}, relationships);
            // The identifier is newly generated and not derived from the layout, so writing the
            // same layout twice gives different ones.
            xml.SetAttribute(kXMLEngine_UUID_Tag, UUniqueID::GenerateAsHex(), relationship);
            // Members of the group carry the relation's name in front of their own role: for a
            // relation "R1" the prefix is "R1|", followed by the tag of the table's side.
            const unistring prefix = relation + u"|";
            // The cast relies on the group type checked at the top of the loop. Only direct
            // members of the group are looked at.
            for (LayoutObject* member : *static_cast<ContainerLayoutObject*>(object)) {
                CreateDirectivesXML_Addon_Layout_EmbedTable(file, document, relationship, member, prefix,
                                                            transfers.tables.get(), transfers.occurrences.get());
            }
        } else if (!groupWritten) {
            // Set before the locale list is looked up, so this one group is the only candidate: if
            // the list turns out to be missing, later groups are not tried in its place.
            groupWritten = true;
            TF_XML_Result* locales = nullptr;
            // An existing layout element must already hold its locale list; the list is created
            // only along with a new layout element.
            if (layoutElement) {
                locales = xml.GetNextChildByName(kXMLEngine_ByLocalesList_Tag, layoutElement);
            } else {
                layoutElement = xml.AddChild(kXMLEngine_Layout_Tag, {}, directives);
                locales = xml.AddChild(kXMLEngine_ByLocalesList_Tag, {}, layoutElement);
            }
            // Only this group is given up; the loop goes on, so relation groups further along are
            // still written.
            if (!locales) continue;
            TF_XML_Result* locale = xml.AddChild(kXMLEngine_locale_Tag, {}, locales);
            xml.SetAttribute(kXMLEngine_ISO639_1_Attribute, language, locale);
            TF_XML_Result* element = xml.AddChild(kXMLEngine_LayoutObject_Tag, {}, locale);
            ObjectTransferLayouts& layoutTransfer = transfers.Layouts();
            SerializeAsDirective(layoutTransfer,
                                 [&] { layoutTransfer.XMLSerialize_Object_GroupButton(xml, element, object, layout); });
        }
    }
}

// Writes one side of a relationship from a field object whose name gives the side. The field
// supplies both the field reference and the table occurrence. Members that are not fields, such as
// captions in the group, are passed over.
void DynamicTemplateXML_Director::CreateDirectivesXML_Addon_Layout_EmbedTable(
    const DBFileUser* file, Document& document, TF_XML_Result* relationship, LayoutObject* object,
    const unistring& prefix, ObjectTransferBase* tables, ObjectTransferBase* occurrences) {
    const auto* field = dynamic_cast<const FieldLayoutObject*>(object);
    if (!field || !relationship || !file || !document || !tables || !occurrences) return;
    const unistring name = object->GetObjectName();
    // The prefix is cut off by length, capped for shorter names: with the prefix "R1|" a field
    // named "R1" leaves an empty side, which matches none of the tags.
    const unistring side(name.view().substr(std::min(name.size(), prefix.size())));
    std::u16string_view tag;
    for (const std::u16string_view known :
         {kXMLEngine_RightTable_Tag, kXMLEngine_LeftTable_Tag, kXMLEngine_JoinTable_Tag}) {
        // The comparison ignores case, but the tag is taken from the constant, so the element has
        // the vocabulary's spelling however the object was named.
        if (side.CaseInsensitiveEqual(known)) tag = known;
    }
    // Checked before anything is added, so an unknown side leaves no empty element in the
    // relationship.
    if (tag.empty()) return;
    TF_XML_Results& xml = *document;
    TF_XML_Result* element = xml.AddChild(tag, {}, relationship);
    const DBFieldSpec& spec = field->GetFieldSpec();
    (void)ObjectTransferUtility::EmbedFieldReference(tables, xml, element, spec, *file);
    // Held in a variable because the call below takes the key by address.
    const HBAbstractKey occurrence = spec.GetTableKey();
    (void)ObjectTransferUtility::EmbedTableAliasReference(occurrences, xml, element, file->GetTableAliasCatalog(),
                                                          &occurrence, false);
}

// Reading

void DynamicTemplateXML_Director::ProcessDirectivesXML(const DBFileUser* file, DBSchema& schema, Document& document,
                                                       TF_XML_Result* section) {
    // Directives are acted on only while a template is being applied; in any other mode the
    // section is ignored without an error.
    if (GetProcessingMode() != ObjectTransferProcessingMode::kDynamicTemplateApply || !file || !document || !section) {
        return;
    }
    // Portal directives are applied only when the caller asked for a portal to be set up.
    for (TF_XML_Result* child = document->GetFirstChild(section); child; child = document->GetNextPeer(child)) {
        // Other children of the section, such as the metadata element, are passed over in this
        // loop.
        if (IsNamed(child, kXMLEngine_PortalSetup_Tag) && mPortalSetupInfo.setupRequested) {
            ProcessDirectivesXML_PortalSetup(file, schema, document, child);
        }
    }
}

void DynamicTemplateXML_Director::ProcessDirectivesXML_Addon(const DBFileUser* file, DBSchema& schema,
                                                             Document& document, TF_XML_Result* section) {
    // Add-on directives need both the add-on package mode and a window context; if either is
    // missing, neither the relationships nor the layout objects are processed.
    if (GetProcessingMode() != ObjectTransferProcessingMode::kAddonPackage || !mWindowContext) return;
    ProcessDirectivesXML_Addon_Relationships(file, schema, document, section);
    ProcessDirectivesXML_Addon_LayoutObjects(document);
}

}  // namespace Zelto
