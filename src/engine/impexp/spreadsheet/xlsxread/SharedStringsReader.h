#pragma once

#include <cstdint>
#include <map>
#include <memory>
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

/// The items of a shared strings part, their texts kept one after another.
class StringTable {
public:
    void push_back(std::string_view item) { mItems.push_back(mTexts.addText(item)); }
    void emplace_back() { push_back({}); }
    size_t size() const { return mItems.size(); }
    bool empty() const { return mItems.empty(); }
    std::string_view operator[](size_t index) const { return mTexts.textAt(mItems[index]); }

private:
    tools::ByteBlocks mTexts;
    std::vector<tools::ByteBlocks::Place> mItems;
};

/// The shared strings part, read by events (by tree when no event parser can be had) on the first `get`, and kept.
class Strings {
public:
    using Table = StringTable;

    /// Reads nothing yet. The factory and the monitor (which may be null) must outlive this object.
    Strings(fs::File file, OOXMLParserFactory& factory, OOXMLParseActivityMonitor* monitor);
    Strings(const Strings&) = delete;
    Strings& operator=(const Strings&) = delete;

    /// The item at the index, or the empty string beyond the table (a missing part is an empty table). A part that
    /// is there but cannot be read to its end throws `xl::reader::SheetUnreadable`, here and at every later call.
    std::string_view get(size_t index) const;
    /// As `get`, but a damaged part reads as what was read of it; `damaged` then tells. For readers that look items
    /// up in the middle of a parse, where nothing may be thrown.
    std::string_view lookup(size_t index) const;
    /// The number of items, read as `lookup` reads them.
    size_t size() const { return mTable.get().size(); }
    /// Whether the part was read and found damaged.
    bool damaged() const { return mDamaged; }
    /// Reads the table. A cancelled read keeps the items read so far and is not tried again.
    Table initVector() const;
    /// Replaces each escape "_xHHHH_" below 80 hexadecimal by its character, writes line feeds as carriage returns,
    /// and shortens the text to what was written.
    static void sanitizeString(std::string& text);

    const fs::File& file() const { return mFile; }
    OOXMLParserFactory& factory() const { return mFactory; }
    OOXMLParseActivityMonitor* monitor() const { return mMonitor; }

private:
    fs::File mFile;
    OOXMLParserFactory& mFactory;
    OOXMLParseActivityMonitor* mMonitor;
    tools::LazyPtr<Table, Strings> mTable;
    mutable bool mDamaged = false;
};

/// The event reader of the shared strings part.
class StringsReader final : public OOXMLDefaultEventHandler {
public:
    /// False when no event parser could be had; otherwise true, with `canceled` set when the monitor stopped it.
    /// `damaged`, when given, tells whether a part that was there ended before the end of its document.
    static bool LoadTable(Strings::Table& table, const Strings& strings, bool& canceled, bool* damaged = nullptr);

    explicit StringsReader(Strings::Table& table) : mTable(table) {}

    void startParsing(OOXMLTokenService* service) override;
    void endParsing() override;
    void startDocument() override;
    void endDocument() override;
    void startElement(OpaqueTextToken* name, OpaqueTextTokenList* attributes) override;
    void endElement(OpaqueTextToken* name) override;
    void characters(OpaqueTextToken* text) override;

    bool startedDocument() const { return mStarted; }
    /// Whether the end of the document was reached.
    bool reachedEnd() const { return mState == State::kEnded; }

private:
    enum class State { kBefore, kInTable, kInItem, kInText, kInRun, kInRunText, kEnded };

    void DisposeTokens();

    Strings::Table& mTable;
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
