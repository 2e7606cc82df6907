#include "engine/runtime/ScriptRuntimeBase.h"

#include <algorithm>
#include "engine/layout/LayoutFlag.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// The steps that show a layout: in the same window, in another view, or in a new window.

namespace {

using ViewStyle = TFLayout::ViewStyle;
using Card = CardWindowOptions;

namespace WindowSlot = StepSlot::Window;
/// As the choice of a new window.
constexpr int16_t kNoLayout = 0;

constexpr CoordRect kDesktop(-32768, -32768, 65535, 65535);
/// How much of its parent a card covers when no layout sizes it.
constexpr double kCardShare = 0.8f;

ViewStyle GetNextViewStyle(const TFWindowModel& window) {
    const TFLayout& layout = window.GetLayout();
    const bool form = !layout.HasLayoutFlag(LayoutFlag::kFormViewDisabled);
    const bool list = !layout.HasLayoutFlag(LayoutFlag::kListViewDisabled);
    const bool table = !layout.HasLayoutFlag(LayoutFlag::kTableViewDisabled) && window.AllowsTableView();
    switch (window.GetViewStyle()) {
        case ViewStyle::kForm: return list ? ViewStyle::kList : table ? ViewStyle::kTable : ViewStyle::kForm;
        case ViewStyle::kList: return table ? ViewStyle::kTable : form ? ViewStyle::kForm : ViewStyle::kList;
        case ViewStyle::kTable: break;
    }
    return form ? ViewStyle::kForm : list ? ViewStyle::kList : ViewStyle::kTable;
}

DBError CheckMayOpen(const TFSession& session, const TFFileUser& file, DocWndAdvancedStyle style,
                     const TFWindowModel* cardParent) {
    if (style & WindowStyle::kCard) {
        const bool usable = cardParent && !cardParent->IsHidden() &&
                            cardParent->GetVisibleState() != VisibleState::kMinimized &&
                            !cardParent->IsOrHasCardStyleWindow() && !cardParent->IsDocumentModal();
        if (!usable) return Error::kCommandUnavailable;
    }
    const TFWindowModel* modal = session.GetLastModalDocWnd();
    if (!modal) return {};
    if (!(style & (WindowStyle::kDialog | WindowStyle::kCard))) return Error::kCommandUnavailable;
    if (modal->GetChildCardWindow()) modal = modal->GetChildCardWindow();
    return &modal->GetFileUser() == &file ? Error::kNone : Error::kWindowUnavailable;
}

/// Navigation parts are not scaled.
Coord GetShownHeight(const TFLayout& layout, const TFWindowModel& parent) {
    const ViewStyle view =
        layout.IsViewStyleEnabled(parent.GetViewStyle()) ? parent.GetViewStyle() : layout.GetDefaultViewStyle();
    const auto shown = [&](Coord height, TFLayout::LayoutFlags inTable) {
        return view != ViewStyle::kTable || layout.HasLayoutFlag(inTable) ? height : Coord();
    };
    const Coord navigation = shown(layout.GetTopNavPartHeight(), LayoutFlag::kTableIncludesTopNavigation) +
                             shown(layout.GetBottomNavPartHeight(), LayoutFlag::kTableIncludesBottomNavigation);
    const double scale = parent.GetScaleFactor();
    return layout.GetLayoutHeight() * scale + navigation * (1 - scale);
}

/// Fills in the sizes that the step leaves open, where `rect` still has the parent's. `layout` may be null.
void SizeCard(const TFLayout* layout, const TFWindowModel& parent, CoordRect& rect, Card& options) {
    if (layout && layout->GetLayoutAccess() == DBAccessLevel::kNone) layout = nullptr;
    if (!(options.givenParts & Card::kHeightGiven)) {
        rect.height = layout ? GetShownHeight(*layout, parent) : rect.height * kCardShare;
        if (layout) options.sizesFromLayout |= Card::kHeightFromLayout;
    }
    if (!(options.givenParts & Card::kWidthGiven)) {
        rect.width = layout ? layout->GetLayoutWidth() * parent.GetScaleFactor() : rect.width * kCardShare;
        if (layout) options.sizesFromLayout |= Card::kWidthFromLayout;
    }
    if (options.sizesFromLayout != 0) options.layoutRect = rect;
    options.layoutShowsRuler = layout && layout->HasLayoutFlag(LayoutFlag::kShowTextRuler);
}

/// The layout on which a new window opens.
struct FirstLayout {
    /// KNull leaves the choice to the session.
    HBAbstractKey key{};
    /// Whether it is one that the step names, as opposed to that of `reference`.
    bool isNamed = false;
    DBError error{};
};

FirstLayout ChooseFirstLayout(ScriptRuntimeBase& runtime, TFFileUser& file, const TFWindowModel* reference) {
    const ScriptStep& step = runtime.GetCurrentStep();
    if (step.GetExternalID() == kNoLayout) return {};
    const HBAbstractKey current = reference ? reference->GetLayout().GetKey() : KNull;
    TFWindowModel* window = runtime.GetWindow(false);
    if (step.GetExternalID() == StepChoice::Layout::kOriginal || !window) return {.key = current};

    HBAbstractKey named;
    DBError error = runtime.GetTargetLayout(*window, file, named);
    if (!error && !file.GetLayoutCatalog().MemberExists(named)) error = Error::kLayoutMissing;
    if (error) return {.key = current, .error = error};
    return {.key = named, .isNamed = true};
}

}  // namespace

