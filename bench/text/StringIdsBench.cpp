// The search for string ids inside texts, which the substitution of a template's texts makes for each of them. A
// search should cost what its text holds whatever the ids, and the index that it reads should be made in time that
// grows with the ids. The room that it holds is measured by bench/cli/doubling.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "basekit/text/DotStringsManager.h"

namespace Zelto {
namespace {

/// So many units has each long id, as an add-on's language file may hold.
constexpr size_t kLongId = 60'000;

std::u16string Number(int64_t n) {
    std::u16string text;
    for (const char digit : std::to_string(n)) text += static_cast<char16_t>(digit);
    return text;
}

/// A template's ids: a table's fields and the texts of its layouts, named by number.
DotStringsManager ShortIds(int64_t count) {
    DotStringsManager strings;
    for (int64_t n = 0; n < count; ++n) {
        const std::u16string number = Number(n * 7919 % 1'000'003);
        (void)strings.UpdateMapValue(u"BaseTableField.Field " + number, u"Field");
        (void)strings.UpdateMapValue(u"Text.Enter the amount of invoice " + number, u"Text");
    }
    return strings;
}

/// Texts as a template's elements hold them: formulas that name a field, and texts that name none.
std::vector<std::u16string> Texts() {
    std::vector<std::u16string> texts;
    for (int n = 0; n < 10'000; ++n) {
        const std::u16string number = Number(n * 7919 % 1'000'003);
        texts.push_back(n % 2 ? u"Sum ( Orders::BaseTableField.Field " + number + u" ) + Tax ( 0.2 )"
                              : u"Enter the total of the invoice, in the currency of the Base Table " + number);
    }
    return texts;
}

void Search(benchmark::State& state, const DotStringsManager& strings, const std::vector<std::u16string>& texts) {
    size_t found = 0;
    for (const std::u16string& text : texts) found += !strings.ContainsMapKeyInString(text).empty();  // made here
    for (auto _ : state) {
        for (const std::u16string& text : texts) found += !strings.ContainsMapKeyInString(text).empty();
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * std::ssize(texts));
}

/// Ten thousand texts among 2,000 to 256,000 short ids: the time of a text should not grow with the ids.
void SearchAmongShortIds(benchmark::State& state) {
    const DotStringsManager strings = ShortIds(state.range(0) / 2);
    Search(state, strings, Texts());
}

/// Ids of 60,000 units each, 1.25 to 10 MB of them, that share their beginning; the texts walk far down one of them.
void SearchAmongLongIds(benchmark::State& state) {
    DotStringsManager strings;
    const auto count = static_cast<size_t>(state.range(0)) / kLongId;
    for (size_t n = 0; n < count; ++n) {
        std::u16string id = u"Text." + std::u16string(kLongId, u'x');
        id[5 + n % kLongId] = u'y';
        (void)strings.UpdateMapValue(id, u"v");
    }
    std::vector<std::u16string> texts = Texts();
    texts.resize(100);
    texts.push_back(u"Text." + std::u16string(kLongId, u'x'));
    Search(state, strings, texts);
}

/// Texts of 100,000 to 800,000 units that go far down long ids and part from them again and again, among ids that
/// share their first 1,000 units: the time should grow with the text alone.
void SearchLongTexts(benchmark::State& state) {
    DotStringsManager strings;
    const std::u16string stem = u"Text." + std::u16string(1000, u'x');
    for (int n = 0; n < 100; ++n) (void)strings.UpdateMapValue(stem + Number(n) + u".", u"v");
    std::u16string text;
    while (std::ssize(text) < state.range(0)) text += stem.substr(0, 500 + text.size() % 500) + u"y";
    const std::vector<std::u16string> texts{text};
    Search(state, strings, texts);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// The index made anew for 1.25 to 10 MB of ids of 60,000 units each, and one search through it.
void IndexLongIds(benchmark::State& state) {
    DotStringsManager strings;
    const auto count = static_cast<size_t>(state.range(0)) / kLongId;
    for (size_t n = 0; n < count; ++n) {
        (void)strings.UpdateMapValue(u"Text." + Number(static_cast<int64_t>(n)) + std::u16string(kLongId, u'x'), u"v");
    }
    for (auto _ : state) {
        (void)strings.UpdateMapValue(u"Text.", u"v");  // a change of the ids, which the next search indexes anew
        (void)strings.RemoveMapKey(u"Text.");
        benchmark::DoNotOptimize(strings.ContainsMapKeyInString(u"Sum ( Text.1x )"));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

/// Ids of 60,000 units of two letters at random, 1.25 to 10 MB of them, each also under a prefix, so that nearly every
/// place of each falls back far into another: the index made anew, and a search of 100,000 units cut from them.
void SearchAmongRandomIdsOfTwoLetters(benchmark::State& state) {
    DotStringsManager strings;
    std::mt19937 random(7);
    std::u16string text;
    for (auto count = static_cast<size_t>(state.range(0)) / kLongId / 2; count > 0; --count) {
        std::u16string id(kLongId, u'a');
        for (char16_t& unit : id) unit = static_cast<char16_t>(u'a' + random() % 2);
        if (text.size() < 100'000) text += id.substr(0, 50'000);
        (void)strings.UpdateMapValue(id, u"v");
        (void)strings.UpdateMapValue(u"Text." + id, u"v");
    }
    for (auto _ : state) {
        (void)strings.UpdateMapValue(u"Text.", u"v");  // a change of the ids, which the next search indexes anew
        (void)strings.RemoveMapKey(u"Text.");
        benchmark::DoNotOptimize(strings.ContainsMapKeyInString(text));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

BENCHMARK(SearchAmongShortIds)->Arg(2000)->Arg(16'000)->Arg(128'000)->Arg(256'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchAmongLongIds)
    ->Arg(1'250'000)
    ->Arg(2'500'000)
    ->Arg(5'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SearchLongTexts)->Arg(100'000)->Arg(200'000)->Arg(400'000)->Arg(800'000)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexLongIds)->Arg(1'250'000)->Arg(2'500'000)->Arg(5'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchAmongRandomIdsOfTwoLetters)
    ->Arg(1'250'000)
    ->Arg(2'500'000)
    ->Arg(5'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Zelto
