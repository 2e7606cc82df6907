/*
 * Reads and writes the runtime settings of a file as one sequential node, guarded by a checksum.
 * Read and Write go through the fields in the same order, so a field added to one has to be added
 * to the other at the same place. Both refresh the computed checksum, which HasValidChecksum
 * compares with the stored one.
 */
#include "engine/session/TFDevToolNode.h"

#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"

#include <tuple>

namespace Zelto {
namespace {

constexpr uint32_t kVersion = 100;
constexpr uint32_t kLastReadableVersion = 199;
constexpr uint32_t kEndMark = 0;

template <class Node>
auto Settings(Node& node) {
    // Every field but the file. One left out here would be lost on assignment.
    return std::tie(node.version, node.bindingKey, node.kioskFlags, node.closeSplash, node.closeSplashDelay,
                    node.primaryFile, node.aboutScript, node.helpScript, node.scriptMenuName, node.storedChecksum,
                    node.computedChecksum);
}

/// The ELF hash, except that bytes count as signed.
uint32_t Hash(const ByteBuffer& bytes) {
    uint32_t hash = 0;
    for (const uint8_t byte : BlobProxy(bytes)) {
        // A byte from 0x80 up is subtracted from: 0x01, 0xFF gives 0x10 - 1 = 0x0F.
        hash = (hash << 4) + static_cast<uint32_t>(static_cast<int8_t>(byte));
        const uint32_t high = hash & 0xF0000000;
        // Folds the top four bits into bits 4 to 7 and clears them, so the next shift loses
        // nothing.
        hash = (hash ^ (high >> 24)) & ~high;
    }
    return hash;
}

}  // namespace

TFDevToolNode& TFDevToolNode::operator=(const TFDevToolNode& other) {
    Settings(*this) = Settings(other);
    return *this;
}

void TFDevToolNode::Set(DBFileUser* fileUser) {
    file = fileUser;
    // A stored checksum of 0 counts as invalid until the next Read or Write.
    storedChecksum = computedChecksum = 0;
}

void TFDevToolNode::SetCloseSplash(uint32_t options, uint32_t delay) {
    closeSplash = options;
    closeSplashDelay = delay;
}

void TFDevToolNode::SetCloseSplash(bool on, uint32_t delay) {
    // Off with 0 gives 5 seconds, but on with 0 keeps 0.
    SetCloseSplash(on ? kOn : 0, on || delay != 0 ? delay : GetDefaultCloseSplashSecsDelay());
}

uint32_t TFDevToolNode::ComputeValidChecksum() const {
    SwapOStream words;
    // Order and width of these words are part of the checksum; changing either invalidates nodes
    // already stored.
    words << version << kioskFlags << closeSplash << closeSplashDelay;
    words.Write<uint32_t>(primaryFile);
    words.Write<uint32_t>(aboutScript.GetSerialKeyValue()).Write<uint32_t>(helpScript.GetSerialKeyValue());
    return Hash(words.GetBytes());
}

DBError TFDevToolNode::Read() {
    if (!file) return Error::kDataMissing;
    HBCharIStream in(file->GetMainFilePos(), KStatus + KSRuntimeKey);
    // Versions 100 to 199 are accepted, though Write stores 100. On failure the fields after the
    // version keep their values.
    if (!in || !(in >> version) || version < kVersion || version > kLastReadableVersion) return Error::kDataMissing;
    in >> storedChecksum >> bindingKey >> kioskFlags >> closeSplash >> closeSplashDelay;
    primaryFile = in.Read<uint32_t>() != 0;
    in >> aboutScript >> helpScript >> scriptMenuName;
    // A mismatch is no error here; it shows only in HasValidChecksum.
    computedChecksum = ComputeValidChecksum();
    return {};
}

DBError TFDevToolNode::Write(bool clearScripts) {
    if (!file || file->IsReadOnly()) return Error::kFileReadOnly;
    version = kVersion;
    if (clearScripts) {
        aboutScript = helpScript = KNull;
        scriptMenuName.clear();
    }
    // Comes after the version and scripts are set, because it covers both.
    storedChecksum = computedChecksum = ComputeValidChecksum();

    HBCharOStream out(file->GetMainFilePos(), KStatus + KSRuntimeKey);
    out << version << storedChecksum << bindingKey << kioskFlags << closeSplash << closeSplashDelay;
    out.Write<uint32_t>(primaryFile) << aboutScript << helpScript << scriptMenuName << kEndMark;
    // The flush is tried only if closing gave no error.
    return out.Close() || file->GetFile()->Flush() ? Error::kFileReadOnly : Error::kNone;
}

}  // namespace Zelto
