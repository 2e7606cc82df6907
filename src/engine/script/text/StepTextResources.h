#pragma once

// The strings of the step texts that are chosen by a stored number: each is the string before the first choice, to
// which the choice is added.

#include "datacore/resource/DBResource.h"

namespace Zelto::StepTextRun {

inline constexpr ResourceId Text(uint32_t id) { return {StringTable::kGeneral, id}; }

inline constexpr ResourceId kRecord = Text(461);        ///< Go to Record, Go to Portal Row
inline constexpr ResourceId kShowHide = Text(379);      ///< the steps that show, hide or toggle a bar
inline constexpr ResourceId kView = Text(371);          ///< View As
inline constexpr ResourceId kWindowState = Text(385);   ///< Adjust Window
inline constexpr ResourceId kScroll = Text(403);        ///< Scroll Window
inline constexpr ResourceId kMultiUser = Text(364);     ///< Set Multi-User
inline constexpr ResourceId kZoom = Text(424);          ///< Set Zoom Level, from 0
inline constexpr ResourceId kArrangement = Text(367);   ///< Arrange All Windows
inline constexpr ResourceId kSortOrder = Text(408);     ///< Sort Records by Field
inline constexpr ResourceId kFindMatching = Text(411);  ///< Find Matching Records
inline constexpr ResourceId kDevice = Text(509);        ///< Insert from Device
inline constexpr ResourceId kDictionary = Text(390);    ///< Set Dictionary
inline constexpr ResourceId kProvider = Text(1752);     ///< Configure Model Account, from 0
inline constexpr ResourceId kTrainAction = Text(1798);  ///< Train Model, from 0
inline constexpr ResourceId kUndoRedo = Text(382);      ///< Undo/Redo
inline constexpr ResourceId kResolution = Text(522);    ///< the camera of Insert from Device, from 0
inline constexpr ResourceId kLightMode = Text(528);
inline constexpr ResourceId kBarcodeType = Text(535);
inline constexpr ResourceId kSignatureOrientation = Text(559);
inline constexpr ResourceId kFindReplaceOperation = Text(890);
inline constexpr ResourceId kPrintRange = Text(700);  ///< From the second record choice of Save Records as PDF.
inline constexpr ResourceId kPDFPrinting = Text(735);
inline constexpr ResourceId kPDFEditing = Text(738);
inline constexpr ResourceId kPDFShow = Text(743);
inline constexpr ResourceId kPDFPageLayout = Text(746);
inline constexpr ResourceId kPDFMagnification = Text(751);
inline constexpr ResourceId kCustomDialogButton = Text(915);
inline constexpr ResourceId kCustomDialogInput = Text(911);

}  // namespace Zelto::StepTextRun
