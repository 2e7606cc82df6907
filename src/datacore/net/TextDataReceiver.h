#pragma once

#include "datacore/net/URLDataReceiver.h"

namespace Zelto {

/// Takes an answer as text.
class TextDataReceiver : public URLDataReceiver {
public:
    using URLDataReceiver::URLDataReceiver;

    /// Decodes what has arrived by its byte-order mark or its declared character set, else as UTF-8. Gives
    /// `kDataMissing` when nothing came, unless the server's whole answer was empty and data were expected. Bytes that
    /// do not read in the declared or marked set become U+FFFD, and give `kInvalidEncoding`, whose text names the
    /// set, with the rest of the text.
    Error GetText(unistring& text, bool noDataExpected = false) const;
    /// `kType_JSON` or `kType_TEXT`.
    QuadChar GetContentType() const;
};

}  // namespace Zelto
