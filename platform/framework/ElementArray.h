#pragma once
// The growable array behind CStringArray and CUIntArray. Indices are checked: an index outside
// the array throws CInvalidArgException, as does a negative size or count.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/framework/Exceptions.h"
#include "platform/framework/Object.h"
#include "platform/win/BaseTypes.h"

// The source of the arrays' revisions: no two states of any arrays share one.
inline std::uint64_t NextElementArrayRevision() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

template <typename Element>
class CElementArray : public CObject {
public:
    CElementArray() = default;
    CElementArray(const CElementArray&) = delete;
    CElementArray& operator=(const CElementArray&) = delete;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(elements.size()); }
    // Changes with every change of the array, and with every access that could make one (an
    // element or the data handed out for writing): what is kept beside the array knows when it
    // is stale.
    std::uint64_t Revision() const { return revision; }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return elements.empty(); }

    // New elements are default values; growBy is accepted for compatibility, the storage grows
    // geometrically anyway.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
        (void)growBy;
        if (newSize < 0)
            ThrowInvalidArgException();
        Changed();
        elements.resize(static_cast<std::size_t>(newSize));
    }
    void FreeExtra() { elements.shrink_to_fit(); }

    const Element& GetAt(INT_PTR index) const { return elements[Checked(index)]; }
    Element& ElementAt(INT_PTR index) {
        Changed();
        return elements[Checked(index)];
    }
    void SetAt(INT_PTR index, const Element& value) {
        Changed();
        elements[Checked(index)] = value;
    }
    const Element& operator[](INT_PTR index) const { return GetAt(index); }
    Element& operator[](INT_PTR index) { return ElementAt(index); }
    const Element* GetData() const { return elements.data(); }
    Element* GetData() {
        Changed();
        return elements.data();
    }

    // The index of the new element.
    INT_PTR Add(const Element& value) {
        Changed();
        elements.push_back(value);
        return GetSize() - 1;
    }
    // Grows the array when the index is past its end.
    void SetAtGrow(INT_PTR index, const Element& value) {
        if (index < 0)
            ThrowInvalidArgException();
        Changed();
        Element copy(value); // the value may be one of the elements that growing moves
        if (index >= GetSize())
            elements.resize(static_cast<std::size_t>(index) + 1);
        elements[static_cast<std::size_t>(index)] = std::move(copy);
    }
    // Inserting past the end grows the array with default values up to the index.
    void InsertAt(INT_PTR index, const Element& value, INT_PTR count = 1) {
        if (index < 0 || count < 0)
            ThrowInvalidArgException();
        Changed();
        Element copy(value);
        if (index > GetSize())
            elements.resize(static_cast<std::size_t>(index));
        elements.insert(elements.begin() + index, static_cast<std::size_t>(count), copy);
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1) {
        if (index < 0 || count < 0 || index + count > GetSize())
            ThrowInvalidArgException();
        Changed();
        elements.erase(elements.begin() + index, elements.begin() + index + count);
    }
    void RemoveAll() {
        Changed();
        elements.clear();
    }
    void Copy(const CElementArray& source) {
        Changed();
        if (&source != this)
            elements = source.elements;
    }
    // The index of the first appended element.
    INT_PTR Append(const CElementArray& source) {
        Changed();
        const INT_PTR first = GetSize();
        if (&source == this) {
            elements.reserve(elements.size() * 2);
            std::copy_n(elements.begin(), first, std::back_inserter(elements));
        } else {
            elements.insert(elements.end(), source.elements.begin(), source.elements.end());
        }
        return first;
    }

private:
    std::size_t Checked(INT_PTR index) const {
        if (index < 0 || index >= GetSize())
            ThrowInvalidArgException();
        return static_cast<std::size_t>(index);
    }

    void Changed() { revision = NextElementArrayRevision(); }

    std::vector<Element> elements;
    std::uint64_t revision = NextElementArrayRevision();
};
