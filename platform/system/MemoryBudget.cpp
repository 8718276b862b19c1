#include "MemoryBudget.h"

#include "TMemoryCheck.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace MemoryBudget {

namespace {

constexpr std::uint64_t BytesPerKilobyte = 1024;

// A fixed part for what no request counts: the allocator's arenas, the stack, the step's and
// the redraw's small temporaries, font caches.
constexpr std::uint64_t FixedMargin = std::uint64_t{32} << 20;
// A proportional part: page tables take 8 bytes per 4 KiB page (1/512), the allocator rounds
// large blocks up to whole pages, and MemAvailable is an estimate; 1/128 leaves room for all.
constexpr std::uint64_t ProportionalMarginDivisor = 128;

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > Unlimited - b ? Unlimited : a + b;
}

std::uint64_t RoomLeft(std::uint64_t limit, std::uint64_t used)
{
    return limit > used ? limit - used : 0;
}

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<std::uint64_t> ParseNumber(std::string_view text)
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
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

std::vector<std::string_view> SplitFields(std::string_view line, char separator)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const auto end = line.find(separator, start);
        fields.push_back(line.substr(start, end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    for (auto word : SplitFields(line, ' '))
        if (!word.empty())
            words.push_back(word);
    return words;
}

bool ListContains(std::string_view commaList, std::string_view item)
{
    const auto items = SplitFields(commaList, ',');
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Mount points in mountinfo write a space, tab, newline and backslash as \040-style octal.
std::string DecodeOctalEscapes(std::string_view text)
{
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool escape = text[i] == '\\' && i + 3 < text.size() && isOctal(text[i + 1]) &&
                            isOctal(text[i + 2]) && isOctal(text[i + 3]);
        if (escape) {
            decoded += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

struct TCgroupFiles {
    const char* Limit;
    const char* Usage;
    const char* ReclaimableStat;
};

constexpr TCgroupFiles CgroupV2Files = {"memory.max", "memory.current", "inactive_file"};
constexpr TCgroupFiles CgroupV1Files = {"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"};

// Every group from the process's own up to the mount point that has a memory limit file.
std::vector<TCgroupLevel> ReadGroupLevels(const TTextReader& read, const TCgroupMount& mount, std::string_view path)
{
    std::vector<TCgroupLevel> levels;
    const auto& files = mount.Version == 2 ? CgroupV2Files : CgroupV1Files;
    for (const std::string& folder : GroupFolders(mount, path)) {
        const auto limitText = read(folder + "/" + files.Limit);
        const auto usageText = read(folder + "/" + files.Usage);
        const auto limit = limitText ? ParseCgroupValue(*limitText) : std::nullopt;
        const auto usage = usageText ? ParseCgroupValue(*usageText) : std::nullopt;
        if (limit && usage) {
            TCgroupLevel level{*limit, *usage, 0};
            if (const auto stat = read(folder + "/memory.stat"))
                level.Reclaimable = ParseStatValue(*stat, files.ReclaimableStat).value_or(0);
            levels.push_back(level);
        }
    }
    return levels;
}

std::uint64_t SoftLimit(int resource)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return Unlimited;
    return limit.rlim_cur;
}

} // namespace

std::optional<std::uint64_t> ParseKilobytes(std::string_view text, std::string_view name)
{
    std::optional<std::uint64_t> bytes;
    ForEachLine(text, [&](std::string_view line) {
        if (!line.starts_with(name) || line.substr(name.size()).substr(0, 1) != ":")
            return false;
        const auto words = SplitWords(Trim(line.substr(name.size() + 1)));
        if (words.size() == 2 && words[1] == "kB")
            if (const auto kilobytes = ParseNumber(words[0]))
                bytes = *kilobytes * BytesPerKilobyte;
        return true;
    });
    return bytes;
}

std::optional<std::uint64_t> ParseCgroupValue(std::string_view text)
{
    const auto value = Trim(text);
    if (value == "max")
        return Unlimited;
    const auto number = ParseNumber(value);
    if (!number || std::to_string(*number).size() != value.size())
        return std::nullopt;
    return number;
}

std::optional<std::uint64_t> ParseStatValue(std::string_view text, std::string_view name)
{
    std::optional<std::uint64_t> value;
    ForEachLine(text, [&](std::string_view line) {
        const auto words = SplitWords(Trim(line));
        if (words.size() != 2 || words[0] != name)
            return false;
        value = ParseNumber(words[1]);
        return true;
    });
    return value;
}

std::optional<std::string> ParseCgroupPath(std::string_view procSelfCgroup, int version, std::string_view controller)
{
    std::optional<std::string> path;
    ForEachLine(procSelfCgroup, [&](std::string_view line) {
        // hierarchy-id:controller-list:path; the path itself may hold colons.
        const auto first = line.find(':');
        const auto second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            return false;
        const auto hierarchy = line.substr(0, first);
        const auto controllers = line.substr(first + 1, second - first - 1);
        const bool match = version == 2 ? hierarchy == "0" && controllers.empty()
                                        : ListContains(controllers, controller);
        if (match)
            path = std::string(line.substr(second + 1));
        return match;
    });
    return path;
}

std::vector<TCgroupMount> ParseCgroupMounts(std::string_view mountInfo, std::string_view controller)
{
    // id parent major:minor root mount-point options [optional fields] - type source super-options
    std::vector<TCgroupMount> mounts;
    ForEachLine(mountInfo, [&](std::string_view line) {
        const auto words = SplitWords(line);
        const auto dash = std::find(words.begin(), words.end(), "-");
        if (words.size() < 5 || dash == words.end() || words.end() - dash < 4)
            return false;
        const auto type = dash[1];
        const auto superOptions = dash[3];
        int version = 0;
        if (type == "cgroup2")
            version = 2;
        else if (type == "cgroup" && ListContains(superOptions, controller))
            version = 1;
        if (version != 0)
            mounts.push_back({version, DecodeOctalEscapes(words[3]), DecodeOctalEscapes(words[4])});
        return false;
    });
    return mounts;
}

std::vector<std::string> GroupFolders(const TCgroupMount& mount, std::string_view path)
{
    std::vector<std::string> folders;
    std::string_view root = mount.Root;
    if (root == "/")
        root = {};
    if (!path.starts_with(root))
        return folders;
    path.remove_prefix(root.size());
    if (!path.empty() && path.front() != '/')
        return folders;
    for (std::string folder = mount.MountPoint + std::string(path);; folder = folder.substr(0, folder.rfind('/'))) {
        folders.push_back(folder);
        if (folder.size() <= mount.MountPoint.size())
            return folders;
    }
}

std::optional<std::string> ReadTextFile(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return std::move(text).str();
}

TMemoryReadings GatherReadings(const TTextReader& read, const TProcessLimits& limits)
{
    TMemoryReadings readings;
    if (const auto meminfo = read("/proc/meminfo"))
        readings.Available = ParseKilobytes(*meminfo, "MemAvailable");
    const auto status = read("/proc/self/status");
    readings.AddressSpaceLimit = limits.AddressSpace;
    readings.AddressSpaceUsed = status ? ParseKilobytes(*status, "VmSize").value_or(0) : 0;
    readings.DataLimit = limits.Data;
    readings.DataUsed = status ? ParseKilobytes(*status, "VmData").value_or(0) : 0;

    const auto membership = read("/proc/self/cgroup");
    const auto mountInfo = read("/proc/self/mountinfo");
    if (!membership || !mountInfo)
        return readings;
    for (const auto& mount : ParseCgroupMounts(*mountInfo)) {
        const auto path = ParseCgroupPath(*membership, mount.Version);
        if (!path)
            continue;
        auto levels = ReadGroupLevels(read, mount, *path);
        readings.Cgroup.insert(readings.Cgroup.end(), levels.begin(), levels.end());
    }
    return readings;
}

std::uint64_t AvailableBytes(const TMemoryReadings& readings)
{
    std::uint64_t room = readings.Available.value_or(Unlimited);
    room = std::min(room, RoomLeft(readings.AddressSpaceLimit, readings.AddressSpaceUsed));
    room = std::min(room, RoomLeft(readings.DataLimit, readings.DataUsed));
    for (const auto& level : readings.Cgroup) {
        if (level.Limit == Unlimited)
            continue;
        const auto used = level.Usage - std::min(level.Usage, level.Reclaimable);
        room = std::min(room, RoomLeft(level.Limit, used));
    }
    return room;
}

std::uint64_t SafetyMargin(std::uint64_t bytes)
{
    return SaturatingAdd(FixedMargin, bytes / ProportionalMarginDivisor);
}

bool Fits(std::size_t bytes, const TMemoryReadings& readings)
{
    return SaturatingAdd(bytes, SafetyMargin(bytes)) <= AvailableBytes(readings);
}

TProcessLimits CurrentLimits()
{
    return {SoftLimit(RLIMIT_AS), SoftLimit(RLIMIT_DATA)};
}

TMemoryReadings CurrentReadings()
{
    return GatherReadings(ReadTextFile, CurrentLimits());
}

std::uint64_t AvailableBytes()
{
    return AvailableBytes(CurrentReadings());
}

bool CanHave(std::size_t bytes)
{
    static TMemoryCheck check([] { return AvailableBytes(); }, CurrentLimits);
    return check.CanHave(SaturatingAdd(bytes, SafetyMargin(bytes)));
}

} // namespace MemoryBudget
