/*
 * Turns shared string indexes into texts, and cell format indexes into number format codes. Sheets
 * first register the indexes they need through want or wantAll; the first lookup then reads the
 * part by StringsReader's events, or by a node tree when that is not possible, counting the items
 * it passes but storing only the wanted ones. A later want can make table() drop the stored table
 * and read again. These caches change inside const methods without a lock, so calls on one Strings
 * must not overlap between threads. Styles is filled by its constructor and does not change
 * afterwards.
 */
#include "engine/impexp/spreadsheet/xlsxread/SharedStringsReader.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

#include "engine/impexp/spreadsheet/xlsxread/ExcelParser.h"
#include "engine/impexp/spreadsheet/xlsxread/WorksheetReader.h"
#include "engine/impexp/spreadsheet/xmlparse/XMLParserNode.h"

namespace Zelto::ooxml::parser {

const std::string kOOXML_EmptyStdString;

namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
/// Escapes at or above this value are not taken for characters.
constexpr unsigned kFirstUnescapedValue = 0x80;

// The id is text because numFmtId attributes are looked up as they are written, without conversion
// to a number.
struct FormatMarker {
    const char* id;
    const char* marker;
};

// The built-in number formats by id, reduced to what tells numbers, dates, times and durations ("[h]:mm:ss") apart.
constexpr FormatMarker kBuiltInFormats[] = {
    {"0", "@"},  {"49", "@"}, {"1", "#"},  {"2", "#"},  {"3", "#"},    {"4", "#"},  {"9", "#"},
    {"10", "#"}, {"11", "#"}, {"12", "#"}, {"13", "#"}, {"37", "#"},   {"38", "#"}, {"39", "#"},
    {"40", "#"}, {"48", "#"}, {"14", "y"}, {"15", "y"}, {"16", "y"},   {"17", "y"}, {"18", "h"},
    {"19", "h"}, {"20", "h"}, {"21", "h"}, {"45", "h"}, {"46", "[h]"}, {"47", "h"}, {"22", "m/d/yy h:mm"},
};

constexpr int kEscapeDigits = 4;

/// A character of an escape: one byte below 80 hexadecimal, else its UTF-8 form (a lone surrogate becomes U+FFFD).
template <typename Emit>
void EmitCharacter(unsigned value, const Emit& emit) {
    constexpr unsigned kReplacement = 0xFFFD;
    if (value < kFirstUnescapedValue) {
        emit(static_cast<char>(value));
        return;
    }
    // UTF-8 has no form for surrogate values, so they are replaced before the length of the output
    // is chosen.
    if (value >= 0xD800 && value <= 0xDFFF) value = kReplacement;
    // Below 800 hexadecimal two bytes are enough: E9 gives C3 A9. Above it three are needed: 20AC
    // gives E2 82 AC. Both branches share the last byte below.
    if (value < 0x800) {
        emit(static_cast<char>(0xC0 | value >> 6));
    } else {
        emit(static_cast<char>(0xE0 | value >> 12));
        emit(static_cast<char>(0x80 | (value >> 6 & 0x3F)));
    }
    emit(static_cast<char>(0x80 | (value & 0x3F)));
}

/// 0 to 15 for 0-9 and A-F; -1 for anything else, small letters included.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Shared strings

std::optional<std::string_view> StringTable::find(size_t index) const {
    // The binary search works because push_back stores items under a growing count, so mItems is
    // sorted by index. With items 2 and 5 kept, a search for 3 lands on 5, and the comparison
    // turns that into "not kept".
    const auto found = std::ranges::lower_bound(mItems, index, {}, &Item::index);
    if (found == mItems.end() || found->index != index) return std::nullopt;
    return mTexts.textAt(found->place);
}

Strings::Strings(fs::File file, OOXMLParserFactory& factory, OOXMLParseActivityMonitor* monitor)
    : mFile(std::move(file)), mFactory(factory), mMonitor(monitor) {}

void Strings::want(size_t index) const {
    // Cells that follow each other often name the same string.
    if (!mWanted.empty() && mWanted.back() == index) return;
    // The list may be unsorted and hold repeats until compactWanted runs. Compacting only after it
    // outgrows twice its last compacted size plus 4096 keeps sorting rare: with 1000 distinct
    // indexes left, the next pass comes when the list reaches 6097 entries.
    mWanted.push_back(index);
    mWantedSinceRead = true;
    constexpr size_t kLeastCompacted = 4096;
    if (mWanted.size() > 2 * mCompactedWanted + kLeastCompacted) compactWanted();
}

void Strings::wantAll() const {
    if (mWantsAll) return;
    mWantsAll = true;
    // Makes table() check a table that was read earlier for items it counted but did not keep.
    mWantedSinceRead = true;
}

// isWanted and isPastWanted both need the ascending order made here; the latter takes the last
// entry for the largest. It therefore has to run before each read.
void Strings::compactWanted() const {
    std::ranges::sort(mWanted);
    mWanted.erase(std::unique(mWanted.begin(), mWanted.end()), mWanted.end());
    mWanted.shrink_to_fit();
    mCompactedWanted = mWanted.size();
}

// The cursor only moves forward, so one read walks the wanted list once in total. With 3 and 7
// wanted, index 3 matches, index 4 moves the cursor on to 7, and indexes 4 to 6 answer false. Each
// read must start with a cursor of 0.
bool Strings::isWanted(size_t index, size_t& cursor) const {
    if (mWantsAll) return true;
    while (cursor < mWanted.size() && mWanted[cursor] < index) ++cursor;
    return cursor < mWanted.size() && mWanted[cursor] == index;
}

const Strings::Table& Strings::table() const {
    // The check costs a pass over the wanted indexes, so it runs only after a new request. If a
    // whole table counted 10 items and kept 2 and 5, wanting 7 leads to another read, while
    // wanting 12 does not, since that item cannot exist.
    if (mTable && mWantedSinceRead) {
        mWantedSinceRead = false;
        compactWanted();
        // Read again only when the table counted an item that is wanted now and did not keep it.
        // An index past what a read that stopped early counted may be there too.
        const bool missing = mWantsAll
                                 ? mTable->keptCount() < mTable->size() || !mTable->isWhole()
                                 : std::ranges::any_of(mWanted, [this](size_t index) {
                                       return (index < mTable->size() || !mTable->isWhole()) && !mTable->find(index);
                                   });
        // Destroys the stored texts, so a view from an earlier lookup must not be used after a
        // call that may read again.
        if (missing) mTable.reset();
    }
    if (!mTable) {
        mWantedSinceRead = false;
        compactWanted();
        mTable.emplace(initVector());
    }
    return *mTable;
}

std::string_view Strings::get(size_t index) const {
    // The lookup has to come first: it may be what reads the part and sets mDamaged.
    const std::string_view item = lookup(index);
    if (mDamaged) {
        NoteUnreadablePart(mFile);
        throw xl::reader::SheetUnreadable();
    }
    return item;
}

std::string_view Strings::lookup(size_t index) const {
    const Table& items = table();
    if (index >= items.size() && items.isWhole()) return kOOXML_EmptyStdString;
    // Nothing found here means that the item was counted but not kept, or that the read stopped
    // before reaching it.
    if (const std::optional<std::string_view> item = items.find(index)) return *item;
    // An item asked for without being wanted first.
    want(index);
    // This second call to table() sees the new request and reads again if that could find the
    // item. If the index was already the last one wanted, want changes nothing and the part is not
    // read once more.
    return table().find(index).value_or(kOOXML_EmptyStdString);
}

Strings::Table Strings::initVector() const {
    Table table;
    bool canceled = false;
    mDamaged = false;
    // The tree read below is only for the case where no event parser was available; a cancelled
    // event read is returned as far as it got.
    if (StringsReader::LoadTable(table, *this, canceled, &mDamaged) || canceled) return table;

    size_t cursor = 0;
    try {
        const xmlparser::Parser parser(mFactory, mFile.getTFFSPath(), mMonitor);
        if (mMonitor && mMonitor->HasCanceled()) return table;
        const xmlparser::Node root = parser.getDocumentRootNode();
        const size_t count = root.getChildNodeCount();
        for (size_t i = 0; i < count; ++i) {
            if (mMonitor && !mMonitor->Continue()) break;
            if (!isWanted(table.size(), cursor)) {
                // An unwanted item still has to be counted, or every later item would get too low
                // an index.
                table.push_back({}, false);
                continue;
            }
            const xmlparser::Node item = root.getChildNodeAtIndex(i);
            const xmlparser::Node first = item.getChildNodeAtIndex(0);
            const std::string name = getNodeName(first);
            if (first.getChildNodeCount() == 0) {
                table.emplace_back();
            } else if (name == "t") {
                std::string text = getNodeValue(first.getChildNodeAtIndex(0));
                sanitizeString(text);
                table.push_back(text);
            } else if (name == "r") {
                std::string text;
                const size_t runs = item.getChildNodeCount();
                for (size_t r = 0; r < runs; ++r) {
                    const xmlparser::Node run = item.getChildNodeAtIndex(r);
                    // Other children, such as phonetic runs, stand beside the text runs and do not
                    // belong to the cell's text.
                    if (getNodeName(run) != "r") continue;
                    std::string part = getNodeValue(run.getNamedElement("t").getChildNodeAtIndex(0));
                    sanitizeString(part);
                    text += part;
                }
                table.push_back(text);
            } else {
                table.emplace_back();
            }
        }
        // A cancelled read leaves the table not whole, so an index past its size is not taken for
        // absent.
        if (!mMonitor || !mMonitor->HasCanceled()) table.setWhole();
    } catch (const std::bad_alloc&) {
        // Running out of memory must reach the caller rather than pass for a short table.
        throw;
    } catch (...) {
        // What was read before the failure stands.
    }
    return table;
}

void Strings::sanitizeString(std::string& text) {
    // Writing never overtakes reading: an escape of seven bytes becomes at most three.
    size_t out = 0;
    // Decoded characters pass through here as well, so "_x000A_" also ends up as a carriage
    // return.
    const auto emit = [&](char c) { text[out++] = c == kLineFeed ? kCarriageReturn : c; };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '_') {
            emit(text[i++]);
            continue;
        }
        size_t j = i + 1;
        bool escape = j < text.size() && text[j] == 'x';
        unsigned value = 0;
        for (int digit = 0; escape && digit < kEscapeDigits; ++digit) {
            ++j;
            const int nibble = j < text.size() ? HexDigit(text[j]) : -1;
            escape = nibble >= 0;
            // A failed digit spoils the value, but it also clears escape, which ends the loop and
            // keeps the value from being used.
            value = value << 4 | static_cast<unsigned>(nibble);
        }
        if (escape) escape = ++j < text.size() && text[j] == '_';
        if (escape) {
            EmitCharacter(value, emit);
            // Continues behind the closing underscore, so decoded output is not scanned again:
            // "_x005F_x0041_" becomes the literal text "_x0041_" and not "A".
            i = j + 1;
            continue;
        }
        // The underscore stays as it is, and what follows may begin an escape of its own, as the second of
        // "__x0041_" does.
        emit(text[i++]);
    }
    text.resize(out);
}

