#pragma once

#include <cstdint>

/// The bits that say how a picture is placed in its frame. They are stored. A picture is centred unless it is aligned,
/// and left and top win over right and bottom.
namespace Zelto::GraphicFormat {

inline constexpr uint16_t kReduce = 0x0001;
inline constexpr uint16_t kEnlarge = 0x0002;
inline constexpr uint16_t kKeepProportions = 0x0004;
inline constexpr uint16_t kAlignLeft = 0x0008;
inline constexpr uint16_t kAlignTop = 0x0010;
inline constexpr uint16_t kAlignRight = 0x0020;
inline constexpr uint16_t kAlignBottom = 0x0080;
inline constexpr uint16_t kInteractive = 0x0100;  ///< A container field plays or shows its content in a web view.

}  // namespace Zelto::GraphicFormat
