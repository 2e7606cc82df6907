#pragma once

#include "basekit/text/unistring.h"
#include "datacore/store/DBError.h"
#include "datacore/store/Keys.h"

#include <cstdint>

namespace Zelto {

class DBFileUser;

/// The settings that make a file part of a self-contained runtime solution, as they are stored in it.
class TFDevToolNode {
public:
    static constexpr uint32_t GetMinCloseSplashSecsDelay() { return 2; }
    static constexpr uint32_t GetDefaultCloseSplashSecsDelay() { return 5; }
    static constexpr uint32_t GetMaxCloseSplashSecsDelay() { return 12; }
    static constexpr uint32_t GetDefaultCloseSplashOptions() { return 0; }

    /// `fileUser` may be null.
    explicit TFDevToolNode(DBFileUser* fileUser) : file(fileUser) {}
    TFDevToolNode(const TFDevToolNode&) = default;
    /// Takes all but the file.
    TFDevToolNode& operator=(const TFDevToolNode& other);

    void ClearInternalStorage() { *this = TFDevToolNode(nullptr); }
    /// Keeps the settings for another file.
    void Set(DBFileUser* fileUser);

    void SetBindingKey(const unistring& key) { bindingKey = key; }
    void SetScriptMenuName(const unistring& name) { scriptMenuName = name; }
    void SetKioskMode(bool on) { kioskFlags = on ? kioskFlags | kOn : kioskFlags & ~kOn; }
    bool IsKioskModeOn() const { return (kioskFlags & kOn) != 0; }
    void SetCloseSplash(uint32_t options, uint32_t delay);
    /// Off and without a delay, the delay is the default one.
    void SetCloseSplash(bool on, uint32_t delay);
    bool IsCloseSplashOn() const { return (closeSplash & kOn) != 0; }
    void SetPrimaryFile(bool primary) { primaryFile = primary; }
    void SpecifyAboutScript(const HBAbstractKey& script) { aboutScript = script; }
    void SpecifyHelpScript(const HBAbstractKey& script) { helpScript = script; }

    /// It covers everything but the two texts.
    uint32_t ComputeValidChecksum() const;
    bool HasValidChecksum() const { return storedChecksum != 0 && storedChecksum == computedChecksum; }

    /// kDataMissing when there is no node of a known version. A damaged one reads without a valid checksum.
    DBError Read();
    /// kFileReadOnly when it cannot be stored. `clearScripts` first drops both scripts and the menu's name.
    DBError Write(bool clearScripts);

    DBFileUser* file;
    uint32_t version = 0;
    /// Shared by the files of one solution.
    unistring bindingKey;
    uint32_t kioskFlags = 0;
    uint32_t closeSplash = 0;
    /// In seconds.
    uint32_t closeSplashDelay = 0;
    bool primaryFile = false;
    HBAbstractKey aboutScript;
    HBAbstractKey helpScript;
    unistring scriptMenuName;
    uint32_t storedChecksum = 0;
    uint32_t computedChecksum = 0;

private:
    static constexpr uint32_t kOn = 0x1;
};

}  // namespace Zelto
