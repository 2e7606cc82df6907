#include "engine/layout/index/LayoutReferenceList.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAlias.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/index/LayoutIndexBuilder.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/tableview/TableLayoutBuilder.h"

namespace Zelto {
namespace {

/// Shows a layout as it was designed, and afterwards as it was shown before.
class DesignScope {
public:
    explicit DesignScope(TFLayout& layout)
        : mLayout(layout),
          mTableView(layout.GetLoadTableLayout()),
          mViewSize(layout.GetAutoresizeViewSize()),
          mScale(layout.GetDisplayScale()),
          mAccessMode(layout.GetAccessMode()),
          mReadOnly(layout.GetFileUser().IsReadOnly()) {
        layout.SetLoadTableLayout(false);
        layout.SetAutoresizeViewSize({}, 1);
        // A file that cannot be changed keeps what is derived in memory.
        if (mReadOnly) layout.SetAccessMode(TFLayout::AccessMode::kUnchecked);
    }
    DesignScope(const DesignScope&) = delete;
    ~DesignScope() {
        mLayout.SetAccessMode(mAccessMode);
        mLayout.SetLoadTableLayout(mTableView);
        // Fitting loads, and loading a table view that could not be built would start this again.
        if (!mTableView || mLayout.HasTableLayout()) mLayout.SetAutoresizeViewSize(mViewSize, mScale);
    }

    bool WasTableView() const { return mTableView; }
    /// Whether the layout was shown as designed already, so that a save made in the scope is a save of what is shown.
    bool WasShownAsDesigned() const { return !mTableView && mViewSize.width.IsZero() && !mReadOnly; }

private:
    TFLayout& mLayout;
    bool mTableView;
    CoordSize mViewSize;
    Coord mScale;
    TFLayout::AccessMode mAccessMode;
    bool mReadOnly;
};

void BuildTableView(TFLayout& layout, const std::vector<DBFieldSpec>* fields) {
    if (!layout.HasTableLayout()) layout.GetDataPos().PutNode(KFormat);
    TableLayoutBuilder(layout, fields).DoBuild(true);
    LayoutReferenceList(layout).ProcessObjectList(true);
}

bool ShowsRepetition(const FieldLayoutObject& object, int16_t repetition) {
    const int first = object.GetFieldSpec().GetRepetition();
    return repetition == DBFieldSpec::kAnyRepetition ||
           (repetition >= first && repetition < first + object.GetRepetitionCount());
}

}  // namespace

bool LayoutReferenceList::IFindFieldComparer::operator()(LayoutObject& object) {
    auto* field = object.As<FieldLayoutObject>();
    if (!field || !field->GetFieldSpec().IsSameField(mField)) return false;
    if (!ShowsRepetition(*field, mField.GetRepetition()) || !ObjectInView(object)) return false;
    if (field->GetOwningPortal() == mPortal && !field->IsHiddenByNonActivePanelOrPopover() && !field->IsOffLayout()) {
        return true;
    }
    if (!mFallback) mFallback = field;
    return false;
}

// Walking

bool LayoutReferenceList::Reset(const TFLayout* layout) {
    mLayout = layout;
    mLayoutPos = mIndexPos = mTablePos = mFieldPos = {};
    if (!layout || !layout->GrabLayoutPos(mLayoutPos, layout->GetLoadTableLayout())) return false;
    mIndexPos = mLayoutPos.At(KIndex);
    return Reset(layout->GetTableAliasKey(), KNull);
}

bool LayoutReferenceList::Reset(const HBAbstractKey& table, const HBAbstractKey& field) {
    mTablePos = table.empty() ? HBPosition() : mIndexPos.At(table);
    mFieldPos = field.empty() ? HBPosition() : mTablePos.At(field);
    return field.empty() ? mTablePos.Exists() : mFieldPos.Exists();
}

bool LayoutReferenceList::GetNextTable(HBAbstractKey& table) {
    if (!mIndexPos.GetNext(table)) return false;
    mTablePos = mIndexPos.At(table);
    return true;
}

bool LayoutReferenceList::GetNextField(HBAbstractKey& field) {
    if (!mTablePos.GetNext(field)) return false;
    mFieldPos = mTablePos.At(field);
    return true;
}

bool LayoutReferenceList::GetNextObject(HBAbstractKey& object) { return mFieldPos.GetNext(object); }

// Finding

FieldLayoutObject* LayoutReferenceList::FindInOccurrence(IFindFieldComparer& comparer) {
    Reset(comparer.mField.GetTableKey(), comparer.mField.GetFieldKey());
    const LayoutObjectStore& store = mLayout->GetObjectStore();
    std::string use;
    for (HBAbstractKey key; GetNextObject(key);) {
        if (!mFieldPos.Get(key, use) || !use.empty()) continue;
        if (auto* object = store.Get<FieldLayoutObject>(key); object && comparer(*object)) return object;
    }
    return comparer.mFallback;
}

FieldLayoutObject* LayoutReferenceList::FindField(const TFLayout& layout, const DBFileUser& file,
                                                  const DBFieldSpec& field, IFindFieldComparer& comparer) {
    LayoutReferenceList index(layout);
    comparer.mField = field;
    if (field.GetTableKey().IsTableAliasKey()) return index.FindInOccurrence(comparer);

    for (HBAbstractKey table; index.GetNextTable(table);) {
        if (!table.IsTableAliasKey()) continue;
        const DBTableAlias occurrence(layout.GetFileUser(), table);
        if (occurrence.GetBaseTableKey() != field.GetTableKey() || occurrence.GetBaseTableFile() != &file) continue;
        comparer.mField = DBFieldSpec(table, field.GetFieldKey());
        if (FieldLayoutObject* object = index.FindInOccurrence(comparer)) return object;
    }
    return nullptr;
}

FieldLayoutObject* LayoutReferenceList::FindField(const TFLayout& layout, const DBFieldSpec& field) {
    IFindFieldComparer comparer;
    return FindField(layout, layout.GetFileUser(), field, comparer);
}

// Building

bool LayoutReferenceList::ProcessObjectList(bool save) {
    if (!mLayoutPos || !mLayout->GetPartList()->IsLoaded()) return false;
    LayoutIndexBuilder(*mLayout, mLayoutPos).Build();
    if (save) mLayout->GetObjectStore().GetLayout()->SaveLayout();
    return true;
}

bool LayoutReferenceList::Rebuild(TFLayout& layout, bool force, const std::vector<DBFieldSpec>* fields) {
    if (!layout.Exists() || (!force && layout.HasMemberData(KIndex))) return false;

    const bool wasOpen = layout.IsOpen();
    const DesignScope design(layout);
    if (layout.Open(true, false)) return false;
    // Without its objects, all that is derived from them would be built empty.
    const bool loaded = layout.LoadLayout().IsOK();
    bool savedAsShown = false;
    if (loaded) {
        savedAsShown = LayoutReferenceList(layout).ProcessObjectList(true) && wasOpen && design.WasShownAsDesigned();
        if (design.WasTableView() || layout.HasLayoutFlag(LayoutFlag::kDefaultViewTable) || layout.HasTableLayout()) {
            BuildTableView(layout, fields);
            savedAsShown = false;
        }
    }
    // A layout opened here only gains what is derived from it: reading it is not changing it.
    if (!wasOpen) layout.CommitAsDerived();
    if (!wasOpen && (!loaded || layout.Commit(true, nullptr, false))) layout.Abort();
    return savedAsShown;
}

void LayoutReferenceList::MarkForUpdate(TFLayout& layout) {
    if (layout.IsOpen()) layout.DeleteMemberData(KIndex);
}

}  // namespace Zelto
