#include "TWorkers.h"

// The thread count as a user gives it, apart from the threads themselves, so that a command line
// can be checked without linking the thread library.

#include "PrintableText.h"

#include <charconv>
#include <cstdlib>

std::optional<int> TWorkers::ParseCount(std::string_view text)
{
    int count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || count < 1 || count > MaxCount)
        return std::nullopt;
    return count;
}

std::optional<std::string> TWorkers::CountProblem(std::string_view name, std::string_view text)
{
    if (ParseCount(text))
        return std::nullopt;
    return std::string(name) + " needs a whole number from 1 to " + std::to_string(MaxCount) + ", not "
        + QuotedText(text);
}

std::optional<std::string> TWorkers::SettingProblem()
{
    const char* text = std::getenv(SettingName);
    return text ? CountProblem(SettingName, text) : std::nullopt;
}
