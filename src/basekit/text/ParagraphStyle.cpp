/*
 * Fills, merges and streams paragraph styles whose mask records which attributes count as
 * specified. The setters store a value and raise its bit, and merging copies just the attributes
 * whose bits the other style has raised. Streaming ignores the mask's meaning and carries every
 * attribute, so the reader must take the fields in exactly the order in which the writer puts
 * them.
 */
#include "basekit/text/ParagraphStyle.h"

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"

#include <algorithm>

namespace Zelto {
namespace {

// Measures are streamed in full precision, which a Coord's own four bytes would lose.
constexpr Coord ParagraphStyle::*kMeasures[] = {
    &ParagraphStyle::leftMargin,  &ParagraphStyle::indent,      &ParagraphStyle::rightMargin,
    &ParagraphStyle::lineSpacing, &ParagraphStyle::spaceBefore, &ParagraphStyle::spaceAfter,
};

}  // namespace

void ParagraphStyle::SetLeftMargin(Coord margin) {
    leftMargin = margin;
    mask |= Mask::kLeftMargin;
}

void ParagraphStyle::SetIndent(Coord firstLine) {
    indent = firstLine;
    mask |= Mask::kIndent;
}

void ParagraphStyle::SetRightMargin(Coord margin) {
    rightMargin = margin;
    mask |= Mask::kRightMargin;
}

void ParagraphStyle::SetLineSpacing(Coord amount, SpaceUnits units) {
    lineSpacing = amount;
    lineSpacingUnits = units;
    mask |= Mask::kLineSpacing;
}

void ParagraphStyle::SetSpaceBefore(Coord amount, SpaceUnits units) {
    spaceBefore = amount;
    spaceBeforeUnits = units;
    mask |= Mask::kSpaceBefore;
}

void ParagraphStyle::SetSpaceAfter(Coord amount, SpaceUnits units) {
    spaceAfter = amount;
    spaceAfterUnits = units;
    mask |= Mask::kSpaceAfter;
}

void ParagraphStyle::SetJustification(Justification value) {
    justification = value;
    mask |= Mask::kJustification;
}

// The binary search needs the stops to be sorted already. With stops at 36 and 72, a tab at 50
// goes in before 72, while one at exactly 72 replaces the old stop.
void ParagraphStyle::InsertTab(const TabInfo& tab) {
    const auto place = std::ranges::lower_bound(tabs, tab.position, {}, &TabInfo::position);
    if (place != tabs.end() && place->position == tab.position) {
        *place = tab;
    } else {
        tabs.insert(place, tab);
    }
    mask |= Mask::kTabs;
}

// Attributes that the other style leaves unspecified keep their value here, and the masks are
// joined: 0x3 with 0x104 gives 0x107.
void ParagraphStyle::Apply(const ParagraphStyle& other) {
    if (other.Has(Mask::kLeftMargin)) leftMargin = other.leftMargin;
    if (other.Has(Mask::kIndent)) indent = other.indent;
    if (other.Has(Mask::kRightMargin)) rightMargin = other.rightMargin;
    // An amount means nothing without its units, so the two are taken together.
    if (other.Has(Mask::kLineSpacing)) SetLineSpacing(other.lineSpacing, other.lineSpacingUnits);
    if (other.Has(Mask::kSpaceBefore)) SetSpaceBefore(other.spaceBefore, other.spaceBeforeUnits);
    if (other.Has(Mask::kSpaceAfter)) SetSpaceAfter(other.spaceAfter, other.spaceAfterUnits);
    if (other.Has(Mask::kJustification)) justification = other.justification;
    if (other.Has(Mask::kDirection)) direction = other.direction;
    if (other.Has(Mask::kDigitSet)) digitSet = other.digitSet;
    // The whole list is replaced, not merged stop by stop, so a specified but empty list removes
    // the stops held here.
    if (other.Has(Mask::kTabs)) tabs = other.tabs;
    mask |= other.mask;
}

// Applies a fresh style that claims to specify these attributes, which copies its initial values
// over the current ones.
void ParagraphStyle::Unspecify(uint16_t attributes) {
    ParagraphStyle initial;
    initial.mask = attributes;
    Apply(initial);
    // This must follow Apply, which has just raised the same bits. With mask 0x9, unspecifying 0x8
    // resets the line spacing and leaves 0x1.
    mask &= ~attributes;
}

SwapOStream& operator<<(SwapOStream& out, const ParagraphStyle& style) {
    out << style.mask;
    for (auto measure : kMeasures) out << (style.*measure).AsDouble();
    out << style.lineSpacingUnits << style.spaceBeforeUnits << style.spaceAfterUnits;
    out << style.justification << style.direction << style.digitSet;
    out.WriteVarInt(style.tabs.size());
    for (const auto& tab : style.tabs) out << tab.position << tab.type << tab.fillChar << tab.alignChar;
    return out;
}

SwapIStream& operator>>(SwapIStream& in, ParagraphStyle& style) {
    in >> style.mask;
    for (auto measure : kMeasures) style.*measure = in.Read<double>();
    in >> style.lineSpacingUnits >> style.spaceBeforeUnits >> style.spaceAfterUnits;
    in >> style.justification >> style.direction >> style.digitSet;
    // The style may have been in use before, and the loop below only appends.
    style.tabs.clear();
    for (uint64_t count = in.ReadVarInt(); count > 0; --count) {
        ParagraphStyle::TabInfo tab;
        // A failed read ends the loop whatever the count says, and the incomplete stop is dropped.
        // The caller can tell from the returned stream.
        if (!(in >> tab.position >> tab.type >> tab.fillChar >> tab.alignChar)) break;
        // Stops keep the order of the stream; they are not sorted here.
        style.tabs.push_back(tab);
    }
    return in;
}

}  // namespace Zelto
