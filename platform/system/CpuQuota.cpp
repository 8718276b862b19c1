/*
 * Walks the folders of the process's groups, turns each one's quota and period into a number of
 * CPUs and keeps the smallest. GroupShare chooses the files by hierarchy version, and both formats
 * end in Share. A missing, malformed or non-positive number means no share from that group, and
 * the remaining groups still decide.
 */
#include "CpuQuota.h"

#include "KernelText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace CpuQuota {

namespace {

using KernelText::Trim;

std::optional<std::int64_t> ParseInteger(std::string_view text)
{
    text = Trim(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number: "100x" stops at the x and gives nullopt, as does a value
    // beyond 64 bits. A minus sign is accepted, so -1 parses and is left for the callers to judge.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> Share(std::optional<std::int64_t> quota, std::optional<std::int64_t> period)
{
    // Refusing a zero period also keeps the division below from giving infinity.
    if (!quota || !period || *quota <= 0 || *period <= 0)
        return std::nullopt;
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

// The share one group at the folder sets, if any.
std::optional<double> GroupShare(const Cgroups::TTextReader& read, const Cgroups::TGroupFolder& group)
{
    if (group.Version == 2) {
        const auto text = read(group.Folder + "/cpu.max");
        return text ? ParseCpuMax(*text) : std::nullopt;
    }
    // A group without a quota (-1) sets no share whatever its period, which is then not read.
    const auto quotaText = read(group.Folder + "/cpu.cfs_quota_us");
    const auto quota = quotaText ? ParseInteger(*quotaText) : std::nullopt;
    if (!quota || *quota <= 0)
        return std::nullopt;
    const auto period = read(group.Folder + "/cpu.cfs_period_us");
    return period ? Share(quota, ParseInteger(*period)) : std::nullopt;
}

} // namespace

std::optional<double> ParseCpuMax(std::string_view text)
{
    text = Trim(text);
    const auto space = text.find(' ');
    if (space == std::string_view::npos || text.substr(0, space) == "max")
        return std::nullopt;
    return Share(ParseInteger(text.substr(0, space)), ParseInteger(text.substr(space + 1)));
}

std::optional<double> ParseCfsQuota(std::string_view quota, std::string_view period)
{
    return Share(ParseInteger(quota), ParseInteger(period));
}

std::optional<int> AllowedCpus(const Cgroups::TTextReader& read)
{
    std::optional<double> least;
    // The first share found becomes the starting minimum through value_or.
    for (const Cgroups::TGroupFolder& group : Cgroups::ProcessGroupFolders(read, "cpu"))
        if (const auto share = GroupShare(read, group))
            least = std::min(least.value_or(*share), *share);
    if (!least)
        return std::nullopt;
    // Rounded up, so a partial CPU still counts: 150000 / 100000 is 1.5 and gives 2.
    return std::max(1, static_cast<int>(std::ceil(*least)));
}

std::optional<int> AllowedCpus()
{
    return AllowedCpus(Cgroups::ReadTextFile);
}

} // namespace CpuQuota
