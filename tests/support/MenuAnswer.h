#pragma once
// Answers every TrackPopupMenu in the user's place for the object's lifetime: records each
// menu's item texts, position and owner, runs what the test wants done while the menu is open,
// then picks the item with the chosen text (none: the menu is dismissed).

#include <functional>
#include <string>
#include <vector>

#include "platform/win/MenuApi.h"

class MenuAnswer {
public:
    explicit MenuAnswer(std::u16string choice = {}) : choice(std::move(choice)) {
        previous = SetMenuTrackingHook([this](HMENU menu, POINT at, HWND by) -> UINT {
            ++shown;
            position = at;
            owner = by;
            texts.clear();
            UINT command = 0;
            for (int index = 0; index < GetMenuItemCount(menu); ++index) {
                WCHAR text[64] = {};
                GetMenuStringW(menu, static_cast<UINT>(index), text, 64, MF_BYPOSITION);
                texts.emplace_back(text);
                if (!this->choice.empty() && this->choice == text)
                    command = GetMenuItemID(menu, index);
            }
            defaultCommand = GetMenuDefaultItem(menu, FALSE, 0);
            if (whileOpen)
                whileOpen();
            chosen = this->choice == u"(default)" ? defaultCommand : command;
            return chosen;
        });
    }
    ~MenuAnswer() { SetMenuTrackingHook(std::move(previous)); }
    MenuAnswer(const MenuAnswer&) = delete;
    MenuAnswer& operator=(const MenuAnswer&) = delete;

    // The text of the item to pick; "(default)" picks the default item; empty dismisses.
    std::u16string choice;
    std::function<void()> whileOpen;

    int shown = 0;
    POINT position{};
    HWND owner = nullptr;
    std::vector<std::u16string> texts; // of the last menu; separators are ""
    UINT defaultCommand = 0;
    UINT chosen = 0;

private:
    MenuTrackingHook previous;
};
