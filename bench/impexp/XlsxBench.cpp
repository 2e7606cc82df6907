/*
 * Times the writing and the reading of one generated workbook at two sizes and fits both to a
 * linear curve. Both benchmarks go through the same writer: one calls it inside the timed loop,
 * the other once beforehand to prepare its input. Reading walks the first sheet row by row and
 * field by field. Files live in a temporary folder that lasts as long as the benchmark function.
 */
#include <benchmark/benchmark.h>

#include "engine/impexp/spreadsheet/xlsxread/ExcelParser.h"
#include "engine/impexp/spreadsheet/xlsxwrite/ExcelPackage.h"
#include "engine/impexp/spreadsheet/xlsxwrite/StyleRegistry.h"
#include "engine/impexp/spreadsheet/xmlparse/TFXMLAdapt.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {

// Writing and reading a worksheet should grow linearly with its rows.
namespace {

constexpr int kColumns = 5;

/// A worksheet of as many thousand rows as the argument says: a text, a repeated text, two numbers and a date.
void WriteWorkbook(const std::string& path, int64_t rows) {
    ooxml::ExcelPackage package(path, "Records", "", "", "");
    package.BeginWorksheet();
    package.AddRow();
    for (const char* name : {"Name", "City", "Amount", "Count", "Day"}) package.AddColumn(name);
    // The amounts are all different, while counts run 0 to 96 and start again at row 97, and days
    // stay within 45000 to 45364.
    for (int64_t row = 0; row < rows; ++row) {
        package.AddRow();
        package.WriteStringCell("Customer " + std::to_string(row), ooxml::Style::text());
        package.WriteStringCell(row % 2 ? "Lyon" : "Porto", ooxml::Style::text());
        package.WriteCell(std::to_string(row) + ".25", ooxml::Style::general());
        package.WriteCell(std::to_string(row % 97), ooxml::Style::general());
        package.WriteCell(std::to_string(45000 + row % 365), ooxml::Style::date());
    }
    package.EndWorksheet();
    // A true result means failure; throwing here keeps the reader from being timed on a broken
    // file.
    if (package.Close()) throw std::runtime_error("the workbook was not written");
}

void BM_WriteWorksheet(benchmark::State& state) {
    Test::TempFolder folder;
    const std::string path = folder / "out.xlsx";
    for (auto _ : state) WriteWorkbook(path, state.range(0) * 1000);
    // Items are cells, without the header row: argument 10 gives 10 * 1000 * 5 = 50,000 per
    // iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 1000 * kColumns);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteWorksheet)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ReadWorksheet(benchmark::State& state) {
    Test::TempFolder folder;
    const std::string path = folder / "in.xlsx";
    WriteWorkbook(path, state.range(0) * 1000);
    ooxml_parser_imp::XMLParserFactory factory;
    for (auto _ : state) {
        ooxml::ExcelParser book(path, "", factory, nullptr);
        const auto range = book.SelectSheet(0);
        range->Restart();
        // Summing the sizes gives the loop a result that depends on each field, so the compiler
        // cannot drop the reading.
        size_t bytes = 0;
        while (range->HasMoreRows()) {
            range->GetNextRow();
            while (range->HasMoreFields()) bytes += range->GetNextField().value.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 1000 * kColumns);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadWorksheet)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

}  // namespace Zelto
