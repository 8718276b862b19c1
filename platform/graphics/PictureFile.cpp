#include "PictureFile.h"

#include "BmpEncoder.h"
#include "Errors.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The permission bits a file keeps, and those a newly created file asks for before the umask.
constexpr mode_t PermissionBits = 07777;
constexpr mode_t NewFileMode = 0666;
constexpr std::string_view TemporaryPrefix = ".";
constexpr std::string_view TemporarySuffix = ".XXXXXX";

// A file of that name that may not be replaced: one that is not a plain file, or whose owner
// has no write permission (which stops root too, like a read-only attribute). Returns the mode
// the new file should get.
mode_t ModeForTarget(const std::string& fileName)
{
    struct stat info {};
    if (lstat(fileName.c_str(), &info) != 0) {
        if (errno != ENOENT)
            throw EFCreateError(fileName);
        const mode_t mask = umask(0);
        umask(mask);
        return NewFileMode & ~mask;
    }
    if (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0)
        throw EFCreateError(fileName);
    return info.st_mode & PermissionBits;
}

// The hidden name in the same folder starts with "." so it never looks like a picture file.
std::string TemporaryTemplate(const std::string& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = fileName.substr(0, baseStart);
    name += TemporaryPrefix;
    name += std::string_view(fileName).substr(baseStart);
    name += TemporarySuffix;
    return name;
}

// A temporary file that is removed again unless it has been renamed into place.
class TTemporaryFile {
public:
    TTemporaryFile(const std::string& fileName, mode_t mode) : Path(TemporaryTemplate(fileName))
    {
        Fd = mkostemp(Path.data(), O_CLOEXEC);
        if (Fd < 0)
            throw EFCreateError(fileName);
        if (fchmod(Fd, mode) != 0) {
            Discard();
            throw EFCreateError(fileName);
        }
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    ~TTemporaryFile() { Discard(); }

    int Handle() const { return Fd; }
    const std::string& Name() const { return Path; }

    // Returns false when the data may not have reached the disk.
    bool Close()
    {
        const int fd = Fd;
        Fd = -1;
        return close(fd) == 0;
    }
    void Keep() { Kept = true; }

private:
    void Discard()
    {
        if (Fd >= 0)
            close(Fd);
        Fd = -1;
        if (!Kept)
            unlink(Path.c_str());
        Kept = true;
    }

    std::string Path;
    int Fd = -1;
    bool Kept = false;
};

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

// Returns false when fewer bytes than asked could be written.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    const TFileSizeSignalIgnored signalIgnored;
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// Some file systems cannot sync a file (EINVAL); there the data written is all there is to have.
bool SyncToDisk(int handle)
{
    return fsync(handle) == 0 || errno == EINVAL;
}

} // namespace

void WriteFileReplacing(const std::string& fileName, std::span<const std::uint8_t> bytes)
{
    const mode_t mode = ModeForTarget(fileName);
    TTemporaryFile temporary(fileName, mode);
    // The data must be on the disk before the rename, or a crash could leave an empty file.
    if (!WriteAll(temporary.Handle(), bytes) || !SyncToDisk(temporary.Handle()) || !temporary.Close())
        throw EWriteError();
    if (rename(temporary.Name().c_str(), fileName.c_str()) != 0)
        throw EFCreateError(fileName);
    temporary.Keep();
}

void SaveBitmapToFile(const TBitmap& bitmap, const std::string& fileName)
{
    const std::vector<std::uint8_t> file = EncodeBmp(bitmap);
    WriteFileReplacing(fileName, file);
}