bool StringsReader::LoadTable(Strings::Table& table, const Strings& strings, bool& canceled, bool* damaged) {
    StringsReader reader(table, strings);
    const bool result =
        RunEventParse(strings.factory(), strings.file().getTFFSPath(), strings.monitor(), reader, canceled);
    // A part that is there and does not open (one that inflates past its bound, above all) is damaged; only a
    // missing one is an empty table.
    const bool ended = reader.startedDocument() ? reader.reachedEnd() : strings.file().readError() == ENOENT;
    // A cancelled read is not called damaged, nor is one that stopped by itself after the last
    // wanted item, which reachedEnd counts as an end.
    if (damaged) *damaged = result && !canceled && !ended;
    return result;
}

void StringsReader::startParsing(OOXMLTokenService* service) {
    OOXMLDefaultEventHandler::startParsing(service);
    mSst = service->CreateToken(kOOXMLTokenUTF8, "sst", -1, false);
    mSi = service->CreateToken(kOOXMLTokenUTF8, "si", -1, false);
    mR = service->CreateToken(kOOXMLTokenUTF8, "r", -1, false);
    mT = service->CreateToken(kOOXMLTokenUTF8, "t", -1, false);
}

void StringsReader::endParsing() {
    // Disposal needs mTokenService, so it comes before the base class ends the parse.
    DisposeTokens();
    OOXMLDefaultEventHandler::endParsing();
}

