/*
 * Saves pictures as BMP files into a temporary folder and reads back their contents, their
 * permission bits and what is left after a failure. SaveBitmapToFile encodes a bitmap and passes
 * the bytes to WriteFileReplacing, which the last test calls directly. Where a failure needs other
 * rights or limits, the save runs in a child process and SaveAndClassify turns its result into an
 * exit status. Many tests also list the folder, so that a temporary file left beside the target
 * shows up.
 */
#include "output/raster/BmpEncoder.h"
#include "platform/files/WriteFileReplacing.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "support/BmpDecoder.h"
#include "support/ChildProcess.h"
#include "support/FileWriter.h"
#include "support/TestPictures.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Saving a picture as the model does for BMP.
void SaveBitmapToFile(const TBitmap& bitmap, const std::string& fileName)
{
    WriteFileReplacing(fileName, [&bitmap](TByteSink& out) { out.Write(EncodeBmp(bitmap)); });
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. If stat fails,
// the expectation records it and the zeroed info gives mode 0.
mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The exit statuses by which children report what the save did.
enum TSaveOutcome { SavedWithoutError = 0, CreateErrorWithMessage = 10, WriteErrorWithMessage = 11,
    WrongException = 12, SetupFailed = 13, SignalNotRestored = 14 };

// An exception cannot cross from a child process to its parent, so the result becomes a value. The
// message must match exactly: the right type with other text counts as WrongException.
TSaveOutcome SaveAndClassify(const TBitmap& bitmap, const std::string& fileName)
{
    try {
        SaveBitmapToFile(bitmap, fileName);
        return SavedWithoutError;
    } catch (const EFCreateError& e) {
        return std::string(e.what()) == "Cannot create file " + fileName ? CreateErrorWithMessage : WrongException;
    } catch (const EWriteError& e) {
        return std::string(e.what()) == "Stream write error" ? WriteErrorWithMessage : WrongException;
    } catch (...) {
        return WrongException;
    }
}

class PictureFileTest : public testing::Test {
protected:
    std::vector<std::string> FolderEntries() const { return Dir.FileNames(); }

    // Folder and Target are built from Dir, and members are initialised in declaration order, so
    // Dir must stay first.
    TTempDir Dir;
    std::string Folder = Dir.Path().string();
    std::string Target = Folder + "/Zarel03R.bmp";
};

TEST_F(PictureFileTest, WrittenFileRoundTripsHeadersAndPixels)
{
    const TBitmap picture = MakeTestPattern(5, 2);
    SaveBitmapToFile(picture, Target);

    const std::vector<std::uint8_t> file = ReadWholeFile(Target);
    // Five pixels take 15 bytes and each row is padded to a multiple of 4, here 16, so the file is
    // 54 bytes of headers plus 2 * 16.
    ASSERT_EQ(file.size(), 86u);
    ExpectBmpHeaders(file, 5, 2);
    const TBmpHeaders h = DecodeBmpHeaders(file);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(DecodeBmpPixel(file, h, x, y), TestColor(x, y)) << "x " << x << " y " << y;
        EXPECT_EQ(file[BmpHeadersSize + static_cast<std::size_t>(y) * 16 + 15], 0) << "fill byte of stored row " << y;
    }
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Zarel03R.bmp"});
}

TEST_F(PictureFileTest, PicturesWithoutPixelsGiveHeadersOnly)
{
    struct TCase {
        int Width;
        int Height;
    };
    for (const TCase c : {TCase{0, 7}, TCase{7, 0}, TCase{0, 0}}) {
        SaveBitmapToFile(MakeTestPattern(c.Width, c.Height), Target);
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        const std::vector<std::uint8_t> file = ReadWholeFile(Target);
        ASSERT_EQ(file.size(), BmpHeadersSize);
        ExpectBmpHeaders(file, c.Width, c.Height);
    }
}

TEST_F(PictureFileTest, SavingTwiceGivesTheSameBytes)
{
    const TBitmap picture = MakeTestPattern(7, 3);
    SaveBitmapToFile(picture, Target);
    const std::vector<std::uint8_t> first = ReadWholeFile(Target);
    SaveBitmapToFile(picture, Target);
    EXPECT_EQ(ReadWholeFile(Target), first);
    EXPECT_EQ(first.size(), BmpFileSize(7, 3));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Zarel03R.bmp"});
}

TEST_F(PictureFileTest, NewSizeReplacesTheOldFile)
{
    // The larger picture goes first, 222 bytes against 102, so the second save has to shorten the
    // file.
    SaveBitmapToFile(MakeTestPattern(9, 6), Target);
    SaveBitmapToFile(MakeTestPattern(3, 4), Target);
    const std::vector<std::uint8_t> file = ReadWholeFile(Target);
    ExpectBmpHeaders(file, 3, 4);
}

