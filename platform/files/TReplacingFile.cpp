#include "TReplacingFile.h"

#include "platform/system/Errors.h"
#include "TRemovedOnSignal.h"

#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <climits>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A replacing file keeps the old one's permission bits, but not setuid, setgid and sticky: a
// picture is no program, and a rewritten file must not become one that runs as someone else.
constexpr mode_t KeptPermissionBits = 0777;
constexpr mode_t NewFileMode = 0666;
// Small writes are gathered to this size before they go to the file.
constexpr std::size_t GatherSize = std::size_t{1} << 16;
constexpr std::string_view HiddenPrefix = ".";
constexpr std::string_view NamedTemplateSuffix = ".XXXXXX";
constexpr std::size_t LinkSuffixLength = 6;
constexpr int LinkNameAttempts = 100;

mode_t CurrentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// A dangling link or a loop of links has no file to replace.
std::string FollowLinks(const std::string& fileName)
{
    struct stat info {};
    if (lstat(fileName.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return fileName;
    char* resolved = realpath(fileName.c_str(), nullptr);
    if (resolved == nullptr)
        throw EFCreateError(fileName, std::strerror(errno));
    std::string target(resolved);
    std::free(resolved);
    return target;
}

std::size_t BaseNameStart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t start = BaseNameStart(path);
    if (start == 0)
        return ".";
    return start == 1 ? "/" : path.substr(0, start - 1);
}

// A temporary name in the same folder starts with "." so it never looks like a picture file.
// A base name near the system's limit is shortened, so that every name that can be saved has
// room for its temporary one.
std::string HiddenName(const std::string& path, std::string_view suffix)
{
    const std::size_t start = BaseNameStart(path);
    const std::size_t room = NAME_MAX - HiddenPrefix.size() - suffix.size();
    std::string name = path.substr(0, start);
    name += HiddenPrefix;
    name += std::string_view(path).substr(start, room);
    name += suffix;
    return name;
}

std::string RandomSuffix()
{
    static constexpr std::string_view Digits = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> counter {0};
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::uint64_t value = (now ^ (static_cast<std::uint64_t>(getpid()) << 40) ^ counter.fetch_add(1)) * 0x9E3779B97F4A7C15u;
    std::string suffix = ".";
    for (std::size_t i = 0; i < LinkSuffixLength; ++i, value /= Digits.size())
        suffix += Digits[(value >> 20) % Digits.size()];
    return suffix;
}

// Kernels and file systems without unnamed files answer O_TMPFILE with one of these.
bool UnnamedFilesUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool PermissionRefused(int error)
{
    return error == EACCES || error == EPERM;
}

// An unnamed file gets its name through /proc/self/fd; without /proc it could never get one.
bool UnnamedFilesCanBeNamed()
{
    return access("/proc/self/fd", X_OK) == 0;
}

// Over a file size limit the kernel would kill the process with SIGXFSZ; ignored, the write
// fails with EFBIG instead and is reported like a full disk.
class TFileSizeSignalIgnored {
public:
    TFileSizeSignalIgnored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        Saved = sigaction(SIGXFSZ, &ignore, &Previous) == 0;
    }
    TFileSizeSignalIgnored(const TFileSizeSignalIgnored&) = delete;
    TFileSizeSignalIgnored& operator=(const TFileSizeSignalIgnored&) = delete;
    ~TFileSizeSignalIgnored()
    {
        if (Saved)
            sigaction(SIGXFSZ, &Previous, nullptr);
    }

private:
    struct sigaction Previous {};
    bool Saved = false;
};

// The guarded signals wait while a file gets a name and that name goes on the removal list, so
// no interruption falls between the two.
class TSignalsHeld {
public:
    TSignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &Previous);
    }
    TSignalsHeld(const TSignalsHeld&) = delete;
    TSignalsHeld& operator=(const TSignalsHeld&) = delete;
    ~TSignalsHeld() { pthread_sigmask(SIG_SETMASK, &Previous, nullptr); }

private:
    sigset_t Previous {};
};

// Returns false with errno set when fewer bytes than asked could be written.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    const TFileSizeSignalIgnored signalIgnored;
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = ENOSPC; // the file takes no more
        if (written <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// Waits for the exclusive lock on the open file, held until the file is closed. Where the file
// system keeps no locks the write goes ahead without waiting: the lock orders writers, it keeps
// no one from saving.
void LockExclusively(int fd)
{
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// The old file, open only to be locked: for reading where the user may, or else for writing,
// which the user was found to be allowed. -1 when it cannot be opened (it may be gone).
int OpenToLock(const std::string& path)
{
    constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fd = open(path.c_str(), O_RDONLY | Flags);
    return fd >= 0 || errno != EACCES ? fd : open(path.c_str(), O_WRONLY | Flags);
}

// Why an old file may not be replaced, or nothing when it may. Not a plain file, or a link that
// appeared since the links were followed; the owner's write bit stops root too; a set-user-ID
// caller must be allowed as itself too.
std::string RefusalOf(const std::string& path, const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode))
        return "Not a regular file";
    if ((info.st_mode & S_IWUSR) == 0)
        return std::strerror(EACCES);
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0
        || (getuid() != geteuid() && access(path.c_str(), W_OK) != 0))
        return std::strerror(errno);
    return "";
}

} // namespace

