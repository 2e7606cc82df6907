#pragma once

namespace Zelto {

/// Stops the process with a message that names the transfer operation. It stands in the bodies of transfer classes
/// whose reading and writing are still to come, so that no caller takes their silence for success.
[[noreturn]] void TransferNotBuilt(const char* operation);

}  // namespace Zelto
