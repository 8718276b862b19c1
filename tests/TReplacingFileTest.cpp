#include "platform/files/TReplacingFile.h"
#include "platform/system/Errors.h"
#include "support/BmpDecoder.h"
#include "support/ChildProcess.h"
#include "support/FileWriter.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::vector<std::uint8_t> OldContent {'o', 'l', 'd', ' ', 'p', 'i', 'c', '\n'};

std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 251 + seed);
    return bytes;
}

struct stat StatOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The exit statuses by which children report what happened.
enum TChildOutcome { Replaced = 0, CreateErrorWithMessage = 10, NotSyncedAsExpected = 11, WrongOutcome = 12, SetupFailed = 13 };

// How an unnamed file gets its name: by linking the descriptor itself, or through its entry in
// /proc/self/fd where the kernel refuses that, as older kernels refuse every user without
// CAP_DAC_READ_SEARCH. This kernel may allow the first to everyone, so the tests refuse it.
enum class TLinkWay { Descriptor, ThroughProc };

const char* LinkWayName(TLinkWay way)
{
    return way == TLinkWay::Descriptor ? "Descriptor" : "ThroughProc";
}

void PrintTo(TLinkWay way, std::ostream* os)
{
    *os << LinkWayName(way);
}

// The system's calls, each noted in order as it is made; the descriptor's own link refused with
// the error such a kernel gives when the way is ThroughProc.
class TWatchedCalls final : public TReplacingFileCalls {
public:
    explicit TWatchedCalls(TLinkWay way) : Way(way) {}

    std::vector<std::string> Log;

    int Sync(int fd) override
    {
        struct stat info {};
        Log.push_back(fstat(fd, &info) == 0 ? "sync of " + std::to_string(info.st_size) + " bytes" : "sync");
        return TReplacingFileCalls::Sync(fd);
    }
    int LinkDescriptor(int fd, const char* name) override
    {
        if (Way == TLinkWay::ThroughProc) {
            Log.push_back("descriptor link refused");
            errno = ENOENT;
            return -1;
        }
        Log.push_back("link of the descriptor");
        return TReplacingFileCalls::LinkDescriptor(fd, name);
    }
    int LinkPath(const char* path, const char* name) override
    {
        Log.push_back(std::string_view(path).starts_with("/proc/self/fd/") ? "link through /proc" : "link of a path");
        return TReplacingFileCalls::LinkPath(path, name);
    }
    int Rename(const char* from, const char* to) override
    {
        Log.push_back("rename");
        return TReplacingFileCalls::Rename(from, to);
    }

private:
    TLinkWay Way;
};

// Whether the process waits for a lock: /proc/locks lists each lock waited for after "->".
bool WaitsForALock(pid_t pid)
{
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, arrow, kind, mandatory, access, owner;
        words >> number >> arrow >> kind >> mandatory >> access >> owner;
        if (arrow == "->" && owner == std::to_string(pid))
            return true;
    }
    return false;
}

// Every test runs with the unnamed file named either way.
class TReplacingFileTest : public testing::TestWithParam<TLinkWay> {
protected:
    TTempDir Dir;
    std::string Folder = Dir.Path().string();
    std::string Target = Folder + "/Zarel05C.bmp";
    TWatchedCalls Calls {GetParam()};

    // Writes content through a replacing file in pieces of the given size and commits.
    void Replace(const std::string& name, const std::vector<std::uint8_t>& content, std::size_t piece,
        TTemporaryKind kind = TTemporaryKind::Unnamed)
    {
        TReplacingFile file(name, kind, Calls);
        for (std::size_t at = 0; at < content.size(); at += piece)
            file.Write(std::span(content).subspan(at, std::min(piece, content.size() - at)));
        file.Commit();
    }

