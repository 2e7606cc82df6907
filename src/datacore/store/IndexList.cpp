/*
 * Stores a list of 16-bit numbers by streaming its entries in order, with no count ahead of them.
 */
#include "datacore/store/IndexList.h"

#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"

namespace Zelto {

bool IndexList::Load(const HBPosition& position, const HBAbstractKey& key) {
    HBCharIStream in(position, key);
    // The value's length gives the number of entries: 6 bytes make 3.
    assign(in.IsGood() ? in.GetRemaining() / sizeof(int16_t) : 0, 0);
    for (int16_t& entry : *this) in >> entry;
    return in.IsGood();
}

Error IndexList::Save(HBPosition& position, const HBAbstractKey& key) const {
    HBCharOStream out(position, key);
    for (const int16_t entry : *this) out << entry;
    return out.Close();
}

}  // namespace Zelto
