#pragma once

#include <vector>

#include "basekit/text/unistring.h"

namespace Zelto {

/// What the user typed for the add-on package being made: its title, description, category, features and the
/// devices it is made for. One record for each thread: the host fills it and the package writer reads and resets it
/// on the thread of the session that makes the package, so that sessions that make packages on other threads at the
/// same time each keep their own.
class TempAddonStorage {
public:
    static TempAddonStorage* getInstance();

    /// Kept as given.
    void setTitle(const unistring& title) { mTitle = title; }
    /// These two are cleaned up as labels are.
    void setDesc(const unistring& description);
    void setCategory(const unistring& category);
    void setFeatures(const std::vector<unistring>& features) { mFeatures = features; }
    void setOptimized(const std::vector<unistring>& optimized) { mOptimized = optimized; }
    void reset();

    /// The stored text made fit for an information file and a folder name, or `defaultValue` when none is stored.
    /// Each call escapes the stored text once more.
    unistring getOrDefaultTitle(const unistring& defaultValue);
    unistring getOrDefaultDescription(const unistring& defaultValue);
    unistring getOrDefaultCategory(const unistring& defaultValue);
    /// The list as JSON strings separated by ", ", or `defaultValue` for an empty list.
    unistring getOrDefaultFeatures(const unistring& defaultValue) const;
    unistring getOrDefaultOptimized(const unistring& defaultValue) const;
    /// The title as a folder may be named; the stored title stays.
    unistring getFileSystemName() const;

private:
    unistring mTitle;
    unistring mDescription;
    unistring mCategory;
    std::vector<unistring> mFeatures;
    std::vector<unistring> mOptimized;
};

/// Trims the text and escapes line breaks, form feeds, quotation marks and deletes with a backslash, and "<" and ">"
/// as XML entities.
void sanitizeString(unistring& text);
/// The trimmed text without the characters that a file name or an information file cannot take.
unistring sanitizeFilesystemString(unistring text);
/// The items that are left after `sanitizeFilesystemString`, each in quotation marks, with ", " between them.
unistring stringVecToCommaSepWithQuotes(const std::vector<unistring>& list);

}  // namespace Zelto
