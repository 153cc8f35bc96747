#pragma once
// A stable sort that spends as few calls of the comparison as it can. The views sort through the
// caller's callback, which is far dearer than moving a key, so this trades moves for calls: short
// runs are sorted by binary insertion, then merged pairwise through a buffer of half the size. An
// ascending (or strictly descending) start is found first and kept, so sorting a sorted list, or
// reversing it, costs one call per element. When the rest after that start is ascending too (a
// sorted list with new elements put in front, as a list view gets rows added at the top), the
// two runs are merged once; a short start is placed by binary search in the longer run.
//
// `less(a, b)` says whether a goes strictly before b. Equal elements keep their order. At most
// about n log2 n calls, and n more when a late descent ends the look at the rest; no call is
// made with an element and itself.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace stable_sort_detail {

// Longer runs would cost more moves than the calls they save are worth.
inline constexpr std::size_t kInsertionRun = 32;

template <typename T, typename Less>
class Sorter {
public:
    Sorter(std::span<T> items, Less& less) : items(items), less(less) {}

    void Run() {
        const std::size_t count = items.size();
        if (count < 2)
            return;
        sortedPrefix = FindSortedPrefix();
        if (sortedPrefix == count)
            return;
        if (AscendingFrom(sortedPrefix)) {
            buffer.resize(sortedPrefix);
            MergeTwoRuns(sortedPrefix);
            return;
        }
        buffer.resize(count / 2);
        Sort(0, count);
    }

private:
    // Length of the sorted start. A strictly descending start is reversed in place; one with
    // equal neighbours could not be reversed without breaking their order.
    std::size_t FindSortedPrefix() {
        const std::size_t count = items.size();
        std::size_t end = 1;
        if (less(items[1], items[0])) {
            end = 2;
            while (end < count && less(items[end], items[end - 1]))
                ++end;
            std::reverse(items.begin(), items.begin() + end);
            return end;
        }
        end = 2;
        while (end < count && !less(items[end], items[end - 1]))
            ++end;
        return end;
    }

    // Whether the elements from `start` on are ascending. The calls go along the elements, each
    // with the previous call's first element as its second, as the sorted start's did.
    bool AscendingFrom(std::size_t start) {
        for (std::size_t next = start + 1; next < items.size(); ++next)
            if (less(items[next], items[next - 1]))
                return false;
        return true;
    }

    // Merges the sorted start [0, middle) with the ascending rest. A start much shorter than
    // the rest has each element placed by binary search in what is left of the rest.
    void MergeTwoRuns(std::size_t middle) {
        const std::size_t last = items.size();
        const std::size_t rightCount = last - middle;
        if (middle * static_cast<std::size_t>(std::bit_width(rightCount)) >= middle + rightCount) {
            Merge(0, middle, last);
            return;
        }
        if (!less(items[middle], items[middle - 1]))
            return;
        std::copy(items.begin(), items.begin() + middle, buffer.begin());
        std::size_t right = middle;
        std::size_t out = 0;
        for (std::size_t left = 0; left < middle; ++left) {
            // The first element of the rest that does not go before this one: ties keep the
            // start's element first.
            std::size_t low = right;
            std::size_t length = last - right;
            while (length > 0) {
                const std::size_t half = length / 2;
                if (less(items[low + half], buffer[left])) {
                    low += half + 1;
                    length -= half + 1;
                } else {
                    length = half;
                }
            }
            out = static_cast<std::size_t>(
                std::copy(items.begin() + right, items.begin() + low, items.begin() + out) -
                items.begin());
            right = low;
            items[out++] = buffer[left];
        }
    }

    void Sort(std::size_t first, std::size_t last) {
        if (last <= sortedPrefix)
            return;
        if (last - first <= kInsertionRun) {
            InsertionSort(first, last);
            return;
        }
        const std::size_t middle = first + (last - first) / 2;
        Sort(first, middle);
        Sort(middle, last);
        Merge(first, middle, last);
    }

    void InsertionSort(std::size_t first, std::size_t last) {
        const std::size_t start = std::max(first + 1, std::min(sortedPrefix, last));
        // After an element that stayed at the end, try the end first: an ascending stretch then
        // costs one call an element, and a random one rarely pays the extra call.
        bool appending = true;
        for (std::size_t next = start; next < last; ++next) {
            const T moving = items[next];
            std::size_t end = next;
            if (appending) {
                if (!less(moving, items[next - 1]))
                    continue;
                end = next - 1;
            }
            // The first place whose element goes after `moving`: after all its equals.
            std::size_t low = first;
            std::size_t length = end - first;
            while (length > 0) {
                const std::size_t half = length / 2;
                if (less(moving, items[low + half])) {
                    length = half;
                } else {
                    low += half + 1;
                    length -= half + 1;
                }
            }
            appending = low == next;
            if (appending)
                continue;
            std::copy_backward(items.begin() + low, items.begin() + next, items.begin() + next + 1);
            items[low] = moving;
        }
    }

    void Merge(std::size_t first, std::size_t middle, std::size_t last) {
        // Already in order: the left run's last does not go after the right run's first.
        if (!less(items[middle], items[middle - 1]))
            return;
        const std::size_t leftCount = middle - first;
        std::copy(items.begin() + first, items.begin() + middle, buffer.begin());
        std::size_t left = 0;
        std::size_t right = middle;
        std::size_t out = first;
        while (left < leftCount && right < last) {
            // Ties take the left element, which came first.
            if (less(items[right], buffer[left]))
                items[out++] = items[right++];
            else
                items[out++] = buffer[left++];
        }
        // What is left of the right run already lies in its place.
        std::copy(buffer.begin() + left, buffer.begin() + leftCount, items.begin() + out);
    }

    std::span<T> items;
    Less& less;
    std::vector<T> buffer;
    std::size_t sortedPrefix = 0;
};

} // namespace stable_sort_detail

template <typename T, typename Less>
void StableSort(std::span<T> items, Less less) {
    // Elements are copied freely; a comparison that throws may leave some copied twice.
    static_assert(std::is_nothrow_copy_constructible_v<T> && std::is_nothrow_copy_assignable_v<T>);
    stable_sort_detail::Sorter<T, Less>(items, less).Run();
}

template <typename T, typename Less>
void StableSort(std::vector<T>& items, Less less) {
    StableSort(std::span<T>(items), std::move(less));
}
