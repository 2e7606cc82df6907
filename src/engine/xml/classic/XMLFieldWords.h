#pragma once

#include <span>

#include "engine/xml/classic/Vocabulary.h"

// The value words of the full field definition, by the stored numbers; the writer and the reader share them.

namespace Zelto::FieldWords {

inline constexpr XMLWord kFieldTypes[] = {sInvalidVal, sNormalVal, sCalculatedVal, sSummaryVal};
inline constexpr XMLWord kDataTypes[] = {sInvalidVal, sTextVal,      sNumberVal, sDateVal,
                                         sTimeVal,    sTimeStampVal, sBinaryVal, sBooleanVal};
inline constexpr XMLWord kEntryVariables[] = {
    sCreationDateVal,        sCreationTimeVal,           sCreationTimeStampVal, sCreationNameVal,
    sCreationAccountNameVal, sModificationDateVal,       sModificationTimeVal,  sModificationTimeStampVal,
    sModificationNameVal,    sModificationAccountNameVal};
inline constexpr XMLWord kLookupCopyOptions[] = {sDoNotCopyVal, sCopyNextLowerVal, sCopyNextHigherVal,
                                                 sCopyConstantVal};
inline constexpr XMLWord kFuriganaModes[] = {sAsEnteredVal,   sHirganaVal,        TwoByteKatakanaVal,
                                             TwoByteRomanVal, OneByteKatakanaVal, OneByteRomanVal};
inline constexpr XMLWord kIndexChoices[] = {sIndexNoneVal, sMinimalVal, sAllVal};

/// A summary operation's word, with the flag that picks its second word.
struct SummaryWord {
    uint8_t operation;
    uint8_t flag;  ///< 0: the word for the flag clear and set alike.
    XMLWord plain;
    XMLWord withFlag;
};
inline constexpr SummaryWord kSummaryOperations[] = {
    {1, 0x4, sTotalVal, sRunningTotalVal},
    {2, 0x1, sAvgVal, sWeightedAvgVal},
    {3, 0x4, sCountVal, sRunningCountVal},
    {4, 0, sMinVal, sMinVal},
    {5, 0, sMaxVal, sMaxVal},
    {6, 0x1, sStdDevVal, sStdDevByPopVal},
    {7, 0x1, sFractVal, sFractSubTotalVal},
    {9, 0, sListVal, sListVal},
};

/// The word of a stored number; empty past the table.
template <class Number>
XMLWord WordOf(std::span<const XMLWord> words, Number number) {
    const auto index = static_cast<size_t>(number);
    return index < words.size() ? words[index] : XMLWord();
}

/// The number of a word; false for a word of no number.
template <class Number>
bool NumberOf(std::span<const XMLWord> words, std::u16string_view word, Number& number) {
    for (size_t index = 0; index < words.size(); ++index) {
        if (word == words[index]) {
            number = static_cast<Number>(index);
            return true;
        }
    }
    return false;
}

}  // namespace Zelto::FieldWords
