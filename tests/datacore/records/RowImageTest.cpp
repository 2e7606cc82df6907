#include <gtest/gtest.h>

#include <vector>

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
        EXPECT_EQ(rest.size(), length - end) << length;
    }
}

TEST(RowImageTest, FindsEachCellWhereverTheSearchStarts) {
    const std::vector<StoredCell> cells = CellsOfEveryShape();
    const std::string image = ImageOf(cells);
    for (size_t before = 0; before < cells.size(); before += 7) {
        for (const StoredCell& wanted : cells) {
            size_t hint = 0;
            RowImage::Find(image, cells[before].field, cells[before].repetition, hint);
            EXPECT_EQ(RowImage::Find(image, wanted.field, wanted.repetition, hint), wanted.bytes);
        }
    }
    size_t hint = image.size();
    EXPECT_EQ(RowImage::Find(image, 64, 3, hint), "");
    EXPECT_EQ(RowImage::Find(std::string_view(image).substr(0, 40), 1, 1, hint), cells[0].bytes);
}

TEST(RowImageTest, EmptyCellsAreDamage) {
    for (const std::string& image : {std::string("\x02\x00", 2), std::string("\x03\x02\x00", 3)}) {
        std::string_view rest = image;
        Cell cell;
        EXPECT_FALSE(RowImage::TakeCell(rest, cell));
        EXPECT_EQ(rest.size(), image.size());
    }
}

}  // namespace
}  // namespace Zelto::Test
