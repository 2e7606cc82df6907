#include "engine/impexp/spreadsheet/xlsxwrite/WorksheetWriter.h"

#include <cctype>

#include "engine/impexp/spreadsheet/xlsxwrite/PackageParts.h"
#include "engine/impexp/spreadsheet/xlsxwrite/StyleRegistry.h"
#include "engine/impexp/spreadsheet/xlsxwrite/XMLEmitter.h"
#include "engine/impexp/spreadsheet/xmlparse/LexicalCast.h"

namespace Zelto::ooxml {

namespace {

void EmitValue(xml::Emitter& emitter, const std::string& text) {
    emitter.OpenElement("v");
    emitter.EmitChildrenNow();
    emitter.EmitText(text);
    emitter.CloseElement("v");
}

bool IsBlank(char byte) { return std::isspace(static_cast<unsigned char>(byte)) != 0; }

}  // namespace

Sheet::Sheet() = default;

void Sheet::BeginWorksheet(xml::Emitter& emitter) {
    mRow = 0;
    emitter.EmitXMLHeader();
    emitter.OpenElement("worksheet");
    emitter.EmitAttribute("xmlns", uri::kSpreadsheetMain);
    emitter.EmitChildrenNow();
    emitter.OpenElement("sheetFormatPr");
    emitter.EmitAttribute("baseColWidth", tools::lexical_cast<std::string>(DEFAULT_COLUMN_WIDTH));
    emitter.EmitAttribute("defaultRowHeight", tools::lexical_cast<std::string>(DEFAULT_ROW_HEIGHT));
    emitter.CloseElement("sheetFormatPr");
    emitter.OpenElement("sheetData");
    emitter.EmitChildrenNow();
}

void Sheet::BeginRow(xml::Emitter& emitter) {
    ++mRow;
    mLastLetter = 0;
    mColumn[0] = 'A';
    mColumn[1] = '\0';
    emitter.OpenElement("row");
    emitter.EmitAttribute("r", tools::lexical_cast<std::string>(mRow));
    emitter.EmitChildrenNow();
}

void Sheet::EmitCell(xml::Emitter& emitter, const std::string& value, const Style& style) {
    emitter.OpenElement("c");
    emitter.EmitAttribute("r", coordinates());
    emitter.EmitAttribute("s", style.getStyleId());
    emitter.EmitChildrenNow();
    EmitValue(emitter, value);
    emitter.CloseElement("c");
    AddColumn();
}

void Sheet::EmitSharedStringCell(xml::Emitter& emitter, uint64_t index, const Style& style) {
    emitter.OpenElement("c");
    emitter.EmitAttribute("r", coordinates());
    emitter.EmitAttribute("t", "s");
    emitter.EmitAttribute("s", style.getStyleId());
    emitter.EmitChildrenNow();
    EmitValue(emitter, tools::lexical_cast<std::string>(index));
    emitter.CloseElement("c");
    AddColumn();
}

void Sheet::AddColumn() {
    // Counting in letters: the last one advances, and a letter that passes Z carries into the one before it.
    if (mLastLetter + 1 >= kMaxColumnLetters) return;
    for (int32_t i = static_cast<int32_t>(mLastLetter); i >= 0; --i) {
        if (mColumn[i] != 'Z') {
            ++mColumn[i];
            return;
        }
        mColumn[i] = 'A';
    }
    ++mLastLetter;
    mColumn[mLastLetter] = 'A';
    mColumn[mLastLetter + 1] = '\0';
}

void Sheet::EndRow(xml::Emitter& emitter) { emitter.CloseElement("row"); }

void Sheet::EndWorksheet(xml::Emitter& emitter) {
    emitter.CloseElement("sheetData");
    emitter.CloseElement("worksheet");
}

std::string Sheet::coordinates() const { return std::string(mColumn) + tools::lexical_cast<std::string>(mRow); }

uint64_t SharedStrings::write(const std::string& text) {
    const auto [entry, added] = mIndex.try_emplace(text, mStrings.size());
    if (added) mStrings.push_back(&entry->first);
    return entry->second;
}

void SharedStrings::print(std::ostream& stream) const {
    xml::Emitter emitter(stream);
    const std::string count = tools::lexical_cast<std::string>(static_cast<uint64_t>(mStrings.size()));
    emitter.EmitXMLHeader();
    emitter.OpenElement("sst");
    emitter.EmitAttribute("xmlns", uri::kSpreadsheetMain);
    emitter.EmitAttribute("count", count);
    emitter.EmitAttribute("uniqueCount", count);
    emitter.EmitChildrenNow();
    for (const std::string* each : mStrings) {
        const std::string& text = *each;
        emitter.OpenElement("si");
        emitter.EmitChildrenNow();
        emitter.OpenElement("t");
        if (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back()))) {
            emitter.EmitAttribute("xml:space", "preserve");
        }
        emitter.EmitChildrenNow();
        emitter.EmitText(text);
        emitter.CloseElement("t");
        emitter.CloseElement("si");
    }
    emitter.CloseElement("sst");
}

}  // namespace Zelto::ooxml
