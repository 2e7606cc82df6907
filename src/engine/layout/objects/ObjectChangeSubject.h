#pragma once

#include <cstdint>

#include "basekit/core/NotificationSubject.h"
#include "datacore/store/Keys.h"

namespace Zelto {

/// Tells observers what has changed among the objects of a store. They read the details while they are being told.
class ObjectChangeSubject : public NotificationSubject {
public:
    enum Operation : uint32_t {
        kObjectAdded = 0,
        kObjectRemoved = 1,  ///< Comes without a key.
        kObjectChanged = 2,
        kAllObjectsChanged = 3,
        kObjectsReordered = 4,
    };

    void Notify() override { Notify(kAllObjectsChanged, KNull); }
    void Notify(Operation operation, const HBAbstractKey& key) {
        if (mSuspended) return;
        mOperation = operation;
        mKey = key;
        NotificationSubject::Notify();
    }

    const HBAbstractKey& GetKey() const { return mKey; }
    Operation GetOperation() const { return mOperation; }
    bool IsSuspended() const { return mSuspended; }
    void SetSuspended(bool suspended) { mSuspended = suspended; }

private:
    HBAbstractKey mKey;
    Operation mOperation = kAllObjectsChanged;
    bool mSuspended = false;
};

}  // namespace Zelto
