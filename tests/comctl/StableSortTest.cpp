// The views' stable sort: the same order as std::stable_sort, with fewer calls of the comparison.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/comctl/StableSort.h"

namespace {

struct Element {
    int key;
    uint32_t origin; // position before sorting, to tell equal keys apart
};

bool operator==(const Element& a, const Element& b) {
    return a.key == b.key && a.origin == b.origin;
}

enum class Shape { Random, Ascending, Descending, DescendingWithTies, Sawtooth, PipeOrgan };

std::vector<Element> MakeInput(size_t count, int keyRange, Shape shape, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Element> elements(count);
    for (size_t index = 0; index < count; ++index) {
        const int position = static_cast<int>(index);
        int key = 0;
        switch (shape) {
        case Shape::Random:
            key = static_cast<int>(random() % static_cast<uint32_t>(keyRange));
            break;
        case Shape::Ascending:
            key = position;
            break;
        case Shape::Descending:
            key = static_cast<int>(count) - position;
            break;
        case Shape::DescendingWithTies:
            key = (static_cast<int>(count) - position) / 3;
            break;
        case Shape::Sawtooth:
            key = position % 40;
            break;
        case Shape::PipeOrgan:
            key = std::min(position, static_cast<int>(count) - position);
            break;
        }
        elements[index] = {key, static_cast<uint32_t>(index)};
    }
    return elements;
}

// Sorts a copy by key with StableSort, counting the calls; fails on a call with one element
// twice.
std::vector<Element> SortCounting(std::vector<Element> elements, long& calls) {
    calls = 0;
    StableSort(elements, [&calls](const Element& a, const Element& b) {
        ++calls;
        EXPECT_NE(a.origin, b.origin) << "an element compared with itself";
        return a.key < b.key;
    });
    return elements;
}

std::vector<Element> StandardSorted(std::vector<Element> elements, long& calls) {
    calls = 0;
    std::stable_sort(elements.begin(), elements.end(),
                     [&calls](const Element& a, const Element& b) {
                         ++calls;
                         return a.key < b.key;
                     });
    return elements;
}

TEST(StableSortTest, GivesStableSortsOrderForEverySizeShapeAndAmountOfTies) {
    const std::vector<size_t> sizes{0, 1, 2, 3, 7, 31, 32, 33, 64, 65, 1000, 5000};
    const std::vector<Shape> shapes{Shape::Random,     Shape::Ascending,
                                    Shape::Descending, Shape::DescendingWithTies,
                                    Shape::Sawtooth,   Shape::PipeOrgan};
    for (const size_t size : sizes) {
        // From nearly all equal to nearly all distinct.
        for (const int keyRange : {1, 3, 10, static_cast<int>(size / 3) + 1, 1 << 30}) {
            for (const Shape shape : shapes) {
                for (uint32_t seed = 1; seed <= (shape == Shape::Random ? 4u : 1u); ++seed) {
                    const std::vector<Element> input = MakeInput(size, keyRange, shape, seed);
                    long calls = 0;
                    long standardCalls = 0;
                    const std::vector<Element> sorted = SortCounting(input, calls);
                    ASSERT_EQ(sorted, StandardSorted(input, standardCalls))
                        << "size " << size << ", keys below " << keyRange << ", shape "
                        << static_cast<int>(shape) << ", seed " << seed;
                    // Worst case n log2 n, whatever the input.
                    const double bound = size < 2 ? 0.0 : size * std::ceil(std::log2(size));
                    EXPECT_LE(calls, bound)
                        << "size " << size << ", shape " << static_cast<int>(shape);
                }
            }
        }
    }
}

TEST(StableSortTest, RandomDistinctKeysTakeFewerCallsThanTheStandardSort) {
    constexpr size_t kCount = 20000;
    std::vector<Element> input(kCount);
    std::mt19937 random(20000);
    std::vector<int> keys(kCount);
    for (size_t index = 0; index < kCount; ++index)
        keys[index] = static_cast<int>(index);
    std::shuffle(keys.begin(), keys.end(), random);
    for (size_t index = 0; index < kCount; ++index)
        input[index] = {keys[index], static_cast<uint32_t>(index)};

    long calls = 0;
    long standardCalls = 0;
    EXPECT_EQ(SortCounting(input, calls), StandardSorted(input, standardCalls));
    EXPECT_LT(calls, standardCalls);
    // log2(n!)/n is about 12.9 here; no comparison sort does better on average.
    EXPECT_LT(static_cast<double>(calls) / kCount, 13.5) << calls;
}

TEST(StableSortTest, ASortedOrReversedListCostsOneCallPerElement) {
    constexpr size_t kCount = 5000;
    for (const Shape shape : {Shape::Ascending, Shape::Descending}) {
        const std::vector<Element> input = MakeInput(kCount, 0, shape, 1);
        long calls = 0;
        long standardCalls = 0;
        EXPECT_EQ(SortCounting(input, calls), StandardSorted(input, standardCalls));
        EXPECT_EQ(calls, static_cast<long>(kCount) - 1) << static_cast<int>(shape);
    }
}

TEST(StableSortTest, AscendingStretchesCostFewerCallsThanTheStandardSort) {
    // Numbers in the order of their decimal texts, as a folder lists names bytewise, to be put in
    // numeric order: short ascending stretches.
    constexpr int kCount = 10000;
    std::vector<std::string> texts;
    for (int number = 0; number < kCount; ++number)
        texts.push_back(std::to_string(number));
    std::sort(texts.begin(), texts.end());
    std::vector<Element> input;
    for (const std::string& text : texts)
        input.push_back({std::stoi(text), static_cast<uint32_t>(input.size())});
    long calls = 0;
    long standardCalls = 0;
    EXPECT_EQ(SortCounting(input, calls), StandardSorted(input, standardCalls));
    EXPECT_LT(calls, standardCalls);
}

TEST(StableSortTest, AnInconsistentComparisonStillLeavesEveryElementOnce) {
    // A caller's callback may answer anything; the sort must stay in bounds and lose nothing.
    for (const size_t size : {2u, 33u, 1000u}) {
        std::vector<Element> elements = MakeInput(size, 1 << 30, Shape::Random, 7);
        std::mt19937 answers(static_cast<uint32_t>(size));
        StableSort(elements, [&answers](const Element&, const Element&) { return answers() & 1; });
        std::vector<uint32_t> origins;
        for (const Element& element : elements)
            origins.push_back(element.origin);
        std::sort(origins.begin(), origins.end());
        for (size_t index = 0; index < size; ++index)
            ASSERT_EQ(origins[index], index);
    }
}

// A sorted list with new elements put in front, as a list view gets rows added at its top: the
// rest is checked along once and the two runs merged, the new ones placed by binary search
// (distinct keys, as names are; with ties the order is checked only).
TEST(StableSortTest, NewElementsInFrontOfASortedRestAreMergedIn) {
    constexpr size_t kRest = 5000;
    for (const size_t added : {1u, 2u, 10u, 300u, 2500u, 5000u}) {
        for (const int keyRange : {7, 1 << 30}) {
            std::mt19937 random(static_cast<uint32_t>(added));
            std::vector<Element> input;
            for (size_t index = 0; index < added; ++index)
                input.push_back({static_cast<int>(random() % static_cast<uint32_t>(keyRange)),
                                 static_cast<uint32_t>(input.size())});
            // Put in front in reverse order, as insertions at the top leave them.
            std::stable_sort(input.begin(), input.end(),
                             [](const Element& a, const Element& b) { return a.key > b.key; });
            std::vector<int> rest;
            for (size_t index = 0; index < kRest; ++index)
                rest.push_back(static_cast<int>(random() % static_cast<uint32_t>(keyRange)));
            std::sort(rest.begin(), rest.end());
            for (const int key : rest)
                input.push_back({key, static_cast<uint32_t>(input.size())});

            long calls = 0;
            long standardCalls = 0;
            ASSERT_EQ(SortCounting(input, calls), StandardSorted(input, standardCalls))
                << added << " added, keys below " << keyRange;
            if (keyRange < static_cast<int>(kRest))
                continue; // ties end a descending start early: an ordinary sort follows
            // The descending start may take the rest's first element along.
            const double start = static_cast<double>(added + 1);
            const double placing =
                std::min(start + kRest, start * std::ceil(std::log2(kRest + 1.0)));
            EXPECT_LE(calls, static_cast<long>(start + kRest + placing)) << added << " added";
        }
    }
}

} // namespace
