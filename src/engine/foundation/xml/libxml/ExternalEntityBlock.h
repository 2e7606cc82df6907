#pragma once

namespace Zelto {

/// For as long as it lives, libxml2 loads no external entity or DTD on this thread, whatever its options. Without it a
/// validating parse would read any file or URL that a document names. Blocks nest; the innermost one counts. libxml2's
/// own messages on this thread go to the debug stream meanwhile, and elsewhere where they went before the library first
/// parsed on the thread, so that those of an application that shares the process stay its own.
class ExternalEntityBlock {
public:
    /// libxml2 fetches a document that is given by file name or URL as it fetches an entity, and before any of those.
    enum class Allow { kNothing, kTheDocument };

    explicit ExternalEntityBlock(Allow allow);
    ExternalEntityBlock(const ExternalEntityBlock&) = delete;
    ExternalEntityBlock& operator=(const ExternalEntityBlock&) = delete;
    ~ExternalEntityBlock();

    /// Whether one more load may happen under this block, which then counts as used.
    bool TakePermission();

private:
    Allow mAllow;
    ExternalEntityBlock* mOuter;
};

}  // namespace Zelto
