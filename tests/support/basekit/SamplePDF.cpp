/*
 * Builds small PDF documents as strings, measuring byte offsets while the text grows. PDFOfObjects
 * writes plain objects with a classic cross-reference table, and PageChainPDF, RepeatedPagePDF and
 * UpdatedPDF build on it; ManyObjectsPDF and PackedPagesPDF write a compressed cross-reference
 * stream instead. An offset is the length of the string just before a part is appended, so
 * whatever goes in front of that part has to be there first.
 */
#include "support/basekit/SamplePDF.h"

#include <zlib.h>

#include <utility>

namespace Zelto::Test {

// Writes neither a cross-reference table nor a startxref, so a reader has to find the objects by
// scanning for them. /Length counts the word alone; the line break before endstream is not part of
// it.
std::string OnePagePDF(const std::string& word) {
    return "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
           "2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1/MediaBox[0 0 99 99]>> endobj\n"
           "3 0 obj <</Type/Page/Parent 2 0 R/Contents 4 0 R>> endobj\n4 0 obj <</Length " +
           std::to_string(word.size()) + ">> stream\n" + word +
           "\nendstream endobj\ntrailer <</Root 1 0 R/Size 5>>\n%%EOF\n";
}

std::string PDFOfObjects(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended: the heading is 9 bytes long, so object 1 lies at
        // offset 9.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj " + objects[i] + " endobj\n";
    }
    const size_t table = pdf.size();
    // Entry 0 heads the list of free objects, which is why the table has one entry more than there
    // are objects.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        std::string entry = std::to_string(offset);
        // A table entry is exactly 20 bytes, with the offset padded to ten digits, so that readers
        // can seek to an entry by its number. Offset 9 becomes "0000000009 00000 n " and a line
        // break.
        pdf += std::string(10 - entry.size(), '0') + entry + " 00000 n \n";
    }
    return pdf + "trailer <</Root 1 0 R/Size " + std::to_string(objects.size() + 1) + ">>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
}

namespace {

/// A catalog, then its page tree, then one page.
std::string PDFOfTree(std::vector<std::string> tree) {
    // The catalog becomes object 1, which moves the tree to the numbers from 2 on and gives the
    // page the number after the last of them.
    tree.insert(tree.begin(), "<</Type/Catalog/Pages 2 0 R>>");
    tree.push_back("<</Type/Page/MediaBox[0 0 9 9]>>");
    return PDFOfObjects(tree);
}

}  // namespace

std::string PageChainPDF(int depth) {
    std::vector<std::string> tree;
    for (int level = 0; level < depth; ++level) {
        // Level 0 is object 2, so the kid of a level is object level + 3. With a depth of 2,
        // object 2 points to 3 and object 3 to 4, which is the page. With a depth of 0 the catalog
        // points straight at the page.
        tree.push_back("<</Type/Pages/Count 1/Kids[" + std::to_string(level + 3) + " 0 R]>>");
    }
    return PDFOfTree(std::move(tree));
}

std::string RepeatedPagePDF(int64_t times) {
    std::string kids;
    // The page is object 3, because the single branch before it is object 2.
    for (int64_t i = 0; i < times; ++i) kids += "3 0 R ";
    return PDFOfTree({"<</Type/Pages/Count " + std::to_string(times) + "/Kids[" + kids + "]>>"});
}

namespace {

/// The first line of a document of that version, and a comment of `filler` bytes after it.
std::string Heading(const char* version, size_t filler) {
    std::string heading = std::string("%PDF-") + version + "\n";
    // The percent sign counts towards the filler but the line break does not: a filler of 5 gives
    // "%xxxx" and a line break.
    if (filler > 0) heading += "%" + std::string(filler - 1, 'x') + "\n";
    return heading;
}

}  // namespace

