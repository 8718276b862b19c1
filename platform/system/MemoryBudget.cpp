#include "MemoryBudget.h"

#include "KernelText.h"
#include "TMemoryCheck.h"

#include <sys/resource.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten/heap.h>
#include <malloc.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <charconv>

namespace MemoryBudget {

using namespace Cgroups;
using namespace KernelText;

namespace {

// The kernel's "kB" means 1024 bytes.
constexpr std::uint64_t BytesPerKilobyte = 1024;

// A fixed part for what no request counts: the allocator's arenas, the stack, the step's and
// the redraw's small temporaries, font caches.
constexpr std::uint64_t FixedMargin = std::uint64_t{32} << 20;
// A proportional part: page tables take 8 bytes per 4 KiB page (1/512), the allocator rounds
// large blocks up to whole pages, and MemAvailable is an estimate; 1/128 leaves room for all.
constexpr std::uint64_t ProportionalMarginDivisor = 128;

// The test is made by subtraction, which cannot wrap, before the sum is formed.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > Unlimited - b ? Unlimited : a + b;
}

// Usage can stand above its limit, for instance after the limit was lowered; the room is then 0
// and not a huge wrapped number.
std::uint64_t RoomLeft(std::uint64_t limit, std::uint64_t used)
{
    return limit > used ? limit - used : 0;
}

// The file names and the memory.stat entry that differ between the two cgroup versions.
struct TCgroupFiles {
    const char* Limit;
    const char* Usage;
    const char* ReclaimableStat;
};

constexpr TCgroupFiles CgroupV2Files = {"memory.max", "memory.current", "inactive_file"};
// The total_ entry also counts the groups below, as the v2 entry does by itself.
constexpr TCgroupFiles CgroupV1Files = {"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"};

// cgroup v1 shows a group without a limit as the largest page count it holds, near 2^63 bytes: a
// limit this high binds nothing on any machine.
constexpr std::uint64_t NoLimitFrom = std::uint64_t{1} << 62;

// The limit and usage of the group in the folder; nullopt where it has no memory limit file. A
// group without a limit binds nothing, so its usage is not read.
std::optional<TCgroupLevel> ReadGroupLevel(const TTextReader& read, const TGroupFolder& group)
{
    const auto& files = group.Version == 2 ? CgroupV2Files : CgroupV1Files;
    const auto limitText = read(group.Folder + "/" + files.Limit);
    const auto limit = limitText ? ParseCgroupValue(*limitText) : std::nullopt;
    if (!limit)
        return std::nullopt;
    if (*limit >= NoLimitFrom)
        return TCgroupLevel{};
    const auto usageText = read(group.Folder + "/" + files.Usage);
    const auto usage = usageText ? ParseCgroupValue(*usageText) : std::nullopt;
    if (!usage)
        return std::nullopt;
    TCgroupLevel level{*limit, *usage, 0};
    if (const auto stat = read(group.Folder + "/memory.stat"))
        level.Reclaimable = ParseStatValue(*stat, files.ReclaimableStat).value_or(0);
    return level;
}

// Everything but the process's own size (VmSize, VmData), which is left 0.
TMemoryReadings ReadingsBesideTheProcessSize(const TTextReader& read, const TProcessLimits& limits)
{
    TMemoryReadings readings;
    if (const auto meminfo = read("/proc/meminfo"))
        readings.Available = ParseKilobytes(*meminfo, "MemAvailable");
    readings.AddressSpaceLimit = limits.AddressSpace;
    readings.DataLimit = limits.Data;
    for (const TGroupFolder& group : ProcessGroupFolders(read, "memory"))
        if (const auto level = ReadGroupLevel(read, group))
            readings.Cgroup.push_back(*level);
    return readings;
}

void ReadProcessSize(const TTextReader& read, TMemoryReadings& readings)
{
    const auto status = read("/proc/self/status");
    readings.AddressSpaceUsed = status ? ParseKilobytes(*status, "VmSize").value_or(0) : 0;
    readings.DataUsed = status ? ParseKilobytes(*status, "VmData").value_or(0) : 0;
}

// Whether the process's size can change the room the other readings leave: under a limit of its
// own, or where nothing else bounds the room below half of all addresses. Without a limit a size
// counts against all of them, and it never reaches half: the upper half is the kernel's.
bool ProcessSizeCanBind(const TMemoryReadings& readings)
{
    return readings.AddressSpaceLimit != Unlimited || readings.DataLimit != Unlimited
           || AvailableBytes(readings) > Unlimited / 2;
}

std::uint64_t SoftLimit(int resource)
{
    rlimit limit{};
    // A limit that cannot be read is treated like one that is not set.
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return Unlimited;
    return limit.rlim_cur;
}

} // namespace

