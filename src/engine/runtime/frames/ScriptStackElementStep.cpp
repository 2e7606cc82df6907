/*
 * Runs a single step once, without a script around it. The constructor secures the step and the
 * list that holds its data, so that the frame does not depend on what the window shows later. Two
 * flags then drive it: mStarted tells whether the step has been handed out and not taken back,
 * mSetUp whether it was ever handed out. A known layout key marks the frame as that of a button,
 * which decides the wording of its texts.
 */
#include "engine/runtime/frames/ScriptStackElementStep.h"

#include "datacore/schema/sources/DBFileReference.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/session/TFFileUser.h"
#include "strings/common.h"
#include "strings/scripts.h"

namespace Zelto {

namespace {

unistring OrUnnamed(const unistring& name) { return name.empty() ? Localized(StringId::kFrameUnnamed) : name; }

}  // namespace

ScriptStackElementStep::ScriptStackElementStep(DBCatalogItemList& ownerList, TFWindowModel* window,
                                               const ScriptStep& step, bool allowAbort, bool errorCapture,
                                               unistring name)
    : ScriptStackElement(window, allowAbort, errorCapture),
      mFile(static_cast<TFFileUser&>(ownerList.GetFileUser()).GetShared()),
      mStep(step),
      mName(std::move(name)) {
    // The window may go to another layout, or load other menus, before the step is done.
    if (const auto* layout = dynamic_cast<const TFLayout*>(ownerList.GetMember())) {
        // A second object for the same layout key, not the window's own. It takes over the table
        // layout setting before its object store is asked for.
        const auto copy = std::make_shared<TFLayout>(layout->GetLayoutCatalog(), layout->GetKey());
        copy->SetLoadTableLayout(layout->GetLoadTableLayout());
        mList = &copy->GetObjectStore(true);
        // mList points into the copy, so mOwner must live as long. Being declared before mList, it
        // is destroyed after it.
        mOwner = copy;
        mLayoutKey = layout->GetKey();
    } else if (const auto* menu = dynamic_cast<const TFCustomMenu*>(ownerList.GetMember())) {
        mOwner = menu->MakeCopy();
        mList = &*static_cast<TFCustomMenu&>(*mOwner).GetMenuItemList();
    } else {
        mList = &ownerList;
    }
}

ScriptStackElementStep::~ScriptStackElementStep() = default;

ScriptStackElement::NextStep ScriptStackElementStep::SetupNextStep(ReadyStep& ready) {
    if (mStarted) return NextStep::kEnd;
    // Must come before mSetUp is set: the first pass clears the stage, while a pass after
    // BackupStep finds mSetUp true and keeps it.
    ResetRetryStage();
    mStarted = mSetUp = true;
    ready = {&mStep, &mCache};
    return NextStep::kReady;
}

// Returns the old value: true after the step was handed out, false before that or on a second call
// in a row. mSetUp stays set, so the step's ID remains known.
bool ScriptStackElementStep::BackupStep() { return std::exchange(mStarted, false); }

void ScriptStackElementStep::ResetRetryStage() {
    if (!mSetUp) mRetryStage = 0;
}

unistring ScriptStackElementStep::GetLayoutNameForButton() const {
    return IsFromLayoutButton() ? mFile->GetLayoutCatalog().GetMemberName(mLayoutKey) : unistring();
}

unistring ScriptStackElementStep::GetName() const { return OrUnnamed(mName); }

unistring ScriptStackElementStep::GetDisplayString(bool) const {
    if (IsFromLayoutButton()) return GetName() + u" (" + Localized(StringId::kFrameButton) + u") - " + GetFileName();
    // A tab leads to the item's shortcut.
    return OrUnnamed(mName.substr(0, mName.find(u'\t'))) + u" (" + Localized(StringId::kFrameMenuItem) + u") ";
}

unistring ScriptStackElementStep::GetTooltipString(bool withDetails) const {
    unistring text =
        Labelled(Localized(IsFromLayoutButton() ? StringId::kFrameButton : StringId::kFrameMenuItem), GetName());
    if (mStep.Id() == StepId::kPerformScript) {
        text += Labelled(Localized(StringId::kFrameScript), GetCalledScriptName());
        unistring parameter;
        if (withDetails) mStep.GetCalculationString(*mList, parameter, 0);
        if (!parameter.empty()) text += Localized(StringId::kFrameParameter) + ShortenParameter(parameter) + u'\n';
    }
    if (IsFromLayoutButton()) text += Labelled(Localized(StringId::kFrameLayout), GetLayoutNameForButton());
    text += Labelled(Localized(StringId::kFrameFile), GetFileName());
    text.pop_back();
    return text;
}

unistring ScriptStackElementStep::GetCalledScriptName() const {
    // Starts with the frame's own file. A file reference can put another one in its place, and the
    // script's key is then looked up in the catalog of that file.
    std::shared_ptr<DBFileUser> file = mFile;
    if (mStep.Has(StepFlag::kFileReference)) {
        DBFileReference(*mFile, mStep.GetFileReferenceKey(*mList)).GetReferencedFileUser(file, false);
    }
    if (!file) return Localized(StringId::kMissingItem);
    return static_cast<TFFileUser&>(*file).GetScriptCatalog().GetMemberName(mStep.GetReferenceKey());
}

}  // namespace Zelto
