#pragma once
// The process's control groups: where each hierarchy is mounted, which group the process is in,
// and the folders of that group and of every group above it, where limits and quotas are read.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Cgroups {

// Reads a whole small text file; nullopt when it cannot be read.
using TTextReader = std::function<std::optional<std::string>(const std::string& path)>;
// The reader of the real file system.
std::optional<std::string> ReadTextFile(const std::string& path);

// Where a control-group hierarchy lives in the file system.
struct TCgroupMount {
    int Version = 0;        // 1 or 2
    std::string Root;       // the group shown at the mount point
    std::string MountPoint; // where it is mounted
};

// The process's group in /proc/self/cgroup: the "0::path" line for version 2, the line whose
// controllers include the controller for version 1.
std::optional<std::string> ParseCgroupPath(std::string_view procSelfCgroup, int version,
                                           std::string_view controller = "memory");
// The cgroup2 mount and the cgroup v1 mount that carries the controller, from
// /proc/self/mountinfo.
std::vector<TCgroupMount> ParseCgroupMounts(std::string_view mountInfo, std::string_view controller = "memory");
// The folders of the group at the path under the mount and of every group above it up to the
// mount point, the group's own first; none when the mount does not show the group.
std::vector<std::string> GroupFolders(const TCgroupMount& mount, std::string_view path);

// Every folder of the process's groups for the controller, each hierarchy's own group first,
// with its hierarchy's version; none when the process's group files cannot be read.
struct TGroupFolder {
    int Version = 0;
    std::string Folder;
};
std::vector<TGroupFolder> ProcessGroupFolders(const TTextReader& read, std::string_view controller);

} // namespace Cgroups
