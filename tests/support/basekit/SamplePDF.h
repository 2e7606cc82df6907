#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zelto::Test {

/// The bytes of a PDF document of one page, whose content stream holds the word as it stands.
std::string OnePagePDF(const std::string& word);

/// A PDF document of the objects given, numbered from 1, the first of them its catalog, with the table of where each
/// one lies.
std::string PDFOfObjects(const std::vector<std::string>& objects);
/// A document of one page under `depth` branches of its page tree, each the only kid of the one before.
std::string PageChainPDF(int depth);
/// A document whose one branch lists its one page `times` times.
std::string RepeatedPagePDF(int64_t times);
/// A document of one page whose compressed table of objects lists `count` objects, nearly all in an object stream
/// that is never there, or with `free`, nearly all free; `padding` zero bytes follow its rows, and a comment of
/// `filler` bytes its first line.
std::string ManyObjectsPDF(int64_t count, bool free = false, size_t padding = 0, size_t filler = 0);
/// A document of one page whose page tree lies in an object stream, with `padding` blanks after its objects, which
/// lists the page `times` times; a comment of `filler` bytes follows its first line.
std::string PackedPagesPDF(size_t padding, int64_t times = 1, size_t filler = 0);
/// A document of one page that was updated `updates` times, each update adding a table of objects of its own.
std::string UpdatedPDF(int updates);

}  // namespace Zelto::Test
