#pragma once

#include <cstdint>
#include <memory>

#include "basekit/text/unistring.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"

namespace Zelto {

class DataTransferBase;
class HBAbstractKey;
class TF_XML;

/// The process-wide services of record data transfers, apart from those of the object transfers, and their factory.
/// The host sets them once at start-up; transfers only read them.
class DataServicesBase {
public:
    virtual ~DataServicesBase() = default;

    /// The "Source" of the header of record data documents.
    static void SetSource(const unistring& source);
    static const unistring& GetSource();
    /// Not owned.
    static void SetXMLSupport(TF_XML* xml);
    static TF_XML* GetXMLSupport();

    /// The data transfer of the code, for the member key (null for the null key); null for a code that names none.
    static std::unique_ptr<DataTransferBase> CREATE(uint32_t type, const HBAbstractKey* memberKey);
};

}  // namespace Zelto