    bool FolderTakesUnnamedFiles() const
    {
        const int fd = open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0)
            close(fd);
        return fd >= 0;
    }

    // A child starts a replacement, writes part of it and waits to be killed by the signal.
    void KillWhileWriting(int signal, TTemporaryKind kind)
    {
        const bool named = kind == TTemporaryKind::Named;
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const rlimit noCore {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            TReplacingFile file(Target, kind, Calls);
            file.Write(Pattern(1 << 20, 2));
            const char started = 1;
            if (write(ready[1], &started, 1) != 1)
                _exit(SetupFailed);
            pause();
            _exit(WrongOutcome);
        }
        close(ready[1]);
        char started = 0;
        ASSERT_EQ(read(ready[0], &started, 1), 1) << strsignal(signal);
        close(ready[0]);
        EXPECT_EQ(Dir.FileNames().size(), named ? 2u : 1u) << "while writing, before " << strsignal(signal);
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << " status " << status;
        EXPECT_EQ(ReadWholeFile(Target), OldContent) << strsignal(signal);
        EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{"Zarel05C.bmp"}) << strsignal(signal)
                                                                             << (named ? " named" : " unnamed");
    }

    // The save as a child reports it: the new content in place, or "Cannot create file NAME".
    TChildOutcome ReplaceAndClassify(const std::string& name, const std::vector<std::uint8_t>& content,
        TTemporaryKind kind = TTemporaryKind::Unnamed)
    {
        try {
            Replace(name, content, content.size(), kind);
            return Replaced;
        } catch (const EFCreateError& e) {
            return std::string(e.what()) == "Cannot create file " + name ? CreateErrorWithMessage : WrongOutcome;
        } catch (...) {
            return WrongOutcome;
        }
    }
};

TEST_P(TReplacingFileTest, PiecesOfAnySizeArriveInOrder)
{
    const std::vector<std::uint8_t> content = Pattern(300001, 3);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4093}, std::size_t{65536}, std::size_t{70000}, content.size()}) {
        for (const TTemporaryKind kind : {TTemporaryKind::Unnamed, TTemporaryKind::Named}) {
            WriteWholeFile(Target, OldContent);
            Replace(Target, content, piece, kind);
            EXPECT_EQ(ReadWholeFile(Target), content) << "pieces of " << piece;
            EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{"Zarel05C.bmp"}) << "pieces of " << piece;
        }
    }
}

TEST_P(TReplacingFileTest, NameOfTheLongestLengthIsReplacedToo)
{
    const std::string longest = Folder + "/" + std::string(NAME_MAX - 4, 'z') + ".bmp";
    for (const TTemporaryKind kind : {TTemporaryKind::Unnamed, TTemporaryKind::Named}) {
        WriteWholeFile(longest, OldContent);
        Replace(longest, Pattern(1000, 8), 1000, kind);
        EXPECT_EQ(ReadWholeFile(longest), Pattern(1000, 8));
        EXPECT_EQ(Dir.FileNames().size(), 1u);
    }
}

TEST_P(TReplacingFileTest, UnnamedFileIsInvisibleUntilCommitAndGoneWithoutIt)
{
    if (!FolderTakesUnnamedFiles())
        GTEST_SKIP() << "the file system of " << Folder << " refuses unnamed files (O_TMPFILE)";
    WriteWholeFile(Target, OldContent);
    {
        TReplacingFile file(Target, TTemporaryKind::Unnamed, Calls);
        file.Write(Pattern(200000, 1));
        EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{"Zarel05C.bmp"}) << "a named temporary file on "
                                                                             << Folder;
        EXPECT_EQ(ReadWholeFile(Target), OldContent);
    }
    EXPECT_EQ(ReadWholeFile(Target), OldContent);
    EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{"Zarel05C.bmp"});
}

TEST_P(TReplacingFileTest, NamedFallbackIsRemovedWithoutCommit)
{
    WriteWholeFile(Target, OldContent);
    {
        TReplacingFile file(Target, TTemporaryKind::Named, Calls);
        file.Write(Pattern(200000, 1));
        EXPECT_EQ(Dir.FileNames().size(), 2u);
    }
    EXPECT_EQ(ReadWholeFile(Target), OldContent);
    EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{"Zarel05C.bmp"});
}

// Whatever the signal, the old file stays as it was and nothing else is left in the folder.
TEST_P(TReplacingFileTest, KilledWriterOfANamedFileLeavesNothingBehind)
{
    WriteWholeFile(Target, OldContent);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        KillWhileWriting(signal, TTemporaryKind::Named);
}

TEST_P(TReplacingFileTest, KilledWriterOfAnUnnamedFileLeavesNothingBehindEvenAfterSIGKILL)
{
    if (!FolderTakesUnnamedFiles())
        GTEST_SKIP() << "the file system of " << Folder << " refuses unnamed files (O_TMPFILE)";
    WriteWholeFile(Target, OldContent);
    for (const int signal : {SIGKILL, SIGTERM})
        KillWhileWriting(signal, TTemporaryKind::Unnamed);
}