int TReplacingFileCalls::Sync(int fd)
{
    return fsync(fd);
}

int TReplacingFileCalls::LinkDescriptor(int fd, const char* name)
{
    return linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH);
}

int TReplacingFileCalls::LinkPath(const char* path, const char* name)
{
    return linkat(AT_FDCWD, path, AT_FDCWD, name, AT_SYMLINK_FOLLOW);
}

int TReplacingFileCalls::Rename(const char* from, const char* to)
{
    return rename(from, to);
}

TReplacingFileCalls& TReplacingFileCalls::System()
{
    static TReplacingFileCalls calls;
    return calls;
}

TReplacingFile::TReplacingFile(const std::string& fileName, TTemporaryKind kind, TReplacingFileCalls& calls)
    : Calls(calls), FileName(fileName), TargetPath(FollowLinks(fileName))
{
    InspectTarget();
    try {
        OpenTemporary(kind);
    } catch (...) {
        Discard();
        throw;
    }
}

TReplacingFile::~TReplacingFile()
{
    Discard();
}

void TReplacingFile::Discard()
{
    if (Fd >= 0)
        close(Fd);
    Fd = -1;
    if (!NamedPath.empty())
        unlink(NamedPath.c_str());
    NamedPath.clear();
    NamedGuard.reset();
}

// Some file systems cannot sync a file (EINVAL); there the data written is all there is to have.
bool TReplacingFile::SyncToDisk(int fd)
{
    return Calls.Sync(fd) == 0 || errno == EINVAL;
}

