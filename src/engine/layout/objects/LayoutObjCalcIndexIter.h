#pragma once

#include "datacore/store/HBPosition.h"
#include "engine/layout/objects/LayoutObjectStore.h"

namespace Zelto {

/// Lists, in ascending order, the indexes under which an object has stored formulas.
class LayoutObjCalcIndexIter {
public:
    LayoutObjCalcIndexIter(const LayoutObjectStore& store, const LayoutObject& object)
        : mRecords(store.GetDataPos().At(object.GetKey())) {}

    bool GetNextCalcIndex(int16_t& index) {
        for (HBAbstractKey key; mRecords.GetNext(key);) {
            if (!key.IsInt16Key()) continue;
            index = static_cast<int16_t>(HBInt16Key(key).GetValue());
            return true;
        }
        return false;
    }

private:
    HBPosition mRecords;
};

}  // namespace Zelto