TEST_P(TReplacingFileTest, SignalHandlingIsAsBeforeOnceTheNamedFileIsDone)
{
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    Replace(Target, Pattern(100, 5), 100, TTemporaryKind::Named);
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_P(TReplacingFileTest, FailedWriteKeepsTheOldFileAndLeavesNothing)
{
    constexpr rlim_t FileSizeLimit = 100000;
    WriteWholeFile(Target, OldContent);
    for (const TTemporaryKind kind : {TTemporaryKind::Unnamed, TTemporaryKind::Named}) {
        const int outcome = RunInChild([&] {
            const rlimit limit {FileSizeLimit, FileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return static_cast<int>(SetupFailed);
            try {
                Replace(Target, Pattern(FileSizeLimit * 3, 4), 1000, kind);
            } catch (const EWriteError& e) {
                return std::string(e.what()) == "Stream write error" ? 0 : static_cast<int>(WrongOutcome);
            }
            return static_cast<int>(WrongOutcome);
        });
        EXPECT_EQ(outcome, 0);
        EXPECT_EQ(ReadWholeFile(Target), OldContent);
        EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{"Zarel05C.bmp"});
    }
}

TEST_P(TReplacingFileTest, WritableFileInAFolderWithoutRoomIsOverwrittenInPlace)
{
    WriteWholeFile(Target, Pattern(5000, 9));
    ASSERT_EQ(chmod(Target.c_str(), 0666), 0);
    const ino_t inode = StatOf(Target).st_ino;
    ASSERT_EQ(chmod(Folder.c_str(), 0555), 0);
    const std::vector<std::uint8_t> content = Pattern(3000, 7);

    // Root writes into any folder, so the save runs as an ordinary user.
    const int outcome = RunInChild([&] {
        if (!BecomeOrdinaryUser())
            return static_cast<int>(SetupFailed);
        TReplacingFile file(Target, TTemporaryKind::Unnamed, Calls);
        file.Write(std::span(content).first(1000));
        file.Write(std::span(content).subspan(1000));
        file.Commit();
        // Written over the old 5000 bytes and cut to its own length before the sync.
        return static_cast<int>(Calls.Log == std::vector<std::string>{"sync of 3000 bytes"} ? Replaced : NotSyncedAsExpected);
    });
    chmod(Folder.c_str(), 0700);

    EXPECT_EQ(outcome, Replaced);
    EXPECT_EQ(ReadWholeFile(Target), content);
    EXPECT_EQ(StatOf(Target).st_ino, inode);
    EXPECT_EQ(StatOf(Target).st_mode & 07777, 0666u);
    EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{"Zarel05C.bmp"});
}

TEST_P(TReplacingFileTest, ReplacedFileKeepsItsPermissionBitsWithoutSetIdAndSticky)
{
    struct TCase {
        mode_t Old;
        mode_t New;
    };
    const TCase cases[] = {{0644, 0644}, {0600, 0600}, {0604, 0604}, {04755, 0755}, {02775, 0775}, {01666, 0666},
        {06777, 0777}};
    for (const TCase c : cases) {
        WriteWholeFile(Target, OldContent);
        ASSERT_EQ(chmod(Target.c_str(), c.Old), 0);
        Replace(Target, Pattern(10, 1), 10);
        EXPECT_EQ(StatOf(Target).st_mode & 07777, c.New) << std::oct << "old mode " << c.Old;
    }
}

TEST_P(TReplacingFileTest, RootHandsTheOwnerAndGroupOn)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    WriteWholeFile(Target, OldContent);
    ASSERT_EQ(chown(Target.c_str(), NobodyId, NoGroupId), 0);
    ASSERT_EQ(chmod(Target.c_str(), 0640), 0);
    Replace(Target, Pattern(10, 1), 10);
    const struct stat info = StatOf(Target);
    EXPECT_EQ(info.st_uid, NobodyId);
    EXPECT_EQ(info.st_gid, NoGroupId);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadWholeFile(Target), Pattern(10, 1));
}

