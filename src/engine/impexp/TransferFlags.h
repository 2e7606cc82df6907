#pragma once

namespace Zelto {

class DBSession;

/// What imports and exports keep per session: `session.GetPart<TransferFlags>()`.
struct TransferFlags {
    explicit TransferFlags(DBSession&) {}

    /// Cleared while an import or an export runs, so that an application can hold back work of its own.
    bool importGuard = true;
    /// While it is set, no export makes a new database file.
    bool newFilesForbidden = false;
};

}  // namespace Zelto
