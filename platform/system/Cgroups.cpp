#include "Cgroups.h"

#include "KernelText.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace Cgroups {

using namespace KernelText;

namespace {

// Read a page at a time, the size of the kernel's own buffer for a generated text.
constexpr std::size_t KernelTextPiece = 4096;

// Mount points in mountinfo write a space, tab, newline and backslash as \040-style octal.
std::string DecodeOctalEscapes(std::string_view text)
{
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Three octal digits must follow the backslash, otherwise it is kept as it stands. \040
        // gives 0 * 64 + 4 * 8 + 0 = 32, a space.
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

} // namespace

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
        // Most mounts are of other types, and a line without the word at all cannot be one.
        if (line.find("cgroup") == std::string_view::npos)
            return false;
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
    // The hierarchy's own root is the mount point itself, listed once.
    if (path == "/")
        path = {};
    for (std::string folder = mount.MountPoint + std::string(path);; folder = folder.substr(0, folder.rfind('/'))) {
        folders.push_back(folder);
        if (folder.size() <= mount.MountPoint.size())
            return folders;
    }
}

std::optional<std::string> ReadTextFile(const std::string& path)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    // Closed however the reading ends: a text that cannot grow raises in the memory check's own
    // reading, where a descriptor lost would be the next shortage.
    struct TClosing {
        int File;
        ~TClosing() { close(File); }
    } closing{file};
    // The kernel makes these texts as they are read and may hand them over in several pieces,
    // so the file ends only where a read returns nothing; a failed read ends it too.
    std::string text;
    char piece[KernelTextPiece];
    while (true) {
        const ssize_t count = read(file, piece, sizeof piece);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        text.append(piece, static_cast<std::size_t>(count));
    }
    return text;
}

std::vector<TGroupFolder> ProcessGroupFolders(const TTextReader& read, std::string_view controller)
{
    std::vector<TGroupFolder> folders;
    const auto membership = read("/proc/self/cgroup");
    const auto mountInfo = read("/proc/self/mountinfo");
    if (!membership || !mountInfo)
        return folders;
    for (const auto& mount : ParseCgroupMounts(*mountInfo, controller)) {
        const auto path = ParseCgroupPath(*membership, mount.Version, controller);
        if (!path)
            continue;
        for (std::string& folder : GroupFolders(mount, *path))
            folders.push_back({mount.Version, std::move(folder)});
    }
    return folders;
}

} // namespace Cgroups