std::string ManyObjectsPDF(int64_t count, bool free, size_t padding, size_t filler) {
    std::string pdf = Heading("1.5", filler);
    // Appends an object and returns where it starts.
    const auto add = [&](const std::string& object) {
        const size_t offset = pdf.size();
        pdf += object;
        return offset;
    };
    std::vector<size_t> offsets = {add("1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"),
                                   add("2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"),
                                   add("3 0 obj <</Type/Page/MediaBox[0 0 9 9]>> endobj\n")};
    // Object 4 is the cross-reference stream itself, which starts here and has a row of its own.
    offsets.push_back(pdf.size());
    // Each entry is a type, four bytes of offset or stream number, and a generation or an index.
    std::string entries(6, '\0');
    const auto entry = [&](char type, uint32_t field, char last) {
        entries += type;
        // Big-endian, as the format wants: an offset of 300 is written as the bytes 0, 0, 1, 44.
        for (int shift = 24; shift >= 0; shift -= 8) entries += static_cast<char>(field >> shift);
        entries += last;
    };
    for (const size_t offset : offsets) entry(1, static_cast<uint32_t>(offset), 0);
    // Rows of type 2 name object 5 as the stream that holds them, yet the row of object 5 is
    // itself of type 2, and the document has no such object.
    constexpr uint32_t kAbsentStream = 5;
    for (int64_t number = 5; number < count; ++number) {
        free ? entry(0, 0, 0) : entry(2, kAbsentStream, 0);
    }
    // The padding comes after the last row that /Size covers, so it makes the unpacked stream
    // longer without adding objects.
    entries.append(padding, '\0');
    // compressBound gives the room needed in the worst case; compress then sets `size` to what it
    // used, and the string is cut to that.
    uLongf size = compressBound(entries.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(entries.data()),
             entries.size());
    packed.resize(size);
    // Rows 0 to 4 are written whatever the count, so /Size is at least 5: a count of 2 gives 5, a
    // count of 7 gives 7.
    pdf += "4 0 obj <</Type/XRef/Size " + std::to_string(std::max<int64_t>(count, 5)) +
           "/W[1 4 1]/Root 1 0 R/Filter/FlateDecode/Length " + std::to_string(packed.size()) + ">>\nstream\n" + packed +
           "\nendstream endobj\n";
    return pdf + "startxref\n" + std::to_string(offsets.back()) + "\n%%EOF\n";
}

std::string UpdatedPDF(int updates) {
    std::string pdf = PDFOfObjects(
        {"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>", "<</Type/Page/MediaBox[0 0 9 9]>>"});
    const std::string start = "startxref\n";
    // Reads the position of the first table back from the end of the document; the number ends at
    // the line break.
    size_t table = std::stoul(pdf.substr(pdf.rfind(start) + start.size()));
    for (int update = 0; update < updates; ++update) {
        // The new table starts at the present end of the document, and /Prev has to name the one
        // before it. The added tables list only object 0, so a reader reaches the page by
        // following /Prev through all of them to the first table.
        const size_t previous = std::exchange(table, pdf.size());
        pdf += "xref\n0 1\n0000000000 65535 f \ntrailer <</Root 1 0 R/Size 4/Prev " + std::to_string(previous) +
               ">>\n" + start + std::to_string(table) + "\n%%EOF\n";
    }
    return pdf;
}

std::string PackedPagesPDF(size_t padding, int64_t times, size_t filler) {
    const auto packed = [](const std::string& bytes) {
        uLongf size = compressBound(bytes.size());
        std::string result(size, '\0');
        compress(reinterpret_cast<Bytef*>(result.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                 bytes.size());
        result.resize(size);
        return result;
    };
    std::string pdf = Heading("1.5", filler);
    const size_t catalog = pdf.size();
    pdf += "1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n";
    std::string kids;
    for (int64_t i = 0; i < times; ++i) kids += "3 0 R ";
    const std::string branch = "<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(times) + ">> ";
    const std::string page = "<</Type/Page/MediaBox[0 0 9 9]>>";
    // Pairs of object number and offset, counted from /First. The blank that ends the branch is
    // part of its size, so the page starts right at that offset: with one kid the branch takes 37
    // bytes and the heading is "2 0 3 37 ".
    const std::string heading = "2 0 3 " + std::to_string(branch.size()) + " ";
    const std::string objects = packed(heading + branch + page + std::string(padding, ' '));
    const size_t stream = pdf.size();
    pdf += "5 0 obj <</Type/ObjStm/N 2/First " + std::to_string(heading.size()) + "/Filter/FlateDecode/Length " +
           std::to_string(objects.size()) + ">>\nstream\n" + objects + "\nendstream endobj\n";
    const size_t table = pdf.size();
    // Each row is a type, four bytes of offset or stream number, and a byte of generation or index.
    std::string rows;
    const auto row = [&](char type, size_t field, char last) {
        rows += type;
        for (int shift = 24; shift >= 0; shift -= 8) rows += static_cast<char>(field >> shift);
        rows += last;
    };
    // Without an /Index the rows stand for objects 0 to 5 in order, so their sequence matters.
    // Objects 2 and 3 are places 0 and 1 in stream 5; object 4 is this table.
    row(0, 0, 0);
    row(1, catalog, 0);
    row(2, 5, 0);
    row(2, 5, 1);
    row(1, table, 0);
    row(1, stream, 0);
    const std::string packedRows = packed(rows);
    pdf += "4 0 obj <</Type/XRef/Size 6/W[1 4 1]/Root 1 0 R/Filter/FlateDecode/Length " +
           std::to_string(packedRows.size()) + ">>\nstream\n" + packedRows + "\nendstream endobj\n";
    return pdf + "startxref\n" + std::to_string(table) + "\n%%EOF\n";
}

}  // namespace Zelto::Test
