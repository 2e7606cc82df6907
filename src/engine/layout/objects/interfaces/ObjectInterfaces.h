#pragma once

// What some kinds of layout object can do besides. Ask an object with `As<Interface>()`.

#include <cstdint>

#include "datacore/store/Keys.h"
#include "engine/layout/objects/ObjectFlags.h"

namespace Zelto {

class DBData;
class LayoutObjectStore;
class ScriptStep;
struct TLayoutObjectAttrs;

/// Scales and aligns a picture, by GraphicFormat bits.
class IPictFormat {
public:
    virtual ~IPictFormat() = default;
    virtual uint16_t GetPictFormat() const = 0;
    virtual void SetPictFormat(uint16_t format) = 0;
};

/// Carries a code that tells the host how to draw it.
class IRenderFormat {
public:
    virtual ~IRenderFormat() = default;
    virtual uint8_t GetRenderFormat() const = 0;
    virtual void SetRenderFormat(uint8_t format) = 0;
};

/// Shows fields that a quick find may search.
class IQuickFind {
public:
    virtual ~IQuickFind() = default;
    virtual bool IsAllowedForQuickFind() const = 0;
    /// Whether an index can answer.
    virtual bool IsFastForQuickFind() const = 0;
    /// Whether it is allowed, and has not been switched off.
    virtual bool IsEnabledForQuickFind() const = 0;
    /// Does nothing unless it is allowed.
    virtual void EnableQuickFind(bool enable) = 0;
    virtual void ResetQuickFindToDefault() = 0;
};

/// Exchanges its display formats and its style as one bag.
class IExtendedAttrs {
public:
    virtual ~IExtendedAttrs() = default;
    /// False when the object has no stored formats that can be read; the bag still gets the style.
    virtual bool GetExtendedAttrs(TLayoutObjectAttrs& attrs) const = 0;
    /// Clears the bag's mark of a changed style.
    virtual void SetExtendedAttrs(TLayoutObjectAttrs& attrs) = 0;
};

/// Has a value of its own: a text, a label or a picture.
class IExtendedData {
public:
    virtual ~IExtendedData() = default;
    /// Empty when nothing can be read.
    virtual void LoadData(DBData& data) const = 0;
    virtual void SaveData(const DBData& data) = 0;
};

/// Performs a script step, whose data lies in the object's store.
class IScriptedLayoutObj {
public:
    virtual ~IScriptedLayoutObj() = default;
    virtual const HBAbstractKey& MakeDataKey(LayoutObjectStore& store) = 0;
    virtual ScriptStep& GetScriptStep() = 0;
    virtual const ScriptStep& GetScriptStep() const = 0;
};

/// Shows a picture of the file's library.
class IIconEmbededLayoutObject {
public:
    virtual ~IIconEmbededLayoutObject() = default;
    /// KNull for none.
    virtual const HBAbstractKey& GetLibraryKey() const = 0;
    /// Counts no references.
    virtual void SetLibraryKey(const HBAbstractKey& key) = 0;
};

/// Knows what its text or label holds.
class ITextFlags {
public:
    enum TextFlagValues : uint16_t {
        kTextFlagNoQuickFind = 0x4,
        kTextFlagHasSymbols = 0x8,  ///< Merge fields and the like; only then does the object store display formats.
        kTextFlagHasLayoutCalculation = 0x20,
        kTextFlagLayoutCalculationsStored = 0x80,
    };

    virtual ~ITextFlags() = default;
    uint16_t GetTextFlags() const { return mTextFlags; }
    void SetTextFlags(uint16_t flags) { mTextFlags = flags; }
    bool HasTextFlag(uint16_t bits) const { return (mTextFlags & bits) != 0; }
    void SetTextFlag(uint16_t bits, bool on) { mTextFlags = WithBits(mTextFlags, bits, on); }

private:
    uint16_t mTextFlags = 0;
};

}  // namespace Zelto
