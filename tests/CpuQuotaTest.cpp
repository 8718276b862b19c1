/*
 * Checks how CPU quotas in control group files become a whole number of CPUs. The parsing
 * functions get the text of the files alone, while AllowedCpus finds its files through a reader
 * function, so the tests hand it a map from paths to texts in place of the real file system. It
 * asks that reader for the process's groups and the mounts first, then for quota files from the
 * process's group upwards.
 */
#include "platform/system/CpuQuota.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// A file system of a few small files.
Cgroups::TTextReader FakeFiles(std::map<std::string, std::string> files)
{
    // The map is captured by copy, so the reader stays usable after FakeFiles has returned. A path
    // that is not in the map gives nullopt, which stands for a file that cannot be read.
    return [files](const std::string& path) -> std::optional<std::string> {
        const auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second;
    };
}

} // namespace

TEST(CpuQuotaTest, ReadsTheQuotaTexts)
{
    EXPECT_EQ(CpuQuota::ParseCpuMax("150000 100000\n"), 1.5);
    EXPECT_EQ(CpuQuota::ParseCpuMax("400000 100000"), 4.0);
    // No limit is written as max in this form and as -1 in the older one below. Both give no
    // value, and so do a zero quota, a zero period, a missing period and a text that is no number.
    EXPECT_EQ(CpuQuota::ParseCpuMax("max 100000\n"), std::nullopt);
    EXPECT_EQ(CpuQuota::ParseCpuMax("0 100000"), std::nullopt);
    EXPECT_EQ(CpuQuota::ParseCpuMax("150000"), std::nullopt);
    EXPECT_EQ(CpuQuota::ParseCpuMax("lots 100000"), std::nullopt);
    EXPECT_EQ(CpuQuota::ParseCfsQuota("250000\n", "100000\n"), 2.5);
    EXPECT_EQ(CpuQuota::ParseCfsQuota("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(CpuQuota::ParseCfsQuota("50000", "0"), std::nullopt);
}

TEST(CpuQuotaTest, TheSmallestShareOfTheGroupAndThoseAboveDecidesRoundedUp)
{
    const auto v2 = FakeFiles({
        {"/proc/self/cgroup", "0::/jobs/job7\n"},
        {"/proc/self/mountinfo", "30 25 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n"},
        {"/sys/fs/cgroup/jobs/job7/cpu.max", "max 100000\n"},
        {"/sys/fs/cgroup/jobs/cpu.max", "150000 100000\n"},
    });
    // The job's own group has no limit, but the group above it allows 150000 / 100000 = 1.5 CPUs,
    // rounded up to 2. The root has no cpu.max here, and that sets no limit either.
    EXPECT_EQ(CpuQuota::AllowedCpus(v2), 2);

    const auto v1 = FakeFiles({
        {"/proc/self/cgroup", "5:memory:/other\n4:cpu,cpuacct:/batch\n0::/\n"},
        {"/proc/self/mountinfo", "33 32 0:30 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_quota_us", "50000\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_period_us", "100000\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
    });
    EXPECT_EQ(CpuQuota::AllowedCpus(v1), 1) << "half a CPU still runs on one";

    const auto none = FakeFiles({
        {"/proc/self/cgroup", "0::/\n"},
        {"/proc/self/mountinfo", "30 25 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"},
    });
    EXPECT_EQ(CpuQuota::AllowedCpus(none), std::nullopt);
    EXPECT_EQ(CpuQuota::AllowedCpus(FakeFiles({})), std::nullopt);
}

TEST(CpuQuotaTest, ReadsAPeriodOnlyWhereAQuotaIsSetAndTheRootGroupOnce)
{
    const auto files = FakeFiles({
        {"/proc/self/cgroup", "4:cpu,cpuacct:/batch/job\n0::/\n"},
        {"/proc/self/mountinfo", "33 32 0:30 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
                                 "38 30 0:34 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/batch/job/cpu.cfs_quota_us", "-1\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/batch/job/cpu.cfs_period_us", "100000\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_quota_us", "300000\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_period_us", "100000\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
    });
    std::vector<std::string> read;
    // The path is noted before the read, so a file that is missing from the map is recorded too.
    const Cgroups::TTextReader reader = [&](const std::string& path) {
        read.push_back(path);
        return files(path);
    };
    EXPECT_EQ(CpuQuota::AllowedCpus(reader), 3);
    // The order counts as well as the paths. The two groups with a quota of -1 have period files
    // in the map, yet these must not be asked for; only the 300000 / 100000 = 3 CPUs of batch need
    // a period.
    const std::vector<std::string> expected = {
        "/proc/self/cgroup",
        "/proc/self/mountinfo",
        "/sys/fs/cgroup/cpu,cpuacct/batch/job/cpu.cfs_quota_us",
        "/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_quota_us",
        "/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_period_us",
        "/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us",
        "/sys/fs/cgroup/unified/cpu.max",
    };
    EXPECT_EQ(read, expected);
}
