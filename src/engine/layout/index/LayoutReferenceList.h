#pragma once

#include <vector>

#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/HBPosition.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"

namespace Zelto {

class FieldLayoutObject;
class PortalLayoutObject;
class TFLayout;

/// The stored index of the fields that a layout's objects show or compute with: table occurrences, below them their
/// fields, below those the objects, each in key order. It is that of the table view while the layout shows that.
///
/// The index is built whole, together with the index of object names, the parts' object lists and the tab order.
class LayoutReferenceList {
public:
    /// Chooses among the objects that show a field.
    class IFindFieldComparer : public ILayoutObjectVisitor {
    public:
        /// Looks for an object in that portal, or with null in none.
        explicit IFindFieldComparer(const PortalLayoutObject* portal = nullptr) : mPortal(portal) {}

        /// Whether the object shows the field's repetition, in the right portal and where it can be seen.
        virtual bool operator()(LayoutObject& object);
        virtual bool ObjectInView(const LayoutObject&) const { return true; }

        const PortalLayoutObject* mPortal;
        DBFieldSpec mField;
        /// The first object that showed the repetition and was in view, but was not accepted.
        FieldLayoutObject* mFallback = nullptr;
    };

    /// Starts at the layout's own table occurrence. The layout must outlive the list.
    explicit LayoutReferenceList(const TFLayout* layout) { Reset(layout); }
    explicit LayoutReferenceList(const TFLayout& layout) : LayoutReferenceList(&layout) {}

    /// False for no layout and for one without an index.
    bool Reset(const TFLayout* layout);
    /// Moves to an occurrence and, unless `field` is KNull, to its field. False when the layout does not use that.
    bool Reset(const HBAbstractKey& table, const HBAbstractKey& field);
    bool GetNextTable(HBAbstractKey& table);
    /// KUnknown stands for a portal's use of the occurrence as a whole.
    bool GetNextField(HBAbstractKey& field);
    bool GetNextObject(HBAbstractKey& object);

    /// The field object with the lowest key that the comparer accepts, else its fallback, which may be null. A field of
    /// a base table of `file` is looked for through each occurrence of that table.
    static FieldLayoutObject* FindField(const TFLayout& layout, const DBFileUser& file, const DBFieldSpec& field,
                                        IFindFieldComparer& comparer);
    static FieldLayoutObject* FindField(const TFLayout& layout, const DBFieldSpec& field);

    /// Builds the index from the objects, if they are loaded; with `save` the layout then saves them and its parts.
    /// Whether it built.
    bool ProcessObjectList(bool save);
    /// Builds the index, and the table view with its index where the layout needs one. Without `force`, only when there
    /// is no index. A layout that is not open is opened and committed. For `fields`, see TableLayoutBuilder. True when
    /// the layout was open and shown as designed, and the rebuild saved it as it stands, with nothing built after.
    static bool Rebuild(TFLayout& layout, bool force, const std::vector<DBFieldSpec>* fields = nullptr);
    /// Drops the index of an open layout, so that the next Rebuild builds it.
    static void MarkForUpdate(TFLayout& layout);

private:
    FieldLayoutObject* FindInOccurrence(IFindFieldComparer& comparer);

    const TFLayout* mLayout = nullptr;
    HBPosition mLayoutPos;
    HBPosition mIndexPos;
    HBPosition mTablePos;
    HBPosition mFieldPos;
};

}  // namespace Zelto
