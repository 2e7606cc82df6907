/*
 * Stores the print settings as a common record of fixed size, followed by a printer name record
 * when there is a name. The result of Read, the key and the modified mark depend on the common
 * record alone. The name record begins with seeds, the first of which is a generation number.
 */
#include "engine/script/options/PrintSettingsCommon.h"

#include <algorithm>

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "engine/script/options/TaggedData.h"

namespace Zelto {
namespace {

constexpr size_t kCommonRecordSize = 11;
constexpr size_t kMinPlatformSlots = 3;

}  // namespace

bool PrintSettingsCommon::CPrinterNamesBuffer::Read(SwapIStream& stream) {
    FreePlatformSeeds();
    int32_t length = 0;
    if (!ScanForTag(stream, kPrinterNameTag, length)) return false;

    // Cleared only once a record is found, so a stream without one leaves the present name.
    mName.clear();
    // The stored count leaves out the first seed: 3 means 4 seeds, or 16 bytes. The sum is made in
    // 64 bits so that the largest count cannot wrap to 0, and it is checked before it sizes the
    // vector.
    const uint64_t seedCount = uint64_t{stream.Read<uint32_t>()} + 1;
    if (seedCount * sizeof(uint32_t) > std::min<size_t>(length, stream.GetRemaining())) return false;
    mSeeds.resize(seedCount);
    for (uint32_t& seed : mSeeds) stream >> seed;

    for (auto units = stream.Read<uint32_t>(); units > 0; --units) {
        const auto unit = stream.Read<uint32_t>();
        // A count larger than the data ends here; the units read until then stay as the name.
        if (!stream) break;
        mName += static_cast<char16_t>(unit);
    }
    return true;
}

void PrintSettingsCommon::CPrinterNamesBuffer::Write(SwapOStream& stream) {
    if (mName.empty()) return;

    const uint32_t generation = mSeeds.empty() ? 1 : ++mSeeds[0];
    std::vector<uint32_t> seeds = mSeeds;
    seeds.resize(std::max(seeds.size(), 1 + kMinPlatformSlots));
    // Seeds of 4, 4, 2 are written as 5, 5, 2, 0: the generation is raised and copied to the first
    // slot, and missing slots are filled with 0.
    seeds[0] = seeds[1] = generation;

    SwapOStream payload;
    payload.Write<uint32_t>(seeds.size() - 1);
    for (uint32_t seed : seeds) payload << seed;
    payload.Write<uint32_t>(mName.size());
    for (char16_t unit : mName) payload.Write<uint32_t>(unit);
    WriteTaggedRecord(stream, kPrinterNameTag, payload.GetBytes());
}

void PrintSettingsCommon::CPrinterNamesBuffer::CopyPlatformSeeds(const uint32_t* seeds, uint32_t slotCount) {
    // The array must hold slotCount + 1 values, as the first seed is not a slot. Null keeps the
    // present seeds.
    if (seeds) mSeeds.assign(seeds, seeds + slotCount + 1);
}

PrintSettingsCommon::PrintSettingsCommon(SwapIStream& stream) { PrintSettingsCommon::Read(stream); }

bool PrintSettingsCommon::Read(SwapIStream& stream) {
    const bool found = ReadCommonRecord(stream);
    if (found) {
        TakeModKey(stream);
    } else {
        // The key in hand may belong to other values, so the next request recalculates it.
        MarkModKeyStale();
    }
    SetIsModified(!found);
    mPrinterNames.Read(stream);
    return found;
}

bool PrintSettingsCommon::ReadCommonRecord(SwapIStream& stream) {
    int32_t length = 0;
    if (!ScanForTag(stream, kCommonPrintDataTag, length) || stream.GetRemaining() < kCommonRecordSize) return false;
    stream >> mPageNumberingOffset >> mFirstPage >> mLastPage >> mNumberOfCopies;
    stream >> mPrintAllPages >> mPrintToFile >> mCollate;
    return true;
}

void PrintSettingsCommon::Write(SwapOStream& stream) {
    stream << kCommonPrintDataTag << uint32_t{kCommonRecordSize};
    stream << mPageNumberingOffset << mFirstPage << mLastPage << mNumberOfCopies;
    stream << mPrintAllPages << mPrintToFile << mCollate;
    SetIsModified(false);
    mPrinterNames.Write(stream);
}

}  // namespace Zelto
