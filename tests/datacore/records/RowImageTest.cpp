/*
 * Checks the byte image of a row, a run of cells that each carry a field, a repetition and bytes,
 * against a plain vector of the same cells. CellsOfEveryShape supplies the cells and ImageOf
 * writes them with RowImage::Append, whose output is the reference when reading, searching,
 * replacing and appending are tested. Tests that change an image compare it byte for byte with a
 * fresh image of the expected cells. Damage is made by cutting an image short or by adding bytes
 * that form no whole cell.
 */
#include <gtest/gtest.h>

#include <vector>

#include "datacore/calc/DBData.h"
#include "datacore/records/storage/RowImage.h"

namespace Zelto::Test {
namespace {

using RowImage::Cell;

struct StoredCell {
    FieldId field;
    uint16_t repetition;
    std::string bytes;
};

/// Cells on both sides of each size at which a number takes a second byte.
std::vector<StoredCell> CellsOfEveryShape() {
    constexpr size_t kSizes[] = {1, 127, 128, 300};
    std::vector<StoredCell> cells;
    for (const FieldId field : {1u, 63u, 64u, 200u, 100'000u}) {
        for (const uint16_t repetition : {1, 2, 127, 128, 300}) {
            // Size and letter both follow the number of cells so far: cell 0 is one "a", cell 1 is
            // 127 times "b" and cell 4 is one "e". There are 25 cells, so no letter comes twice
            // and bytes taken from a wrong cell are noticed.
            const size_t size = kSizes[cells.size() % std::size(kSizes)];
            cells.push_back({field, repetition, std::string(size, static_cast<char>('a' + cells.size() % 26))});
        }
    }
    return cells;
}

std::string ImageOf(const std::vector<StoredCell>& cells) {
    std::string image;
    for (const StoredCell& cell : cells) RowImage::Append(image, {cell.field, cell.repetition, cell.bytes});
    return image;
}

TEST(RowImageTest, GivesBackEveryCellAndNothingPastADamagedEnd) {
    const std::vector<StoredCell> cells = CellsOfEveryShape();
    const std::string image = ImageOf(cells);
    size_t wholeCells = 0, end = 0;
    for (size_t length = 0; length <= image.size(); ++length) {
        // A cell is encoded without regard to its neighbours, so the size of its image alone tells
        // where it ends. Between two such ends wholeCells stays as it is, and the bytes from end
        // to length are part of a cell.
        if (wholeCells < cells.size() && length == end + ImageOf({cells[wholeCells]}).size()) {
            end = length;
            ++wholeCells;
        }
        std::string_view rest(image.data(), length);
        size_t taken = 0;
        for (Cell cell; RowImage::TakeCell(rest, cell); ++taken) {
            ASSERT_LT(taken, cells.size());
            EXPECT_EQ(cell.field, cells[taken].field);
            EXPECT_EQ(cell.repetition, cells[taken].repetition);
            EXPECT_EQ(cell.bytes, cells[taken].bytes);
        }
        ASSERT_EQ(taken, wholeCells) << length;
        // The failed TakeCell that ends the loop must leave the partial cell in rest, so a caller
        // can tell a clean end from a damaged one.
        EXPECT_EQ(rest.size(), length - end) << length;
    }
}

TEST(RowImageTest, FindsEachCellWhereverTheSearchStarts) {
    const std::vector<StoredCell> cells = CellsOfEveryShape();
    const std::string image = ImageOf(cells);
    for (size_t before = 0; before < cells.size(); before += 7) {
        for (const StoredCell& wanted : cells) {
            size_t hint = 0;
            // Only the hint matters here: it is left by a search for cell 0, 7, 14 or 21, so the
            // wanted cell may lie before it, at it or after it.
            RowImage::Find(image, cells[before].field, cells[before].repetition, hint);
            EXPECT_EQ(RowImage::Find(image, wanted.field, wanted.repetition, hint), wanted.bytes);
        }
    }
    // A hint of the cell found last also finds that cell again, and the one after it.
    for (size_t first = 0; first < cells.size(); first += 3) {
        for (size_t second = 0; second < cells.size(); second += 2) {
            RowImage::Hint hint;
            EXPECT_EQ(RowImage::Find(image, cells[first].field, cells[first].repetition, hint), cells[first].bytes);
            // The hint is carried through the whole chain, and the last step goes back to first,
            // which may lie behind it. At the last cell, 24, there is no next one, so the minimum
            // keeps the index at 24.
            for (const size_t wanted : {second, second, std::min(second + 1, cells.size() - 1), first}) {
                EXPECT_EQ(RowImage::Find(image, cells[wanted].field, cells[wanted].repetition, hint),
                          cells[wanted].bytes);
            }
        }
    }
    // The hint starts behind the last cell, and field 64 has no repetition 3, so a miss must come
    // back empty.
    size_t hint = image.size();
    EXPECT_EQ(RowImage::Find(image, 64, 3, hint), "");
    // The 40 bytes end inside cell 1, whose value alone has 127. A hint from the longer image must
    // not keep cell 0 from being found in the shorter one.
    EXPECT_EQ(RowImage::Find(std::string_view(image).substr(0, 40), 1, 1, hint), cells[0].bytes);
}

TEST(RowImageTest, PutReplacesRemovesOrAddsOneCellAndDropsADamagedEnd) {
    const std::vector<StoredCell> cells = CellsOfEveryShape();
    const std::string image = ImageOf(cells);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Sizes on both sides of those that a cell of any shape had, so that its size may take a byte more or less.
    const Case cases[] = {{"removed", ""},
                          {"one byte", "z"},
                          {"127 bytes", std::string(127, 'y')},
                          {"128 bytes", std::string(128, 'x')},
                          {"300 bytes", std::string(300, 'w')}};
    for (size_t which = 0; which < cells.size(); ++which) {
        for (const Case& put : cases) {
            SCOPED_TRACE(std::to_string(which) + " " + put.name);
            std::vector<StoredCell> expected = cells;
            expected[which].bytes = put.bytes;
            // Empty bytes mean that the cell goes. The other cells have at least one byte, so
            // nothing else is erased here.
            std::erase_if(expected, [](const StoredCell& cell) { return cell.bytes.empty(); });
            std::string changed = image;
            // Put returns whether the image changed. None of the cases equals the bytes a cell
            // already has, so putting the same bytes again is tested apart, below.
            EXPECT_EQ(RowImage::Put(changed, {cells[which].field, cells[which].repetition, put.bytes}),
                      put.bytes != cells[which].bytes);
            EXPECT_EQ(changed, ImageOf(expected));
        }
        std::string same = image;
        EXPECT_FALSE(RowImage::Put(same, {cells[which].field, cells[which].repetition, cells[which].bytes}));
        EXPECT_EQ(same, image);
    }
    for (const Case& put : cases) {
        SCOPED_TRACE(put.name);
        std::string added = image;
        // No cell has field 7, so an empty value has nothing to remove and the image stays, while
        // any other goes behind the last cell.
        EXPECT_EQ(RowImage::Put(added, {7, 9, put.bytes}), !put.bytes.empty());
        EXPECT_EQ(added, put.bytes.empty() ? image : image + ImageOf({{7, 9, put.bytes}}));
        // What follows a damaged end goes when a cell is added, and stays when none is.
        const std::string damaged = ImageOf({cells[0], cells[1]}) + "\x02";
        std::string cut = damaged;
        EXPECT_EQ(RowImage::Put(cut, {7, 9, put.bytes}), !put.bytes.empty());
        EXPECT_EQ(cut, put.bytes.empty() ? damaged : ImageOf({cells[0], cells[1], {7, 9, put.bytes}}));
    }
}

TEST(RowImageTest, AValueAppendedStraightToTheImageIsItsEncodedCell) {
    const Locale locale(Locale::Type::kEnglish);
    // The first value has nothing set. If a value encodes to no bytes, AppendValue must return
    // false and leave the image alone, since an empty cell would count as damage.
    std::vector<DBData> values(1);
    // Lengths on both sides of those at which the cell's length takes a second byte, in ASCII and beyond it.
    for (const size_t length : {1, 126, 127, 128, 300, 70'000}) {
        values.emplace_back().SetAsText(std::u16string(length, u'a'), locale);
        values.emplace_back().SetAsText(std::u16string(length, u'\u00E9'), locale);
    }
    values.emplace_back().SetAsNumber(FixPt(-12.5));
    values.emplace_back().SetDateTime(DateTime::FromDays(739'000), DBDataType::kDate);
    const std::string before = ImageOf(CellsOfEveryShape());
    for (const StoredCell& shape : CellsOfEveryShape()) {
        for (size_t which = 0; which < values.size(); ++which) {
            SCOPED_TRACE(std::to_string(shape.field) + " " + std::to_string(shape.repetition) + " " +
                         std::to_string(which));
            std::string encoded;
            RowImage::Encode(values[which], encoded);
            std::string expected = before;
            if (!encoded.empty()) RowImage::Append(expected, {shape.field, shape.repetition, encoded});
            std::string image = before;
            EXPECT_EQ(RowImage::AppendValue(image, shape.field, shape.repetition, values[which]), !encoded.empty());
            EXPECT_EQ(image, expected);
        }
    }
}

TEST(RowImageTest, EmptyCellsAreDamage) {
    // The lengths are given because a string made from the literal alone would stop at its zero
    // byte.
    for (const std::string& image : {std::string("\x02\x00", 2), std::string("\x03\x02\x00", 3)}) {
        std::string_view rest = image;
        Cell cell;
        EXPECT_FALSE(RowImage::TakeCell(rest, cell));
        EXPECT_EQ(rest.size(), image.size());
    }
}

}  // namespace
}  // namespace Zelto::Test
