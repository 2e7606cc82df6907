#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/impexp/spreadsheet/package/PackageFileSystem.h"
#include "engine/impexp/spreadsheet/xlsxread/ByteBlocks.h"
#include "engine/impexp/spreadsheet/xmlparse/OOXMLParser.h"

// The two workbook-wide tables that cells refer to: the shared strings, read on the first request, and the number
// format of every cell format of the style sheet, read when the workbook is opened.

namespace Zelto::xmlparser {
class Node;
}

namespace Zelto::tools {

/// A value made on first use by a loading operation of its owner.
template <typename T, typename Owner>
class LazyPtr {
public:
    using Loader = T (Owner::*)() const;

    LazyPtr(const Owner& owner, Loader loader) : mOwner(owner), mLoader(loader) {}
    const T& get() const {
        if (!mValue) mValue = std::make_unique<T>((mOwner.*mLoader)());
        return *mValue;
    }
    bool isLoaded() const { return mValue != nullptr; }

private:
    const Owner& mOwner;
    Loader mLoader;
    mutable std::unique_ptr<T> mValue;
};

}  // namespace Zelto::tools

namespace Zelto::ooxml::parser {

/// What an index beyond the shared strings reads.
extern const std::string kOOXML_EmptyStdString;

/// The items of a shared strings part that the sheets read name, their texts kept one after another, and how many
/// items the part holds in all.
class StringTable {
public:
    /// Counts the item at the next index, and keeps it when `keep`.
    void push_back(std::string_view item, bool keep = true) {
        if (keep) mItems.push_back({mCount, mTexts.addText(item)});
        ++mCount;
    }
    void emplace_back() { push_back({}); }
    size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    /// The item at the index, when it was kept.
    std::optional<std::string_view> find(size_t index) const;
    /// How many items were kept.
    size_t keptCount() const { return mItems.size(); }
    /// Whether the part was read to its end, rather than as far as the last item wanted.
    bool isWhole() const { return mWhole; }
    void setWhole() { mWhole = true; }

private:
    struct Item {
        size_t index;
        tools::ByteBlocks::Place place;
    };
    tools::ByteBlocks mTexts;
    /// By index.
    std::vector<Item> mItems;
    size_t mCount = 0;
    bool mWhole = false;
};

/// The shared strings part, read by events (by tree when no event parser can be had) on the first lookup, and kept.
/// Only the items that the sheets read name are kept: a sheet says which before it looks any up, so that a part of
/// millions of strings of which two cells name two costs what those two hold.
class Strings {
public:
    using Table = StringTable;

    /// Reads nothing yet. The factory and the monitor (which may be null) must outlive this object.
    Strings(fs::File file, OOXMLParserFactory& factory, OOXMLParseActivityMonitor* monitor);
    Strings(const Strings&) = delete;
    Strings& operator=(const Strings&) = delete;

    /// Asks for the item at the index to be kept. A lookup after the part was read without it reads the part again.
    void want(size_t index) const;
    /// Asks for every item to be kept, for a reader that looks items up as it goes.
    void wantAll() const;
    /// The item at the index, or the empty string beyond the table (a missing part is an empty table). A part that
    /// is there but cannot be read to its end throws `xl::reader::SheetUnreadable`, here and at every later call.
    std::string_view get(size_t index) const;
    /// As `get`, but a damaged part reads as what was read of it; `damaged` then tells. For readers that look items
    /// up in the middle of a parse, where nothing may be thrown.
    std::string_view lookup(size_t index) const;
    /// The number of items, read as `lookup` reads them, as far as the last one wanted: an index below it is there
    /// or not.
    size_t size() const { return table().size(); }
    /// Whether the part was read and found damaged.
    bool damaged() const { return mDamaged; }
    /// Reads the table, keeping the items wanted so far. A cancelled read keeps the items read so far and is not
    /// tried again.
    Table initVector() const;
    /// Replaces each escape "_xHHHH_" below 80 hexadecimal by its character, writes line feeds as carriage returns,
    /// and shortens the text to what was written.
    static void sanitizeString(std::string& text);

