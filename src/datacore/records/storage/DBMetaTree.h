#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "basekit/locale/LocaleType.h"
#include "basekit/text/Collator.h"
#include "datacore/calc/DBDataType.h"

namespace Zelto {

class DBData;

/// The numbers are stored.
enum class IndexKind : uint8_t {
    kValues = 0,  ///< A key for each line of a text, or for a number, a date or a time.
    kWords = 1,   ///< A key for each word, in UTF-8 without case and accents.
};

/// The keys from `low` up to, and without, `high`; an empty `high` is no limit.
struct KeyRange {
    std::string low;
    std::string high;

    /// The first key above `key`.
    static std::string After(std::string_view key) { return std::string(key) + '\0'; }
    static KeyRange Exactly(std::string_view key) { return {std::string(key), After(key)}; }
    bool Contains(std::string_view key) const { return key >= low && (high.empty() || key < high); }
};

/// Makes the keys under which the values of a field are found: bytes that are never empty and compare as the values do.
/// Indexes and scans both ask it, which is why they agree.
class DBMetaTree {
public:
    explicit DBMetaTree(DBDataType type = DBDataType::kText, LocaleType language = LocaleType::kDefault)
        : mType(type), mLanguage(language), mCollator(language, Collator::Strength::kIgnoreAccents) {}

    /// Whether values are compared as numbers, which dates and times are too.
    static bool IsQuantity(DBDataType type) {
        return type == DBDataType::kNumber || type == DBDataType::kBoolean || IsDateOrTimeType(type);
    }

    DBDataType GetType() const { return mType; }
    LocaleType GetLanguage() const { return mLanguage; }
    const Collator& GetCollator() const { return mCollator; }
    /// Changes when the keys do.
    uint64_t GetVersion() const;

    /// `value` has the tree's type. One that is empty, or is no value of the type, has no keys.
    void ForEachKey(IndexKind kind, const DBData& value, const std::function<void(std::string_view)>& visit) const;
    /// The first key of kValues for a value of any type; empty when it has none.
    std::string MakeIndexKey(const DBData& value) const;
    static std::string MakeWordKey(std::u16string_view word);

    bool operator==(const DBMetaTree& other) const { return mType == other.mType && mLanguage == other.mLanguage; }

private:
    DBDataType mType;
    LocaleType mLanguage;
    Collator mCollator;
};

}  // namespace Zelto
