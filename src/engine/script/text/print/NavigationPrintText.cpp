// The steps that go to layouts, records, objects and web pages.

#include "engine/script/text/print/PrintFamilies.h"

namespace Zelto::PrintTexts {
namespace {

void GoToLayout(P& p) {
    // Layout and animation are appended to one string and added once, so they form a single piece
    // and not two.
    unistring piece;
    (void)p.step.AppendLayoutName(p.list, piece, nullptr);
    (void)p.step.AppendAnimationName(p.list, piece, true, true);
    Add(p, piece);
}

/// Go to Record and Go to Portal Row, whose choice goes below.
void GoToRecord(P& p) {
    FlagsBelow(p);
    // The mask must be set before Calc, which is the call that fills the brackets. FlagsBelow has
    // already dealt with the choice.
    p.bracketMask = StepPrintText::kBracketMaskWithoutText;
    Calc(p, Slot::kMain);
}

void GoToRelatedRecord(P& p) {
    namespace Flag = StepFlag::GoToRelatedRecord;
    if (p.step.Has(Flag::kShowOnlyRelated)) {
        Below(p, StringId::kStepShowOnlyRelated);
        // Matching the whole found set is printed only under the related-records option; alone,
        // its flag shows nothing.
        if (p.step.Has(Flag::kMatchAllRecords)) Below(p, StringId::kStepMatchFoundSet);
    }
    Add(p, TableName(p), StringId::kStepFromTable);
    Add(p, LayoutName(p));
    // A new window takes the place of the animation, so at most one of the two is printed.
    if (p.step.Has(Flag::kShowInNewWindow)) {
        Below(p, StringId::kStepNewWindow);
    } else {
        Add(p, AnimationName(p, true));
    }
}

void GoToRecordList(P& p) {
    namespace Flag = StepFlag::GoToRelatedRecord;
    Calc(p, Slot::Layout::kRecordList, StringId::kStepRecordIDList, u":");
    Add(p, LayoutName(p));
    // The flag is borrowed from Go to Related Record, so both steps must keep the same bit for it.
    if (p.step.Has(Flag::kShowInNewWindow)) {
        Below(p, StringId::kStepNewWindow);
    } else {
        unistring animation;
        (void)p.step.AppendAnimationName(p.list, animation, false, true);
        Add(p, animation);
    }
}

/// Go to Object and the steps that refresh an object or a portal.
void NamedObject(P& p) {
    // A step with no stored data prints neither name nor repetition.
    if (!p.step.HasDataKey()) return;
    Calc(p, Slot::Object::kName, StringId::kStepObjectName);
    unistring repetition;
    p.step.GetRepetitionString(p.list, repetition, Slot::Object::kRepetition);
    Add(p, repetition);
}

void SetWebViewer(P& p) {
    Calc(p, Slot::Object::kName, StringId::kStepObjectName);
    unistring action;
    (void)p.step.AppendWebViewerString(p.list, action, true);
    Add(p, action);
}

// One function may serve several IDs: a change to NamedObject shows in three steps, and one to
// GoToRecord in two.
constexpr Entry kSteps[] = {
    {StepId::kGoToLayout, GoToLayout},         {StepId::kGoToRecord, GoToRecord},
    {StepId::kGoToPortalRow, GoToRecord},      {StepId::kGoToRelatedRecord, GoToRelatedRecord},
    {StepId::kGoToObject, NamedObject},        {StepId::kRefreshObject, NamedObject},
    {StepId::kRefreshPortal, NamedObject},     {StepId::kSetWebViewer, SetWebViewer},
    {StepId::kGoToRecordList, GoToRecordList},
};

}  // namespace

std::span<const Entry> NavigationSteps() { return kSteps; }

}  // namespace Zelto::PrintTexts
