/*
 * Reads and writes the binary record of a window's rectangles, flags, grid and guides. WindowState
 * leads: it opens the stream on a position and key and passes it to the grid and guide parts in
 * turn. The fields carry no names, so each Read has to mirror its Write.
 */
#include "engine/session/window/WindowState.h"

#include "basekit/locale/Locale.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"

#include <algorithm>

namespace Zelto {
namespace {

constexpr TRulerUnits kDefaultUnits = 2;

CoordRect ReadEdges(SwapIStream& in) {
    // Stored top first, as 16-bit whole numbers, whereas FromEdges takes left first.
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    in >> top >> left >> bottom >> right;
    return CoordRect::FromEdges(left, top, right, bottom);
}

void WriteEdges(SwapOStream& out, const CoordRect& rect) {
    out << rect.top.AsShort() << rect.left.AsShort() << rect.Bottom().AsShort() << rect.Right().AsShort();
}

}  // namespace

void GridState::Initialize() {
    const bool metric = Locale()->metric;
    flags = 0;
    majorSpacing = (metric ? Coord::kPointsPerCM : Coord::kPointsPerInch).AsFloat();
    minorSteps = metric ? 2 : 8;
    units = kDefaultUnits;
}

bool GridState::Read(SwapIStream& in) {
    if (!in) return false;
    in >> flags >> majorSpacing >> minorSteps >> units;
    // The constant stands first so that NaN becomes 1 too: std::max returns its first argument
    // when the comparison is false.
    majorSpacing = std::max(1.0f, majorSpacing);
    minorSteps = std::max<uint16_t>(1, minorSteps);
    return true;
}

void GridState::Write(SwapOStream& out) const { out << flags << majorSpacing << minorSteps << units; }

bool GuideState::Read(SwapIStream& in) {
    if (!in) return false;
    in >> flags;
    return true;
}

void GuideState::Write(SwapOStream& out) const { out << flags; }

bool WindowState::Read(const HBPosition& position, const HBAbstractKey& key) {
    HBCharIStream in(position, key);
    firstRect = ReadEdges(in);
    secondRect = ReadEdges(in);
    in >> flags >> hostByte;
    if (!grid.Read(in) || !guideState.Read(in) || !guides.Read(in) || !in) {
        // Resets the rectangles and flags already read as well, so no half-read state remains.
        Initialize();
        return false;
    }
    if (!(in >> extendedFlags)) InitalizeExtendedFlags();
    return true;
}

void WindowState::Write(HBPosition& position, const HBAbstractKey& key) const {
    HBCharOStream out(position, key);
    WriteEdges(out, firstRect);
    WriteEdges(out, secondRect);
    out << flags << hostByte;
    grid.Write(out);
    guideState.Write(out);
    guides.Write(out);
    // Stays last, because Read accepts a record that ends before it.
    out << extendedFlags;
}

}  // namespace Zelto
