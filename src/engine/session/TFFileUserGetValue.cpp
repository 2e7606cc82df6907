// The values of Get() that describe the windows and the script runtime.

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBGetId.h"
#include "datacore/records/cursor/DBRequestCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAlias.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/panels/PanelContainerLayoutObject.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/TriggerState.h"
#include "engine/runtime/frames/ScriptStackElementScript.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/ExecuteDAPI.h"

#include <algorithm>
#include <cmath>

namespace Zelto {
namespace {

/// One question, and the ways to answer it. What is not answered stays empty.
struct Question {
    const TFFileUser& file;
    /// Null for those that need none.
    TFWindowModel* window;
    const DBCursor* givenCursor;
    DBData& result;
    Error error{};

    ScriptRuntimeBase& Runtime() const { return file.GetScriptRuntime(); }
    ActiveObjectBase& Active() const { return window->GetActive(); }
    TFLayout& Layout() const { return window->GetLayout(); }
    const DBCursor& Cursor() const { return givenCursor ? *givenCursor : window->GetCursor(); }

    void Number(int64_t number) { result.SetAsNumber(FixPt(number)); }
    void String(std::u16string_view text) { error = result.SetAsText(text, file); }
    void Copy(const DBData* value) {
        if (value) result = *value;
    }
};

// A host with a screen answers these itself.
constexpr int kPlainScreenDepth = 32;
constexpr int kPlainScreenHeight = 480;
constexpr int kPlainScreenWidth = 640;
constexpr std::u16string_view kSystemName = u"Recover";

int GetModeNumber(UserMode mode) {
    constexpr int kNumbers[] = {0, 1, 4, 2, 3};
    const auto index = static_cast<size_t>(mode);
    return index < std::size(kNumbers) ? kNumbers[index] : 5;
}

int GetStyleNumber(const TFWindowModel& window) {
    if (window.HasWindowStyle(WindowStyle::kCard)) return 3;
    if (window.HasWindowStyle(WindowStyle::kDialog)) return 2;
    return window.HasWindowStyle(WindowStyle::kFloating) ? 1 : 0;
}

int GetAccessNumber(DBAccessLevel access) {
    if (access == DBAccessLevel::kNone) return 0;
    return access == DBAccessLevel::kReadOnly ? 1 : 2;
}

CoordRect GetRect(const TFWindowModel& window) {
    CoordRect rect, content;
    window.GetWindowRects(rect, content, false);
    return rect;
}

CoordRect GetCalibratedRect(const TFWindowModel& window) { return window.CalibrateWindowRect(GetRect(window), true); }

int GetOrientation(const CoordRect& rect) { return (rect.height > rect.width) - (rect.width > rect.height); }

unistring GetScriptName(const ScriptRuntimeBase& runtime) {
    const ScriptStackElementScript* frame = runtime.GetTopScriptFrame();
    return frame ? frame->GetName() : unistring();
}

/// The panel's number from 1 and its name, on two lines.
unistring DescribeSwitchedPanel(ScriptRuntimeBase& runtime, bool target) {
    const PanelContainerLayoutObject::Panel* panel = nullptr;
    HBAbstractKey container, current, next;
    const TriggerState* state =
        runtime.FindTriggerStateByTriggerID(TriggerEvent::kOnPanelSwitch, LayoutObject::kNoObjectKey);
    const TFWindowModel* window = state ? state->GetTriggerWindow() : nullptr;
    if (window && state->GetTriggerPanelKeys(container, current, next)) {
        panel = window->GetLayout().GetObjectStore().Get<PanelContainerLayoutObject::Panel>(target ? next : current);
    }
    if (!panel) return u"0\r";
    return unistring::NumToString(panel->GetPanelIndex() + 1) + u'\r' + panel->GetObjectName();
}

unistring ListModifiedFields(const DBTransaction& transaction, const DBCursor& cursor) {
    std::vector<DBFieldSpec> fields;
    transaction.ModifiedFields(cursor, fields);
    std::vector<unistring> names;
    for (const DBFieldSpec& field : fields) names.push_back(field.GetName(cursor.GetFileUser()));
    return unistring::Join(names, u"\r");
}

bool AnswerFixed(DBGetId id, Question& q) {
    using enum DBGetId;
    switch (id) {
        case kScreenDepth: q.Number(kPlainScreenDepth); break;
        case kScreenHeight:
        case kDesktopHeight: q.Number(kPlainScreenHeight); break;
        case kScreenWidth:
        case kDesktopWidth: q.Number(kPlainScreenWidth); break;
        case kSystemVersion:
        case kSystemLanguage: q.String(kSystemName); break;
        case kModifierKeys:
        case kHighContrast:
        case kTouchKeyboard: q.Number(0); break;
        case kScreenScale: q.Number(1); break;
        default: return false;
    }
    return true;
}

bool AnswerFromRuntime(DBGetId id, Question& q) {
    using enum DBGetId;
    switch (id) {
        case kLastError: q.Number(q.Runtime().GetLastError().GetNumber()); break;
        case kLastErrorDetail: q.String(q.Runtime().GetLastErrorDetail()); break;
        case kLastErrorLocation: q.String(q.Runtime().GetLastErrorLocation()); break;
        case kLastMessageChoice: q.Number(q.Runtime().GetLastMessageChoice()); break;
        case kScriptName: q.String(GetScriptName(q.Runtime())); break;
        case kScriptParameter: q.Copy(q.Runtime().GetScriptParameter()); break;
        case kScriptResult: q.Copy(q.Runtime().GetScriptResult()); break;
        case kAllowAbort: q.Number(q.Runtime().AllowsAbort() && !q.Runtime().IsStartPending()); break;
        case kErrorCapture: q.Number(q.Runtime().GetErrorCapture()); break;
        case kScriptAnimation: q.Number(q.Runtime().GetScriptAnimation()); break;
        case kOpenDataFiles: q.String(q.Runtime().GetOpenDataFileInfo()); break;
        case kTransactionOpen: q.Number(q.Runtime().IsTransactionOpen()); break;
        case kTransactionAborts: q.Number(q.Runtime().GetTransactionAbort()); break;
        case kModelTokensUsed: q.String(q.Runtime().GetLLMTokensUsed()); break;
        case kTriggerCurrentPanel:
        case kTriggerTargetPanel: q.String(DescribeSwitchedPanel(q.Runtime(), id == kTriggerTargetPanel)); break;
        default: return false;
    }
    return true;
}

void AnswerFromActiveObject(DBGetId id, Question& q) {
    using enum DBGetId;
    ActiveObjectBase& active = q.Active();
    const DBField* field = active.GetField();
    const Text* text = active.HasActiveText() ? &active.GetTextObj() : nullptr;
    switch (id) {
        case kActiveObjectName: return q.String(active.GetLayoutObjName());
        case kActivePortalRow: return q.Number(active.GetPortalRow());
        case kActiveRepetition: return q.Number(field ? active.GetRepetition() : 0);
        case kActiveFieldValue: return q.Copy(field ? &active.GetData() : nullptr);
        case kActiveFieldName:
            if (field) q.String(field->GetName());
            return;
        case kActiveTableName:
            if (field) q.String(DBTableAlias(q.window->GetFileUser(), active.GetTableKey()).GetName());
            return;
        case kSelectionLength:
            if (!text) return;
            return q.Number(
                text->CountGraphemes(text->GetSelectionStart(), text->GetSelectionEnd() - text->GetSelectionStart()));
        case kSelectionStart:
            if (!text) return;
            if (text->GetSelectionStart() >= text->size()) return q.Number(text->CountGraphemes() + 1);
            return q.Number(text->CountGraphemes(0, text->GetSelectionStart() + 1));
        default: return;
    }
}

void AnswerFromWindow(DBGetId id, Question& q) {
    using enum DBGetId;
    const TFWindowModel& window = *q.window;
    TFFileUser& file = window.GetFileUser();
    switch (id) {
        case kLayoutName: return q.String(q.Layout().GetName());
        case kLayoutNumber: return q.Number(file.GetLayoutCatalog().GetLayoutIndex(q.Layout().GetKey(), true));
        case kLayoutAccess: return q.Number(GetAccessNumber(q.Layout().GetLayoutDataAccess()));
        case kLayoutTableName:
            if (const HBAbstractKey table = q.Layout().GetTableAliasKey(); table != KUnknown) {
                q.String(DBTableAlias(file, table).GetName());
            }
            return;
        case kQuickFindEnabled: return q.Number(q.Layout().HasLayoutFlag(LayoutFlag::kShowTextRuler));
        case kViewStyle: return q.Number(std::min<uint32_t>(static_cast<uint32_t>(window.GetViewStyle()), 2));
        case kMenuSetName:
            if (const HBAbstractKey menus = window.GetMenuSetKey(); menus != KStandardMenuSet) {
                q.String(TFCustomMenuSet(file.GetMenuSetCatalog(), menus).GetName());
            }
            return;

        case kWindowName: return q.String(window.GetWindowName());
        case kWindowUUID: return q.String(window.GetWindowUUID());
        case kWindowMode: return q.Number(GetModeNumber(window.GetUserMode()));
        case kWindowStyle: return q.Number(GetStyleNumber(window));
        case kWindowVisible: return q.Number(!window.IsHidden());
        case kWindowLeft: return q.Number(GetCalibratedRect(window).left.AsInt());
        case kWindowTop: return q.Number(GetCalibratedRect(window).top.AsInt());
        case kWindowHeight:
        case kContentHeight: return q.Number(GetCalibratedRect(window).height.AsInt());
        case kWindowWidth:
        case kContentWidth: return q.Number(GetCalibratedRect(window).width.AsInt());
        case kWindowOrientation: return q.Number(GetOrientation(GetRect(window)));
        case kWindowZoom:
            return q.String(unistring::NumToString(Coord(std::trunc(window.GetScaleFactor() * 100.0f)).AsInt()));
        case kFormattingBarAllowed: return q.Number(!window.HasFlag(WindowFlag::kFormattingBarForbidden));
        case kUsesSystemFormats: return q.Number(window.HasFlag(WindowFlag::kUseSystemFormats));
        case kToolbarState:
            return q.file.CalculateUIState(window.HasFlag(WindowFlag::kStatusAreaVisible),
                                           window.HasFlag(WindowFlag::kStatusAreaLocked), q.result);
        case kMenuBarState:
            return q.file.CalculateUIState(window.HasExtendedFlag(WindowExtendedFlag::kMenubarVisible),
                                           window.HasExtendedFlag(WindowExtendedFlag::kMenubarLocked), q.result);

        case kRequestCount: return q.Number(window.GetFindRequests() ? window.GetFindRequests()->GetRowCount() : 0);
        case kRequestOmits: return q.Number(window.GetRequestCursor().GetOmitState());
        case kActiveRecordNumber: return q.Number(window.GetCursor().GetRowOffset());
        case kOpenRecordCount: return q.Number(window.GetTransaction().GetRecordCount());
        case kRecordState: return q.Number(static_cast<int>(window.GetTransaction().GetRowState(q.Cursor())));
        case kModifiedFields: return q.String(ListModifiedFields(window.GetTransaction(), q.Cursor()));
        default: return AnswerFromActiveObject(id, q);
    }
}

/// Who answers an id that is neither fixed nor the runtime's.
enum class Source { kStorage, kRecord, kWindow };

Source GetSource(DBGetId id) {
    using enum DBGetId;
    constexpr DBGetId kOfRecord[] = {kFoundCount, kTableRecordCount,        kRecordNumber, kSortState,
                                     kRecordID,   kRecordModificationCount, kRecordAccess};
    constexpr DBGetId kOfWindow[] = {kLayoutCount,     kLayoutName,           kLayoutNumber,      kLayoutAccess,
                                     kLayoutTableName, kQuickFindEnabled,     kViewStyle,         kMenuSetName,
                                     kWindowName,      kWindowUUID,           kWindowMode,        kWindowStyle,
                                     kWindowVisible,   kWindowLeft,           kWindowTop,         kWindowHeight,
                                     kContentHeight,   kWindowWidth,          kContentWidth,      kWindowOrientation,
                                     kWindowZoom,      kFormattingBarAllowed, kUsesSystemFormats, kToolbarState,
                                     kMenuBarState,    kRequestCount,         kRequestOmits,      kActiveRecordNumber,
                                     kOpenRecordCount, kRecordState,          kModifiedFields,    kActiveObjectName,
                                     kActivePortalRow, kActiveRepetition,     kActiveFieldValue,  kActiveFieldName,
                                     kActiveTableName, kSelectionLength,      kSelectionStart};
    if (std::ranges::count(kOfRecord, id)) return Source::kRecord;
    return std::ranges::count(kOfWindow, id) ? Source::kWindow : Source::kStorage;
}

}  // namespace

Error TFFileUser::GetValue(DBGetId id, const DBCursor* cursor, int16_t repetition, DBData& result) const {
    result.Clear();
    Question question{*this, nullptr, cursor, result};
    if (AnswerFixed(id, question) || (GetEngineSession() && AnswerFromRuntime(id, question))) return question.error;

    const Source source = GetSource(id);
    if (source != Source::kWindow) {
        const TFWindowModel* window = source == Source::kRecord && !cursor ? GetContextWindow() : nullptr;
        return DBFileUser::GetValue(id, window ? &window->GetCursor() : cursor, repetition, result);
    }

    question.window = GetContextWindow();
    if (id == DBGetId::kLayoutCount) {
        const TFFileUser& file = question.window ? question.window->GetFileUser() : *this;
        question.Number(file.GetLayoutCatalog().GetMemberCount(true));
    } else if (id == DBGetId::kRequestOmits && cursor && cursor->IsRequestCursor()) {
        question.Number(static_cast<const DBRequestCursor*>(cursor)->GetOmitState());
    } else if (question.window) {
        AnswerFromWindow(id, question);
    } else if (id == DBGetId::kActiveRepetition) {
        question.Number(0);
    }
    return question.error;
}

void TFFileUser::CalculateUIState(bool visible, bool locked, DBData& result) const {
    if (GetContextWindow()) result.SetAsNumber(FixPt(visible ? 1 + locked : 3 * locked));
}

Error TFFileUser::ExecuteLocalDAPI(const DBData& request, DBData& response) {
    ExecuteDAPIInternal(this, request, response);
    return {};
}

Error TFFileUser::ExecuteLocalDAPI(DBData&& request, DBData& response) {
    ExecuteDAPIInternal(this, std::move(request), response);
    return {};
}

Error TFFileUser::ExecuteLocalDAPI(std::string request, DBData& response) {
    ExecuteDAPIInternal(this, DAPIRequest(std::move(request), GetLocale()), response);
    return {};
}

void TFFileUser::SetLLMTokensUsed(const unistring& usage) const {
    if (GetEngineSession()) GetScriptRuntime().SetLLMTokensUsed(usage);
}

DBVarMap& TFFileUser::GetScopedVars() const {
    const TFSession* session = GetEngineSession();
    ScriptRuntimeBase* runtime = session ? session->FindScriptRuntime() : nullptr;
    DBVarMap* variables = runtime ? runtime->GetScopedVars() : nullptr;
    return variables ? *variables : DBFileUser::GetScopedVars();
}

}  // namespace Zelto
