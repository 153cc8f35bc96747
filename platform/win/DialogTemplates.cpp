/*
 * Keeps a process-wide map from 16-bit ids to dialog templates, which it refers to without owning
 * them; registering null removes an id, and lookups accept only an integer id carried in the name
 * pointer.
 */
#include <map>

#include "platform/win/DialogApi.h"

namespace {

std::map<WORD, const DialogTemplate*>& Templates() {
    static std::map<WORD, const DialogTemplate*> templates;
    return templates;
}

} // namespace

void RegisterDialogResource(WORD id, const DialogTemplate* dialogTemplate) {
    if (dialogTemplate)
        Templates()[id] = dialogTemplate;
    else
        Templates().erase(id);
}

const DialogTemplate* FindDialogResource(HINSTANCE /*instance*/, LPCWSTR name) {
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    auto found = Templates().find(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    return found == Templates().end() ? nullptr : found->second;
}

// The map's order makes the ids ascending and unique.
std::vector<WORD> DialogResourceIds() {
    std::vector<WORD> ids;
    for (const auto& [id, dialogTemplate] : Templates())
        ids.push_back(id);
    return ids;
}
