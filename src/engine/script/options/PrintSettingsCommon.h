#pragma once

#include <cstdint>
#include <vector>

#include "basekit/text/unistring.h"
#include "engine/script/options/CommonPrintData.h"

namespace Zelto {

/// The print choices that all platforms share. The host derives from it to add its own.
class PrintSettingsCommon : public CommonPrintData {
public:
    /// The printer's name, with a generation number ("seed") for each platform. The name was last written on this
    /// platform when GetPlatformSeed equals GetCurrentSeed.
    class CPrinterNamesBuffer {
    public:
        /// False when the stream has no such record, which leaves the name as it was, or a damaged one.
        bool Read(SwapIStream& stream);
        /// Starts a new generation. Writes nothing when the name is empty.
        void Write(SwapOStream& stream);

        const unistring& GetName() const { return mName; }
        void SetName(const unistring& name) { mName = name; }

        /// Copies the current generation and the `slotCount` platform generations that follow it; null does nothing.
        void CopyPlatformSeeds(const uint32_t* seeds, uint32_t slotCount);
        void FreePlatformSeeds() { mSeeds.clear(); }
        uint32_t GetCurrentSeed() const { return mSeeds.empty() ? 0 : mSeeds[0]; }
        uint32_t GetPlatformSeed() const { return mSeeds.size() > 1 ? mSeeds[1] : 0; }

    private:
        std::vector<uint32_t> mSeeds;  // The current generation, this platform's, then those of other platforms.
        unistring mName;
    };

    PrintSettingsCommon() = default;
    explicit PrintSettingsCommon(SwapIStream& stream);

    bool Read(SwapIStream& stream) override;
    void Write(SwapOStream& stream) override;

    // For the host to override.
    virtual bool WeMustCollate() const { return false; }
    virtual int GetDestinationType() const { return 0; }
    virtual void ExtractCommonSettings() {}
    virtual void SetJobName(const unistring& /*name*/) {}

    int16_t GetPageNumberingOffset() const { return mPageNumberingOffset; }
    int16_t GetFirstPage() const { return mFirstPage; }
    int16_t GetLastPage() const { return mLastPage; }
    int16_t GetNumberOfCopies() const { return mNumberOfCopies; }
    bool GetPrintAllPages() const { return mPrintAllPages; }
    bool GetPrintToFile() const { return mPrintToFile; }
    bool GetCollate() const { return mCollate; }

    void SetPageNumberingOffset(int16_t offset) { Change(mPageNumberingOffset, offset); }
    void SetFirstPage(int16_t page) { Change(mFirstPage, page); }
    void SetLastPage(int16_t page) { Change(mLastPage, page); }
    void SetNumberOfCopies(int16_t copies) { Change(mNumberOfCopies, copies); }
    void SetPrintAllPages(bool on) { Change(mPrintAllPages, on); }
    void SetPrintToFile(bool on) { Change(mPrintToFile, on); }
    void SetCollate(bool on) { Change(mCollate, on); }

    const CPrinterNamesBuffer& GetPrinterNames() const { return mPrinterNames; }
    CPrinterNamesBuffer& GetPrinterNames() { return mPrinterNames; }

private:
    bool ReadCommonRecord(SwapIStream& stream);

    CPrinterNamesBuffer mPrinterNames;
    int16_t mPageNumberingOffset = 0;
    int16_t mFirstPage = 1;
    int16_t mLastPage = 9999;
    int16_t mNumberOfCopies = 1;
    bool mPrintAllPages = true;
    bool mPrintToFile = false;
    bool mCollate = true;
};

}  // namespace Zelto
