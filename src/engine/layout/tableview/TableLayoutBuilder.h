#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "datacore/schema/DBFieldSpec.h"
#include "engine/layout/LayoutPartListIter.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"

namespace Zelto {

class FieldLayoutObject;

/// The font's size, as a stand-in for the height of a line.
int16_t GetDefaultFontHeight(const DBFileUser& file, const CharacterStyle& style);
/// Measures the lines of table views. A host that knows the fonts replaces it before it opens files.
extern int16_t (*gGetFontHeight)(const DBFileUser& file, const CharacterStyle& style);

/// A summary field that the user has added to the leading or the trailing parts of a table view.
struct DBFieldSpecAttrsData {
    DBFieldSpec field;
    TLayoutObjectAttrs attrs;
    bool leading = false;
};

/// A break field that the user has added to a sub-summary of a table view.
struct BreakFieldSpecAttrs {
    PartType part = PartType::kUnknownPart;
    DBFieldSpec field;
    TLayoutObjectAttrs attrs;
};

/// Derives the table view of a layout from its design, the "source": a column for each field of the body, and rows for
/// the summary parts. What the user has done to the table view (widths, order, hidden and added columns, added
/// summaries) survives a rebuild.
///
/// Every operation leaves the layout showing its table view, and drops pointers to its objects and parts. The layout
/// should be open, and the caller commits it. Nothing is reported: what is missing is skipped.
class TableLayoutBuilder {
public:
    enum class WhichLayoutType { kSource = 0, kTableView = 1 };
    using SummaryFields = std::vector<DBFieldSpecAttrsData>;
    using BreakFields = std::vector<BreakFieldSpecAttrs>;

    /// No column reaches this edge.
    static constexpr Coord kMaxRowWidth = 32000;
    static constexpr Coord kDefaultColumnWidth = 120;
    static constexpr Coord kFillerWidth = 16;

    /// A column that the user added for a field of the layout's own table goes when that field does not exist, unless
    /// `fields` names it.
    explicit TableLayoutBuilder(TFLayout& layout, const std::vector<DBFieldSpec>* fields = nullptr);
    TableLayoutBuilder(const TableLayoutBuilder&) = delete;
    ~TableLayoutBuilder();

    /// Without `collectUserAdded`, the summary and break fields that the user has added are dropped.
    void DoBuild(bool collectUserAdded);
    /// For the next build, which drops it once it has found its part. None drops a pending one.
    void SetBreakFieldToBeAdded(std::optional<BreakFieldSpecAttrs> breakField);
    /// For the next build only.
    void AddSummaryFieldToList(const DBFieldSpec& field, const TLayoutObjectAttrs& attrs, bool leading);
    void AppendToUserAddedSummaryList(const SummaryFields& summaries);
    void AppendToUserAddedBreakFieldList(const BreakFields& breakFields);
    /// Removes the first part of that type if it is suppressed.
    void RemoveGrandSummaryPart(PartType type);

    // The whole view

    /// Builds it together with the layout's indexes. A layout that is not open is opened and committed.
    static void Rebuild(TFLayout& layout);
    /// For an open layout that shows it. `markArranged` keeps the order of the columns from following the tab order.
    static void RebuildTableView(TFLayout& layout, bool markArranged, const std::vector<DBFieldSpec>* fields = nullptr);
    /// Removes all objects and parts from the table view of an open layout.
    static void ClearTableLayout(TFLayout& layout);
    static void UpdateReferenceList(TFLayout& layout);

    // Columns

    /// Moves the selected columns next to `target`, and rebuilds.
    static void ReorderColumns(TFLayout& layout, const HBAbstractKey& target, bool before);
    /// Sets the width of one column, or for kNoObjectKey of the selected ones, and rebuilds.
    static void ResizeColumns(TFLayout& layout, Coord width, const HBAbstractKey& column);
    /// All but the filler, hidden ones included.
    static void BuildColumnIndexList(const TFLayout& layout, ILayoutObjectList& columns);
    /// Appends a column, or shows a hidden one again, without rebuilding. Null `attrs` stand for those of the first
    /// column; `shrink` narrows the others when the row is full. With a width, the new column is a filler.
    static void AddColumn(TFLayout& layout, const DBFieldSpec& field, const TLayoutObjectAttrs* attrs = nullptr,
                          bool shrink = true, std::optional<Coord> fillerWidth = {});
    static void AddColumns(TFLayout& layout, std::span<const DBFieldSpec> fields,
                           const TLayoutObjectAttrs* attrs = nullptr, bool shrink = true);
    /// The fraction by which the columns must shrink for one more to fit.
    Coord CalcShrinkPercentage() const;
    void ShrinkAllColumns(Coord fraction);

