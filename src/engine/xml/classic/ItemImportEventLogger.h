#pragma once

#include <deque>
#include <span>
#include <string_view>

#include "datacore/resource/DBLogger.h"
#include "datacore/store/DBError.h"

namespace Zelto {

class DBFileUser;

/// What an import of schema items did, item by item, in the import log beside the destination file. Each line carries
/// the path of the item it tells of: "Table::Field" while a field of a table is read. One import, on one thread.
class ItemImportEventLogger : public DBLogger {
public:
    explicit ItemImportEventLogger(const DBFileUser& file);
    /// A log that writes no file, for subclasses that watch the lines.
    ItemImportEventLogger() = default;

    /// With `push`, the current path is kept to return to. At the top level the name replaces the path; below it,
    /// it is appended after "::".
    void SetItemName(const unistring& name, bool push);
    /// Back to the path before the last pushed name; nothing when none was pushed.
    void PopItemName();
    const unistring& GetItemName() const { return mItemName; }

    /// Logs that an item came in under another name; `id` is the kind's message (kImportTableRenamed and the like).
    /// Every such line passes through LogRenamed.
    void LogItemImportedAs(uint32_t id, const unistring& sourceName, const unistring& finalName);
    /// Writes the line of an item that came in under another name.
    virtual void LogRenamed(const unistring& line) { Log(line); }
    /// A message of string table 129 with `text` as its parameter and no error code.
    void LogMessage(uint32_t id, const unistring& text);
    /// Logs the error's message for this import, with `param` (or "<unknown>" when it is empty) as its parameter.
    /// Nothing for no error. `variant` picks the messages about formulas for missing tables, fields, relationships
    /// and functions. A name that needs quoting in formulas is a warning and no error. A formula that no file could
    /// keep as written (DBCalcParse::ExceedsLimits), which goes in as a comment, is logged as such for the current
    /// item, without `param`, and is no error either.
    void LogError(const DBError& error, const unistring& param, bool variant);
    /// The same for a part of the current item.
    void LogError(const unistring& itemName, const DBError& error, const unistring& param);
    /// Logs the error for a word of a part of the current item that is none of the words that the part takes, and
    /// names those.
    void LogWordNotTaken(const unistring& itemName, const DBError& error, const unistring& word,
                         std::span<const std::u16string_view> words);

    /// Logs that the switch `element` of the current item gave `word`, which is neither True nor False, and was read
    /// as `readAs`. No error: the item goes in.
    void LogSwitchWordNotTaken(const unistring& element, const unistring& word, const unistring& readAs);

    /// Items logged as imported under another name.
    uint32_t GetRenamedCount() const { return mRenamedCount; }
    uint32_t GetErrorCount() const { return mErrorCount; }
    /// Formulas logged as kept as comments, since no file could keep them as written.
    uint32_t GetCommentedOutCount() const { return mCommentedOutCount; }

private:
    uint32_t mRenamedCount = 0;
    uint32_t mErrorCount = 0;
    uint32_t mCommentedOutCount = 0;
    unistring mItemName;
    std::deque<unistring> mItemNames;
};

}  // namespace Zelto