// Returns false with errno set when the unnamed file cannot get that name.
bool TReplacingFile::LinkUnnamed(const std::string& name)
{
    // Older kernels let only processes with CAP_DAC_READ_SEARCH link the descriptor itself;
    // everyone else links it through its /proc entry.
    if (Calls.LinkDescriptor(Fd, name.c_str()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    const std::string procEntry = "/proc/self/fd/" + std::to_string(Fd);
    return Calls.LinkPath(procEntry.c_str(), name.c_str()) == 0;
}

// The complete file takes the old one's name while no write in place is under way in that one.
void TReplacingFile::RenameOverTarget()
{
    const int old = TargetExists ? OpenToLock(TargetPath) : -1;
    if (old >= 0)
        LockExclusively(old);
    const bool renamed = Calls.Rename(NamedPath.c_str(), TargetPath.c_str()) == 0;
    const int renameError = errno;
    if (old >= 0)
        close(old);
    if (!renamed)
        throw EFCreateError(FileName, std::strerror(renameError));
    NamedPath.clear();
    NamedGuard.reset();
}

// Refuses an old file that may not be replaced; notes what the new file takes over from it.
void TReplacingFile::InspectTarget()
{
    struct stat info {};
    if (lstat(TargetPath.c_str(), &info) != 0) {
        if (errno != ENOENT)
            throw EFCreateError(FileName, std::strerror(errno));
        TargetMode = NewFileMode & ~CurrentUmask();
        return;
    }
    if (const std::string refusal = RefusalOf(TargetPath, info); !refusal.empty())
        throw EFCreateError(FileName, refusal);
    TargetExists = true;
    TargetMode = info.st_mode & KeptPermissionBits;
    TargetOwner = info.st_uid;
    TargetGroup = info.st_gid;
}

void TReplacingFile::OpenTemporary(TTemporaryKind kind)
{
    if (!RenameRefusedBySticky()) {
        const bool unnamedWanted = kind == TTemporaryKind::Unnamed && UnnamedFilesCanBeNamed();
        if (unnamedWanted && OpenUnnamed())
            return;
        if ((!unnamedWanted || UnnamedFilesUnsupported(errno)) && OpenNamed())
            return;
        if (!PermissionRefused(errno))
            throw EFCreateError(FileName, std::strerror(errno));
    }
    // No temporary file can take the old one's place, but the file itself can be overwritten.
    const int refused = errno;
    Fd = TargetExists ? open(TargetPath.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    if (Fd < 0)
        throw EFCreateError(FileName, std::strerror(TargetExists ? errno : refused));
    Mode = TMode::InPlace;
}

// In a folder with the sticky bit (like /tmp) only the file's owner, the folder's owner and root
// may rename over a file: another user who may write it can only overwrite it.
bool TReplacingFile::RenameRefusedBySticky() const
{
    struct stat folder {};
    const uid_t user = geteuid();
    return TargetExists && user != 0 && TargetOwner != user && stat(FolderOf(TargetPath).c_str(), &folder) == 0
        && (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != user;
}

// Returns false with errno set when the folder refuses the file.
bool TReplacingFile::OpenUnnamed()
{
    Fd = open(FolderOf(TargetPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, TargetMode);
    if (Fd < 0)
        return false;
    Mode = TMode::Unnamed;
    TakeOwnerAndMode();
    return true;
}

// Returns false with errno set when the folder refuses the file.
bool TReplacingFile::OpenNamed()
{
    std::string path = HiddenName(TargetPath, NamedTemplateSuffix);
    {
        const TSignalsHeld held;
        Fd = mkostemp(path.data(), O_CLOEXEC);
        if (Fd < 0)
            return false;
        NamedPath = path;
        NamedGuard = std::make_unique<TRemovedOnSignal>(NamedPath);
    }
    Mode = TMode::Named;
    TakeOwnerAndMode();
    return true;
}

// The owner and group can be handed on only by root (the group also by a member of it): where
// that is refused the file is the running user's, as any file they write.
void TReplacingFile::TakeOwnerAndMode()
{
    if (TargetExists && fchown(Fd, TargetOwner, TargetGroup) != 0 && fchown(Fd, static_cast<uid_t>(-1), TargetGroup) != 0) {
        // Neither could be handed on: the file stays the running user's.
    }
    if (fchmod(Fd, TargetMode) != 0)
        throw EFCreateError(FileName, std::strerror(errno));
}

void TReplacingFile::Write(std::span<const std::uint8_t> bytes)
{
    assert(!Committed);
    if (Failed)
        throw EWriteError(FileName, FailureReason);
    if (Mode == TMode::InPlace) {
        WholeContent.Write(bytes);
        return;
    }
    if (Pending.size() + bytes.size() > GatherSize)
        Flush();
    if (bytes.size() >= GatherSize) {
        WriteOrFail(bytes);
        return;
    }
    if (Pending.capacity() == 0)
        Pending.reserve(GatherSize);
    Pending.insert(Pending.end(), bytes.begin(), bytes.end());
}

void TReplacingFile::Flush()
{
    WriteOrFail(Pending);
    Pending.clear();
}

void TReplacingFile::WriteOrFail(std::span<const std::uint8_t> bytes)
{
    if (!WriteAll(Fd, bytes))
        FailWrite(errno);
}

void TReplacingFile::FailWrite(int error)
{
    Failed = true;
    FailureReason = std::strerror(error);
    throw EWriteError(FileName, FailureReason);
}

void TReplacingFile::Commit()
{
    assert(!Committed);
    if (Failed)
        throw EWriteError(FileName, FailureReason);
    switch (Mode) {
    case TMode::Unnamed: CommitUnnamed(); break;
    case TMode::Named: CommitNamed(); break;
    case TMode::InPlace: CommitInPlace(); break;
    }
    Committed = true;
}

// The data must be on the disk before the rename, or a crash could leave an empty file. The
// unnamed file can only be linked to a free name, so it gets a hidden one first, and rename
// puts it over the old file in one step.
void TReplacingFile::CommitUnnamed()
{
    Flush();
    if (!SyncToDisk(Fd))
        FailWrite(errno);
    for (int attempt = 0; attempt < LinkNameAttempts && NamedPath.empty(); ++attempt) {
        const std::string name = HiddenName(TargetPath, RandomSuffix());
        const TSignalsHeld held;
        if (LinkUnnamed(name)) {
            NamedPath = name;
            NamedGuard = std::make_unique<TRemovedOnSignal>(NamedPath);
        } else if (errno != EEXIST) {
            throw EFCreateError(FileName, std::strerror(errno));
        }
    }
    if (NamedPath.empty())
        throw EFCreateError(FileName, std::strerror(EEXIST));
    RenameOverTarget();
    close(Fd);
    Fd = -1;
}

void TReplacingFile::CommitNamed()
{
    Flush();
    const int fd = Fd;
    Fd = -1;
    if (!SyncToDisk(fd) || close(fd) != 0)
        FailWrite(errno);
    RenameOverTarget();
}

// The one write that can damage the old file: its folder cannot hold a temporary file, so the
// new content, complete in memory, goes over the old bytes and the rest is cut off. Another
// writer doing the same waits for the lock, or it would cut this content at its own length.
void TReplacingFile::CommitInPlace()
{
    struct stat info {};
    const std::vector<std::uint8_t>& content = WholeContent.Bytes();
    LockExclusively(Fd);
    const bool written = WriteAll(Fd, content) && ftruncate(Fd, static_cast<off_t>(content.size())) == 0
        && SyncToDisk(Fd);
    const int writeError = errno;
    if (written && fstat(Fd, &info) == 0 && (info.st_mode & ~S_IFMT) != TargetMode && fchmod(Fd, TargetMode) != 0) {
        // Only the owner may drop setuid and setgid; the kernel drops them itself on a write by
        // anyone else.
    }
    const int fd = Fd;
    Fd = -1;
    if (close(fd) != 0 || !written)
        FailWrite(written ? errno : writeError);
}
