// Numbers and plain text are made for every value of a large import, so they may allocate no more than the standard
// string that holds the characters.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "basekit/number/FixPt.h"
#include "basekit/text/Text.h"

namespace {

std::atomic<bool> gCounting = false;
std::atomic<int> gAllocations = 0;

}  // namespace

// Replaces allocation for the whole test program, so an allocation by any thread while gCounting
// is set is counted. malloc may return null for a size of zero, which here would pass for
// exhausted memory, so one byte is asked for instead. Both deletes must release with free to
// match.
void* operator new(std::size_t size) {
    if (gCounting) ++gAllocations;
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace Zelto {
namespace {

/// The allocations that `work` makes.
template <class Work>
int CountAllocations(Work work) {
    gAllocations = 0;
    gCounting = true;
    work();
    gCounting = false;
    return gAllocations;
}

TEST(AllocationTest, NumbersOfSixtyFourBitsUseNoHeap) {
    const Locale english(Locale::Type::kEnglish);
    unistring shown;
    // Reserved before the count starts, so that the result's own buffer does not add to it.
    shown.reserve(64);
    EXPECT_EQ(CountAllocations([&] {
                  FixPt sum(u"-12345678.25", english);
                  // 987654321 * 7 / 4 is 1728395061.75, and with -12345678.25 added 1716049383.5,
                  // which one decimal place holds exactly.
                  sum += FixPt(u"987654321", english) * FixPt(7) / FixPt(4);
                  sum.Round(1);
                  sum.GetText(shown, english);
              }),
              0);
    EXPECT_EQ(shown, u"1716049383.5");
}

TEST(AllocationTest, PlainTextAllocatesOnlyWhereAStringWould) {
    const std::u16string row = u"a value that is too long to be held inside the string object itself";
    const int byString = CountAllocations([&] {
        std::u16string characters(row);
        characters += u'!';
        std::u16string part = characters.substr(2, 5);
    });
    // With a baseline of zero the comparison below would no longer involve text that needs the
    // heap.
    ASSERT_GT(byString, 0);
    EXPECT_EQ(CountAllocations([&] {
                  // The copy of `row` is counted here as it is in the baseline.
                  Text text{unistring(row)};
                  text.Append(u'!');
                  unistring part;
                  text.Get(part, 2, 5);
              }),
              byString);
}

}  // namespace
}  // namespace Zelto
