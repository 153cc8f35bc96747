/*
 * Answers from a kept set, refilled first when it no longer fits the request.
 */
#include "platform/framework/StringArrayLookup.h"

bool StringArrayLookup::Contains(const CStringArray& strings, LPCWSTR name, NameMatching matching) {
    // Only one array is remembered, so alternating between two refills the set at every switch.
    if (array != &strings || revision != strings.Revision() || set.Matching() != matching) {
        set.Reset(matching);
        set.Reserve(static_cast<std::size_t>(strings.GetSize()));
        for (INT_PTR index = 0; index < strings.GetSize(); ++index)
            set.Add(strings[index]);
        array = &strings;
        revision = strings.Revision();
    }
    return set.Contains(name);
}
