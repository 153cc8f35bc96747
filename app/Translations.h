#pragma once
// The program's texts in the languages it ships besides English, registered with its resources.
// Each table translates every text of the string table and the dialog templates; the build
// checks that (app/TranslationCheck.cpp).

#include <span>

#include "platform/win/LanguageTables.h"

std::span<const TranslatedText> GermanTexts();