DBError ScriptRuntimeBase::GetTargetLayout(TFWindowModel& window, TFFileUser& file, HBAbstractKey& layout) {
    const int16_t choice = mStep->GetExternalID();
    layout = mStep->GetReferenceKey();
    if (choice == StepChoice::Layout::kSelected && !layout.empty()) return {};
    if (choice == StepChoice::Layout::kOriginal) {
        if (const ScriptStackElement* frame = GetCurrentStackFrame()) layout = frame->GetStartLayoutKey();
        return {};
    }
    if (!mStep->Has(StepFlag::kCalculation)) return Error::kLayoutMissing;
    if (DBError error = SolveCalculation(mScratch, StepSlot::Layout::kCalculation, 1, false, nullptr, &window))
        return error;

    const TFLayoutCatalog& layouts = file.GetLayoutCatalog();
    bool found = false;
    if (choice == StepChoice::Layout::kNameByCalculation) {
        found = layouts.GetKeyByName(mScratch.GetAsUnistring(), layout);
    } else if (choice == StepChoice::Layout::kNumberByCalculation) {
        const FixPt number = mScratch.GetAsNumber();
        found = number.IsInteger() && number >= 1 && number <= UINT16_MAX &&
                layouts.GetLayoutKey(static_cast<uint16_t>(number.AsLong()), layout, true);
    }
    return found ? Error::kNone : Error::kLayoutMissing;
}

DBError ScriptRuntimeBase::GetTargetLayout(TFWindowModel& window, TFWindowModel& target, HBAbstractKey& layout) {
    return GetTargetLayout(window, target.GetFileUser(), layout);
}

DBError ScriptRuntimeBase::DoGoToLayout(TFWindowModel& window, TFWindowModel& target, bool fireTriggers) {
    HBAbstractKey layout;
    if (DBError error = GetTargetLayout(window, target, layout)) return error;
    return target.GotoLayout(layout, fireTriggers);
}

DBError ScriptRuntimeBase::DoToggleViews(TFWindowModel& window) {
    ViewStyle style = ViewStyle::kForm;
    switch (mStep->GetExternalID()) {
        case StepChoice::View::kList: style = ViewStyle::kList; break;
        case StepChoice::View::kTable: style = ViewStyle::kTable; break;
        case StepChoice::View::kCycle: style = GetNextViewStyle(window); break;
        default: break;
    }
    return window.SetViewStyle(style, true, false);
}