    // Summaries. Adding and removing fields rebuilds; adding and removing parts does not.

    static void AddSummaryField(TFLayout& layout, const DBFieldSpec& field, const TLayoutObjectAttrs& attrs,
                                bool leading);
    /// Only the cells that the user has added.
    static void RemoveSummaryField(TFLayout& layout, const DBFieldSpec& field, bool leading);
    static void AddBreakField(TFLayout& layout, PartType part, const DBFieldSpec& field,
                              const TLayoutObjectAttrs& attrs);
    /// Also shows a suppressed part again. A null break field stands for any.
    static void AddPart(TFLayout& layout, PartType type, const HBAbstractKey* breakField = nullptr);
    /// A part that the source has is only suppressed.
    static void RemovePart(TFLayout& layout, PartType type, const HBAbstractKey* breakField = nullptr);
    /// With `unlessSubSummary`, not while a sub-summary of the same side is shown.
    static void AddGrandSummaryPart(TFLayout& layout, PartType type, bool unlessSubSummary);
    /// Whether the first such part, of whichever view the layout shows, has a field object for the field.
    /// `isSourceObject` tells that it is neither a column nor added by the user.
    static bool IsFieldInPart(const TFLayout& layout, const DBFieldSpec& field, PartType type, bool& isSourceObject);
    /// These two carry what the user has added across something that replaces the table view.
    static void BuildUserAddedFieldLists(TFLayout& layout, SummaryFields& summaries, BreakFields& breakFields);
    static void AddExistingUserAddedFields(TFLayout& layout, const SummaryFields& summaries,
                                           const BreakFields& breakFields);

    /// Whether the source shows a summary field in a part of that type, or with `sameSide` of that side of the body.
    bool MainLayoutHasSummaryField(PartType type, bool sameSide) const;
    bool IsFieldOnMainLayout(PartType type, const DBFieldSpec& field) const;
    static bool HasSummaryField(const SummaryFields& summaries, bool leading);
    /// The attributes of the first column, preferring one that the user has not added.
    TLayoutObjectAttrs GetDefaultObjAttrs() const;

    // Colours

    /// With `color`, a transparent body counts as filled with light grey.
    static bool DoesBodyPartHaveFillColor(TFLayout& layout, WhichLayoutType which, TFStyle::Color* color);
    static bool DoesBodyPartHaveAlternateBackgroundColor(TFLayout& layout, WhichLayoutType which,
                                                         TFStyle::Color* color);

private:
    /// What UpdateObject makes of its target.
    struct CellRole {
        bool column = false;
        bool userAdded = false;
        bool copyExtendedData = false;
        bool adjustRowPosition = true;
        bool filler = false;
    };
    /// A summary cell, and the column under which it stands.
    struct ObjKeyData {
        const FieldLayoutObject* column;
        FieldLayoutObject* cell;
    };
    /// A summary part while it is being filled.
    struct SummaryRow;
    /// Where a summary cell comes from.
    enum class Origin { kMatchingPart, kOtherPart, kUser };

    static constexpr Coord kNewPartHeight = 20;
    static constexpr int kNoLevel = -1;

    // The stages of a build, and the parts
    void ResetLayout();
    void CreateInitialParts();
    void CreateHeader();
    void CreateBody();
    void CopyPart(PartType type);
    void DropMembersOutsidePart(const ContainerLayoutObject& container, int16_t part);
    bool CopySubSummaryPart(PartType type);
    void CopyGrandSummaryPart(PartType type);
    void AdjustPartSizes();
    Coord CalcColumnHeaderSize(Coord current) const;
    static int16_t FindPart(const LayoutPartList& parts, PartType type, const HBAbstractKey* breakField = nullptr);
    static LayoutPart* GetPart(const LayoutPartList& parts, PartType type, const HBAbstractKey* breakField = nullptr);
    void AddPart(PartType type, const HBAbstractKey* breakField);