TEST_F(PictureFileTest, NewFileGetsTheUmaskModeAndAReplacedFileKeepsItsMode)
{
    // The mask belongs to the whole process, so it is put back below. 0666 without the bits of 027
    // is 0640, the mode expected of a new file.
    const mode_t previousMask = umask(027);
    SaveBitmapToFile(MakeTestPattern(2, 2), Target);
    const mode_t newMode = ModeOf(Target);
    const std::string other = Folder + "/Zarel04.bmp";
    WriteWholeFile(other, {1, 2, 3});
    // chmod ignores the umask. Mode 0604 differs from the 0640 of a new file, so finding it after
    // the save shows that it was carried over.
    chmod(other.c_str(), 0604);
    SaveBitmapToFile(MakeTestPattern(2, 2), other);
    umask(previousMask);

    EXPECT_EQ(newMode, 0640u);
    EXPECT_EQ(ModeOf(other), 0604u);
    EXPECT_EQ(ReadWholeFile(other).size(), BmpFileSize(2, 2));
}

TEST_F(PictureFileTest, NameWithoutFolderLandsInTheCurrentFolder)
{
    const fs::path previous = fs::current_path();
    fs::current_path(Folder);
    SaveBitmapToFile(MakeTestPattern(1, 1), "Zarel00.bmp");
    fs::current_path(previous);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Zarel00.bmp"});
    EXPECT_EQ(ReadWholeFile(Folder + "/Zarel00.bmp").size(), BmpFileSize(1, 1));
}

TEST_F(PictureFileTest, ReadOnlyFileIsLeftAloneEvenForRoot)
{
    const std::vector<std::uint8_t> old {'o', 'l', 'd', 0, 0xFF};
    WriteWholeFile(Target, old);
    ASSERT_EQ(chmod(Target.c_str(), 0444), 0);

    // Replacing a file by rename needs write permission on the folder only, and root passes
    // permission checks anyway, so the refusal has to come from looking at the file's own mode.
    try {
        SaveBitmapToFile(MakeTestPattern(5, 2), Target);
        ADD_FAILURE() << "no error for a read-only file";
    } catch (const EFCreateError& e) {
        EXPECT_STREQ(e.what(), ("Cannot create file " + Target).c_str());
    }
    EXPECT_EQ(ReadWholeFile(Target), old);
    EXPECT_EQ(ModeOf(Target), 0444u);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Zarel03R.bmp"});
}

TEST_F(PictureFileTest, FolderOfThatNameIsNotReplaced)
{
    ASSERT_TRUE(fs::create_directory(Target));
    EXPECT_EQ(SaveAndClassify(MakeTestPattern(2, 2), Target), CreateErrorWithMessage);
    EXPECT_TRUE(fs::is_directory(Target));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Zarel03R.bmp"});
}

TEST_F(PictureFileTest, UnwritableFolderWithoutTheFileGivesCreateError)
{
    ASSERT_EQ(chmod(Folder.c_str(), 0555), 0);
    const TBitmap picture = MakeTestPattern(4, 4);

    // Root writes into any folder, so the save runs as an ordinary user.
    const int outcome = RunInChild([&] {
        return BecomeOrdinaryUser() ? static_cast<int>(SaveAndClassify(picture, Target)) : SetupFailed;
    });

    EXPECT_EQ(outcome, CreateErrorWithMessage);
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(PictureFileTest, WriteFailingPartWayKeepsTheOldFile)
{
    constexpr rlim_t FileSizeLimit = 1024;
    const std::vector<std::uint8_t> old {'s', 'm', 'a', 'l', 'l', '\n'};
    WriteWholeFile(Target, old);
    const TBitmap picture = MakeTestPattern(40, 40); // 4854 bytes, beyond the limit

    const int outcome = RunInChild([&] {
        const rlimit limit {FileSizeLimit, FileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return static_cast<int>(SetupFailed);
        // A write past the limit raises SIGXFSZ, whose default action ends the process. The save
        // can report an error only if the signal is ignored, blocked or handled meanwhile.
        const TSaveOutcome result = SaveAndClassify(picture, Target);
        struct sigaction now {};
        // A null new action only reads the current one. A save that leaves the signal changed is
        // reported as SignalNotRestored, whatever its own result.
        sigaction(SIGXFSZ, nullptr, &now);
        if (now.sa_handler != SIG_DFL)
            return static_cast<int>(SignalNotRestored);
        return static_cast<int>(result);
    });

    EXPECT_EQ(outcome, WriteErrorWithMessage);
    EXPECT_EQ(ReadWholeFile(Target), old);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Zarel03R.bmp"});
}

TEST_F(PictureFileTest, WriteFileReplacingWritesExactlyTheBytes)
{
    std::vector<std::uint8_t> bytes(200000);
    // Because 131 is odd, each full block of 256 bytes holds every value once, and i / 256 shifts
    // each block by one against the one before: block 0 starts 0, 131, 6 and block 1 starts 1,
    // 132, 7. Swapping two neighbouring blocks therefore shows.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 256);
    WriteFileReplacing(Target, bytes);
    EXPECT_EQ(ReadWholeFile(Target), bytes);
    // Empty input must still replace the old 200000 bytes, leaving an empty file.
    WriteFileReplacing(Target, std::span<const std::uint8_t>());
    EXPECT_TRUE(ReadWholeFile(Target).empty());
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Zarel03R.bmp"});
}

} // namespace
