/*
 * Writes the parts of a layout, with their objects and definitions, to XML and reads them back. On
 * writing, XMLSerialize_PartsList sorts the objects by part into mObjectsByPart and sets
 * mCurrentPartIndex, by which XMLSerialize_Part finds its own; with mHeldLayout set, the objects
 * are handed over to be written later. On reading, each part is built from its definition, added
 * to the layout, and then filled with its objects. A whole-layout replace empties the object store
 * first and removes the old parts last. The document's version decides which attributes carry a
 * part's kind and type word, so writer and reader must change together.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/LayoutPart.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/LayoutTransferVisitors.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"
#include "strings/layouts.h"
#include "strings/style.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

/// The name of each part type in documents. Types without a name of their own read as unknown.
struct PartTypeName {
    PartType type;
    ResourceId name;
};

// Has no row in the table below, so a part written under this name is recognised again by its
// number, not by its word.
constexpr ResourceId kUnknownPartTypeName = StringId::kUnknownLayoutItem;

/// In the order in which a name is matched to its type: the common parts first.
constexpr std::array<PartTypeName, 11> kPartTypeNames{{
    {PartType::kBody, StringId::kBodyPartName},
    {PartType::kHeader, StringId::kHeaderPartName},
    {PartType::kFooter, StringId::kFooterPartName},
    {PartType::kTitleHeader, StringId::kTitleHeaderPartName},
    {PartType::kLeadingGrandSummary, StringId::kLeadingGrandSummaryPartName},
    {PartType::kLeadingSubSummary, StringId::kSubObjectLeadingSubSummary},
    {PartType::kTrailingSubSummary, StringId::kSubObjectTrailingSubSummary},
    {PartType::kTrailingGrandSummary, StringId::kTrailingGrandSummaryPartName},
    {PartType::kTitleFooter, StringId::kTitleFooterPartName},
    {PartType::kTopNavigation, StringId::kTopNavigationPartName},
    {PartType::kBottomNavigation, StringId::kBottomNavigationPartName},
}};

/// The height of a part that the document does not size.
constexpr Coord kNewPartSize = 20.0;

// Drops the fraction toward zero instead of rounding: 20.75 becomes "20" and -3.5 becomes "-3".
// Offsets and sizes therefore come back from a document as whole numbers.
unistring TruncatedText(Coord value) { return unistring::NumToString(static_cast<int32_t>(value.AsFloat())); }

/// The part that holds the objects below every part: the last that is written.
int16_t LastWrittenPart(LayoutPartListIter& parts) {
    // These are the same three tests by which XMLSerialize_Part skips a part. If the two differed,
    // objects below every part could be given to a part that is not written, and be lost from the
    // document.
    for (int16_t index = static_cast<int16_t>(parts.GetCount() - 1); index >= 0; --index) {
        const LayoutPart& part = parts[index];
        if (!part.HasFlag(LayoutPart::kDeleted) &&
            ObjectTransferLayouts::IsSerializablePartType(static_cast<int32_t>(part.GetType())) &&
            !part.GetName().empty()) {
            return index;
        }
    }
    return LayoutPartListIter::kNoPart;
}

/// Makes the part at `index` tall enough for the top-level objects from `first` on, which were read into it.
void FitPartToObjects(LayoutPartListIter& parts, int16_t index, const ContainerLayoutObject& root, size_t first) {
    const LayoutPart* part = parts.GetPart(index);
    if (!part) return;
    const auto& members = root.GetContainer();
    // Starts from the part's present bottom, so the part can grow but not shrink, and stays as it
    // is when no objects were read.
    Coord bottom = part->GetBottom();
    for (size_t member = first; member < members.size(); ++member) {
        if (members[member]) bottom = std::max(bottom, members[member]->GetBounds().Bottom());
    }
    // Bounds are measured from the top of the layout and a part's size from its own offset. For a
    // part from 100 to 120 with an object that ends at 160, the new height is 160 - 100 = 60.
    if (bottom > part->GetBottom()) parts->ResizePart(index, bottom - part->GetOffset(), false, true);
}

}  // namespace

// Relies on the order of PartType: the types from 0 to kTitleFooter count as one range, and the
// two navigation parts are tested apart. A type put inside that range becomes serializable at once
// and then needs a row in kPartTypeNames to be written under its own name.
bool ObjectTransferLayouts::IsSerializablePartType(int32_t type) {
    return (type >= 0 && type <= static_cast<int32_t>(PartType::kTitleFooter)) ||
           type == static_cast<int32_t>(PartType::kTopNavigation) ||
           type == static_cast<int32_t>(PartType::kBottomNavigation);
}

// A type without a row in the table gets the unknown name rather than an empty string, so the
// result can go into an attribute as it is.
unistring ObjectTransferLayouts::GetPartTypeString(int32_t type) {
    const auto entry = std::ranges::find(kPartTypeNames, static_cast<PartType>(type), &PartTypeName::type);
    return Localized(entry != kPartTypeNames.end() ? entry->name : kUnknownPartTypeName);
}

// The word is compared with the localized names, without regard to case. Where two names read the
// same, the earlier row of the table wins.
PartType ObjectTransferLayouts::GetPartType(const unistring& text) {
    for (const PartTypeName& entry : kPartTypeNames) {
        if (text.CaseInsensitiveEqual(Localized(entry.name))) return entry.type;
    }
    return PartType::kUnknownPart;
}

// Writing

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_PartsList(TF_XML_Results& xml, TF_XML_Result* layoutElement,
                                                             TFLayout& layout) {
    // Made even for a layout without parts, which then gives an empty list with a count of 0.
    Node* list = xml.AddChild(kXMLEngine_PartsList_Tag, {}, layoutElement);
    LayoutPartListIter parts = layout.GetPartList();
    const int16_t count = parts.GetCount();
    if (count >= 1) {
        // Objects in containers are written by their containers.
        const DynamicTemplatesLayoutObjectVisitor visitor;
        const ILayoutObjectList::Objects objects = layout.GetObjectStore().GetRoot().GetPreorderFilteredList(visitor);
        // The lists outlast a call, so those of the layout written before are dropped before this
        // one's objects are sorted in.
        mObjectsByPart.clear();
        // An object below every part, as a layout sized by hand can hold, goes with the last part, so that a save
        // holds every object of the file.
        const int16_t last = LastWrittenPart(parts);
        // Walked backwards, so each part's list holds its objects in reverse preorder: A, B, C are
        // stored as C, B, A. Both ways of writing in XMLSerialize_Part count on that order.
        for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
            const int16_t part = (*object)->FindPart(parts);
            mObjectsByPart[part == LayoutPartListIter::kNoPart ? last : part].push_back(*object);
        }
        // Each part goes first, so the last is written first.
        for (mCurrentPartIndex = static_cast<int16_t>(count - 1); mCurrentPartIndex >= 0; --mCurrentPartIndex) {
            // The loop counter is a member because XMLSerialize_Part looks up its objects by it,
            // and DeferPartObjects keeps it for later. It must match the part that is passed.
            XMLSerialize_Part(xml, list, parts[mCurrentPartIndex], layout);
        }
    }
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(count), list);
    return list;
}

// Returns null, and adds nothing to the list, for a part that is deleted, has a type that
// documents do not carry, or has no name. LastWrittenPart has to apply the same tests.
TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Part(TF_XML_Results& xml, TF_XML_Result* partsList, LayoutPart& part,
                                                        TFLayout& layout) {
    const auto type = static_cast<int32_t>(part.GetType());
    const unistring displayName = part.GetName();
    if (part.HasFlag(LayoutPart::kDeleted) || !IsSerializablePartType(type) || displayName.empty()) return nullptr;
    Node* element = xml.AddChild(kXMLEngine_Part_Tag, {}, partsList);
    if (IsSubSummaryPart(part.GetType())) xml.SetAttribute(kXMLEngine_name_Attribute, displayName, element);

    // find, unlike operator[], adds no entry for a part without objects, and such a part gets no
    // object list at all.
    if (const auto entry = mObjectsByPart.find(mCurrentPartIndex); entry != mObjectsByPart.end()) {
        Node* objectList = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, element);
        uint32_t written = 0;
        // With a held layout the objects are written after this call returns, so their number
        // comes from the filtered list and not from the elements made.
        if (mHeldLayout) {
            written = DeferPartObjects(xml, objectList, entry->second);
        } else {
            // The entry is in reverse preorder and each element goes first: the document lists them in preorder.
            for (LayoutObject* object : entry->second) {
                if (object->GetType() == LayoutObjectType::kNone) continue;
                if (XMLSerialize_Object(xml, objectList, object, layout)) ++written;
            }
        }
        xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(written), objectList);
    }

    // The kind and type word are copied up from the definition, so the part element can be
    // understood without it; ExtractPartKind is tried on the part first when reading. Before
    // kVelmarXMLVersion the number stands in the type attribute and the word in the name
    // attribute; from then on they stand in kind and type.
    if (Node* definition = XMLSerialize_PartDefinition(xml, element, part, layout)) {
        ObjectTransferUtility::EmbedCorvanGrid(xml, definition, part);
        const bool old = GetXMLVersion() < kVelmarXMLVersion;
        const std::u16string_view kindName = old ? kXMLEngine_type_Attribute : kXMLEngine_kind_Attribute;
        const std::u16string_view typeName = old ? kXMLEngine_name_Attribute : kXMLEngine_type_Attribute;
        xml.SetAttribute(kindName, xml.GetAttribute(kindName, definition), element);
        xml.SetAttribute(typeName, xml.GetAttribute(typeName, definition), element);
    }
    return element;
}

// Hands the objects to the XML results as a source that writes them on demand, and returns how
// many there will be. The count must be known now, since the caller writes it into the list's
// attributes before any object is written.
uint32_t ObjectTransferLayouts::DeferPartObjects(TF_XML_Results& xml, TF_XML_Result* objectList,
                                                 const std::list<LayoutObject*>& objects) {
    // In preorder, as the document lists them, without those that XMLSerialize_Object or its caller leave out.
    auto listed = std::make_shared<std::vector<LayoutObject*>>();
    // Walking the reversed list backwards gives preorder again: C, B, A is listed as A, B, C.
    // Unlike the direct way, the source writes by index, from the first object on.
    for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
        const LayoutObjectType type = (*object)->GetType();
        if (type != LayoutObjectType::kNone && type != LayoutObjectType::kPopover) listed->push_back(*object);
    }
    // Other layouts may be written between two batches, so each object is written with this layout's state. A transfer
    // that writes as it goes lives until its document is written.
    const HBAbstractKey member = GetCatalogMemberKey();
    // The captured values are those of the moment of deferral, since the members may have moved on
    // to another part or layout by the time a batch is written. The captured layout also keeps the
    // plain object pointers in the list valid.
    const auto write = [this, layout = mHeldLayout, listed, member, part = mCurrentPartIndex, full = mWriteFullCSS](
                           TF_XML_Results& scratch, Node* parent, size_t index) {
        const HBAbstractKey memberBefore = GetCatalogMemberKey();
        SetCatalogMemberKey(&member);
        LayoutObjectStore* const storeBefore = std::exchange(mObjectStore, &layout->GetObjectStore());
        const int16_t partBefore = std::exchange(mCurrentPartIndex, part);
        const bool fullBefore = std::exchange(mWriteFullCSS, full);
        (void)XMLSerialize_Object(scratch, parent, (*listed)[index], *layout);
        // The state is put back in full after each object, so whatever is being written around the
        // batch goes on with its own values. A new member that XMLSerialize_Object depends on has
        // to be captured, set and restored here as well.
        mWriteFullCSS = fullBefore;
        mCurrentPartIndex = partBefore;
        mObjectStore = storeBefore;
        SetCatalogMemberKey(&memberBefore);
        return true;
    };
    // Until it is written, the list holds its layout, whose objects weigh about as much as their nodes.
    constexpr size_t kNodesHeldPerObject = 16;
    // The last argument is the estimated weight of what is held: 50 listed objects count as 50 *
    // 16 = 800 nodes.
    xml.SetDeferredChildren(objectList, TF_XML_Results::MakeBatchedSource(listed->size(), write),
                            listed->size() * kNodesHeldPerObject);
    return static_cast<uint32_t>(listed->size());
}

// Writes the styles, break field and measures of a part. XMLSerialize_Part then copies the kind
// and type word from the returned element, so both must be set here.
TF_XML_Result* ObjectTransferLayouts::XMLSerialize_PartDefinition(TF_XML_Results& xml, TF_XML_Result* partElement,
                                                                  LayoutPart& part, TFLayout& layout) {
    const LayoutPart::Definition& definition = part.GetDefinition();
    const DBFileUser& file = layout.GetFileUser();
    Node* element = xml.AddChild(kXMLEngine_Definition_Tag, {}, partElement);
    // The alternate style is written just when it is in use, while the main style goes out in
    // either case.
    if (definition.UseAltStyling()) {
        ObjectTransferUtility::EmbedLocalCSS(this, xml, element, definition.altStyle, file,
                                             unistring(kXMLEngine_Alternate_Tag), &layout,
                                             unistring(kXMLEngine_ObjectCustomStyle_Tag));
    }
    ObjectTransferUtility::EmbedLocalCSS(this, xml, element, definition.style, file, unistring(kXMLEngine_LocalCSS_Tag),
                                         &layout, ObjectTransferUtility::GetCustomStyleType(definition.style, &layout));
    // A value of 0 is left out; a reader that finds no attribute leaves the new part's own value
    // in place.
    if (const auto restart = static_cast<int32_t>(definition.pageBreakAfter); restart > 0) {
        xml.SetAttribute(kXMLEngine_restartEachGroup_Attribute, unistring::NumToString(restart), element);
    }
    if (definition.breakFieldKey != KNull) {
        ObjectTransferUtility::EmbedFieldReference(this, xml, element, part.GetBreakField(), file, true, false);
    }
    // The flags travel as one plain number, and the reader takes them over whole, not bit by bit.
    xml.SetAttribute(kXMLEngine_Options_Tag, unistring::NumToString(definition.flags), element);
    xml.SetAttribute(kXMLEngine_absolute_Attribute, TruncatedText(definition.offset), element);
    xml.SetAttribute(kXMLEngine_size_Attribute, TruncatedText(definition.size), element);
    const bool old = GetXMLVersion() < kVelmarXMLVersion;
    const auto type = static_cast<int32_t>(definition.type);
    xml.SetAttribute(old ? kXMLEngine_type_Attribute : kXMLEngine_kind_Attribute,
                     unistring::NumToString(static_cast<uint32_t>(type)), element);
    xml.SetAttribute(old ? kXMLEngine_name_Attribute : kXMLEngine_type_Attribute, GetPartTypeString(type), element);
    return element;
}

// Reading

void ObjectTransferLayouts::XMLDeserialize_PartsList(TF_XML_Results& xml, TF_XML_Result* layoutElement,
                                                     TFLayout& layout) {
    // Without a whole-layout replace, the parts of the document are added to those that the layout
    // already has.
    if (!layoutElement) return;
    LayoutPartListIter parts = layout.GetPartList();
    const bool replacing = IsWholeLayoutReplace();
    if (replacing) {
        LayoutObjectStore& store = layout.GetObjectStore();
        // The library keys have to be collected before RemoveAll, because afterwards there are no
        // objects left to ask.
        for (const LayoutObject* object : store.GetRoot().GetPreorderList()) {
            if (!object) break;
            if (const HBAbstractKey key = ObjectTransferUtility::GetLibraryKeyFromObject(*object); key != KUnknown) {
                mReplacedLibraryKeys.push_back(key);
            }
        }
        store.RemoveAll(true);
        // The old parts are marked, and removed once the new ones are in.
        for (LayoutPart& part : parts->GetParts()) part.GetDefinition().flags = LayoutPart::kDeleted;
    }
    Node* list = xml.GetNextChildByName(kXMLEngine_PartsList_Tag, layoutElement);
    // Children are not checked by name here: one that gives no serializable kind is passed over by
    // XMLDeserialize_Part.
    for (Node* part = xml.GetFirstChild(list); part; part = part->next) XMLDeserialize_Part(xml, part, layout);
    if (!replacing) return;
    // Also without any new part: the marked parts have lost their own flags, and are written no more. The pictures of
    // the old objects are given up once the layout is stored.
    for (int16_t index = static_cast<int16_t>(parts.GetCount() - 1); index >= 0; --index) {
        // Going from the last index down, a removal shifts just the parts that were already looked
        // at. With old parts at 0 and 2 of three, 2 goes first and 0 still points at the right
        // part.
        if (parts[index].HasFlag(LayoutPart::kDeleted)) parts->RemovePart(index);
    }
}

// Gives the number of the kind, or -1 when neither a number nor a known word is there. The number
// is returned as it was read, so callers must still test it with IsSerializablePartType.
int64_t ObjectTransferLayouts::ExtractPartKind(const TF_XML_Results& xml, const TF_XML_Result* element) const {
    const bool old = GetXMLVersion() < kVelmarXMLVersion;
    const unistring kind = xml.GetAttribute(old ? kXMLEngine_type_Attribute : kXMLEngine_kind_Attribute, element);
    // A number, once present, decides alone, even if the word beside it names another type.
    if (!kind.empty()) return kind.StringToNum();
    // A part written by hand may give only its type's word, which then stands for its kind.
    const unistring word = xml.GetAttribute(old ? kXMLEngine_name_Attribute : kXMLEngine_type_Attribute, element);
    const PartType type = GetPartType(word);
    return type == PartType::kUnknownPart ? -1 : static_cast<int64_t>(type);
}

void ObjectTransferLayouts::XMLDeserialize_Part(TF_XML_Results& xml, TF_XML_Result* partElement, TFLayout& layout) {
    if (!partElement) return;
    Node* definition = xml.GetNextChildByName(kXMLEngine_Definition_Tag, partElement);
    int64_t type = ExtractPartKind(xml, partElement);
    // The definition is asked when the part element itself tells nothing, so a kind in either
    // place is enough.
    if (type < 0 && definition) type = ExtractPartKind(xml, definition);
    // Leaves before anything is added, so the objects of such a part are not read either.
    if (type < 0 || !IsSerializablePartType(static_cast<int32_t>(type))) return;

    // Filled in as a local first, so that AddPart receives the part with its final type, size and
    // flags.
    LayoutPart part(static_cast<PartType>(type), kNewPartSize);
    if (definition) {
        XMLDeserialize_PartDefinition(xml, definition, part, layout);
        ObjectTransferUtility::ExtractAndSetCorvanGrid(xml, definition, part);
    }
    LayoutPartListIter parts = layout.GetPartList();
    int16_t index = -1;
    // The list reports through index where the part went. From here on the part in the list
    // counts, not the local one.
    if (!parts.GetList() || !parts->AddPart(part, index)) return;
    LayoutPart* added = parts.GetPart(index);

    Node* objectList = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, partElement);
    ContainerLayoutObject& root = layout.GetObjectStore().GetRoot();
    // Marks where this part's objects begin among the root's members. If the root held 7 and three
    // are read, FitPartToObjects looks at members 7, 8 and 9 and leaves those of other parts
    // alone.
    const size_t first = root.GetContainer().size();
    for (Node* object = xml.GetNextChildByName(kXMLEngine_LayoutObject_Tag, objectList); object;
         object = xml.GetNextChildByName(kXMLEngine_LayoutObject_Tag, objectList, object)) {
        XMLDeserialize_Object(xml, object, added, &root, layout);
    }
    // A part that the document does not size, as one written by hand, takes the height that holds its objects.
    const bool sized = definition && !xml.GetAttribute(kXMLEngine_size_Attribute, definition).empty();
    // Has to wait until the objects are read, since the height comes from their bounds.
    if (!sized) FitPartToObjects(parts, index, root, first);
}

void ObjectTransferLayouts::XMLDeserialize_PartDefinition(TF_XML_Results& xml, TF_XML_Result* definition,
                                                          LayoutPart& part, TFLayout& layout) {
    LayoutPart::Definition& stored = part.GetDefinition();
    // The definition's kind, or its type's word without one, stands above the part's.
    if (const int64_t kind = ExtractPartKind(xml, definition);
        kind >= 0 && IsSerializablePartType(static_cast<int32_t>(kind))) {
        // Overrides the type that the part was made with: with kind 1 on the part and 3 on its
        // definition, the part ends up with 3. A kind that is not serializable leaves the type
        // alone.
        stored.type = static_cast<PartType>(kind);
    }
    // Attributes that are absent leave the part's values as they were made, such as the height of
    // kNewPartSize.
    for (const Node* attribute = xml.GetFirstAttribute(definition); attribute; attribute = attribute->next) {
        const int64_t number = attribute->value.StringToNum();
        if (attribute->name.CaseInsensitiveEqual(kXMLEngine_size_Attribute)) {
            stored.size = static_cast<double>(number);
        } else if (attribute->name.CaseInsensitiveEqual(kXMLEngine_absolute_Attribute)) {
            stored.offset = static_cast<double>(number);
        } else if (attribute->name.CaseInsensitiveEqual(kXMLEngine_Options_Tag)) {
            stored.flags = static_cast<uint32_t>(number);
        } else if (attribute->name.CaseInsensitiveEqual(kXMLEngine_restartEachGroup_Attribute)) {
            stored.pageBreakAfter = static_cast<uint32_t>(number);
        } else {
            // Skips MarkRead, so an attribute that is not handled here is not recorded as read by
            // this loop.
            continue;
        }
        attribute->MarkRead();
    }
    const DBFileUser& file = layout.GetFileUser();
    const DBFieldSpec breakField =
        ObjectTransferUtility::ExtractFieldReference(this, xml, definition, file.GetTableAliasCatalog(), GetOwnerID());
    NameUnresolved(xml, kXMLEngine_FieldReference_Tag, definition, breakField.GetFieldKey());
    // With no field resolved, the part keeps the break field key it had, instead of being given an
    // unknown one.
    if (breakField.GetFieldKey() != KUnknown) stored.breakFieldKey = breakField.GetFieldSpecKey();
    XMLDeserialize_LocalCSS(xml, definition, stored.style, file, &layout, unistring(kXMLEngine_LocalCSS_Tag));
    // Both styles are looked for whatever the flags say; they are told apart by the same tags
    // under which XMLSerialize_PartDefinition writes them.
    XMLDeserialize_LocalCSS(xml, definition, stored.altStyle, file, &layout, unistring(kXMLEngine_Alternate_Tag));
}

}  // namespace Zelto
