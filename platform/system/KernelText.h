/*
 * Cuts text into views without copying characters: ForEachLine hands out lines, SplitFields cuts
 * at a separator, and SplitWords and ListContains build on SplitFields. The views point into the
 * caller's text, which must outlive them.
 */
#pragma once
// Reading the kernel's small text files (/proc, cgroup files): lines, words, numbers.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KernelText {

inline std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Takes the leading digits and ignores what follows, so "12x" gives 12; a caller that needs the
// whole text to be a number must check that itself. A minus sign or an overflow gives nullopt.
inline std::optional<std::uint64_t> ParseNumber(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data())
        return std::nullopt;
    return value;
}

// Calls visit on each line of the text, without its line break; stops when visit returns true.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = text.substr(0, end);
        if (visit(line))
            return;
        // Without this return, npos + 1 would wrap to 0, nothing would be removed and the loop
        // would not end.
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

inline std::vector<std::string_view> SplitFields(std::string_view line, char separator)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const auto end = line.find(separator, start);
        // For the last field end is npos, and substr clamps the oversized count to the end of the
        // line.
        fields.push_back(line.substr(start, end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

// Runs of spaces count as one separator, but a tab stays part of its word.
inline std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    for (auto word : SplitFields(line, ' '))
        if (!word.empty())
            words.push_back(word);
    return words;
}

// Compares whole items: "cpu" is in "cpu,cpuacct" but not in "cpuacct".
inline bool ListContains(std::string_view commaList, std::string_view item)
{
    const auto items = SplitFields(commaList, ',');
    return std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace KernelText
