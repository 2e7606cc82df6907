#pragma once

#include <cstdint>
#include <memory>

#include "basekit/text/unistring.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"

namespace Zelto {

class DBLogger;
class HBAbstractKey;
class ObjectTransferBase;
class ObjectTransferClipboardInterface;
class ObjectTransferXMLVersion;
class TF_XML;

/// The process-wide services of the object transfers, and their factory. The host sets the clipboard, the XML toolkit
/// and the source text once at start-up, before any transfer runs; transfers only read them, without a lock. Without a
/// clipboard no copy or paste starts, and without the toolkit no paste.
class ObjectTransferServicesBase {
public:
    virtual ~ObjectTransferServicesBase() = default;

    /// Takes ownership, destroying the clipboard adopted before. The new one must not be the one already adopted.
    static void AdoptClipboard(ObjectTransferClipboardInterface* clipboard);
    static void DestroyClipboard();
    /// Null when none is adopted.
    static ObjectTransferClipboardInterface* GetClipboard();

    /// The toolkit from which pastes make their parsers; not owned.
    static void SetXMLSupport(TF_XML* xml);
    static TF_XML* GetXMLSupport();

    /// The "Source" of the header of copy documents: which program wrote them.
    static void SetSource(const unistring& source);
    static const unistring& GetSource();

    /// The transfer object of a catalog or list code, with the document's grammar version, the member key (null for
    /// the null key) and the logger of reading; null for a code that names none. The caller owns it and configures the
    /// rest before use. `unused` is accepted for callers that pass it and is not read.
    static std::unique_ptr<ObjectTransferBase> CREATE(uint16_t type, const ObjectTransferXMLVersion& version,
                                                      const HBAbstractKey* memberKey,
                                                      std::shared_ptr<DBLogger> logger = nullptr,
                                                      std::shared_ptr<int> unused = nullptr);
};

}  // namespace Zelto
