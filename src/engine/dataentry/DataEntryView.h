#pragma once

#include "basekit/geometry/CoordRect.h"
#include "datacore/store/DBError.h"
#include "engine/layout/PartType.h"
#include "engine/layout/TFLayout.h"

#include <memory>

namespace Zelto {

class DBCursor;
class DBData;
class DBField;
class DBFieldSpec;
class DBRowSet;
class DBSortSpec;
class DataEntryModel;
class LayoutObject;
class LayoutPart;
class ReplaceSettings;
class TFFileUser;
class TFWindowModel;
struct ViewTargetDescriptor;

/// The view side of a document window: its own copy of the layout, the view style and the scale, and the hooks through
/// which the application hears of changes and is asked questions. Only TFWindowModel derives from it.
class DataEntryView {
public:
    using ViewStyle = TFLayout::ViewStyle;
    /// The answer to SpecifySortSpec.
    enum class SortAction { kSort = 0, kUnsort = 1, kRememberOnly = 2 };

    DataEntryView(const DataEntryView&) = delete;
    DataEntryView& operator=(const DataEntryView&) = delete;
    virtual ~DataEntryView();

    TFWindowModel& GetWindow() const;
    virtual DataEntryModel& GetDataEntryModel() const = 0;
    /// The same object for the window's whole life; going to another layout changes its key.
    TFLayout& GetLayout() const { return *mLayout; }
    const std::shared_ptr<TFLayout>& GetSharedLayout() const { return mLayout; }

    ViewStyle GetViewStyle() const { return mViewStyle; }
    /// Unless it is forced, a style that the layout disables gives way to one that it allows.
    Error SetViewStyle(ViewStyle style, bool force);
    virtual bool SupportsTableViewStyle() const { return true; }
    bool AllowsTableView() const { return SupportsTableViewStyle(); }

    // What a list or a table shows besides its rows

    virtual bool ShouldDisplayAnyMultiRowViews() const;
    virtual bool ShouldDisplayMultiRowViewHeader() const;
    virtual bool ShouldDisplayMultiRowViewFooter() const;
    virtual bool ShouldDisplayTableViewColumnHeaders() const;
    virtual bool ShouldDisplayMultiRowViewGutter() const;
    virtual bool ShouldDisplayMultiRowViewTopNavigation() const;
    virtual bool ShouldDisplayMultiRowViewBottomNavigation() const;
    virtual bool TableViewShouldShowEmptyRow() const { return false; }

    /// On the first row of the current set. Made on demand, and dropped when the set or the mode changes.
    DBCursor& GetTopCursor() const;
    void ClearTopCursor();
    /// Selects and marks the columns of the sort fields.
    void MarkTableViewColumnsBySortOrder();
    /// Takes the selected columns out of `spec`, and sorts by what is left if the set was sorted.
    Error RemoveSelectedFieldsFromSortOrder(DBSortSpec& spec);

    // Where objects are shown

    /// Whether a part shows in a view style. A sub-summary does only while the found set is sorted by its field.
    bool PartInView(const LayoutPart& part, const TFLayout& layout, ViewStyle style, bool bodyInView) const;
    /// Without a window, in the default view of the layout. `byPartTypeOnly` admits just the body and the summaries;
    /// `checkRow` only those of them that belong to the row of the current record.
    static bool ObjectInView(const LayoutObject& object, const TFLayout& layout, const TFWindowModel* window,
                             bool bodyInView, bool byPartTypeOnly, bool excludeSubSummaries, bool checkRow);
    /// The part of the view that shows an object: a navigation part, else the body unless it stands apart from the
    /// rows, as in a header or a footer.
    PartType FindOwningViewPartType(const LayoutObject& object, bool checkMultiRow) const;
    PartType FindOwningViewPartType(const HBAbstractKey& objectKey) const;
    /// How far a row of the object's portal lies below the first.
    Coord GetObjectOffset(const LayoutObject& object, const DBCursor& cursor, int64_t portalRow) const;

    // Scales and measures

    virtual float GetScaleFactor() const { return mScaleFactor; }
    virtual void SetScaleFactor(float scale) { RetainScaleFactor(scale); }
    virtual void RetainScaleFactor(float scale) { mScaleFactor = scale; }
    virtual float GetScreenScale() const { return 1; }
    virtual float GetPrintScale() const { return 1; }
    virtual float GetPrintDPI() const { return 300; }
    virtual CoordRect GetScrollableViewBounds() const { return {}; }
    virtual bool ImageCanBeRendered(const DBData*) const { return true; }
    virtual void TEMP_DetermineViewPartByPoint(CoordPoint&, ViewTargetDescriptor&) {}
    virtual Coord TEMP_GetOffsetToFooterView() const { return 0; }

    // Notices

    /// `change` holds kDBAttn bits. No row stands for all, and no field for any.
    virtual void OnDataChange(uint32_t /*change*/, const HBAbstractKey& /*table*/, const HBAbstractKey* /*row*/,
                              const DBFieldSpec*) {}
    virtual void OnLayoutChange(bool /*otherLayout*/) {}
    virtual void OnRowCountChange(const std::shared_ptr<DBRowSet>&) {}
    virtual void OnRowSetChange(const std::shared_ptr<DBRowSet>& rows, bool changed, bool replaced);
    virtual void OnRowSelectionChange(const HBAbstractKey* /*previousRow*/) {}
    /// After a record was reverted.
    virtual void OnRowStateChange() {}
    /// The current row is to be scrolled into view.
    virtual void SetRowSelectionInView() {}
    virtual void OnViewAboutToChange() {}
    virtual void OnViewChange() {}
    virtual void OnPortalRowDuplicate(int64_t /*row*/) {}
    void OnModeChange();

    // Questions. False, or an error, cancels.

    /// After a find outside a script; the application may replace the error.
    virtual void ConfirmQueryResult(DBError&) {}
    virtual bool SpecifySortSpec(DBSortSpec&, SortAction&) { return true; }
    virtual bool SpecifyOmitCount(int64_t&) { return true; }
    virtual DBError SpecifyReplace(ReplaceSettings&, DBData&, const DBField&) { return {}; }
    virtual bool ConfirmRelookup(DBField&) { return true; }
    /// After a replace or a relookup.
    virtual void SetBulkError(DBError&, const unistring&, const unistring&) {}

private:
    friend class TFWindowModel;

    DataEntryView(const TFFileUser& file, const HBAbstractKey& layout);
    /// Takes the scale of `other`, and on the same layout its view style.
    DataEntryView(const DataEntryView& other, const HBAbstractKey& layout);

    std::shared_ptr<TFLayout> mLayout;
    ViewStyle mViewStyle;
    mutable std::unique_ptr<DBCursor> mTopCursor;
    float mScaleFactor = 1;
};

}  // namespace Zelto
