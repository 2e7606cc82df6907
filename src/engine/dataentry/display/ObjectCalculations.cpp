/*
 * Evaluates the formulas attached to layout objects, giving them the object's own content as the
 * Self value. EvaluateHideCondition goes through EvaluateLayoutObjectCalc, which prepares Self and
 * hands over to EvaluateCalc, where the formula is solved. Self comes from GetSelfData, which may
 * in turn run a button's label formula or replace the symbols in a text. Fields take another way:
 * they get no Self data, but a field spec with the repetition.
 */
#include "engine/dataentry/display/ObjectCalculations.h"

#include <optional>

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBOpcode.h"
#include "datacore/records/cursor/DBCursor.h"
#include "engine/dataentry/ViewTargetDescriptor.h"
#include "engine/dataentry/display/DrawContextBase.h"
#include "engine/dataentry/display/MergeFields.h"
#include "engine/layout/objects/buttons/ButtonLayoutObject.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/DataAccessFilter.h"
#include "engine/session/TFWindowModel.h"
#include "engine/session/webviewer/WebViewerBase.h"
#include "engine/session/webviewer/WebViewerManager.h"

namespace Zelto {
namespace {

bool IsWebViewer(const LayoutObject& object) {
    const auto* external = object.As<ExternalLayoutObject>();
    return external && external->GetExternalTypeID() == QuadChar::kObjType_Webviewer;
}

ViewTargetDescriptor DescribeTarget(TFWindowModel& window, const LayoutObject& object, const DBCursor& record,
                                    const DBCursor* portalRow) {
    ViewTargetDescriptor target(&window);
    LayoutPartListIter parts = window.GetLayout().GetPartList();
    // An object that lies on no part leaves the part type at its default.
    if (const LayoutPart* part = parts.GetPart(object.FindPart(parts))) target.viewPartType = part->GetType();
    target.row = record.GetRowOffset();
    if (portalRow) {
        target.portalRow = portalRow->GetRowOffset();
        if (const PortalLayoutObject* portal = object.GetOwningPortal()) target.portalKey = portal->GetKey();
    }
    target.objectType = object.GetType();
    target.objectKey = object.GetKey();
    return target;
}

void ResolveSymbols(Text& text, TFWindowModel& window, const LayoutObject& object, const DBCursor& record,
                    const DBCursor* portalRow) {
    // Declared outside the branch because `context` may point into it until the symbols are
    // replaced.
    std::optional<DrawContextBase> temporary;
    const DrawContextBase* context = window.GetDrawContext();
    if (!context) context = &temporary.emplace(DrawParams::kNoTransaction, window, record);
    LayoutPartListIter parts = context->GetPartList();
    // The symbols are read from the context's cursor. `record` counts only when the window has no
    // draw context and a temporary one is built from it.
    ProcessMergeFields(text, window, context->GetDrawParams(), &context->GetCursor(), portalRow, &context->GetCursor(),
                       object, DateTime::Now(), context->HasPrintJob(), context->GetDisplayPageNumber(),
                       context->GetPrintRecNumber(), object.FindPart(parts), 0);
}

void PrepareSelf(DBData& self, const DBCalcFormula& formula, TFWindowModel& window, const LayoutObject& object,
                 const DBCursor* record, const DBCursor* portalRow) {
    // Merging is spared when nothing would read the outcome.
    const auto* text = object.As<TextLayoutObject>();
    // Both conditions are needed: the text must hold no layout calculation and the formula must
    // not use Self. Then the raw text, with its symbols unreplaced, is enough.
    if (text && !text->HasLayoutCalculation_textflag() && !formula.CalcHasTheDBOpcode(DBOpcode::kSelf)) {
        // A web viewer gets neither branch, so its Self stays empty here, although GetSelfData can
        // read the content for other callers.
        text->LoadData(self);
    } else if (!IsWebViewer(object)) {
        const DBCursor& row = record ? *record : window.GetCursor();
        GetSelfData(&window, self, object, row, portalRow, DescribeTarget(window, object, row, portalRow));
    }
}

/// Nobody sees a hidden window, so only what printing or a script depends on is worth evaluating.
bool MattersInHiddenWindow(const TFWindowModel& window, const LayoutObject& object) {
    // An object for which this gives false is reported as hidden by EvaluateHideCondition, without
    // a look at its formula. A text object is an example, even while a script runs.
    if (window.IsInMode(UserMode::kPreview) || window.IsInMode(UserMode::kPrinting)) return true;
    const ScriptRuntimeBase& runtime = window.GetScriptRuntime();
    if (!runtime.IsRunning() || !runtime.IsScript()) return false;
    using enum LayoutObjectType;
    const LayoutObjectType type = object.GetType();
    return type == kField || type == kGroup || type == kPortal || object.IsPanel() || object.IsPanelContainer();
}

}  // namespace

Error EvaluateCalc(DBData& result, TFWindowModel& window, const LayoutObject& object, const DBCursor* record,
                   const DBCursor* portalRow, DBCalcFormula* formula, const DBData* self, int16_t repetition) {
    // Holds the object's own formula until the end of the function, since `formula` is only a
    // plain pointer to it. A formula passed in must be kept alive by the caller.
    const LayoutObject::Formula own = formula ? LayoutObject::Formula() : object.GetCalculation(0);
    if (!formula) formula = own.get();
    if (!formula) {
        result.Clear();
        return {};
    }
    const TFLayout& layout = window.GetLayout();
    // The context is written into the formula itself and has to be in place before Solve. It
    // replaces the one from an earlier evaluation, so a formula shared between objects can't rely
    // on it afterwards.
    formula->GetContext() = {.tableKey = layout.GetTableAliasKey(),
                             .repetition = repetition,
                             .inWindow = true,
                             .layoutKey = layout.GetKey(),
                             .objectKey = object.GetKey()};
    const auto* field = object.As<FieldLayoutObject>();
    const DBFieldSpec spec = field ? field->GetFieldSpec().WithRepetition(repetition) : DBFieldSpec();
    const Error error = formula->Solve(result, record, portalRow, self, field ? &spec : nullptr);
    // Done after an error as well, so that the result is always in the window's data destination.
    result.Translate(window.GetDataDest(), result.GetDataType());
    return error;
}

Error EvaluateLayoutObjectCalc(DBData& result, DBCalcFormula* formula, TFWindowModel& window,
                               const LayoutObject& object, const DBCursor* record, const DBCursor* portalRow,
                               int16_t repetition) {
    // Without a formula the result is left as it was, whereas EvaluateCalc clears it.
    if (!formula) return {};
    // Made before Self is prepared, so that it is in force for a label formula too and not just
    // for the final evaluation.
    const DataAccessFilter filter(window, true);
    const bool isField = object.GetType() == LayoutObjectType::kField;
    DBData self(window.GetFileUser());
    if (!isField) PrepareSelf(self, *formula, window, object, record, portalRow);
    return EvaluateCalc(result, window, object, record, portalRow, formula, isField ? nullptr : &self, repetition);
}

// False means that this kind of object has no Self: it is neither external, a button nor a text.
// True does not promise content, since a web viewer without an instance or a segment without a
// label formula gives empty data.
bool GetSelfData(TFWindowModel* window, DBData& self, const LayoutObject& object, const DBCursor& record,
                 const DBCursor* portalRow, const ViewTargetDescriptor& target) {
    self.Clear();
    if (object.GetType() == LayoutObjectType::kExternal) {
        if (!window || !IsWebViewer(object)) return true;
        WebViewerBase* viewer = window->GetWebViewerManager().GetInstance(record.GetRecordId(), &object);
        if (viewer) viewer->GetContentData(self);
        return true;
    }
    const auto* button = object.As<ButtonLayoutObject>();
    if (!button && object.GetType() != LayoutObjectType::kText) return false;

    if (window && button && button->IsSegment() &&
        button->GetDisplayType() != ButtonLayoutObject::DisplayType::kIconOnly) {
        if (const LayoutObject::Formula label = button->GetLabelCalc()) {
            // Calls EvaluateCalc directly and without Self. By way of EvaluateLayoutObjectCalc,
            // preparing Self would lead back here without end. An error is not passed on.
            EvaluateCalc(self, *window, object, &record, portalRow, label.get(), nullptr, 1);
        }
        return true;
    }
    object.As<IExtendedData>()->LoadData(self);
    // Symbols are replaced only for a target with a portal row; otherwise Self keeps them as they
    // stand in the text.
    if (window && target.portalRow >= 0 && object.As<ITextFlags>()->HasTextFlag(ITextFlags::kTextFlagHasSymbols)) {
        ResolveSymbols(self.GetWritableText(), *window, object, record, portalRow);
    }
    return true;
}

// The cheap tests come first, and their order matters: an object without a condition is never
// hidden here, not even in a hidden window, and Layout mode shows everything.
bool EvaluateHideCondition(TFWindowModel& window, const LayoutObject& object, const DBCursor* record,
                           const DBCursor* portalRow, int16_t repetition) {
    if (window.IsInMode(UserMode::kLayout) || !object.HasHideCondition()) return false;
    if (window.IsInMode(UserMode::kFind) && !object.HasEvaluateHideConditionInFindMode()) return false;
    if (window.IsHidden() && !MattersInHiddenWindow(window, object)) return true;
    const LayoutObject::Formula condition = object.GetHideConditionCalc();
    if (!condition) return false;
    DBData result(window.GetFileUser());
    // The evaluation must stand on the left, as it fills the result that the right side reads. A
    // formula that fails hides the object.
    return EvaluateLayoutObjectCalc(result, condition.get(), window, object, record, portalRow, repetition) ||
           result.GetAsBoolean();
}

}  // namespace Zelto
