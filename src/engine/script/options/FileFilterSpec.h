#pragma once

#include <cstdint>
#include <vector>

#include "basekit/text/Text.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBCalcRecord;
class DBCatalogItemList;
class ScriptStep;

/// The options of an Insert File step: the title and the file-type filters of its dialog, and how the file is kept.
/// The title and the names of the filters are calculations; their "solved" forms are what the dialog shows.
class FileFilterSpec {
public:
    enum class Storage : uint32_t { kUserChoice = 0, kReference = 1, kInsert = 2 };
    enum class Compress : uint32_t { kUserChoice = 0, kNever = 1, kAlways = 2 };
    enum class Display : uint32_t { kIcon = 0, kContent = 1 };

    struct FilterListItemType {
        Text name;
        unistring solvedName;
        std::vector<unistring> extensions;
        unistring userEnteredList;
    };

    static constexpr int16_t kDialogTitleSlot = 0;

    FileFilterSpec() = default;
    FileFilterSpec(const ScriptStep& step, const DBCatalogItemList& list) { Reset(step, list); }

    void Reset() { *this = {}; }
    /// Loads an Insert File step; false, changing nothing, for any other. The filters stay when the step has none.
    bool Reset(const ScriptStep& step, const DBCatalogItemList& list);
    /// False for any other step, and when a calculation cannot be stored.
    bool Save(ScriptStep& step, DBCatalogItemList& list) const;
    /// True when the step has filters and all could be read.
    bool LoadFilterList(const ScriptStep& step, const DBCatalogItemList& list);
    /// The stored filters stay as they were when a name cannot be stored.
    bool SaveFilterList(ScriptStep& step, DBCatalogItemList& list) const;
    /// Solves the stored title and names for a record, which may be null. One that fails is empty, and the names after
    /// it stay as they were.
    void UpdateSolvedResults(const ScriptStep& step, const DBCatalogItemList& list, const DBCalcRecord* record);

    const unistring& GetDialogTitle() const { return mTitle.GetString(); }
    const Text& GetDialogTitleText() const { return mTitle; }
    Error SetDialogTitle(const Text& formula) { return mTitle.Set(formula); }
    Error SetDialogTitleCalcText(const unistring& formula) { return mTitle.Set(formula); }
    /// The table occurrence in which the title and the names are evaluated.
    const HBAbstractKey& GetContext() const { return mContext; }
    void SetContext(const HBAbstractKey& table) { mContext = table; }
    const unistring& GetDialogTitle_Solved() const { return mSolvedTitle; }
    void SetDialogTitleSolvedText(const unistring& title) { mSolvedTitle = title; }

    Storage GetStorageSetting() const { return mStorage; }
    Compress GetCompressSetting() const { return mCompress; }
    Display GetDisplaySetting() const { return mDisplay; }
    void SetStorageSetting(Storage storage) { mStorage = storage; }
    void SetCompressSetting(Compress compress) { mCompress = compress; }
    void SetDisplaySetting(Display display) { mDisplay = display; }
    /// A reference is never compressed, nor by the user's choice a file whose content is shown.
    void ValidateAndResolveStorageSettings();

    // Filters, counted from 0. A position past the last gives an empty answer or false.

    /// Whether the step is to use its filters; still true after the last one was deleted.
    bool HasFilterList() const { return mHasFilterList; }
    size_t GetFilterListSize() const { return mFilters.size(); }
    const unistring& GetFilterName(size_t position) const { return GetFilter(position).name.GetString(); }
    bool GetFilterName(size_t position, Text& formula) const;
    const unistring& GetFilterName_Solved(size_t position) const { return GetFilter(position).solvedName; }
    /// As they were typed.
    const unistring& GetFilterExtensions(size_t position) const { return GetFilter(position).userEnteredList; }
    size_t GetFilterExtensionListSize(size_t position) const { return GetFilter(position).extensions.size(); }
    unistring GetFilterExtension(size_t position, size_t index) const;

    /// Both return the new filter's position. A solved filter is saved with its name as a text constant.
    size_t AppendFilter(const Text& name, const unistring& extensions);
    size_t AppendSolvedFilter(const unistring& name, const unistring& extensions);
    bool SetFilterName(size_t position, const Text& formula);
    /// Also false when ParseUserEnteredList is.
    bool SetFilterExtensions(size_t position, const unistring& extensions);
    void DeleteFilter(size_t position);
    void ClearFilterList();

    /// Appends what follows the last full stop of each item; spaces, commas and semicolons separate the items. False
    /// for a text that is not empty and has no extension.
    static bool ParseUserEnteredList(const unistring& text, std::vector<unistring>& extensions);

private:
    const FilterListItemType& GetFilter(size_t position) const;

    Text mTitle;
    HBAbstractKey mContext = KUnknown;
    unistring mSolvedTitle;
    Storage mStorage = Storage::kUserChoice;
    Compress mCompress = Compress::kUserChoice;
    Display mDisplay = Display::kIcon;
    bool mHasFilterList = false;
    std::vector<FilterListItemType> mFilters;
};

}  // namespace Zelto
