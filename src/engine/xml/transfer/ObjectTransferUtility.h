#pragma once

#include <cstdint>

#include "basekit/text/unistring.h"

namespace Zelto {

class DBFileUser;
class TF_XML_Result;
class TF_XML_Results;

/// Whether the name is one of the root elements that object-transfer documents may have, ignoring case.
bool ObjectTransferUtility_IsAKnownXML2RootTag(const unistring& name);

/// The operations with which transfer objects, members and the template director write and read the parts of an
/// object-transfer document. All run on the caller's thread and hold no state of their own unless they say so.
/// Each topic declares its operations in one block here and defines them in a source file of its own.
namespace ObjectTransferUtility {

// The document root and its header

/// The root element of documents of a processing mode; empty for mode 0, which names no kind of document.
unistring GetXML2RootTagFromProcessingMode(uint32_t mode);
/// Adds the root of the mode as a new top-level element (a "tfxmlsnippet" root for mode 0) and writes the header on
/// it: with a file, when and from which file it was written and the three layout flags; always "Source" and then
/// "version". Returns the root.
TF_XML_Result* MakeXML2Header(TF_XML_Results& results, uint32_t mode, const unistring& version, const unistring& source,
                              const DBFileUser* file, bool hasDDRInfo, bool binaryUnderLO, bool splitCatalogs);
/// The document's first top-level element when it is the root of the mode, ignoring case (for mode 0: any known
/// root); else null. Nothing after the first top-level element is looked at.
TF_XML_Result* GetXML2HeaderNode(const TF_XML_Results& results, uint32_t mode);
/// The "version" and "Source" attributes of the document's first top-level element; empty when there is none.
unistring GetVersion(const TF_XML_Results& results);
unistring GetSourceVersion(const TF_XML_Results& results);

}  // namespace ObjectTransferUtility

}  // namespace Zelto