    const fs::File& file() const { return mFile; }
    OOXMLParserFactory& factory() const { return mFactory; }
    OOXMLParseActivityMonitor* monitor() const { return mMonitor; }

private:
    /// The table, read again when an index was wanted since that it does not keep.
    const Table& table() const;
    /// Whether the item at the index is to be kept; asked of every index in order during one read.
    bool isWanted(size_t index, size_t& cursor) const;
    /// Whether no item from the index on is wanted.
    bool isPastWanted(size_t index) const { return !mWantsAll && (mWanted.empty() || index > mWanted.back()); }
    /// Sorts the wanted indexes and drops repeats.
    void compactWanted() const;

    fs::File mFile;
    OOXMLParserFactory& mFactory;
    OOXMLParseActivityMonitor* mMonitor;
    mutable std::optional<Table> mTable;
    mutable std::vector<size_t> mWanted;
    mutable size_t mCompactedWanted = 0;
    mutable bool mWantsAll = false;
    mutable bool mWantedSinceRead = false;
    mutable bool mDamaged = false;
    friend class StringsReader;
};

/// The event reader of the shared strings part.
class StringsReader final : public OOXMLDefaultEventHandler {
public:
    /// False when no event parser could be had; otherwise true, with `canceled` set when the monitor stopped it.
    /// `damaged`, when given, tells whether a part that is there could not be read to the end of its document.
    static bool LoadTable(Strings::Table& table, const Strings& strings, bool& canceled, bool* damaged = nullptr);

    /// Keeps the items that `strings` wants.
    StringsReader(Strings::Table& table, const Strings& strings) : mTable(table), mStrings(strings) {}

    void startParsing(OOXMLTokenService* service) override;
    void endParsing() override;
    void startDocument() override;
    void endDocument() override;
    void startElement(OpaqueTextToken* name, OpaqueTextTokenList* attributes) override;
    void endElement(OpaqueTextToken* name) override;
    void characters(OpaqueTextToken* text) override;

    bool startedDocument() const { return mStarted; }
    /// Whether the end of the document was reached, or the read stopped past the last item wanted.
    bool reachedEnd() const { return mState == State::kEnded || mPastWanted; }
    /// The items after the last one wanted are not read: their cost would follow what the part names, not what
    /// the cells do.
    bool wantsMore() const override { return !mPastWanted; }

private:
    enum class State { kBefore, kInTable, kInItem, kInText, kInRun, kInRunText, kEnded };

    void DisposeTokens();

    Strings::Table& mTable;
    const Strings& mStrings;
    size_t mWantedCursor = 0;
    bool mKeepItem = false;
    bool mPastWanted = false;
    OpaqueTextToken* mSst = nullptr;
    OpaqueTextToken* mSi = nullptr;
    OpaqueTextToken* mR = nullptr;
    OpaqueTextToken* mT = nullptr;
    uint64_t mDepth = 0;
    State mState = State::kBefore;
    bool mStarted = false;
    std::string mText;
};

/// The number format of each cell format of the styles part. Built-in formats are stored as marker texts: "@" general
/// or text, "#" number, "y" date, "h" time, "m/d/yy h:mm" date and time; custom ones as their code.
class Styles {
public:
    /// Reads the styles part. Throws `xmlparser::NotFound` when it is missing or has no `cellXfs`, and what
    /// `xmlparser::Parser` throws.
    Styles(const fs::File& file, OOXMLParserFactory& factory, OOXMLParseActivityMonitor* monitor);

    /// The number format of the cell format at the index; "@" when there is none.
    std::string getFormat(uint32_t index) const;
    /// The built-in marker of a `numFmtId` text; "@" for any other id.
    static std::string getDefaultFormat(const std::string& numFmtId);
    /// From `numFmtId` text to `formatCode`; a repeated id takes the later code.
    static std::map<std::string, std::string> initFormatsMap(const xmlparser::Node& numFmts);

private:
    std::map<uint32_t, std::string> mFormats;
};

}  // namespace Zelto::ooxml::parser
