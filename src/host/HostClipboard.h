#pragma once

#include "basekit/text/Text.h"
#include "engine/xml/transfer/ObjectTransferClipboardInterface.h"

namespace Zelto {

/// The clipboard of a host without a screen: one text in memory, shared by all sessions of the process. Empty until
/// the first copy.
class HostClipboard final : public ObjectTransferClipboardInterface {
public:
    void Put(const Text& text) override;
    /// False while the clipboard is empty.
    bool Get(Text& text) override;

private:
    Text mText;
};

}  // namespace Zelto
