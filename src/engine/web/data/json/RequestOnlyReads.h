#pragma once

namespace Zelto {

class unistring;

/// Whether a request of the data API only reads the file: it is JSON, and the last "action" of its object, which is
/// the one that the request runs, is "read" or "metaData", or it names none. A request that changes records, or one
/// that is not JSON, answers false. Reads the text without building its document: it holds no more than its longest
/// name or text at once.
bool RequestOnlyReads(const unistring& request);

}  // namespace Zelto
