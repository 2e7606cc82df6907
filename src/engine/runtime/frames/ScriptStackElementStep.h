#pragma once

#include "engine/runtime/frames/ScriptStackElement.h"
#include "engine/runtime/frames/StepCache.h"
#include "engine/script/ScriptStep.h"

#include <memory>

namespace Zelto {

class DBCatalogMember;

/// The frame of the one step that a button or a menu item carries.
class ScriptStackElementStep final : public ScriptStackElement {
public:
    /// `ownerList` holds the step's data: the objects of a layout, or the items of a custom menu. The frame keeps a
    /// copy of their owner. Any other list must outlive the frame.
    ScriptStackElementStep(DBCatalogItemList& ownerList, TFWindowModel* window, const ScriptStep& step, bool allowAbort,
                           bool errorCapture, unistring name);
    ~ScriptStackElementStep() override;

    TFFileUser* GetFileUser() const override { return mFile.get(); }
    bool IsCommand() const override { return mStep.HasState(ScriptStep::kMadeForMenuCommand); }
    bool IsFromLayoutButton() const override { return mLayoutKey != KUnknown; }
    /// Empty for a menu item.
    unistring GetLayoutNameForButton() const;

    DBCatalogItemList& GetListPtr() const override { return *mList; }
    const ScriptStep* GetCurrentStep() const override { return &mStep; }
    StepId GetCurrentStepID() const override { return mSetUp ? mStep.Id() : StepId::kNone; }
    NextStep SetupNextStep(ReadyStep& ready) override;
    bool HasStarted() const override { return mStarted; }
    bool MoreToExecute() const override { return !mStarted; }
    bool BackupStep() override;
    void ResetRetryStage() override;

    unistring GetName() const override;
    unistring GetDisplayString(bool withParameter) const override;
    unistring GetTooltipString(bool withDetails) const override;

private:
    unistring GetCalledScriptName() const;

    const std::shared_ptr<TFFileUser> mFile;
    std::shared_ptr<DBCatalogMember> mOwner;
    RefCountedObjPtr<DBCatalogItemList> mList;
    const ScriptStep mStep;
    StepCache mCache;
    bool mStarted = false;
    bool mSetUp = false;
    const unistring mName;
    HBAbstractKey mLayoutKey = KUnknown;
};

}  // namespace Zelto
