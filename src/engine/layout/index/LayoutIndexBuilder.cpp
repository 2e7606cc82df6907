/*
 * Builds two indexes of a layout, one from fields to the objects that use them and one from names
 * to objects, and refreshes the parts' object lists and flags, the portals' fixed row count and
 * the tab order on the way. Build resets the parts and portals, then walks the objects once in
 * preorder. Formulas, value lists, sort orders and merge symbols all end in the last
 * AddFieldReference, which writes the entry. Part offsets and the tab order are finished after the
 * walk.
 */
#include "engine/layout/index/LayoutIndexBuilder.h"

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/store/StoppableCommits.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/index/TabOrderMgr.h"
#include "engine/layout/objects/LayoutObjCalcIndexIter.h"
#include "engine/layout/objects/buttons/ButtonLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/layout/symbols/TFTextSymbolScanner.h"

namespace Zelto {
namespace {

using Type = LayoutObjectType;

bool IsAnchoredAtTopOnly(const LayoutObject& object) {
    // Both vertical anchor bits are compared, so an object anchored at top and bottom, at the
    // bottom alone or not at all gives false.
    return (object.GetFlags() & ObjectFlag::kVerticalAnchors) == ObjectFlag::kAnchorTop;
}

bool HasSymbols(const LayoutObject& object) {
    const auto* flags = object.As<ITextFlags>();
    return flags && flags->HasTextFlag(ITextFlags::kTextFlagHasSymbols);
}

// The filter in front of ProcessObject: an object that gets false here has none of its references
// indexed, so a new source of fields has to be known in both places.
bool MayUseFields(const LayoutObject& object) {
    switch (object.GetType()) {
        case Type::kField:
        case Type::kPortal:
        case Type::kTabPanel:
        case Type::kExternal:
        case Type::kPopover:
        case Type::kDotPanel:
        case Type::kSegmentedBar: return true;
        case Type::kText:
        case Type::kButton:
        case Type::kPopoverButton:
            if (HasSymbols(object) || object.HasConditionalFormatting() || object.IsSegment()) return true;
            // A text or button without any of these can still have a hide condition.
            [[fallthrough]];
        default: return object.HasHideCondition();
    }
}

/// The flags that a part gets from an object and from all inside it.
uint32_t GetPartFlagsFor(const LayoutObject& object, const LayoutPart& part) {
    // Decided once from the outermost object, so a popover, or any object in a navigation part,
    // keeps kStretches off for everything inside it as well.
    const bool mayStretch = !IsNavigationPart(part.GetType()) && object.GetType() != Type::kPopover;
    uint32_t flags = 0;
    const auto note = [&](const LayoutObject& each) {
        if (each.HasFlag(ObjectFlag::kSlidesUp | ObjectFlag::kSlidesLeft)) flags |= LayoutPart::kHasSlidingObjects;
        if (mayStretch && each.GetType() != Type::kPopover && !IsAnchoredAtTopOnly(each)) {
            flags |= LayoutPart::kStretches;
        }
    };
    note(object);
    if (const auto* container = object.As<ContainerLayoutObject>()) container->TraversePreorder(note);
    return flags;
}

/// A key that takes exactly one level of the index.
const HBAbstractKey& AsLevel(const HBAbstractKey& key) { return key.GetSubKeyCount() == 1 ? key : KUnknown; }

}  // namespace

LayoutIndexBuilder::LayoutIndexBuilder(const TFLayout& layout, const HBPosition& node)
    : mLayout(layout),
      mStore(layout.GetObjectStore()),
      mParts(layout),
      mFields(node.At(KIndex)),
      mNames(node.At(KLookup)) {}

void LayoutIndexBuilder::Build() {
    mFields.PutNode(KNull);
    mFields.PutNode(AsLevel(mLayout.GetTableAliasKey()));
    mNames.PutNode(KNull);
    TabOrderMgr tabOrder(mLayout, true);
    // The frames of the tab order read many styles of every object, while nothing here gives the layout a theme.
    const TFLayout::ThemeLookupScope themeLookup(mLayout);
    // Each object reads several of its records, while the layout stays open as it is.
    const DBCatalogItemList::DataPosScope dataPos(mStore);
    // Has to come before the walk, which only adds to the lists and sets flags.
    ResetReferenceLists();

    size_t steps = 0;
    for (LayoutObject* object : mStore.GetRoot().GetPreorderList()) {
        // A stopped commit of the layout drops what was built.
        if (StoppableCommits::IsStopAsked(steps)) return;
        // A hidden column gets no name entry, no place in a part and no tab order either.
        if (object->IsHiddenColumn()) continue;
        if (MayUseFields(*object)) ProcessObject(*object);
        // An object without a name gives an empty key and stays out of the name index.
        if (const HBAbstractKey name = HBAbstractKey::FromText(object->GetObjectName()); !name.empty()) {
            mNames.Put(name, object->GetKey());
        }
        // One direct child that is not held at the top alone is enough to fix the portal's row
        // count.
        if (auto* portal = object->GetParent()->As<PortalLayoutObject>(); portal && !IsAnchoredAtTopOnly(*object)) {
            portal->SetPortalFlag(PortalLayoutObject::kPortalFlagFixedRowCount, true);
        }
        AddPartReference(*object);
        if (object->IsTabbable()) tabOrder.SetOrder(*object);
    }
    mParts->RecalcOffsets();
    tabOrder.SaveOrder();
}

// The parts

void LayoutIndexBuilder::ResetReferenceLists() {
    for (LayoutPart& part : mParts->GetParts()) {
        // AddPartReference never clears these flags, so a part whose last sliding object is gone
        // would otherwise keep kHasSlidingObjects.
        part.SetFlag(LayoutPart::kHasSlidingObjects | LayoutPart::kStretches, false);
        part.GetObjects().Clear();
    }
    mStore.GetRoot().TraversePreorder([&](LayoutObject& object) {
        auto* portal = object.As<PortalLayoutObject>();
        if (!portal) return;
        portal->SetPortalFlag(PortalLayoutObject::kPortalFlagFixedRowCount, false);
        const HBAbstractKey& table = portal->GetTableAliasKey();
        // With KUnknown in place of a field, the portal is indexed under its table even when it
        // sorts and filters by nothing.
        if (table != KUnknown) AddFieldReference(*portal, Type::kPortal, DBFieldSpec(table, KUnknown));
    });
}

// Lists an object in its part when it is at the top level or its parent lies in another part. With
// a group in part 1 and a child in part 2, each goes into its own part's list. The answer tells
// whether a part was found, not whether the object was added.
bool LayoutIndexBuilder::AddPartReference(LayoutObject& object) {
    const int16_t index = object.FindPartIgnoringParent(mParts);
    LayoutPart* part = mParts.GetPart(index);
    if (!part) return false;
    // Set ahead of the early return below, so that nested objects get the flag too.
    object.SetFlag(ObjectFlag::kOutsideRecordParts, part->IsFixedPart());

    if (!object.IsTopLevelObject()) {
        const LayoutObject& parent = *object.GetParent();
        const bool inButton = parent.GetType() == Type::kGroup && parent.IsButton();
        // The parent's entry stands for this object, and GetPartFlagsFor has looked inside the
        // parent. A button group keeps its children even where they reach into another part.
        if (inButton || parent.FindPartIgnoringParent(mParts) == index) return true;
    }
    part->GetObjects().Add(&object);
    part->SetFlag(GetPartFlagsFor(object, *part), true);
    return true;
}

// The fields

void LayoutIndexBuilder::ProcessObject(const LayoutObject& object) {
    // Conditions and hide formulas are not tied to one kind, so they come before the chain, which
    // takes at most one branch.
    if (object.HasConditionalFormatting()) AddConditionReferences(object);
    if (object.HasHideCondition()) AddFieldReferenceForCalc(object, KHideCondition);

    const Type type = object.GetType();
    if (const auto* field = object.As<FieldLayoutObject>()) {
        AddControlReferences(*field);
        // Follows the conditions and the value list, which may have written the same path with
        // kNone; the references that a field object adds from here on are all kField.
        AddFieldReference(object, type, field->GetFieldSpec());
        if (field->HasPlaceholderText()) AddFieldReferenceForCalc(object, KPlaceholderText);
        if (field->HasFieldEntryCalc()) AddFieldReferenceForCalc(object, KFieldEntryCalc);
    } else if (type == Type::kText || IsButtonType(type)) {
        AddMergeFieldReferences(object);
        AddLayoutCalcReferences(object);
        const auto* button = object.As<ButtonLayoutObject>();
        if (button && button->HasButtonFlag(ButtonLayoutObject::kButtonFlagLabelCalc)) {
            AddFieldReference(object, type, button->GetLabelCalcTree());
        }
    } else if (const auto* portal = object.As<PortalLayoutObject>()) {
        AddPortalReferences(*portal);
    } else if (const auto* tab = object.As<TabLayoutObject::Panel>()) {
        if (tab->HasPanelCalc()) AddFieldReferenceForCalc(object, KLabelCalc);
    } else if (const auto* external = object.As<ExternalLayoutObject>()) {
        AddExternalReferences(*external);
    } else if (type == Type::kPopover) {
        AddFieldReferenceForCalc(object, KLabelCalc);
    } else if (const auto* bar = object.As<SegmentedBarLayoutObject>()) {
        AddFieldReference(object, type, bar->GetActiveSegmentCalcTree());
    }
}

void LayoutIndexBuilder::AddConditionReferences(const LayoutObject& object) {
    int16_t count = 0;
    object.GetDataNode().GetSwapped(KCFConditions + KCount, count);
    for (int16_t index = 0; index < count; ++index) {
        // kNone sets a use in a condition apart from the uses that carry the object's own kind.
        AddFieldReference(object, Type::kNone, mStore.GetCalculationTree(object.GetKey() + KCFConditions, index));
    }
}

void LayoutIndexBuilder::AddControlReferences(const FieldLayoutObject& field) {
    const FieldDisplayType control = field.GetDisplayType();
    // Relies on the order of the enumerators: the controls from drop-down list to radio button set
    // are the ones whose value list is looked at.
    if (control < FieldDisplayType::kDropDownList || control > FieldDisplayType::kRadioButtonSet) return;

    const DBValueList values(mLayout.GetFileUser(), field.GetValueListKey());
    if (values.IsCalculationBased()) {
        if (const DBCalcFormulaPtr formula = values.GetValuesFormula()) {
            AddFieldReference(field, Type::kField, formula->GetTree());
        }
    } else if (values.GetType() == DBValueList::ValueListType::kField) {
        for (const DBFieldSpec& source : {values.GetPrimaryFieldSpec(), values.GetSecondaryFieldSpec()}) {
            // An empty specification, such as that of a list without a second field, is skipped so
            // that it leaves no entry.
            if (!source.IsEmpty()) AddFieldReference(field, Type::kNone, source);
        }
    }
}

void LayoutIndexBuilder::AddPortalReferences(const PortalLayoutObject& portal) {
    if (const DBSortSpec* order = portal.GetSortSpec()) {
        for (const DBSortSpec::Entry& entry : *order) AddFieldReference(portal, Type::kPortal, entry.field);
    }
    if (portal.HasPortalFlag(PortalLayoutObject::kPortalFlagFiltered)) AddFieldReferenceForCalc(portal, KFilter);
}

void LayoutIndexBuilder::AddExternalReferences(const ExternalLayoutObject& external) {
    // For a web viewer only formula 0 is indexed, and the return passes over the iterator and the
    // list of dependent fields.
    if (external.GetExternalTypeID() == QuadChar::kObjType_Webviewer) {
        AddFieldReference(external, Type::kExternal, external.GetCalculationTree(0));
        return;
    }
    LayoutObjCalcIndexIter formulas(mStore, external);
    // The loop has no step of its own because GetNextCalcIndex both moves the index on and tells
    // when to stop.
    for (int16_t index = 0; formulas.GetNextCalcIndex(index);) {
        AddFieldReference(external, Type::kExternal, external.GetCalculationTree(index));
    }
    std::vector<DBFieldSpec> fields;
    external.GetExternalDependentFieldSpecList(fields);
    for (const DBFieldSpec& field : fields) AddFieldReference(external, Type::kExternal, field);
}

void LayoutIndexBuilder::AddMergeFieldReferences(const LayoutObject& object) {
    const auto* data = object.As<IExtendedData>();
    // Tested first, so that text without symbols is neither loaded nor scanned.
    if (!data || !HasSymbols(object)) return;
    DBData text;
    data->LoadData(text);
    TFTextSymbolScanner scanner(text.GetWritableText());
    for (DBFieldSpec field; scanner.GetNextSymbol();) {
        // The scanner stops at other symbols too; those that give no merge field are passed over.
        if (scanner.GetTokenizedMergeFieldSpec(field)) AddFieldReference(object, object.GetType(), field);
    }
}

void LayoutIndexBuilder::AddLayoutCalcReferences(const LayoutObject& object) {
    if (!object.HasLayoutCalculation()) return;
    // All slots are tried, whether used or not; one that yields a null formula adds nothing.
    for (int index = 0; index < LayoutObject::kMaxLayoutCalculations; ++index) {
        AddFieldReferenceForCalc(object, LayoutObject::GetDBCalcPolishPathForLayCalcIdx(index));
    }
}

void LayoutIndexBuilder::AddFieldReferenceForCalc(const LayoutObject& object, const HBAbstractKey& path) {
    // The use is the object's own kind, so a hide condition on a field object is indexed just as
    // its own field is.
    AddFieldReference(object, object.GetType(), DBCalcFormula::LoadCalc(object.GetDataNode(), path));
}

void LayoutIndexBuilder::AddFieldReference(const LayoutObject& object, Type use, const DBCalcPtr& formula) {
    std::vector<DBFieldSpec> fields;
    if (formula) formula->GetAllFields(fields);
    for (const DBFieldSpec& field : fields) AddFieldReference(object, use, field);
}

void LayoutIndexBuilder::AddFieldReference(const LayoutObject& object, Type use, const DBFieldSpec& field) {
    // The order of table, field and object puts all users of one field next to each other. The use
    // is not in the path, so an object that names a field twice, say in its text and in its hide
    // condition, writes the same path twice.
    const HBAbstractKey path = AsLevel(field.GetTableKey()) + AsLevel(field.GetFieldKey()) + object.GetKey();
    // An empty value means kField, and any other use is stored as its number. A text that merges a
    // field gets kText here, while a field object that shows it gets the empty value.
    if (use == Type::kField) {
        mFields.Put(path, BlobProxy());
    } else {
        mFields.PutSwapped(path, use);
    }
}

}  // namespace Zelto
