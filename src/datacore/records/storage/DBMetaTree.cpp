/*
 * Turns values into byte keys for lookup: a number, date or time into one key, a text into one for
 * each line or word. ForEachKey passes the keys to a visitor, and MakeIndexKey converts a value
 * first and keeps only the first key.
 */
#include "datacore/records/storage/DBMetaTree.h"

#include <algorithm>

#include "basekit/text/TextIterator.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBData.h"

namespace Zelto {
namespace {

/// To be raised whenever keys are made differently.
constexpr uint64_t kKeyFormat = 1;

}  // namespace

// The format sits above the low 32 bits. Numbers do not use the collator, so theirs is 1 << 32 =
// 4294967296.
uint64_t DBMetaTree::GetVersion() const { return kKeyFormat << 32 | (IsQuantity(mType) ? 0 : mCollator.GetVersion()); }

void DBMetaTree::ForEachKey(IndexKind kind, const DBData& value,
                            const std::function<void(std::string_view)>& visit) const {
    if (value.IsEmpty()) return;
    std::string key;
    if (kind == IndexKind::kValues && IsQuantity(mType)) {
        const FixPt number = value.GetAsNumber();
        if (!number.IsValid()) return;
        number.AppendSortKey(key);
        return visit(key);
    }
    TextIterator parts(value.GetAsView());
    for (std::u16string_view part; kind == IndexKind::kWords ? parts.GetNextWord(part) : parts.GetNextValue(part);) {
        // One buffer serves all keys, so a visitor must copy what it wants to keep.
        key.clear();
        if (kind == IndexKind::kWords) {
            key = MakeWordKey(part);
        } else {
            mCollator.AppendSortKey(key, Unicode::Trim(part));
        }
        if (!key.empty()) visit(key);
    }
}

std::string DBMetaTree::MakeIndexKey(const DBData& value) const {
    DBData converted = value;
    converted.SetFindRequest(false);
    converted.ConvertData(mType);
    std::string first;
    ForEachKey(IndexKind::kValues, converted, [&](std::string_view key) {
        // Keys are never empty, so an empty `first` means that none has come yet.
        if (first.empty()) first = key;
    });
    return first;
}

std::string DBMetaTree::MakeWordKey(std::u16string_view word) {
    // Below 0x80 a UTF-16 unit equals its UTF-8 byte, so such a word needs only lower-casing.
    if (std::ranges::any_of(word, [](char16_t unit) { return unit >= 0x80; })) {
        return Unicode::ToUTF8(Collator::Fold(word));
    }
    std::string key(word.size(), '\0');
    for (size_t i = 0; i < word.size(); ++i) {
        key[i] = static_cast<char>(word[i] >= u'A' && word[i] <= u'Z' ? word[i] - u'A' + u'a' : word[i]);
    }
    return key;
}

}  // namespace Zelto
