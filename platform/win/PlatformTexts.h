#pragma once
// Internal to platform/win: the texts the platform shows of its own (the namespace's names, the
// items' menu and their Properties dialog, type names without MIME data) and their translations.

#include <span>

#include "platform/win/LanguageTables.h"

struct PlatformLanguageTable {
    const char* language;
    std::span<const TranslatedText> texts;
};

std::span<const LPCWSTR> PlatformTexts();
std::span<const PlatformLanguageTable> PlatformLanguageTables();
