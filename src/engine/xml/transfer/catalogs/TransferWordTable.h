#pragma once

#include <span>
#include <vector>

#include "basekit/text/unistring.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// One row of a table that names stored values with words of the grammar; one table serves writer and reader.
template <class Value>
struct TransferWord {
    Value value;
    XMLEngineWord word;
};

/// The word of the first row for the value; `fallback` when no row has it.
template <class Value>
XMLEngineWord WordOf(std::span<const TransferWord<Value>> table, Value value, XMLEngineWord fallback = {}) {
    for (const TransferWord<Value>& row : table) {
        if (row.value == value) return row.word;
    }
    return fallback;
}

/// The value of the first row whose word is the text, ignoring case; `fallback` when none is.
template <class Value>
Value ValueOf(std::span<const TransferWord<Value>> table, const unistring& text, Value fallback) {
    for (const TransferWord<Value>& row : table) {
        if (text.CaseInsensitiveEqual(row.word)) return row.value;
    }
    return fallback;
}

/// The words of the rows, in their order, as a note names those that an attribute takes.
template <class Value>
std::vector<XMLEngineWord> TakenWords(std::span<const TransferWord<Value>> table) {
    std::vector<XMLEngineWord> words;
    words.reserve(table.size());
    for (const TransferWord<Value>& row : table) words.push_back(row.word);
    return words;
}

/// Whether a row's word is the text, ignoring case.
template <class Value>
bool Takes(std::span<const TransferWord<Value>> table, const unistring& text) {
    for (const TransferWord<Value>& row : table) {
        if (text.CaseInsensitiveEqual(row.word)) return true;
    }
    return false;
}

}  // namespace Zelto
