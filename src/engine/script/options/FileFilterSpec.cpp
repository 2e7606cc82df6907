/*
 * Moves the options of an Insert File step between the step and memory, and solves its
 * calculations for the dialog. Each filter is stored under KFileFilterSpec and its index, as a
 * name formula and the extension list as typed; the separate extensions are parsed again from that
 * text whenever a filter is loaded or set. UpdateSolvedResults takes the formulas from the step
 * and not from memory, so edits must be saved before their solved forms can follow.
 */
#include "engine/script/options/FileFilterSpec.h"

#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "engine/script/ScriptStep.h"

namespace Zelto {
namespace {

enum NumberSlot : int16_t { kStorageSlot, kCompressSlot, kDisplaySlot };

/// False, with `result` empty, when the formula fails. A missing one is the empty text.
bool SolveText(const DBCalcFormulaPtr& formula, const DBCalcRecord* record, unistring& result) {
    result.clear();
    const DBData::Temp value = DBData::GetTempDBData();
    // An Error tests true on failure, and a missing formula skips Solve altogether.
    if (formula && formula->Solve(*value, record)) return false;
    result = value->GetAsUnistring();
    return true;
}

}  // namespace

bool FileFilterSpec::Reset(const ScriptStep& step, const DBCatalogItemList& list) {
    if (step.Id() != StepId::kInsertFile) return false;
    // The title is read before the filters because LoadFilterList takes a context from a filter
    // name only while mContext is KUnknown.
    step.GetCalculationText(list, mContext, mTitle, kDialogTitleSlot);
    step.GetNumericData(list, mStorage, kStorageSlot);
    step.GetNumericData(list, mCompress, kCompressSlot);
    step.GetNumericData(list, mDisplay, kDisplaySlot);
    // The flag wins over the stored number: a step that holds kInsert with the flag set loads as
    // kReference.
    if (step.Has(StepFlag::kStoreReference)) mStorage = Storage::kReference;
    // AppendFilter raises the mark with each filter, so this assignment lowers it again when a
    // later one could not be read. The filters read until then stay in mFilters, but
    // SaveFilterList gathers none while the mark is down.
    mHasFilterList = LoadFilterList(step, list);
    return true;
}

bool FileFilterSpec::Save(ScriptStep& step, DBCatalogItemList& list) const {
    if (step.Id() != StepId::kInsertFile) return false;
    step.SetFlag(StepFlag::kStoreReference, mStorage == Storage::kReference);
    if (step.SetCalculation(list, mContext, mTitle, DBDataType::kText, kDialogTitleSlot)) return false;
    step.SetNumericData(list, mStorage, kStorageSlot);
    step.SetNumericData(list, mCompress, kCompressSlot);
    step.SetNumericData(list, mDisplay, kDisplaySlot);
    return SaveFilterList(step, list);
}

bool FileFilterSpec::LoadFilterList(const ScriptStep& step, const DBCatalogItemList& list) {
    HBPosition filters = step.GetDataNode(list);
    if (!filters.GetAnchor(KFileFilterSpec)) return false;

    // Cleared only once the step is known to have filters; earlier, a step without them would wipe
    // the list in memory.
    ClearFilterList();
    const DBTableAliasCatalog& occurrences = list.GetFileUser().GetTableAliasCatalog();
    // Reads from key 0 up to the first gap: with keys 0, 1 and 3 stored, the loop ends at 2 and
    // never sees 3.
    for (int index = 0; index <= UINT16_MAX && filters.Exists(HBInt16Key(index)); ++index) {
        const HBPosition filter = filters.At(HBInt16Key(index));
        Text name;
        HBAbstractKey context = KUnknown;
        // An empty name is stored as no formula.
        const Error error = DBCalcFormula::Get(filter, KFormula, name, context, occurrences, list.GetLocale());
        // Only a missing name is tolerated; another error ends the load and keeps the filters read
        // so far.
        if (error && error != Error::kDataMissing) return false;
        // Without a title, only the names know their context.
        if (!error && mContext == KUnknown) mContext = context;

        unistring extensions;
        const bool complete = filter.Get(KList, extensions);
        // Appended before the check, so a filter whose extension list cannot be read is still in
        // memory when the load reports failure.
        AppendFilter(name, extensions);
        if (!complete) return false;
    }
    return !mFilters.empty();
}

bool FileFilterSpec::SaveFilterList(ScriptStep& step, DBCatalogItemList& list) const {
    // The list is built here first and copied to the step in one go, so the early return for a bad
    // name leaves before the step is touched.
    HBTempPosition saved;
    const DBTableAliasCatalog& occurrences = list.GetFileUser().GetTableAliasCatalog();
    for (size_t index = 0; mHasFilterList && index < mFilters.size(); ++index) {
        HBPosition filter = saved.At(KFileFilterSpec + HBInt16Key(static_cast<int>(index)));
        if (DBCalcFormula::Set(filter, KFormula, mFilters[index].name, mContext, occurrences, list.GetLocale())) {
            return false;
        }
        filter.Put(KList, mFilters[index].userEnteredList);
    }
    step.SetFlag(StepFlag::kSpecification, mHasFilterList);
    return step.MakeDataNode(list).CopyFrom(saved, KFileFilterSpec).IsOK();
}

void FileFilterSpec::UpdateSolvedResults(const ScriptStep& step, const DBCatalogItemList& list,
                                         const DBCalcRecord* record) {
    SolveText(step.GetCalculation(list, kDialogTitleSlot), record, mSolvedTitle);

    HBPosition filters = step.GetDataNode(list);
    if (!filters.GetAnchor(KFileFilterSpec)) return;
    // The position in memory doubles as the key of the stored formula, so both lists must match.
    // After filter 0 is deleted in memory but not saved, position 0 would get the solved name of
    // the deleted filter.
    for (size_t index = 0; index < mFilters.size(); ++index) {
        const HBAbstractKey name = HBInt16Key(static_cast<int>(index)) + KFormula;
        if (!SolveText(DBCalcFormula::Get(list.GetFileUser(), filters, name), record, mFilters[index].solvedName))
            return;
    }
}

void FileFilterSpec::ValidateAndResolveStorageSettings() {
    // A reference overrides even kAlways, while shown content replaces only kUserChoice and lets
    // kAlways stand.
    if (mStorage == Storage::kReference || (mDisplay == Display::kContent && mCompress == Compress::kUserChoice)) {
        mCompress = Compress::kNever;
    }
}

const FileFilterSpec::FilterListItemType& FileFilterSpec::GetFilter(size_t position) const {
    // The getters hand out references into the result, so the empty answer must outlive the call.
    static const FilterListItemType none;
    return position < mFilters.size() ? mFilters[position] : none;
}

bool FileFilterSpec::GetFilterName(size_t position, Text& formula) const {
    return position < mFilters.size() && formula.Set(mFilters[position].name).IsOK();
}

unistring FileFilterSpec::GetFilterExtension(size_t position, size_t index) const {
    const std::vector<unistring>& extensions = GetFilter(position).extensions;
    return index < extensions.size() ? extensions[index] : unistring();
}

size_t FileFilterSpec::AppendFilter(const Text& name, const unistring& extensions) {
    const size_t position = mFilters.size();
    mFilters.emplace_back().name = name;
    // The result is ignored: a filter without a usable extension is added all the same, with its
    // typed text.
    SetFilterExtensions(position, extensions);
    mHasFilterList = true;
    return position;
}

size_t FileFilterSpec::AppendSolvedFilter(const unistring& name, const unistring& extensions) {
    const size_t position = AppendFilter(Text(DBCalcFormula::QuoteText(name)), extensions);
    // Lets the dialog show the name without a call to UpdateSolvedResults.
    mFilters[position].solvedName = name;
    return position;
}

bool FileFilterSpec::SetFilterName(size_t position, const Text& formula) {
    return position < mFilters.size() && mFilters[position].name.Set(formula).IsOK();
}

bool FileFilterSpec::SetFilterExtensions(size_t position, const unistring& extensions) {
    if (position >= mFilters.size()) return false;
    FilterListItemType& filter = mFilters[position];
    filter.userEnteredList = extensions;
    // ParseUserEnteredList appends, so the old extensions must go first.
    filter.extensions.clear();
    return ParseUserEnteredList(extensions, filter.extensions);
}

void FileFilterSpec::DeleteFilter(size_t position) {
    // Later filters move down by one, so positions a caller holds beyond this one are no longer
    // right.
    if (position < mFilters.size()) mFilters.erase(mFilters.begin() + static_cast<ptrdiff_t>(position));
}

void FileFilterSpec::ClearFilterList() {
    mFilters.clear();
    mHasFilterList = false;
}

// A full stop discards what the item had so far, and empty items are skipped. "*.tar.gz; png"
// gives "gz" and "png"; "jpg." gives nothing and returns false.
bool FileFilterSpec::ParseUserEnteredList(const unistring& text, std::vector<unistring>& extensions) {
    const size_t before = extensions.size();
    unistring extension;
    const auto endItem = [&] {
        if (!extension.empty()) extensions.push_back(std::exchange(extension, {}));
    };
    // By graphemes, so that a separator that carries a combining mark separates nothing.
    for (size_t start = 0, end; start < text.size(); start = end) {
        end = Unicode::NextGrapheme(text, start);
        const std::u16string_view grapheme = text.view().substr(start, end - start);
        if (grapheme == u" " || grapheme == u"," || grapheme == u";") {
            endItem();
        } else if (grapheme == u".") {
            extension.clear();
        } else {
            extension += grapheme;
        }
    }
    endItem();
    // Compared with the size at the start, since the caller's vector may already hold extensions.
    return text.empty() || extensions.size() > before;
}

}  // namespace Zelto
