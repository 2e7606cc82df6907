#pragma once

#include <cstdint>

#include "basekit/text/unistring.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class SwapIStream;
class SwapOStream;

/// The preferences of a file, with the values of a new one. Keys that are not set are `KNull`.
struct DocumentPrefs {
    enum Flag : uint32_t {
        kAsianLineBreaking = 0x1,
        kRomanLineBreaking = 0x2,
        kSmartQuotes = 0x8,
        kNoSpellingUnderline = 0x10,
        kSwitchToLayout = 0x40,  ///< To `defaultLayout`, on opening.
        kHiddenFromClients = 0x80,
        kAskForFormats = 0x200,
        kUseSystemFormats = 0x400,
        kHiddenFromBrowser = 0x1000,
        kHideToolbars = 0x4000,
        kUseDefaultFields = 0x8000,
    };
    static constexpr uint16_t kDefaultIcon = 100;
    static constexpr uint16_t kCustomIcon = 999;

    uint32_t flags = kAsianLineBreaking | kRomanLineBreaking | kUseSystemFormats;
    /// The `DBCatalog::OrderingID` in which fields are listed.
    uint32_t fieldOrdering = 1;
    uint16_t printType = 0;
    uint16_t iconKind = kDefaultIcon;
    uint16_t iconScale = 1;
    HBAbstractKey defaultLayout;

    // The scripts of the file's triggers
    HBAbstractKey firstWindowOpenScript;
    HBAbstractKey lastWindowCloseScript;
    HBAbstractKey windowOpenScript;
    HBAbstractKey windowCloseScript;
    HBAbstractKey mediaPlayerChangeScript;
    HBAbstractKey windowTransactionScript;
    /// The field whose content the transaction script is told of.
    unistring windowTransactionFieldName;

    bool Has(Flag flag) const { return (flags & flag) != 0; }
    void Set(Flag flag, bool on) { flags = on ? flags | flag : flags & ~flag; }

    void Write(SwapOStream& out) const;
    /// A damaged record fails the stream and reads as the defaults.
    void Read(SwapIStream& in);

    bool operator==(const DocumentPrefs&) const = default;
};

}  // namespace Zelto
