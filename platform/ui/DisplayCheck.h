#pragma once
// Whether the window system's display answers, asked before the toolkit starts: the toolkit
// aborts the process when it cannot open its display, so the question must come first.

#include <stdexcept>
#include <string>

// The display the window would be shown on cannot be opened; the message names it.
class ENoDisplay : public std::runtime_error {
public:
    explicit ENoDisplay(const std::string& message) : std::runtime_error(message) {}
};

// Raises ENoDisplay when the toolkit would use an X display here and that display does not
// answer. Other window systems are left to the toolkit.
void RequireDisplay();