// In a folder everyone may write, another user's file is replaced only when the running user
// could have opened it for writing.
TEST_P(TReplacingFileTest, AnotherUsersFileIsReplacedOnlyWhenWritable)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to own the file and to run the save as another user";
    struct TCase {
        mode_t Mode;
        TChildOutcome Expected;
    };
    ASSERT_EQ(chmod(Folder.c_str(), 0777), 0);
    for (const TCase c : {TCase{0644, CreateErrorWithMessage}, TCase{0660, CreateErrorWithMessage},
             TCase{0666, Replaced}}) {
        WriteWholeFile(Target, OldContent);
        ASSERT_EQ(chmod(Target.c_str(), c.Mode), 0);
        const std::vector<std::uint8_t> content = Pattern(20, 2);
        const int outcome = RunInChild([&] {
            return BecomeOrdinaryUser() ? static_cast<int>(ReplaceAndClassify(Target, content)) : SetupFailed;
        });
        EXPECT_EQ(outcome, c.Expected) << std::oct << "mode " << c.Mode;
        EXPECT_EQ(ReadWholeFile(Target), c.Expected == Replaced ? content : OldContent) << std::oct << c.Mode;
        EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{"Zarel05C.bmp"});
    }
}

// In a sticky folder such as /tmp only the owner may rename over a file; another user who may
// write it overwrites it in place, and it stays its owner's.
TEST_P(TReplacingFileTest, AnotherUsersWritableFileInAStickyFolderIsOverwrittenInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to own the file and to run the save as another user";
    ASSERT_EQ(chmod(Folder.c_str(), 01777), 0);
    WriteWholeFile(Target, OldContent);
    ASSERT_EQ(chmod(Target.c_str(), 0666), 0);
    const ino_t inode = StatOf(Target).st_ino;
    const std::vector<std::uint8_t> content = Pattern(3000, 3);
    const int outcome = RunInChild([&] {
        return BecomeOrdinaryUser() ? static_cast<int>(ReplaceAndClassify(Target, content)) : SetupFailed;
    });
    EXPECT_EQ(outcome, Replaced);
    EXPECT_EQ(ReadWholeFile(Target), content);
    EXPECT_EQ(StatOf(Target).st_ino, inode);
    EXPECT_EQ(StatOf(Target).st_uid, 0u);
    EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{"Zarel05C.bmp"});
}

TEST_P(TReplacingFileTest, FileWithoutItsOwnersWriteBitIsRefusedEvenToRoot)
{
    WriteWholeFile(Target, OldContent);
    ASSERT_EQ(chmod(Target.c_str(), 0466), 0);
    EXPECT_EQ(ReplaceAndClassify(Target, Pattern(20, 2)), CreateErrorWithMessage);
    EXPECT_EQ(ReadWholeFile(Target), OldContent);
    EXPECT_EQ(StatOf(Target).st_mode & 07777, 0466u);
}

