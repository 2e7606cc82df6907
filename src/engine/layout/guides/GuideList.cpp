/*
 * Keeps guides in a list that is stored as a 16-bit count followed by that many guides. The forms
 * that take a key open a stream on it and pass that to the stream forms.
 */
#include "engine/layout/guides/GuideList.h"

#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"

namespace Zelto {

void GuideList::Add(const TGuide& guide) {
    // Keeps the size within what GetCount can return as an int16_t.
    if (GetCount() < INT16_MAX) mGuides.push_back(guide);
}

void GuideList::Remove(int16_t index) {
    if (index >= 0 && index < GetCount()) mGuides.erase(mGuides.begin() + index);
}

bool GuideList::Read(SwapIStream& in) {
    Clear();
    // A zero or negative count leaves the list empty and still answers true.
    for (auto count = in.Read<int16_t>(); count > 0; --count) {
        TGuide guide;
        if (!guide.Read(in)) return false;
        mGuides.push_back(guide);
    }
    return true;
}

bool GuideList::Read(const HBPosition& position, const HBAbstractKey& key) {
    HBCharIStream in(position, key);
    return Read(in);
}

bool GuideList::Write(SwapOStream& out) const {
    out << GetCount();
    for (const TGuide& guide : mGuides) guide.Write(out);
    return out.IsGood();
}

bool GuideList::Write(HBPosition& position, const HBAbstractKey& key) const {
    HBCharOStream out(position, key);
    return Write(out) && out.Close().IsOK();
}

}  // namespace Zelto
