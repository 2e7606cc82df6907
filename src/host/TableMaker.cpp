#include "host/TableMaker.h"

#include "basekit/text/Text.h"
#include "basekit/thread/Task.h"
#include "datacore/calc/DBData.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/records/table/TablePlan.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "engine/layout/LayoutPart.h"
#include "engine/layout/LayoutPartList.h"
#include "engine/layout/LayoutPartListIter.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/attributes/SharedObjectAttrs.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/session/TFFileUser.h"
#include "host/HostError.h"

namespace Zelto::TableMaker {
namespace {

constexpr Coord kMargin = 16;
constexpr Coord kGap = 8;
constexpr Coord kRowHeight = 28;
constexpr Coord kLabelWidth = 160;
constexpr Coord kFieldWidth = 320;
constexpr Coord kWindowHeight = 480;

Error CreateNamed(DBCatalogMember& member, const unistring& name) {
    if (Error error = member.Create()) return error;
    const Error error = member.SetName(name);
    return error == Error::kNameAwkwardInFormulas ? Error() : error;
}

Error AddTable(DBSchema& schema, const unistring& name, HBAbstractKey& occurrenceKey) {
    DBTable table(schema.GetTableCatalog());
    if (Error error = CreateNamed(table, name)) return error;
    if (Error error = table.Commit()) return error;

    DBTableAlias occurrence(schema.GetTableAliasCatalog());
    if (Error error = CreateNamed(occurrence, name)) return error;
    occurrence.SetBaseTableFile(KLocalToFile);
    occurrence.SetBaseTableKey(table.GetKey());
    occurrenceKey = occurrence.GetKey();
    return occurrence.Commit();
}

template <class Object>
Object& Place(TFLayout& layout, const CoordRect& bounds, SharedObjectAttrs& attrs) {
    auto& object = static_cast<Object&>(*layout.GetObjectStore().GetRoot().Add(std::make_unique<Object>()));
    object.SetBounds(bounds);
    object.SetBaseExtendedAttrs(attrs);
    return object;
}

/// Counts a step, and every so many asks the task whether to go on: a table of many fields is long in the making.
bool AskToGoOn(Task& task) {
    constexpr int64_t kStepsBetweenAsks = 256;
    const int64_t step = task.GetCurrent() + 1;
    if (step % kStepsBetweenAsks != 0) {
        task.Reset(task.GetStart(), task.GetEnd(), step, task.GetTitle());
        return true;
    }
    return task.Continue(step);
}

/// The fields of an occurrence with their names, in the order of their keys.
using FieldList = std::vector<std::pair<HBAbstractKey, unistring>>;

/// kUserCanceled when it is stopped.
Error ReadFields(TFFileUser& file, const HBAbstractKey& occurrence, Task& task, FieldList& fields) {
    // Each name is read as the walk reaches its field, while the cache still holds what the walk read.
    const bool walked = file.GetFieldCatalog(occurrence).ForEachMemberKey([&](const HBAbstractKey& key) {
        if (!AskToGoOn(task)) return false;
        const DBField field(file, occurrence, key);
        fields.emplace_back(field.GetKey(), field.GetName());
        return true;
    });
    return walked ? Error() : Error::kUserCanceled;
}

/// One labelled field below the other, in a body that is made high enough. kUserCanceled when it is stopped.
Error PlaceFields(TFLayout& layout, TFFileUser& file, const HBAbstractKey& occurrence, const FieldList& fields,
                  Task& task) {
    const Coord height = kMargin * 2 + (kRowHeight + kGap) * static_cast<double>(fields.size());
    if (height > layout.GetBodyHeight()) layout.GetPartList()->ResizePart(layout.GetBodyIndex(), height, true, true);

    Coord top = layout.GetBodyOffset() + kMargin;
    // Each object reads styles as it is placed, while placing them gives the layout no theme.
    const TFLayout::ThemeLookupScope themeLookup(layout);
    // And each takes a key and writes its records in the store's data, while the layout stays open as it is.
    const DBCatalogItemList::DataPosScope dataPos(layout.GetObjectStore());
    // Every object starts from the same attributes, which take some work to make and to write.
    TLayoutObjectAttrs made;
    made.Init(layout.GetFileUser(), 0, 0);
    SharedObjectAttrs attrs(made);
    for (const auto& [key, name] : fields) {
        if (!AskToGoOn(task)) return Error::kUserCanceled;
        DBData label(file);
        label.SetAsText(name, file);
        Place<TextLayoutObject>(layout, {{kMargin, top}, {kLabelWidth, kRowHeight}}, attrs).SaveData(label);
        Place<FieldLayoutObject>(layout, {{kMargin + kLabelWidth + kGap, top}, {kFieldWidth, kRowHeight}}, attrs)
            .SetFieldSpec({occurrence, key});
        top += kRowHeight + kGap;
    }
    return {};
}

/// Puts `fields` on the occurrence's first layout, which is made with the occurrence's name when there is none.
Error ShowFieldList(TFFileUser& file, const HBAbstractKey& occurrence, const FieldList& fields, Task& task) {
    TFLayout layout(file.GetLayoutCatalog());
    if (HBAbstractKey key; file.GetLayoutCatalog().GetFirstLayout(occurrence, key)) {
        layout.SetKey(key);
        if (Error error = layout.Open()) return error;
    } else {
        const unistring name = file.GetTableAliasCatalog().GetMemberName(occurrence);
        if (Error error = layout.Create(name, occurrence); error && error != Error::kNameAwkwardInFormulas)
            return error;
        layout.GetTheme();
        layout.CalculateDefaultBaseWidth({});
        layout.AddDefaultParts(kWindowHeight);
    }
    // A layout gets its default parts from its theme. Where the file has none, as when the program's themes cannot be
    // found, it still gets a body: a saved document keeps the objects of a layout within its parts, and a file made
    // from it would have none.
    if (const LayoutPartListIter parts = layout.GetPartList(); parts.GetList() && parts.GetCount() == 0) {
        parts->AddPart(LayoutPart(PartType::kBody, layout.GetDefaultBodyPartHeight(kWindowHeight, false)));
    }
    if (Error error = PlaceFields(layout, file, occurrence, fields, task)) return error;
    layout.SetChanged();
    return layout.Commit();
}

}  // namespace

Error AddFields(TFFileUser& file, const unistring& name, HBAbstractKey& occurrence, std::span<Column> columns) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    DBSchema schema(file);
    if (occurrence == KUnknown) {
        if (Error error = AddTable(schema, name, occurrence)) return error;
    }
    Task task;
    task.Begin();
    DBFieldCatalog& fields = schema.GetFieldCatalog(occurrence);
    // The table's plan takes them as they are written here, rather than reading them all back.
    MadeFields made;
    made.fields.reserve(columns.size());
    for (Column& column : columns) {
        if (!AskToGoOn(task)) return Error::kUserCanceled;
        DBField field(fields);
        if (Error error = CreateNamed(field, column.name)) return error;
        DBField::Definition definition = field.GetFieldDefinition();
        definition.dataType = column.type;
        definition.repetitions = column.repetitions;
        field.SetFieldDefinition(definition);
        made.fields.emplace_back(field.GetKey(), field.GetFieldDefinition());
        if (Error error = field.Commit()) return error;
        column.field = field.GetKey();
    }
    if (Error error = schema.Commit()) return error;
    TablePlan::KeepMadeFields(file, fields.GetTableKey(), std::move(made));
    return {};
}