void StringsReader::DisposeTokens() {
    if (!mTokenService) return;
    for (OpaqueTextToken** token : {&mSst, &mSi, &mR, &mT}) {
        mTokenService->DisposeToken(*token);
        *token = nullptr;
    }
}

void StringsReader::startDocument() {
    mState = State::kBefore;
    // Lets LoadTable tell a part whose parse began and broke off from one that never opened.
    mStarted = true;
}

void StringsReader::endDocument() {
    mState = State::kEnded;
    mTable.setWhole();
}

void StringsReader::startElement(OpaqueTextToken* name, OpaqueTextTokenList*) {
    OOXMLTokenService& service = *mTokenService;
    switch (mState) {
        case State::kBefore:
            if (service.EqualToken(name, mSst)) mState = State::kInTable;
            break;
        case State::kInTable:
            if (service.EqualToken(name, mSi)) {
                mState = State::kInItem;
                mText.clear();
                mDepth = 0;
                // The text of an item that no cell names is not gathered at all.
                mKeepItem = mStrings.isWanted(mTable.size(), mWantedCursor);
            }
            break;
        case State::kInItem:
            if (mDepth == 0 && service.EqualToken(name, mT)) {
                mState = State::kInText;
            } else if (mDepth == 0 && service.EqualToken(name, mR)) {
                mState = State::kInRun;
            } else {
                // Counts nesting inside other elements, so the "t" in a phonetic run is not taken
                // for the item's own text: "rPh" raises the depth to 1, its "t" to 2, and their
                // ends bring it back to 0.
                ++mDepth;
            }
            break;
        case State::kInRun:
            if (service.EqualToken(name, mT)) mState = State::kInRunText;
            break;
        default: break;
    }
}

