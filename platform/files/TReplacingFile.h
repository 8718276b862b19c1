#pragma once
// A file written in place of the one of its name without ever destroying that one: the bytes go
// to a temporary file in the target's folder, which replaces the old file (by rename) only when
// Commit finds it complete. On Linux the temporary file has no name while it is written
// (O_TMPFILE), so a process killed even by SIGKILL leaves nothing behind; where the file system
// refuses unnamed files, a hidden named one (".NAME.XXXXXX") is used and removed on the
// catchable signals.
//
// The rules for an existing file of that name:
// - a symbolic link is followed: its target is replaced the same way, the link stays;
// - a file the running user could not open for writing, or whose owner has no write permission
//   (which stops root too, like a read-only attribute), is not replaced;
// - the new file gets the old one's permission bits without setuid, setgid and sticky, and its
//   owner and group where the process may set them;
// - a writable file in a folder that cannot hold a temporary file, or in a sticky folder where
//   only its owner may replace it, is overwritten in place from the whole content held in
//   memory: the one case where a failed write can damage the old file.
//
// Writers of one file take turns through an exclusive lock on the old file (flock): a write in
// place holds it from its first byte to its last, and a replacing write while its file takes
// the old one's name, so that saves meeting on one file leave one whole picture.
//
// Usage: construct, Write the content in pieces of any size (small ones are gathered), Commit.
// Destroyed without a successful Commit, it leaves the old file as it was and nothing else.

#include "TByteSink.h"
#include "TMemorySink.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Where the content waits for Commit. Unnamed is always asked for except by the tests of the
// fallback for file systems without unnamed files.
enum class TTemporaryKind { Unnamed, Named };

// The system calls that make the content durable and give it its name, each returning as the
// system's does (0, or -1 with errno set). The replacing file makes them through System() unless
// a test gives it others that watch their order or refuse one.
class TReplacingFileCalls {
public:
    virtual ~TReplacingFileCalls() = default;
    virtual int Sync(int fd);                                // fsync
    virtual int LinkDescriptor(int fd, const char* name);    // linkat of the descriptor itself
    virtual int LinkPath(const char* path, const char* name); // linkat of a path, links followed
    virtual int Rename(const char* from, const char* to);    // rename
    static TReplacingFileCalls& System();
};

class TRemovedOnSignal;

class TReplacingFile final : public TByteSink {
public:
    // Raises EFCreateError(fileName, reason) when the file may not or cannot be replaced (a folder
    // or special file of that name, a dangling link or a loop of links, a read-only file, a folder
    // that cannot be written and holds no writable file of that name).
    explicit TReplacingFile(const std::string& fileName, TTemporaryKind kind = TTemporaryKind::Unnamed,
                            TReplacingFileCalls& calls = TReplacingFileCalls::System());
    ~TReplacingFile() override;
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    // Raises EWriteError(fileName, reason) when the bytes cannot be written (a full disk, a file
    // size limit), and EOutOfMemory when the content to be written in place cannot be held.
    using TByteSink::Write;
    void Write(std::span<const std::uint8_t> bytes) override;

    // Puts the complete file in place. Raises EWriteError when the content cannot be made
    // durable, EFCreateError when it cannot be given the name, each with the reason. Call it once.
    void Commit();

private:
    enum class TMode { Unnamed, Named, InPlace };

    void Discard();
    bool SyncToDisk(int fd);
    bool LinkUnnamed(const std::string& name);
    void RenameOverTarget();
    void InspectTarget();
    void OpenTemporary(TTemporaryKind kind);
    bool RenameRefusedBySticky() const;
    bool OpenUnnamed();
    bool OpenNamed();
    void TakeOwnerAndMode();
    void Flush();
    void WriteOrFail(std::span<const std::uint8_t> bytes);
    // Marks the file failed and raises EWriteError with the system's reason for the error.
    [[noreturn]] void FailWrite(int error);
    void CommitUnnamed();
    void CommitNamed();
    void CommitInPlace();

    TReplacingFileCalls& Calls;
    std::string FileName;    // as given, for the messages
    std::string TargetPath;  // the file to replace, links followed
    bool TargetExists = false;
    unsigned TargetMode = 0; // the permission bits of the new file
    unsigned TargetOwner = 0;
    unsigned TargetGroup = 0;
    TMode Mode = TMode::Unnamed;
    int Fd = -1;
    std::string NamedPath;   // the named temporary file, while there is one
    std::unique_ptr<TRemovedOnSignal> NamedGuard;
    std::vector<std::uint8_t> Pending; // small writes gathered
    TMemorySink WholeContent;          // everything, for a write in place
    bool Failed = false;
    std::string FailureReason; // why it failed, for every later call
    bool Committed = false;
};
