#pragma once
// Writability as the permission bits grant it to this process, checked in the kernel's order:
// owner, then group, then others; the superuser may write anything. Access control lists and
// read-only mounts are not seen, as a permission column does not show them. The file status
// query and the namespace's attributes share this rule, so both say the same of an item.

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

// The caller's credentials, taken once: a file manager does not change them while it runs, and
// asking the kernel per item would cost more than the status itself.
struct CallerCredentials {
    uid_t user = ::geteuid();
    gid_t group = ::getegid();
    std::vector<gid_t> groups = SupplementaryGroups();

    static std::vector<gid_t> SupplementaryGroups() {
        const int count = ::getgroups(0, nullptr);
        std::vector<gid_t> list(count > 0 ? count : 0);
        const int taken =
            list.empty() ? 0 : ::getgroups(static_cast<int>(list.size()), list.data());
        list.resize(taken > 0 ? taken : 0);
        return list;
    }
};

inline const CallerCredentials& CallerCredentialsOnce() {
    static const CallerCredentials credentials;
    return credentials;
}

inline bool ModeGrantsCallerWrite(uid_t owner, gid_t group, mode_t mode) {
    const CallerCredentials& caller = CallerCredentialsOnce();
    if (caller.user == 0)
        return true;
    if (owner == caller.user)
        return (mode & S_IWUSR) != 0;
    if (group == caller.group ||
        std::find(caller.groups.begin(), caller.groups.end(), group) != caller.groups.end())
        return (mode & S_IWGRP) != 0;
    return (mode & S_IWOTH) != 0;
}