std::optional<std::uint64_t> ParseKilobytes(std::string_view text, std::string_view name)
{
    std::optional<std::uint64_t> bytes;
    ForEachLine(text, [&](std::string_view line) {
        // The colon must follow the name at once, so a name that is only the start of a longer one
        // does not match. The second substr gives an empty view, not an error, when the line ends
        // with the name.
        if (!line.starts_with(name) || line.substr(name.size()).substr(0, 1) != ":")
            return false;
        const auto words = SplitWords(Trim(line.substr(name.size() + 1)));
        // "MemAvailable:   1234 kB" gives 1234 * 1024 = 1263616 bytes.
        if (words.size() == 2 && words[1] == "kB")
            if (const auto kilobytes = ParseNumber(words[0]))
                bytes = *kilobytes * BytesPerKilobyte;
        // The first line with the name ends the search, even if its value could not be read.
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
    // ParseNumber ignores trailing text, so the lengths are compared: "4096x" parses as 4096,
    // which has 4 digits against 5 characters, and is refused.
    if (!number || std::to_string(*number).size() != value.size())
        return std::nullopt;
    return number;
}

std::optional<std::uint64_t> ParseStatValue(std::string_view text, std::string_view name)
{
    std::optional<std::uint64_t> value;
    ForEachLine(text, [&](std::string_view line) {
        const auto words = SplitWords(Trim(line));
        // The whole word must match, so asking for inactive_file does not pick up
        // total_inactive_file.
        if (words.size() != 2 || words[0] != name)
            return false;
        value = ParseNumber(words[1]);
        return true;
    });
    return value;
}

TMemoryReadings GatherReadings(const TTextReader& read, const TProcessLimits& limits)
{
    TMemoryReadings readings = ReadingsBesideTheProcessSize(read, limits);
    ReadProcessSize(read, readings);
    return readings;
}

std::uint64_t AvailableBytes(const TTextReader& read, const TProcessLimits& limits)
{
    TMemoryReadings readings = ReadingsBesideTheProcessSize(read, limits);
    if (ProcessSizeCanBind(readings))
        ReadProcessSize(read, readings);
    return AvailableBytes(readings);
}

std::uint64_t AvailableBytes(const TMemoryReadings& readings)
{
    // A missing MemAvailable puts no bound on the result; the limits below still can.
    std::uint64_t room = readings.Available.value_or(Unlimited);
    room = std::min(room, RoomLeft(readings.AddressSpaceLimit, readings.AddressSpaceUsed));
    room = std::min(room, RoomLeft(readings.DataLimit, readings.DataUsed));
    for (const auto& level : readings.Cgroup) {
        if (level.Limit == Unlimited)
            continue;
        // With a limit of 1000, a usage of 900 and 300 reclaimable, 600 count as used and 400 are
        // left. Usage and memory.stat are read at different moments, so the inner min keeps the
        // subtraction from going below zero.
        const auto used = level.Usage - std::min(level.Usage, level.Reclaimable);
        room = std::min(room, RoomLeft(level.Limit, used));
    }
    return room;
}

std::uint64_t SafetyMargin(std::uint64_t bytes)
{
    // For a request of 1 GiB this is 32 MiB + 8 MiB = 40 MiB.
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
#if defined(__EMSCRIPTEN__)
    // In WebAssembly the heap is all there is: it grows up to its maximum, and what the process
    // can still get is the part above the allocator's break and what the allocator holds free.
    TMemoryReadings readings;
    const auto breakAddress = reinterpret_cast<std::uintptr_t>(sbrk(0));
    readings.Available = emscripten_get_heap_max() - breakAddress + mallinfo().fordblks;
    // The limits keep their defaults, so the heap figure alone decides.
    return readings;
#else
    return GatherReadings(ReadTextFile, CurrentLimits());
#endif
}

std::uint64_t AvailableBytes()
{
#if defined(__EMSCRIPTEN__)
    return AvailableBytes(CurrentReadings());
#else
    return AvailableBytes(ReadTextFile, CurrentLimits());
#endif
}

bool CanHave(std::size_t bytes)
{
    // Made on the first call and shared by all later ones, so a reading can serve several
    // requests. The lambda selects the overload of AvailableBytes that takes no readings.
    static TMemoryCheck check([] { return AvailableBytes(); }, CurrentLimits);
    // The margin is added before the check is asked, so the check sees the full amount.
    return check.CanHave(SaturatingAdd(bytes, SafetyMargin(bytes)));
}

} // namespace MemoryBudget
