#pragma once

#include "engine/foundation/xml/TF_XML_SAX_Handler.h"

namespace Zelto {

/// Notes whether a parse met an error, for a host that checks an exported document.
class ExportSaxHandler : public TF_XML_SAX_Handler {
public:
    void error(const TF_XML_ParseError&) override { mFailed = true; }
    void error(const unistring&) override { mFailed = true; }
    void fatalError(const TF_XML_ParseError&) override { mFailed = true; }

    bool HasFailed() const { return mFailed; }

private:
    bool mFailed = false;
};

}  // namespace Zelto