Error ShowFields(TFFileUser& file, const HBAbstractKey& occurrence) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    Task task;
    task.Begin();
    FieldList fields;
    if (Error error = ReadFields(file, occurrence, task, fields)) return error;
    return ShowFieldList(file, occurrence, fields, task);
}

Error ShowFields(TFFileUser& file, const HBAbstractKey& occurrence, std::span<const Column> columns) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    Task task;
    task.Begin();
    FieldList fields;
    fields.reserve(columns.size());
    for (const Column& column : columns) fields.emplace_back(column.field, column.name);
    return ShowFieldList(file, occurrence, fields, task);
}

Error ShowFirstTable(TFFileUser& file) { return ShowFields(file, HBAbstractKey(kTableAliasSerialBase + 1)); }

Error RemoveTable(TFFileUser& file, const HBAbstractKey& occurrence) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    TFLayoutCatalog& layouts = file.GetLayoutCatalog();
    for (HBAbstractKey layout; layouts.GetFirstLayout(occurrence, layout);) {
        if (Error error = TFLayout(layouts, layout).Delete()) return error;
    }
    DBTableAlias alias(file.GetTableAliasCatalog(), occurrence);
    const HBAbstractKey table = alias.GetBaseTableKey();
    if (Error error = alias.Delete()) return error;
    return DBTable(file.GetTableCatalog(), table).Delete();
}

}  // namespace Zelto::TableMaker
