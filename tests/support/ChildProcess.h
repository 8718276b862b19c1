#pragma once
// Running part of a test in a forked child: for process-wide settings (limits, users, signals)
// that must not touch the test program itself.

#include <functional>

#include <sys/types.h>

// The unprivileged account Debian always has.
inline constexpr uid_t NobodyId = 65534;
inline constexpr gid_t NoGroupId = 65534;

// Runs body in a forked child and returns its exit status; an exception gives 101, and -1
// means a signal ended the child.
int RunInChild(const std::function<int()>& body);

// In a child: gives up root for the user nobody, so that permissions apply as to anyone.
// Does nothing when not root; returns false when the switch fails.
bool BecomeOrdinaryUser();
