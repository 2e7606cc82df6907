// Describes the fields of a layout to a language model.

#include "datacore/records/cursor/DBCursor.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/TFStreamWriterBuilder.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

/// Marks a comment as meant for the model.
constexpr std::u16string_view kDDL_FIELD_PREFIX = u"[LLM]";

// An object that isn't set to evaluate its hide condition in Find mode counts as shown here,
// whatever that condition says. Otherwise the condition is evaluated against a clone of the
// window's cursor, so the window's own cursor isn't handed out for it.
bool IsHiddenInFindMode(const FieldLayoutObject& object, TFWindowModel& window) {
    if (!object.HasEvaluateHideConditionInFindMode()) return false;
    const std::unique_ptr<DBCursor> record = window.GetCursor().Clone();
    std::shared_ptr<DBRelatedSet> related;
    std::unique_ptr<DBCursor> holder;
    const DBCursor* portalRow = nullptr;
    // For an object in a portal the condition also needs a portal row, asked for with row 0. The
    // related set and holder are declared outside this block because the row comes back by
    // reference and may live in them until the condition has been evaluated.
    if (const PortalLayoutObject* portal = object.GetOwningPortal()) {
        portalRow =
            &window.GetFileUser().DetermineGetLayoutObjAttrPortalCursor(*record, *portal, 0, related, holder, false);
    }
    return !object.IsObjectVisibleBasedOnHideCondition(window, record.get(), portalRow, true);
}

bool CanBeSearched(const FieldLayoutObject& object, const TFLayout& layout, TFWindowModel& window) {
    if (object.IsOffLayout() || IsHiddenInFindMode(object, window)) return false;
    const DBField& field = object.GetField();
    // In table view a column hidden by the user, or one whose field doesn't exist, is left out. In
    // other views this test is skipped and the field's definition decides.
    if (layout.IsViewStyleEnabled(TFLayout::ViewStyle::kTable) &&
        (object.HasFlag(ObjectFlag::kHiddenColumn) || !field.Exists())) {
        return false;
    }
    const DBFieldDefinition definition = field.GetFieldDefinition();
    return !definition.IsContainer() && !definition.IsSummary() && !definition.IsGlobal() &&
           field.GetAccessLevel() != DBAccessLevel::kNone &&
           object.GetFieldEntryMode(false) != FieldLayoutObject::FieldEntryFlagValues::kNoEntry;
}

// The type is "number" only for number fields; a date, for example, is given as "string". The AI
// annotation takes precedence over the ordinary description, and when both are empty the entry has
// no "description" key at all.
Json::Value Describe(const DBField& field) {
    Json::Value entry;
    entry["type"] = field.GetDataType() == DBDataType::kNumber ? "number" : "string";
    unistring description = field.GetMemberText(KAIAnnotation);
    if (description.empty()) description = field.GetMemberText(KDescription);
    if (description.empty()) return entry;
    // The prefix is matched in any case and cut off, so "[llm] Due date" becomes "Due date" after
    // trimming. A description without it is passed on whole.
    if (description.CaseInsensitiveStartsWith(kDDL_FIELD_PREFIX)) description.erase(0, kDDL_FIELD_PREFIX.size());
    entry["description"] = description.Trim().ToUTF8();
    return entry;
}

}  // namespace

// The result works in both directions: on entry it holds text naming the fields to leave out, and
// at the end it is replaced by the JSON document. The returns before the document is built leave
// the caller's text as it was.
Error TFFileUser::GenerateCurrentLayoutInfo(unistring& result, const unistring& layoutName) const {
    TFWindowModel* window = GetContextWindow();
    if (!window) return Error::kUnknown;
    std::shared_ptr<TFLayout> layout = window->GetSharedLayout();
    if (layout->GetLayoutAccess() <= DBAccessLevel::kNone) return Error::kNoPrivilege;

    HBAbstractKey table = layout->GetTableAliasKey();
    // The name is tried as a layout first and then as a table occurrence. It is an error only if
    // it is neither; an empty name stands for the window's own layout.
    if (HBAbstractKey key; GetLayoutCatalog().GetKeyByName(layoutName, key)) {
        layout = std::make_shared<TFLayout>(GetLayoutCatalog(), key);
        table = layout->GetTableAliasKey();
    } else if (!layoutName.empty()) {
        table = GetTableAliasCatalog().GetKeyByName(layoutName);
    }
    if (table == KUnknown) return Error::kCommandInvalid;

    Json::Value document;
    document["layout_name"] = (layoutName.empty() ? layout->GetName() : layoutName).ToUTF8();
    // Set to an empty object first, so that a layout without usable fields gives {} and not null.
    // The reference points into the document, so entries added below land there.
    Json::Value& fields = document["fields"] = Json::objectValue;
    for (const LayoutObject* object : layout->GetObjectStore().GetRoot().GetPreorderList()) {
        const auto* field = object->As<FieldLayoutObject>();
        if (!field || !CanBeSearched(*field, *layout, *window)) continue;
        const unistring name = field->GetFieldSpec().GetName(layout->GetFileUser());
        // The result still holds the caller's text here, which is why it can't be written before
        // the loop ends. A field placed twice on the layout gets one entry, keyed by its name.
        if (!result.CaseInsensitiveContains(name)) fields[name.ToUTF8()] = Describe(field->GetField());
    }
    result = unistring(Json::writeString(Json::TFStreamWriterBuilder(), document));
    // This takes out the writer's indentation and line ends. Tabs and line feeds inside names or
    // descriptions are escaped in JSON, so they survive as escapes.
    result.DeleteChar(u'\t');
    result.DeleteChar(u'\n');
    // The document is in the result even when the error says that no field was usable.
    return fields.empty() ? Error::kNoUsableFields : Error::kNone;
}

}  // namespace Zelto