TEST_P(TReplacingFileTest, LinkIsWrittenThroughToItsTarget)
{
    const std::string pictures = Folder + "/pictures";
    ASSERT_TRUE(fs::create_directory(pictures));
    WriteWholeFile(pictures + "/real.bmp", OldContent);
    ASSERT_EQ(chmod((pictures + "/real.bmp").c_str(), 0640), 0);
    fs::create_symlink("pictures/real.bmp", Target);

    Replace(Target, Pattern(70000, 6), 7000);

    EXPECT_TRUE(S_ISLNK(StatOf(Target).st_mode));
    EXPECT_EQ(fs::read_symlink(Target), "pictures/real.bmp");
    EXPECT_EQ(ReadWholeFile(pictures + "/real.bmp"), Pattern(70000, 6));
    EXPECT_EQ(StatOf(pictures + "/real.bmp").st_mode & 07777, 0640u);
    EXPECT_EQ(Dir.FileNames(), (std::vector<std::string>{"Zarel05C.bmp", "pictures"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 1);
}

TEST_P(TReplacingFileTest, DanglingLinkAndLoopAreRefused)
{
    fs::create_symlink("missing/nothing.bmp", Target);
    EXPECT_EQ(ReplaceAndClassify(Target, Pattern(20, 2)), CreateErrorWithMessage);
    const std::string loop = Folder + "/Zarel06.bmp";
    fs::create_symlink("Zarel06.bmp", loop);
    EXPECT_EQ(ReplaceAndClassify(loop, Pattern(20, 2)), CreateErrorWithMessage);
    EXPECT_EQ(fs::read_symlink(Target), "missing/nothing.bmp");
    EXPECT_EQ(Dir.FileNames(), (std::vector<std::string>{"Zarel05C.bmp", "Zarel06.bmp"}));
}

TEST_P(TReplacingFileTest, UnwritableFolderWithAReadOnlyFileIsRefused)
{
    WriteWholeFile(Target, OldContent);
    ASSERT_EQ(chmod(Target.c_str(), 0444), 0);
    ASSERT_EQ(chmod(Folder.c_str(), 0555), 0);
    const int outcome = RunInChild([&] {
        return BecomeOrdinaryUser() ? static_cast<int>(ReplaceAndClassify(Target, Pattern(20, 2))) : SetupFailed;
    });
    chmod(Folder.c_str(), 0700);
    EXPECT_EQ(outcome, CreateErrorWithMessage);
    EXPECT_EQ(ReadWholeFile(Target), OldContent);
}

// The whole content is on the disk before it takes the old file's name, or a crash could leave
// a short file under it: one sync of every byte, before any link or rename.
TEST_P(TReplacingFileTest, TheWholeContentIsSyncedBeforeItTakesTheName)
{
    const bool throughProc = GetParam() == TLinkWay::ThroughProc;
    const std::vector<std::string> unnamed = throughProc
        ? std::vector<std::string>{"sync of 100000 bytes", "descriptor link refused", "link through /proc", "rename"}
        : std::vector<std::string>{"sync of 100000 bytes", "link of the descriptor", "rename"};
    const std::vector<std::string> named {"sync of 100000 bytes", "rename"};
    for (const TTemporaryKind kind : {TTemporaryKind::Unnamed, TTemporaryKind::Named}) {
        const bool isNamed = kind == TTemporaryKind::Named;
        if (!isNamed && !FolderTakesUnnamedFiles())
            continue;
        WriteWholeFile(Target, OldContent);
        Calls.Log.clear();
        Replace(Target, Pattern(100000, 4), 7000, kind);
        EXPECT_EQ(Calls.Log, isNamed ? named : unnamed) << (isNamed ? "named" : "unnamed");
        EXPECT_EQ(ReadWholeFile(Target), Pattern(100000, 4));
    }
}

// Another writer holds the old file's lock: a save waits for it, leaving the old file as it is
// until the lock is let go, and then puts its content in place. Writing in place it would
// otherwise go over the other's bytes; replacing, it would rename over a write in progress.
TEST_P(TReplacingFileTest, ASaveWaitsWhileAnotherWriterHoldsTheFilesLock)
{
    struct TCase {
        const char* Way;
        TTemporaryKind Kind;
        bool InPlace;
    };
    const TCase cases[] = {
        {"in place", TTemporaryKind::Unnamed, true},
        {"replacing an unnamed file", TTemporaryKind::Unnamed, false},
        {"replacing a named file", TTemporaryKind::Named, false},
    };
    constexpr int Polls = 30000;
    const std::vector<std::uint8_t> content = Pattern(3000, 5);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Way);
        WriteWholeFile(Target, OldContent);
        ASSERT_EQ(chmod(Target.c_str(), 0666), 0);
        ASSERT_EQ(chmod(Folder.c_str(), c.InPlace ? 0555 : 0700), 0);
        const int held = open(Target.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            // The lock belongs to the open file, which the child must not keep open with it.
            close(held);
            // Root writes into any folder, so the save in place runs as an ordinary user.
            if (c.InPlace && !BecomeOrdinaryUser())
                _exit(SetupFailed);
            _exit(ReplaceAndClassify(Target, content, c.Kind));
        }
        ASSERT_GT(child, 0);
        int status = 0;
        bool ended = false;
        bool waiting = false;
        // The poll's end only keeps a save that neither waits nor ends from hanging the test.
        for (int poll = 0; poll < Polls && !ended && !(waiting = WaitsForALock(child)); ++poll) {
            ended = waitpid(child, &status, WNOHANG) == child;
            usleep(1000);
        }
        EXPECT_TRUE(waiting) << (ended ? "the save ended without waiting" : "the save neither waited nor ended");
        EXPECT_EQ(ReadWholeFile(Target), OldContent) << "while the lock was held";
        close(held);
        if (!ended) {
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }
        chmod(Folder.c_str(), 0700);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == Replaced) << "status " << status;
        EXPECT_EQ(ReadWholeFile(Target), content);
        EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{"Zarel05C.bmp"});
    }
}

INSTANTIATE_TEST_SUITE_P(LinkWays, TReplacingFileTest, testing::Values(TLinkWay::Descriptor, TLinkWay::ThroughProc),
    [](const testing::TestParamInfo<TLinkWay>& info) { return std::string(LinkWayName(info.param)); });

} // namespace