    // The columns
    void ProcessFields();
    void ProcessTabOrder(const HBPosition& source);
    void ProcessFieldList(HBPosition fields, const HBAbstractKey& table);
    void CopyField(const DBFieldSpec& field, const LayoutObject& source, HBAbstractKey& previous);
    FieldLayoutObject* FindField(const DBFieldSpec& field) const;
    FieldLayoutObject* FindVisibleColumn(const DBFieldSpec* field) const;
    Coord GetDefaultWidth(const DBFieldSpec& field, const LayoutObject& model) const;
    FieldLayoutObject& CreateField(const DBFieldSpec& field, const LayoutObject& model);
    FieldLayoutObject* CreateColumn(const DBFieldSpec& field, const LayoutObject& model, Coord width);
    void CreateEmptyColumn();
    void AddColumn(const DBFieldSpec& field, const TLayoutObjectAttrs& attrs, bool shrink,
                   std::optional<Coord> fillerWidth);
    void UpdateObject(const LayoutObject& source, const TLayoutObjectAttrs& sourceAttrs, FieldLayoutObject& target,
                      CellRole role);
    void MakeFiller(FieldLayoutObject& column, ObjectStyle& style) const;
    void UpdateUserAddedObject(TLayoutObjectAttrs attrs, FieldLayoutObject& column);
    bool IsOrphaned(const FieldLayoutObject& column) const;
    void PlaceInRow(LayoutObject& cell, const TLayoutObjectAttrs& attrs);
    Coord GetCellHeight(const CharacterStyle& text) const;
    TLayoutObjectAttrs GetAttrs(const LayoutObject& object) const;
    static Coord ResizeFields(const LayoutObjectStore& store, Coord height, bool includeHidden);
    /// In preorder, deleted ones included.
    static std::vector<FieldLayoutObject*> ListFieldObjects(const LayoutObjectStore& store);

    // The summaries
    void BuildExistingFieldList(SummaryFields& summaries, BreakFields& breakFields) const;
    void ProcessSummaryParts();
    void ProcessSummaryPart(int16_t index);
    void ProcessBreakField(SummaryRow& row);
    /// `out` is left as it is when the user has added no such break field.
    bool IsInBreakFieldList(PartType type, const DBFieldSpec& field, TLayoutObjectAttrs& out) const;
    /// Those of the field's first visible column; `out` is left as it is when there is none.
    void GetBreakFieldObjAttrs(const DBFieldSpec& field, TLayoutObjectAttrs& out) const;
    void CreateBreakCell(SummaryRow& row, const LayoutObject& model, const TLayoutObjectAttrs& attrs, bool userAdded);
    void ProcessSummaryField(SummaryRow& row, const LayoutObject& source, const DBFieldSpec& field,
                             const TLayoutObjectAttrs& sourceAttrs, Origin origin);
    void PlaceSummaryCell(SummaryRow& row, FieldLayoutObject& cell, const FieldLayoutObject& column);
    Coord GetSummaryCellHeight(const LayoutPart& part) const;
    void AlignToBottom(SummaryRow& row);
    static void RepositionObjects(std::span<const ObjKeyData> cells, Coord bottom);

    // The look
    const LayoutPart* GetBody(WhichLayoutType which) const;
    TFStyle::Color ComputeDefaultPartFillcolor() const;
    TFStyle::Color GetBodyPartFillColor() const;
    bool DoesBodyPartHaveFillColor(WhichLayoutType which, TFStyle::Color* color) const;
    bool DoesBodyPartHaveAlternateBackgroundColor(WhichLayoutType which, TFStyle::Color* color) const;
    void SetPartColor(LayoutPart& part, int level = kNoLevel) const;
    std::optional<TFStyle::Color> GetThemeFill(PartType type, int level) const;
    void UpdateTableViewGridStyles(ObjectStyle& style, const FieldLayoutObject& cell, bool fromText) const;
    void AddLeftBorderStyleToObject(FieldLayoutObject& cell) const;
    void CreateGridLines();
    LayoutObject& AddGridLine(const CoordRect& bounds);
    TFStyle::BorderStyleValue GetGridStyle() const;
    TFStyle::Color GetGridColor() const;
    static void ClearBackgroundImage(BaseStyle& style, const TFStyle::State& state = TFStyle::kNormal);
    static void ClearImages(BaseStyle& style);

    TFLayout& mLayout;
    /// The table view's.
    LayoutObjectStore& mStore;
    LayoutPartListIter mParts;
    std::unique_ptr<LayoutObjectStore> mSourceStore;
    LayoutPartList mSourceParts;
    const std::vector<DBFieldSpec>* mFields;

    HBAbstractKey mFirstOldColumn = KUnknown;
    /// The left edge of the next new column.
    Coord mHorizOffset;
    Coord mRowTop;
    /// That of the tallest cell so far.
    Coord mRowHeight;
    TFStyle::Color mDefaultPartFill;

    SummaryFields mUserAddedSummaries;
    SummaryFields mSummariesToAdd;
    BreakFields mUserAddedBreakFields;
    std::optional<BreakFieldSpecAttrs> mBreakFieldToAdd;
};

}  // namespace Zelto
