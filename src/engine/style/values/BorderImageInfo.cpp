#include "engine/style/values/BorderImageInfo.h"

#include <functional>

#include "engine/style/values/CSSText.h"

namespace TFStyle {
namespace {

constexpr std::size_t kSides = 4;

std::string Print(const BorderImageInfo& info, std::string (Length::*form)() const) {
    return JoinCSS(info.lengths, " ", std::mem_fn(form)) + (info.fill ? " fill" : "");
}

}  // namespace

BorderImageInfo::BorderImageInfo(const Length& length, bool fillMiddle) : fill(fillMiddle), lengths(kSides, length) {}

std::string BorderImageInfo::GetCSS() const { return Print(*this, &Length::GetCSS); }
std::string BorderImageInfo::GetWebCSS() const { return Print(*this, &Length::GetWebCSS); }
std::string BorderImageInfo::GetXWPCSS() const { return Print(*this, &Length::GetXWPCSS); }

void FullyPopulateLengthVector(std::vector<Length>& lengths) {
    if (lengths.size() == 1) lengths.push_back(lengths[0]);
    if (lengths.size() == 2) lengths.push_back(lengths[0]);
    if (lengths.size() == 3) lengths.push_back(lengths[1]);
}

}  // namespace TFStyle
