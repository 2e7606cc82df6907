#pragma once

#include <cstdint>

namespace Zelto {

/// What a script can be tied to. The numbers are stored, and a file may hold ones that have no name here.
namespace TriggerEvent {
enum Id : uint16_t {
    kNone = 0,

    kOnObjectEnter = 1,
    kOnObjectExit = 2,
    kOnObjectModify = 3,
    kOnObjectSave = 4,
    kOnObjectKeystroke = 5,
    kOnObjectValidate = 6,
    kOnPanelSwitch = 7,
    kOnObjectAVPlayerChange = 8,

    kOnLayoutLoad = 101,
    kOnLayoutKeystroke = 102,
    kOnRecordLoad = 103,
    kOnRecordCommit = 104,
    kOnRecordRevert = 105,
    kOnModeEnter = 106,
    kOnModeExit = 107,
    kLegacyOnViewChange = 108,  ///< Read as kOnViewChange.
    kOnLayoutExit = 109,
    kOnViewChange = 110,
    kOnLayoutSizeChange = 111,
    kOnLayoutGestureTap = 112,
    kOnExternalCommandReceived = 113,

    // Events of the whole file, which are in no ScriptTriggerCache
    kOnFirstWindowOpen = 201,
    kOnLastWindowClose = 202,
    kOnTimer = 203,
    kOnWindowOpen = 204,
    kOnWindowClose = 205,
    kOnFileAVPlayerChange = 206,
    kUnnamedFileEvent = 207,
    kOnCallback = 208,
    kOnWindowTransaction = 209,
};
}  // namespace TriggerEvent

}  // namespace Zelto
