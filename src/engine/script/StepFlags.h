#pragma once

#include <cstdint>

/// The bits of a step's 32-bit flag word that mean the same for most steps. What a bit means for one kind of step in
/// particular is named in StepOptionFlags.h.
namespace Zelto::StepFlag {

// What the step holds.
inline constexpr uint32_t kField = 0x1;             ///< The inline reference is a field or variable.
inline constexpr uint32_t kChoice = 0x2;            ///< The external id holds a list choice (see StepChoices.h).
inline constexpr uint32_t kText = 0x4;              ///< Some slot holds a text.
inline constexpr uint32_t kLayout = 0x8;            ///< The inline reference is a layout or menu set key.
inline constexpr uint32_t kFileReference = 0x10;    ///< A data source key is stored.
inline constexpr uint32_t kPath = 0x20;             ///< A path list or a translation profile is stored.
inline constexpr uint32_t kScript = 0x40;           ///< The inline reference is a script key.
inline constexpr uint32_t kCalculation = 0x4000;    ///< Some slot holds a calculation.
inline constexpr uint32_t kSpecification = 0x8000;  ///< A sort order, requests, or print, import or export options.
inline constexpr uint32_t kBlob = 0x20000;          ///< A binary value is stored.
inline constexpr uint32_t kKeyFlags = kField | kLayout | kFileReference | kScript;

// Options.
inline constexpr uint32_t kNoInteract = 0x80;
inline constexpr uint32_t kOption = 0x100;  ///< The step's first own option, whatever it is.
inline constexpr uint32_t kCreateDirectories = 0x200;
inline constexpr uint32_t kStoreReference = 0x800;  ///< Insert a reference to the file, not its contents.
inline constexpr uint32_t kSelectAll = 0x1000;
inline constexpr uint32_t kExitAfterLast = 0x2000;
inline constexpr uint32_t kHasSwitch = 0x10000;  ///< The step is an on/off switch, whose position is kSwitchOn.
inline constexpr uint32_t kSwitchOn = 0x20000;
inline constexpr uint32_t kLinkAvail = 0x40000;
inline constexpr uint32_t kLock = 0x80000;
inline constexpr uint32_t kPause = 0x1000000;
inline constexpr uint32_t kRestore = 0x2000000;  ///< Use the options stored with the step.
inline constexpr uint32_t kVerifySSLCertificates = 0x10000000;
inline constexpr uint32_t kAutoOpen = 0x20000000;
inline constexpr uint32_t kCreateEmail = 0x40000000;
inline constexpr uint32_t kLimitToCurrentFile = 0x80000000;

// State of the editor and the debugger.
inline constexpr uint32_t kBreakpoint = 0x100000;
inline constexpr uint32_t kDisabledStepCollapsed = 0x800000;

/// Only among a step id's applicable options: the step goes to its target field before it acts.
inline constexpr uint32_t kGoesToTarget = 0x4000000;
/// The options that the classic step XML does not write as flag elements, unless a step asks for them.
inline constexpr uint32_t kNotInClassicXML =
    0x400 | 0x200000 | 0x400000 | kGoesToTarget | 0x8000000 | kLimitToCurrentFile;

}  // namespace Zelto::StepFlag
