/*
 * Checks how the room left for a memory request is worked out from the kernel's texts. The parsers
 * are tested first on literal strings, then the gathering step is run on a map of path to text in
 * place of the real file system, and its readings are turned into a number of bytes. That number
 * is the smallest of what the system, the groups and the process's own limits leave, and a request
 * fits when it and its margin stay within it. The last test alone takes its readings from the
 * running machine.
 */
#include "platform/system/MemoryBudget.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace Cgroups;
using namespace MemoryBudget;

namespace {

// Being 64-bit, these make the products below 64-bit too: 23956384 * KiB is 24531337216, which
// would not fit in 32 bits.
constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;
constexpr std::uint64_t GiB = 1024 * MiB;

// About 22.8 GiB available, more than the group and process limits set below, so those bind
// wherever they apply. MemFree differs from MemAvailable, so taking the wrong field would show.
const char* const MemInfo = "MemTotal:       24680468 kB\n"
                            "MemFree:        22000000 kB\n"
                            "MemAvailable:   23956384 kB\n"
                            "Buffers:            1024 kB\n";

// In round numbers VmSize is 100 MiB and VmData 50 MiB; the expected results under process limits
// subtract these.
const char* const Status = "Name:\tzarel-render\n"
                           "VmPeak:\t  120000 kB\n"
                           "VmSize:\t  102400 kB\n"
                           "VmData:\t   51200 kB\n"
                           "VmRSS:\t    8000 kB\n";

// A hybrid layout: cgroup v1 memory controller and an empty cgroup2 hierarchy.
const char* const HybridCgroup = "9:name=systemd:/\n"
                                 "4:memory:/jobs/job7\n"
                                 "2:cpu,cpuacct:/\n"
                                 "0::/\n";

// Of the five mounts only the memory controller's and the cgroup2 one matter. The cpu,cpuacct
// mount is also of type cgroup, so the type alone does not pick out the v1 mount.
const char* const HybridMountInfo =
    "23 1 0:21 / / rw,relatime - overlay overlay rw\n"
    "30 23 0:26 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "31 30 0:27 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:5 - cgroup cgroup rw,cpu,cpuacct\n"
    "34 30 0:30 / /sys/fs/cgroup/memory rw,relatime shared:8 - cgroup cgroup rw,memory\n"
    "38 30 0:34 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

TEST(MemoryBudgetParsing, ReadsKilobyteFields)
{
    EXPECT_EQ(ParseKilobytes(MemInfo, "MemAvailable"), 23956384 * KiB);
    EXPECT_EQ(ParseKilobytes(Status, "VmSize"), 102400 * KiB);
    EXPECT_EQ(ParseKilobytes(Status, "VmData"), 51200 * KiB);
    // A field whose name is only the start of another's is not that field.
    EXPECT_EQ(ParseKilobytes("MemAvailableX: 5 kB\nMem: 7 kB\n", "Mem"), 7 * KiB);
    // A missing field, a value that is no number and a unit other than kB all give no value, not
    // 0, which would read as no memory left.
    EXPECT_EQ(ParseKilobytes(MemInfo, "SwapTotal"), std::nullopt);
    EXPECT_EQ(ParseKilobytes("MemAvailable: lots kB\n", "MemAvailable"), std::nullopt);
    EXPECT_EQ(ParseKilobytes("MemAvailable: 5 MB\n", "MemAvailable"), std::nullopt);
}

TEST(MemoryBudgetParsing, ReadsCgroupValues)
{
    // The v2 spelling of no limit.
    EXPECT_EQ(ParseCgroupValue("max\n"), Unlimited);
    EXPECT_EQ(ParseCgroupValue("536870912\n"), 536870912u);
    // This is 2^63 - 4096, the number a v1 group shows when it has no limit. The parser passes it
    // on as it stands; that it means no limit is decided later, when the readings are gathered.
    EXPECT_EQ(ParseCgroupValue("9223372036854771712\n"), 9223372036854771712u);
    EXPECT_EQ(ParseCgroupValue(""), std::nullopt);
    // The whole text must be a number: leading digits are not enough.
    EXPECT_EQ(ParseCgroupValue("12abc"), std::nullopt);
    const char* stat = "cache 7462912\nrss 1798144\ninactive_file 4427776\ntotal_inactive_file 5000000\n";
    EXPECT_EQ(ParseStatValue(stat, "inactive_file"), 4427776u);
    EXPECT_EQ(ParseStatValue(stat, "total_inactive_file"), 5000000u);
    // The name occurs inside "inactive_file" and "total_inactive_file", so a plain substring
    // search would find a value here. Names must match from the start of the line.
    EXPECT_EQ(ParseStatValue(stat, "active_file"), std::nullopt);
}

TEST(MemoryBudgetParsing, FindsTheProcessGroup)
{
    // Version 1 takes the line whose controller list holds memory, version 2 the line with no
    // controllers.
    EXPECT_EQ(ParseCgroupPath(HybridCgroup, 1), "/jobs/job7");
    EXPECT_EQ(ParseCgroupPath(HybridCgroup, 2), "/");
    // Only the first two colons separate fields; a later one belongs to the path.
    EXPECT_EQ(ParseCgroupPath("0::/user.slice/app:1.scope\n", 2), "/user.slice/app:1.scope");
    EXPECT_EQ(ParseCgroupPath("0::/user.slice\n", 1), std::nullopt);
    EXPECT_EQ(ParseCgroupPath("3:cpu,memory,pids:/batch\n", 1), "/batch");
    // Controllers are compared whole, between commas, so a name that merely starts with "memory"
    // does not count.
    EXPECT_EQ(ParseCgroupPath("3:memoryless:/x\n", 1), std::nullopt);
}

TEST(MemoryBudgetParsing, FindsTheCgroupMounts)
{
    const auto mounts = ParseCgroupMounts(HybridMountInfo);
    // The overlay, tmpfs and cpu,cpuacct mounts are dropped, and the other two keep the order of
    // the text.
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].Version, 1);
    EXPECT_EQ(mounts[0].MountPoint, "/sys/fs/cgroup/memory");
    EXPECT_EQ(mounts[0].Root, "/");
    EXPECT_EQ(mounts[1].Version, 2);
    EXPECT_EQ(mounts[1].MountPoint, "/sys/fs/cgroup/unified");
    // The kernel writes a space in a path as the octal escape \040, which has to be decoded before
    // the path can be opened. The source here is "none", so the version must come from the type
    // field just after the dash.
    const auto escaped = ParseCgroupMounts("40 23 0:40 /inner /my\\040groups rw - cgroup2 none rw\n");
    ASSERT_EQ(escaped.size(), 1u);
    EXPECT_EQ(escaped[0].MountPoint, "/my groups");
    EXPECT_EQ(escaped[0].Root, "/inner");
}

