#include "platform/comctl/ListRows.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

size_t BlockSize(uint32_t count, uint32_t units) {
    return sizeof(uint32_t) * (1 + count) + sizeof(char16_t) * units;
}

const char16_t* UnitsOf(const uint32_t* block) {
    return reinterpret_cast<const char16_t*>(block + 1 + block[0]);
}

} // namespace

ListCellTexts::~ListCellTexts() {
    ::operator delete(block);
}

ListCellTexts& ListCellTexts::operator=(ListCellTexts&& other) noexcept {
    if (this != &other) {
        ::operator delete(block);
        block = other.block;
        other.block = nullptr;
    }
    return *this;
}

std::u16string_view ListCellTexts::Text(int subItem) const {
    if (subItem < 0 || static_cast<uint32_t>(subItem) >= Count())
        return {};
    const uint32_t* ends = block + 1;
    const uint32_t start = subItem == 0 ? 0 : ends[subItem - 1];
    return {UnitsOf(block) + start, ends[subItem] - start};
}

void ListCellTexts::SetText(int subItem, std::u16string_view text) {
    if (subItem < 0)
        return;
    const uint32_t oldCount = Count();
    const auto index = static_cast<uint32_t>(subItem);
    if (index >= oldCount && text.empty())
        return;
    const uint32_t count = std::max(oldCount, index + 1);
    std::vector<std::u16string_view> texts(count);
    for (uint32_t i = 0; i < oldCount; ++i)
        texts[i] = Text(static_cast<int>(i));
    texts[index] = text;
    // Trailing empty texts take no room.
    uint32_t used = count;
    while (used > 0 && texts[used - 1].empty())
        --used;
    if (used == 0) {
        ::operator delete(block);
        block = nullptr;
        return;
    }
    uint32_t units = 0;
    for (uint32_t i = 0; i < used; ++i)
        units += static_cast<uint32_t>(texts[i].size());
    auto* fresh = static_cast<uint32_t*>(::operator new(BlockSize(used, units)));
    fresh[0] = used;
    auto* out = reinterpret_cast<char16_t*>(fresh + 1 + used);
    uint32_t end = 0;
    for (uint32_t i = 0; i < used; ++i) {
        std::copy(texts[i].begin(), texts[i].end(), out + end);
        end += static_cast<uint32_t>(texts[i].size());
        fresh[1 + i] = end;
    }
    ::operator delete(block);
    block = fresh;
}

size_t ListCellTexts::BlockBytes() const {
    if (!block)
        return 0;
    return BlockSize(block[0], block[block[0]]);
}
