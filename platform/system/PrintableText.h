#pragma once
// Names and values as they are printed for a terminal. A control character (a newline, an escape,
// any other C0 or C1 control, DEL) would break a line or steer the terminal: text holding one is
// written the way a shell reads it back, $'...' with backslash escapes. Other text is left alone.

#include <string>
#include <string_view>

// The text itself, or $'...' when it holds a control character.
std::string PrintableText(std::string_view text);

// The text in double quotes, or $'...' when it holds a control character.
std::string QuotedText(std::string_view text);
