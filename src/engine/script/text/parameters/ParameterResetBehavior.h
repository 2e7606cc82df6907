#pragma once

namespace Zelto {

class DBCatalogItemList;
class ScriptStep;

/// How an optional parameter tells that it is in use, and how it is taken out of use.
class ParameterResetBehavior {
public:
    virtual ~ParameterResetBehavior() = default;

    virtual bool IsSpecified() const = 0;
    virtual void ResetToDefault() = 0;

protected:
    ParameterResetBehavior(ScriptStep& step, DBCatalogItemList& list) : mStep(step), mList(list) {}

    ScriptStep& mStep;
    DBCatalogItemList& mList;
};

}  // namespace Zelto
