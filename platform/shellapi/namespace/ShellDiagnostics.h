#pragma once
// Test support: every shell object (folders, enumerators, context menus) is counted while it
// lives, so tests can show that all references were given back.

long LiveShellObjects();

// Base of every shell object class; counts the instance for as long as it lives.
class CountedShellObject {
public:
    CountedShellObject();
    CountedShellObject(const CountedShellObject&);
    CountedShellObject& operator=(const CountedShellObject&) = default;
    ~CountedShellObject();
};
