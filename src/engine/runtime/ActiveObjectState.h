#pragma once

#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/DBError.h"
#include "datacore/store/Keys.h"

#include <cstdint>

namespace Zelto {

class ActiveObjectBase;
class TFWindowModel;

/// Where the focus of a window was, so that it can be put back after a trigger script.
class ActiveObjectState {
public:
    /// While a deferred action of the window is being performed, this is where the focus was before its trigger.
    explicit ActiveObjectState(const TFWindowModel& window);

    /// Takes all but the layout from `active`.
    void Reset(const ActiveObjectBase& active);

    const HBAbstractKey& GetLayoutKey() const { return mLayout; }
    /// The number of the ActiveObjectBase::Kind; 0 when no row was entered.
    uint16_t GetKind() const { return mKind; }
    bool HasActiveRow() const { return mKind != 0; }
    const HBAbstractKey& GetObjectKey() const { return mObject; }
    /// Empty when no field was active.
    const DBFieldSpec& GetFieldSpec() const { return mField; }
    int64_t GetPortalRow() const { return mPortalRow; }

    /// Enters the object again; kCommandUnavailable when the window shows another layout.
    DBError GotoObject(TFWindowModel& window) const;

private:
    HBAbstractKey mLayout;
    uint16_t mKind = 0;
    HBAbstractKey mObject;
    DBFieldSpec mField;
    int64_t mPortalRow = 0;
};

}  // namespace Zelto
