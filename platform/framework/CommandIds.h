#pragma once
// Command ids of the framework's standard commands.

#include "platform/win/BaseTypes.h"

// Help: routed to the application object's help handler.
inline constexpr UINT ID_HELP = 57670;