DBError ScriptRuntimeBase::GetSpecifiedWindowRect(CoordRect& rect, uint32_t& given) {
    struct Part {
        int16_t slot;
        Coord CoordRect::*coordinate;
        uint32_t bit;
        bool isSize;
    };
    constexpr Part kParts[] = {
        {WindowSlot::kHeight, &CoordRect::height, Card::kHeightGiven, true},
        {WindowSlot::kWidth, &CoordRect::width, Card::kWidthGiven, true},
        {WindowSlot::kTop, &CoordRect::top, Card::kTopGiven, false},
        {WindowSlot::kLeft, &CoordRect::left, Card::kLeftGiven, false},
    };
    CoordRect asked = rect;
    given = 0;
    for (const Part& part : kParts) {
        const FixPt number = SolveNumber(part.slot);
        if (!number.IsValid()) continue;
        asked.*part.coordinate = part.isSize ? std::max(number.AsFloat(), 0.0) : number.AsFloat();
        given |= part.bit;
    }
    // Not CoordRect::Intersection, for which a size of 0 is no rectangle at all.
    asked =
        CoordRect::FromEdges(std::max(asked.left, kDesktop.left), std::max(asked.top, kDesktop.top),
                             std::min(asked.Right(), kDesktop.Right()), std::min(asked.Bottom(), kDesktop.Bottom()));
    if (asked.width < 0 || asked.height < 0) {
        given = 0;
    } else {
        rect = asked;
    }
    return {};
}

TFWindowModel* ScriptRuntimeBase::DoCreateWindow(TFFileUser* givenFile, bool runOpenScripts, DBError* errorOut) {
    DBError ignored;
    DBError& error = errorOut ? *errorOut : ignored;
    TFFileUser& file = givenFile ? *givenFile : *GetFileUser();
    TFWindowModel* reference = &file == GetFileUser() ? GetWindow(false) : file.GetDefaultWindow();

    DocWndAdvancedStyle style = mStep->GetNumericData<DocWndAdvancedStyle>(GetStepList(), WindowSlot::kStyle);
    if (style == 0) style = WindowStyle::kDefault;
    const bool isCard = style & WindowStyle::kCard;
    TFWindowModel* parent = isCard ? mSession.FindWindowAsCardParent() : nullptr;
    if ((error = CheckMayOpen(mSession, file, style, parent))) return nullptr;

    const unistring name = SolveText(WindowSlot::kName);
    CoordRect rect, content;
    const TFWindowModel* sizing = isCard ? parent : reference ? reference : GetFileUser()->GetDefaultWindow();
    if (sizing) sizing->GetWindowRects(rect, content, true, isCard);
    Card card;
    GetSpecifiedWindowRect(rect, card.givenParts);

    FirstLayout layout = ChooseFirstLayout(*this, file, reference);
    error = layout.error;
    if (isCard) {
        card.dimParent = style & WindowStyle::kDimParentWindow;
        const TFLayout named(file.GetLayoutCatalog(), layout.key);
        SizeCard(layout.isNamed ? &named : nullptr, *parent, rect, card);
    }
    OnNewWindow(rect, card.givenParts, isCard);
    if (isCard) rect = parent->AdjustChildCardWindowFrame(rect, card);

    // That step goes to its layout itself, and decides which triggers that fires.
    if (mStep->Id() == StepId::kGoToRelatedRecord) layout.key = reference ? reference->GetLayout().GetKey() : KNull;
    const bool hasRect = isCard || !reference || reference->GetVisibleState() != VisibleState::kMinimized;
    TFWindowModel* window = mSession.OpenWindow(
        file, reference, name.empty() ? nullptr : &name, hasRect ? &rect : nullptr, false, runOpenScripts,
        layout.key.empty() ? nullptr : &layout.key, style, parent, isCard ? &card : nullptr);
    if (window) {
        ResetTargetWindow(window);
    } else {
        error = Error::kCommandUnavailable;
    }
    return window;
}

}  // namespace Zelto