// The mount's root is taken off the front of the group's path and the rest is put after the mount
// point, then the walk goes up to the mount point, nearest folder first. With root /jobs, the path
// /jobs/job7 leaves /job7 and gives /sys/fs/cgroup/job7, then /sys/fs/cgroup. The root must end at
// a slash or at the path's end, so /jobsmore is not under /jobs.
TEST(MemoryBudgetParsing, ListsEachFolderOfTheGroupAndThoseAboveOnce)
{
    struct TCase {
        TCgroupMount Mount;
        const char* Path;
        std::vector<std::string> Folders;
    };
    const TCase cases[] = {
        {{1, "/", "/sys/fs/cgroup/memory"}, "/jobs/job7",
         {"/sys/fs/cgroup/memory/jobs/job7", "/sys/fs/cgroup/memory/jobs", "/sys/fs/cgroup/memory"}},
        // The hierarchy's root group is its mount point, not that and the same folder with a slash.
        {{2, "/", "/sys/fs/cgroup/unified"}, "/", {"/sys/fs/cgroup/unified"}},
        {{2, "/jobs", "/sys/fs/cgroup"}, "/jobs/job7", {"/sys/fs/cgroup/job7", "/sys/fs/cgroup"}},
        {{2, "/jobs", "/sys/fs/cgroup"}, "/jobs", {"/sys/fs/cgroup"}},
        {{2, "/jobs", "/sys/fs/cgroup"}, "/jobs/", {"/sys/fs/cgroup"}},
        // Groups the mount does not show.
        {{2, "/jobs", "/sys/fs/cgroup"}, "/jobsmore/job7", {}},
        {{2, "/jobs", "/sys/fs/cgroup"}, "/other", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupFolders(c.Mount, c.Path), c.Folders) << c.Mount.Root << " " << c.Path;
}

TEST(MemoryBudgetFiles, ReadsAWholeFileOfManyPiecesOrNothingWhereThereIsNone)
{
    const TTempDir dir;
    std::string longText;
    // Each line starts with its own number, so a piece lost, repeated or out of order would change
    // the text.
    for (int line = 0; longText.size() < 10000; ++line)
        longText += std::to_string(line) + " cgroup2 rw\n";
    struct TCase {
        const char* Name;
        std::string Text;
    };
    for (const TCase& c : {TCase{"empty", ""}, TCase{"short", "max\n"}, TCase{"long", longText}}) {
        const auto path = (dir.Path() / c.Name).string();
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before it is read back.
        std::ofstream(path, std::ios::binary) << c.Text;
        EXPECT_EQ(ReadTextFile(path), c.Text) << c.Name;
    }
    // No value for a missing file, unlike the empty text of an empty one: callers can tell the two
    // apart.
    EXPECT_EQ(ReadTextFile((dir.Path() / "missing").string()), std::nullopt);
    // A folder opens but reads as nothing.
    EXPECT_EQ(ReadTextFile(dir.Path().string()), "");
    // The kernel's generated texts arrive whole: the last of the status lines is there.
    const auto status = ReadTextFile("/proc/self/status");
    // Files under /proc report a size of 0, so a reader that trusted the reported size would get
    // nothing here.
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(status->find("\nnonvoluntary_ctxt_switches:"), std::string::npos);
}

// A small file system of the kernel's texts.
struct TFakeFiles {
    std::map<std::string, std::string> Files;
    TTextReader Reader() const
    {
        // The reader holds a pointer to this object, not a copy of the map, so the object must
        // outlive it. An unknown path gives no value, as a missing file does.
        return [this](const std::string& path) -> std::optional<std::string> {
            const auto found = Files.find(path);
            if (found == Files.end())
                return std::nullopt;
            return found->second;
        };
    }
};

TEST(MemoryBudgetReadings, WalksTheCgroupV1HierarchyUpwards)
{
    TFakeFiles fs{{
        {"/proc/meminfo", MemInfo},
        {"/proc/self/status", Status},
        {"/proc/self/cgroup", HybridCgroup},
        {"/proc/self/mountinfo", HybridMountInfo},
        {"/sys/fs/cgroup/memory/jobs/job7/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/jobs/job7/memory.usage_in_bytes", "100000000\n"},
        {"/sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", "2147483648\n"},
        {"/sys/fs/cgroup/memory/jobs/memory.usage_in_bytes", "1073741824\n"},
        {"/sys/fs/cgroup/memory/jobs/memory.stat", "inactive_file 10\ntotal_inactive_file 268435456\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/memory.usage_in_bytes", "5000000000\n"},
    }};
    const auto readings = GatherReadings(fs.Reader(), {});
    EXPECT_EQ(readings.Available, 23956384 * KiB);
    EXPECT_EQ(readings.AddressSpaceUsed, 102400 * KiB);
    EXPECT_EQ(readings.DataUsed, 51200 * KiB);
    // The group, its parent and the mount point, in that order, so index 1 is the parent. The
    // cgroup2 mount adds no entry, since none of its files are in the map.
    ASSERT_EQ(readings.Cgroup.size(), 3u);
    EXPECT_EQ(readings.Cgroup[1].Limit, 2 * GiB);
    // From total_inactive_file, which in v1 counts the groups below as well; the plain
    // inactive_file of 10 is there to catch a mix-up.
    EXPECT_EQ(readings.Cgroup[1].Reclaimable, 256 * MiB);
    // The parent's limit binds: 2 GiB - (1 GiB - 256 MiB of page cache).
    EXPECT_EQ(AvailableBytes(readings), 1 * GiB + 256 * MiB);
}

TEST(MemoryBudgetReadings, ReadsNoUsageOfAGroupWithoutALimit)
{
    // Here every group has a usage and a stat file, so one that goes unread was left out by choice
    // and not because it was missing.
    TFakeFiles fs{{
        {"/proc/meminfo", MemInfo},
        {"/proc/self/status", Status},
        {"/proc/self/cgroup", HybridCgroup},
        {"/proc/self/mountinfo", HybridMountInfo},
        {"/sys/fs/cgroup/memory/jobs/job7/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/jobs/job7/memory.usage_in_bytes", "100000000\n"},
        {"/sys/fs/cgroup/memory/jobs/job7/memory.stat", "total_inactive_file 0\n"},
        {"/sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", "2147483648\n"},
        {"/sys/fs/cgroup/memory/jobs/memory.usage_in_bytes", "1073741824\n"},
        {"/sys/fs/cgroup/memory/jobs/memory.stat", "total_inactive_file 268435456\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/memory.usage_in_bytes", "5000000000\n"},
        {"/sys/fs/cgroup/memory/memory.stat", "total_inactive_file 0\n"},
    }};
    std::vector<std::string> read;
    // Notes each path asked for, found or not, before passing it on.
    const TTextReader reader = [&](const std::string& path) {
        read.push_back(path);
        return fs.Reader()(path);
    };
    const auto readings = GatherReadings(reader, {});
    for (const char* unread : {"/sys/fs/cgroup/memory/jobs/job7/memory.usage_in_bytes",
                               "/sys/fs/cgroup/memory/jobs/job7/memory.stat",
                               "/sys/fs/cgroup/memory/memory.usage_in_bytes", "/sys/fs/cgroup/memory/memory.stat"})
        EXPECT_EQ(std::count(read.begin(), read.end(), unread), 0) << unread;
    EXPECT_EQ(std::count(read.begin(), read.end(), "/sys/fs/cgroup/memory/jobs/memory.stat"), 1);
    // The limited parent still binds, as when every file is read.
    EXPECT_EQ(AvailableBytes(readings), 1 * GiB + 256 * MiB);
}

TEST(MemoryBudgetReadings, UsesTheCgroupV2LimitAndTheProcessLimits)
{
    // The v2 files have other names than v1's, and the cache to reclaim is plain inactive_file.
    // The scope itself has no limit, so its parent's binds: 1 GiB - (512 MiB - 1 MiB) = 513 MiB.
    TFakeFiles fs{{
        {"/proc/meminfo", MemInfo},
        {"/proc/self/status", Status},
        {"/proc/self/cgroup", "0::/app.slice/zarel.scope\n"},
        {"/proc/self/mountinfo", "38 30 0:34 / /sys/fs/cgroup rw,relatime - cgroup2 cgroup2 rw\n"},
        {"/sys/fs/cgroup/app.slice/zarel.scope/memory.max", "max\n"},
        {"/sys/fs/cgroup/app.slice/zarel.scope/memory.current", "1000\n"},
        {"/sys/fs/cgroup/app.slice/memory.max", "1073741824\n"},
        {"/sys/fs/cgroup/app.slice/memory.current", "536870912\n"},
        {"/sys/fs/cgroup/app.slice/memory.stat", "anon 1\ninactive_file 1048576\n"},
    }};
    struct TCase {
        TProcessLimits Limits;
        std::uint64_t Expected;
    };
    // The smallest room wins: 2 GiB - 100 MiB is looser than the group's 513 MiB, while 300 MiB -
    // 100 MiB is tighter. In the last case 50 MiB - 100 MiB would wrap round in unsigned
    // arithmetic to a huge room, so it has to stop at 0.
    const TCase cases[] = {
        {{}, 512 * MiB + 1 * MiB},                                // the group's limit
        {{2 * GiB, Unlimited}, 512 * MiB + 1 * MiB},              // a loose address-space limit
        {{300 * MiB, Unlimited}, 300 * MiB - 100 * MiB},          // address space: limit - VmSize
        {{Unlimited, 100 * MiB}, 100 * MiB - 50 * MiB},           // data: limit - VmData
        {{50 * MiB, Unlimited}, 0},                               // already beyond the limit
    };
    for (const auto& c : cases)
        EXPECT_EQ(AvailableBytes(GatherReadings(fs.Reader(), c.Limits)), c.Expected)
            << c.Limits.AddressSpace << " " << c.Limits.Data;
}

// The room read for a request is the room of the whole reading; the process's size is left
// unread only where it cannot change it.
TEST(MemoryBudgetReadings, TheRoomReadsTheProcessSizeOnlyWhereItCanBind)
{
    const std::map<std::string, std::string> cgroupV2 = {
        {"/proc/self/cgroup", "0::/app.slice\n"},
        {"/proc/self/mountinfo", "38 30 0:34 / /sys/fs/cgroup rw,relatime - cgroup2 cgroup2 rw\n"},
        {"/sys/fs/cgroup/app.slice/memory.max", "1073741824\n"},
        {"/sys/fs/cgroup/app.slice/memory.current", "536870912\n"},
    };
    // Takes the map by value, so adding to it leaves cgroupV2 as it was for the next case. The
    // status text is always present: whether it is read depends on the code under test, not on the
    // files.
    const auto with = [](std::map<std::string, std::string> files, bool meminfo) {
        files["/proc/self/status"] = Status;
        if (meminfo)
            files["/proc/meminfo"] = MemInfo;
        return TFakeFiles{files};
    };
    struct TCase {
        const char* Name;
        TFakeFiles Files;
        TProcessLimits Limits;
        bool SizeRead;
    };
    const TCase cases[] = {
        {"system memory, no limits", with({}, true), {}, false},
        {"a group's limit alone", with(cgroupV2, false), {}, false},
        {"an address-space limit", with({}, true), {300 * MiB, Unlimited}, true},
        {"a data limit", with(cgroupV2, false), {Unlimited, 40 * MiB}, true},
        {"nothing else known", with({}, false), {}, true},
    };
    for (const auto& c : cases) {
        int sizeReads = 0;
        const TTextReader reader = [&](const std::string& path) {
            // The comparison adds 1 for the status file and 0 for others.
            sizeReads += path == "/proc/self/status";
            return c.Files.Reader()(path);
        };
        const std::uint64_t room = AvailableBytes(reader, c.Limits);
        EXPECT_EQ(sizeReads, c.SizeRead ? 1 : 0) << c.Name;
        // The full reading goes through a reader of its own, not the counting one, and shows that
        // skipping the size left the room unchanged.
        EXPECT_EQ(room, AvailableBytes(GatherReadings(c.Files.Reader(), c.Limits))) << c.Name;
    }
}

// Unknown is taken as unlimited, so where the kernel's texts cannot be read even a request of 1
// TiB is let through rather than refused.
TEST(MemoryBudgetReadings, KnowsNoLimitWhenNothingCanBeRead)
{
    const TFakeFiles none;
    EXPECT_EQ(AvailableBytes(GatherReadings(none.Reader(), {})), Unlimited);
    EXPECT_TRUE(Fits(std::size_t{1} << 40, GatherReadings(none.Reader(), {})));
}

TEST(MemoryBudgetFits, RefusesWhenTheRequestAndItsMarginDoNotFit)
{
    TMemoryReadings readings;
    readings.Available = 1 * GiB;
    const std::uint64_t largest = 1 * GiB;
    // The largest request that fits: request + margin(request) <= 1 GiB.
    std::uint64_t fits = 0;
    // Builds the answer bit by bit from the top: 1 GiB is rejected because the margin comes on
    // top, 512 MiB is kept, then 256 MiB more is tried, and so on down to 1 byte. This finds the
    // largest fit only as long as request plus margin never falls as the request grows.
    for (std::uint64_t step = largest; step > 0; step /= 2)
        if (fits + step + SafetyMargin(fits + step) <= largest)
            fits += step;
    // Bounds the margin from above: near 1 GiB it must stay under 124 MiB.
    EXPECT_GT(fits, 900 * MiB);
    EXPECT_TRUE(Fits(fits, readings));
    EXPECT_FALSE(Fits(fits + 1, readings));
    // Adding a margin to the largest size would wrap round to a small sum, which must not pass as
    // fitting.
    EXPECT_FALSE(Fits(std::numeric_limits<std::size_t>::max(), readings));
}

TEST(MemoryBudgetFits, MarginCoversPageTablesAndAFixedReserve)
{
    EXPECT_GE(SafetyMargin(0), 16 * MiB);
    // One 8-byte page table entry for each 4096-byte page is 1/512 of the request: 16 MiB for 8
    // GiB, on top of the fixed reserve.
    EXPECT_GE(SafetyMargin(8 * GiB), 8 * GiB / 512 + SafetyMargin(0));
}

TEST(MemoryBudgetLive, SeesThisProcess)
{
    const auto readings = CurrentReadings();
    // Stops the test here when there is no value, since the lines below dereference it.
    ASSERT_TRUE(readings.Available.has_value());
    EXPECT_GT(*readings.Available, 0u);
    EXPECT_GT(readings.AddressSpaceUsed, 0u);
    // Only relations are checked, as the real figures vary: group and process limits can lower the
    // room but not raise it above the system's.
    EXPECT_LE(AvailableBytes(readings), *readings.Available);
    EXPECT_TRUE(CanHave(1 * MiB));
    // 4 EiB, more than any machine has, yet small enough that adding the margin does not overflow.
    EXPECT_FALSE(CanHave(std::size_t{1} << 62));
}

} // namespace
