/*
 * Gives each trigger of a window a bit of its own in one 32-bit word, so that several can be
 * combined, tested and cleared in a single operation. ScopedTriggerFlag adds only the bits that
 * are not yet set and takes the same ones away when it ends, which is right only as long as no two
 * names share a bit.
 */
#pragma once

#include <cstdint>

namespace Zelto {

/// The bits by which a window remembers which of its triggers are running. None is started while its bit is set.
using TriggerFlags = uint32_t;

namespace TriggerFlag {
inline constexpr TriggerFlags kNone = 0;
inline constexpr TriggerFlags kObjectKeystrokeBlocked = 0x1;
inline constexpr TriggerFlags kLayoutKeystroke = 0x2;
inline constexpr TriggerFlags kObjectModify = 0x4;
inline constexpr TriggerFlags kObjectLeave = 0x8;
inline constexpr TriggerFlags kRecordCommit = 0x10;
inline constexpr TriggerFlags kRecordRevert = 0x20;
inline constexpr TriggerFlags kPortalRowLeave = 0x40;
inline constexpr TriggerFlags kTimer = 0x80;
inline constexpr TriggerFlags kModeEnter = 0x100;
inline constexpr TriggerFlags kModeExit = 0x200;
inline constexpr TriggerFlags kRecordLoad = 0x400;
inline constexpr TriggerFlags kLayoutEnter = 0x800;
inline constexpr TriggerFlags kLastWindowClose = 0x1000;
inline constexpr TriggerFlags kObjectValidate = 0x2000;
inline constexpr TriggerFlags kViewChange = 0x4000;
inline constexpr TriggerFlags kLayoutExit = 0x8000;
// The values leave gaps, 0x10000 being the first, so the next free bit can't be told from the
// number of names.
inline constexpr TriggerFlags kWindowClose = 0x20000;
inline constexpr TriggerFlags kLayoutSizeChange = 0x40000;
inline constexpr TriggerFlags kPopoverExit = 0x100000;
inline constexpr TriggerFlags kObjectKeystroke = 0x200000;
inline constexpr TriggerFlags kServerCallback = 0x800000;
}  // namespace TriggerFlag

}  // namespace Zelto
