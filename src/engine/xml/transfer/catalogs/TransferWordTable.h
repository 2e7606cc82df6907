#pragma once

#include <span>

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

/// Whether a row's word is the text, ignoring case.
template <class Value>
bool Takes(std::span<const TransferWord<Value>> table, const unistring& text) {
    for (const TransferWord<Value>& row : table) {
        if (text.CaseInsensitiveEqual(row.word)) return true;
    }
    return false;
}

}  // namespace Zelto