void StringsReader::endElement(OpaqueTextToken* name) {
    OOXMLTokenService& service = *mTokenService;
    switch (mState) {
        case State::kInTable:
            if (service.EqualToken(name, mSst)) mState = State::kBefore;
            break;
        case State::kInItem:
            if (service.EqualToken(name, mSi)) {
                // Escapes are decoded only once the item is complete, because the parser may
                // deliver a text in several pieces and split an escape between them.
                if (!mText.empty()) Strings::sanitizeString(mText);
                mTable.push_back(mText, mKeepItem);
                // The size is now the index of the next item. If 5 is the largest index wanted, it
                // becomes 6 after that item and wantsMore turns false; with nothing wanted, the
                // first item is enough to stop.
                mPastWanted = mStrings.isPastWanted(mTable.size());
                mState = State::kInTable;
            } else if (mDepth > 0) {
                --mDepth;
            }
            break;
        case State::kInText:
            if (service.EqualToken(name, mT)) mState = State::kInItem;
            break;
        case State::kInRun:
            // mText is not cleared here, so the next run is appended and the item ends up with its
            // runs joined.
            if (service.EqualToken(name, mR)) mState = State::kInItem;
            break;
        case State::kInRunText:
            if (service.EqualToken(name, mT)) mState = State::kInRun;
            break;
        default: break;
    }
}

void StringsReader::characters(OpaqueTextToken* text) {
    if ((mState != State::kInText && mState != State::kInRunText) || !mKeepItem) return;
    const char* utf8 = mTokenService->GetUTF8CStr(text);
    if (utf8) mText += utf8;
}

// Styles

Styles::Styles(const fs::File& file, OOXMLParserFactory& factory, OOXMLParseActivityMonitor* monitor) {
    // The part is optional: without it, every cell shows as it stands.
    if (file.readError() == ENOENT) return;
    const xmlparser::Parser parser(factory, file.getTFFSPath(), monitor);
    if (monitor && monitor->HasCanceled()) return;
    const xmlparser::Node root = parser.getDocumentRootNode();
    if (root.isNull()) throw xmlparser::NotFound();
    std::map<std::string, std::string> custom;
    try {
        custom = initFormatsMap(root.getNamedElement("numFmts"));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // Most often the part has no custom formats: the cell formats name built-in ones alone.
    }
    // The optional lets the search fail inside the try block while the node it finds stays usable
    // after it.
    std::optional<xmlparser::Node> found;
    try {
        found.emplace(root.getNamedElement("cellXfs"));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // A style sheet without cell formats gives no cell a format.
        return;
    }
    const xmlparser::Node& cellXfs = *found;
    const size_t count = cellXfs.getChildNodeCount();
    for (size_t i = 0; i < count; ++i) {
        const std::string id = getAttributeFromNode(cellXfs.getChildNodeAtIndex(i), "numFmtId");
        const auto code = custom.find(id);
        // The key is the position within cellXfs, by which cells name their format. A custom code
        // takes precedence over a built-in one; without it, a numFmtId of "14" gives "y".
        mFormats[static_cast<uint32_t>(i)] = code != custom.end() ? code->second : getDefaultFormat(id);
    }
}

std::string Styles::getFormat(uint32_t index) const {
    const auto found = mFormats.find(index);
    return found != mFormats.end() ? found->second : "@";
}

std::string Styles::getDefaultFormat(const std::string& numFmtId) {
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> formats;
        for (const FormatMarker& entry : kBuiltInFormats) formats.emplace(entry.id, entry.marker);
        return formats;
    }();
    // Ids are compared as text, so "14" is found but "014" would fall back to "@".
    const auto found = table.find(numFmtId);
    return found != table.end() ? found->second : "@";
}

std::map<std::string, std::string> Styles::initFormatsMap(const xmlparser::Node& numFmts) {
    std::map<std::string, std::string> formats;
    const size_t count = numFmts.getChildNodeCount();
    for (size_t i = 0; i < count; ++i) {
        const xmlparser::Node format = numFmts.getChildNodeAtIndex(i);
        formats[getAttributeFromNode(format, "numFmtId")] = getAttributeFromNode(format, "formatCode");
    }
    return formats;
}

}  // namespace Zelto::ooxml::parser
