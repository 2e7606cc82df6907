/*
 * Supplies the display formats and the names that exported fields take from the layout and the
 * options. InitFormatInfo reads the layout once and stores attributes by field key, and
 * ProcessFieldData later applies them to the current value in place. The window and the source
 * file have to be set in the export state before the formats are collected.
 */
#include "engine/impexp/export/ExportFormats.h"

#include "datacore/records/cursor/DBCursor.h"
#include "datacore/schema/DBField.h"
#include "engine/foundation/format/ApplyFormat.h"
#include "engine/impexp/export/DataExportInfo.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

void InitFormatInfo(DataExportInfo& info) {
    const ContainerLayoutObject& root = info.window->GetLayout().GetObjectStore().GetRoot();
    for (LayoutObject* found : root.GetPreorderFilteredList(TypeLayoutObjectVisitor{LayoutObjectType::kField})) {
        const auto& object = static_cast<const FieldLayoutObject&>(*found);
        const DBDataType type = DBField(*info.sourceFile, object.GetFieldSpec()).GetDataType();
        // Fields of other types get no entry, so FormatField leaves their values as they are.
        if (type != DBDataType::kNumber && !IsDateOrTimeType(type)) continue;
        auto attrs = std::make_unique<TLayoutObjectAttrs>();
        object.GetExtendedAttrs(*attrs);
        // Assignment replaces an earlier entry for the same key, which is how the last object in
        // preorder wins.
        info.formats[object.GetFieldSpec().GetFieldSpecKey()] = std::move(attrs);
    }
}

void FormatField(DataExportInfo& info, const DBFieldSpec& field) {
    // A field without an entry keeps its stored value and type.
    if (const TLayoutObjectAttrs* attrs = info.FindFormat(field)) {
        // An export writes the file's conventions, whatever formats the window shows.
        ApplyFormat::ApplyDataFormat(*info.sourceFile, info.value, *attrs, true, false);
    }
}

void ProcessFieldData(DataExportInfo& info, const DBFieldSpec& field) {
    if (info.useLayoutFormats) FormatField(info, field);
}

unistring GetExportFieldName(const DataExportInfo& info, const TFExportOptions& options, const DBFieldSpec& field) {
    unistring name;
    if (options.options.fieldNameStyle) {
        using enum DBFieldSpec::NameForm;
        // The name stays plain when the field belongs to the layout's own occurrence. Otherwise it
        // is qualified, so that fields of the same name in two occurrences can be told apart.
        name =
            field.GetDisplayName(*info.sourceFile, DBFieldSpec::DisplayPurpose::kExport,
                                 field.GetTableKey() == info.tableKey ? kPlain : kQualified, &info.window->GetCursor());
    }
    // Also catches a display name that came back empty, not just a style that is off.
    return name.empty() ? DBField(*info.sourceFile, field).GetName() : name;
}

}  // namespace Zelto
