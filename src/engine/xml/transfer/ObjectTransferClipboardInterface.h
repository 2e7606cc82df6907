#pragma once

namespace Zelto {

class Text;

/// The clipboard through which copies of schema items and scripts leave and pastes arrive. The host implements it and
/// hands it to ObjectTransferServicesBase::AdoptClipboard at start-up.
class ObjectTransferClipboardInterface {
public:
    virtual ~ObjectTransferClipboardInterface() = default;

    /// Replaces the clipboard's content with the text.
    virtual void Put(const Text& text) = 0;
    /// Replaces `text` with the clipboard's content; false when nothing usable is there.
    virtual bool Get(Text& text) = 0;
};

}  // namespace Zelto
