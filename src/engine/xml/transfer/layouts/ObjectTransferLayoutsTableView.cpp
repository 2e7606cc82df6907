#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>

#include "basekit/text/DotStringsManager.h"
#include "datacore/schema/DBField.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/tableview/TableLayoutBuilder.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

/// What the table-view builder made for the view itself, and the flag of a column.
constexpr uint32_t kColumnMask = ObjectFlag::kFillerColumn | ObjectFlag::kTableColumn;

/// The column position of a field that the document does not name.
constexpr uint64_t kUnnamedColumn = std::numeric_limits<uint64_t>::max();

bool IsColumn(const LayoutObject& object) {
    return object.GetType() == LayoutObjectType::kField &&
           (object.GetFlags() & kColumnMask) == ObjectFlag::kTableColumn;
}

/// Switches a layout to its table-view objects for as long as it lives, and back.
class TableViewScope {
public:
    explicit TableViewScope(TFLayout& layout) : mLayout(layout) { mLayout.SetLoadTableLayout(true); }
    TableViewScope(const TableViewScope&) = delete;
    TableViewScope& operator=(const TableViewScope&) = delete;
    ~TableViewScope() { mLayout.SetLoadTableLayout(false); }

private:
    TFLayout& mLayout;
};

/// UUID texts compare without regard to case: the positions are kept under upper-case keys.
std::string UpperCase(std::string text) {
    std::ranges::transform(text, text.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return text;
}

std::string UUIDText(const UUniqueID& uuid) {
    return uuid.IsNull() ? std::string() : UpperCase(uuid.ConvertToHex().ToUTF8());
}

/// The document's column positions by field UUID, and the comparison that sorts the table view by them.
class ColumnOrder {
public:
    ColumnOrder() { mPositions.max_load_factor(1.0F); }

    void Record(const unistring& uuid, uint64_t position) { mPositions[UpperCase(uuid.ToUTF8())] = position; }

    /// The position of the source UUID, else of the current one.
    uint64_t PositionOf(const FieldLayoutObject& field) const {
        const DBField& stored = field.GetField();
        for (const bool own : {false, true}) {
            const std::string uuid = UUIDText(stored.GetUUID(own));
            if (uuid.empty()) continue;
            if (const auto entry = mPositions.find(uuid); entry != mPositions.end()) return entry->second;
        }
        return kUnnamedColumn;
    }

    /// Columns in the document's order, then the fields it does not name, then the builder's objects, then the rest.
    bool operator()(const LayoutObject* a, const LayoutObject* b) const {
        if (!a) return false;
        if (!b) return a->GetType() == LayoutObjectType::kField;
        const auto* first = a->As<FieldLayoutObject>();
        const auto* second = b->As<FieldLayoutObject>();
        if (!first) return false;
        if (!second) return true;
        if (a->HasFlag(ObjectFlag::kFillerColumn)) return false;
        if (b->HasFlag(ObjectFlag::kFillerColumn)) return true;
        return PositionOf(*first) < PositionOf(*second);
    }

private:
    std::unordered_map<std::string, uint64_t> mPositions;
};

/// The first field object whose field has that current or source UUID, ignoring case.
FieldLayoutObject* FindColumnField(const ILayoutObjectList::Objects& objects, const unistring& uuid) {
    if (uuid.empty()) return nullptr;
    for (LayoutObject* object : objects) {
        auto* field = object ? object->As<FieldLayoutObject>() : nullptr;
        if (!field) continue;
        const DBField& stored = field->GetField();
        for (const bool own : {true, false}) {
            const UUniqueID id = stored.GetUUID(own);
            if (!id.IsNull() && id.ConvertToHex().CaseInsensitiveEqual(uuid)) return field;
        }
    }
    return nullptr;
}

}  // namespace

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_TableView_LayoutObject(TF_XML_Results& xml,
                                                                          TF_XML_Result* layoutElement,
                                                                          TFLayout& layout) {
    const TableViewScope scope(layout);
    (void)layout.LoadLayout();
    const ILayoutObjectList::Objects objects = layout.GetObjectStore().GetRoot().GetPreorderList();
    const bool onlyBuilt = std::ranges::all_of(
        objects, [](const LayoutObject* object) { return object->HasFlag(ObjectFlag::kFillerColumn); });
    if (objects.empty() || onlyBuilt) return nullptr;

    Node* view = xml.AddChild(kXMLEngine_TableView_Tag, {}, layoutElement);
    Node* list = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, view);
    uint32_t count = 0;
    // Each column goes first, so the last is written first.
    for (auto entry = objects.rbegin(); entry != objects.rend(); ++entry) {
        if (IsColumn(**entry)) {
            auto& field = static_cast<FieldLayoutObject&>(**entry);
            Node* column = xml.AddChild(kXMLEngine_TableViewLayoutObject_Tag, {}, list);
            xml.SetAttribute(kXMLEngine_width_Attribute, unistring::NumToString(field.GetBounds().width.AsInt()),
                             column);
            xml.SetAttribute(kXMLEngine_name_Attribute, MapName(kDotStringsLayoutObject, field.GetField().GetName()),
                             column);
            unistring id;
            DBKeyToUnistring(field.GetKey(), id);
            xml.SetAttribute(kXMLEngine_id_Attribute, id, column);
            xml.SetAttribute(kXMLEngine_hidden_Attribute, BoolText(field.HasFlag(ObjectFlag::kHiddenColumn)), column);
            ObjectTransferUtility::EmbedFieldReference(this, xml, column, field.GetFieldSpec(), layout.GetFileUser(),
                                                       false, false);
            ++count;
        }
        xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(count), list);
    }
    return view;
}

void ObjectTransferLayouts::XMLDeserialize_TableView_LayoutObject(TF_XML_Results& xml, TF_XML_Result* layoutElement,
                                                                  TFLayout& layout) {
    const Node* view = xml.GetNextChildByName(kXMLEngine_TableView_Tag, layoutElement);
    const Node* list = view ? xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, view) : nullptr;
    if (!list) return;
    // The layout stays on its table-view objects: it is discarded after the commit that follows.
    layout.SetLoadTableLayout(true);
    ContainerLayoutObject& root = layout.GetObjectStore().GetRoot();
    const ILayoutObjectList::Objects objects = root.GetPreorderList();

    ColumnOrder order;
    uint64_t position = 0;
    for (const Node* column = xml.GetNextChildByName(kXMLEngine_TableViewLayoutObject_Tag, list); column;
         column = column->next, ++position) {
        const Node* reference = xml.GetNextChildByName(kXMLEngine_FieldReference_Tag, column);
        const unistring uuid = xml.GetAttribute(kXMLEngine_UUID_Tag, reference);
        // The column names its field object by the field's UUID; the rest of the reference says the same again.
        xml.MarkReadWhole(reference);
        const int64_t width = xml.GetAttribute(kXMLEngine_width_Attribute, column).StringToNum();
        const bool hidden = IsTrue(xml, column, kXMLEngine_hidden_Attribute);
        if (FieldLayoutObject* field = FindColumnField(objects, uuid)) {
            CoordRect bounds = field->GetBounds();
            bounds.width = static_cast<double>(width);
            field->SetBounds(bounds);
            field->SetFlag(ObjectFlag::kHiddenColumn, hidden);
        }
        order.Record(uuid, position);
    }
    auto& members = root.GetContainer();
    std::sort(members.begin(), members.end(), order);
    LayoutReferenceList::MarkForUpdate(layout);
    TableLayoutBuilder::RebuildTableView(layout, true, nullptr);
}

}  // namespace Zelto
