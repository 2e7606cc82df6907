#pragma once

#include <cstdint>

#include "basekit/core/RefCountedObj.h"

namespace Zelto {

class unistring;

/// The options that a parser takes over in `Initialize`. None is set at first.
class TF_XML_Settings : public RefCountedObj {
public:
    enum Option : uint32_t {
        /// Event parser: do not validate against the DTD. Without this, a document that has no DTD is in error.
        kNoDTDValidation = 1,
        kElementsOnly = 2,        ///< Tree parser: drop comments, which otherwise become nodes named "comment".
        kDropBlanks = 4,          ///< Drop the white space between elements.
        kReserved = 8,            ///< Read by neither parser.
        kLinkTopLevelNodes = 16,  ///< Tree parser: what follows the root element becomes its peers.
        kValidateDTD = 32,        ///< Tree parser: validate against the DTD.
        /// Event parser: a pull parse that does not validate reports the events of a few kilobytes of the document at
        /// each step, in place of one node, and holds nothing in memory that it does not report, such as comments.
        kPullByStretches = 64,
    };

    void SetOption(uint32_t bits, bool on) { mOptions = on ? mOptions | bits : mOptions & ~bits; }
    bool HasOption(Option option) const { return (mOptions & option) != 0; }

    virtual void SetExtendedProperty(const unistring& name, const unistring& value) = 0;
    /// False when the parser has no such property.
    virtual bool GetExtendedProperty(const unistring& name, unistring& value) const = 0;

private:
    uint32_t mOptions = 0;
};

}  // namespace Zelto
