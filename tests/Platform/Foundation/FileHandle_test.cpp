/*
 * Opens files for reading, writing and updating and checks how each kind of handle moves its
 * offset, refuses the operations it was not opened for, and ends when closed. The fixture writes
 * the starting bytes with a plain stream and reads the result back the same way, so the file on
 * disk is judged apart from the handle's own answers. Within a test the calls build on one
 * another, since each read, write or seek sets the offset for the next.
 */
#include "Platform/Foundation/FileHandle.h"

#include "tests/support/TempHome.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class FileHandleTest : public testsupport::TempHomeTest {
protected:
    std::string make(const std::string& contents) {
        std::string path = home.pathFor("file");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a handle opens it.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
};

TEST_F(FileHandleTest, OpeningAMissingFileOrAFolderGivesNoHandle) {
    std::string missing = home.pathFor("missing");
    EXPECT_EQ(base::FileHandle::fileHandleForReadingAtPath(missing), nullptr);
    EXPECT_EQ(base::FileHandle::fileHandleForWritingAtPath(missing), nullptr);
    EXPECT_EQ(base::FileHandle::fileHandleForUpdatingAtPath(missing), nullptr);
    EXPECT_FALSE(fs::exists(missing)) << "opening creates nothing";
    // POSIX lets a folder be opened for reading, so a successful open alone is not enough to give
    // a handle.
    EXPECT_EQ(base::FileHandle::fileHandleForReadingAtPath(home.path()), nullptr);
}

TEST_F(FileHandleTest, ReadsInBlocksUntilTheEnd) {
    std::string contents(10000, 'x');
    // 4096 is no multiple of 26, so the second block starts at 'o' and a block read twice or out
    // of order would show in the joined text.
    for (size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>('a' + i % 26);
    auto handle = base::FileHandle::fileHandleForReadingAtPath(make(contents));
    ASSERT_TRUE(handle);
    std::string joined;
    std::vector<size_t> sizes;
    // An empty block is the sign of the end. 10000 bytes come as 4096, 4096 and the remaining
    // 1808.
    for (std::string block; !(block = handle->readDataOfLength(4096)).empty();) {
        sizes.push_back(block.size());
        joined += block;
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{4096, 4096, 1808}));
    EXPECT_EQ(joined, contents);
    EXPECT_EQ(handle->offsetInFile(), 10000u);

    EXPECT_TRUE(handle->seekToFileOffset(9990));
    EXPECT_EQ(handle->readDataToEndOfFile(), contents.substr(9990));
    EXPECT_TRUE(handle->seekToFileOffset(20000)) << "beyond the end is allowed, and reads nothing";
    EXPECT_EQ(handle->readDataOfLength(10), "");
    EXPECT_FALSE(handle->writeData("x")) << "a reading handle does not write";
}

TEST_F(FileHandleTest, WritingHandleKeepsTheFileAndWritesAtTheOffset) {
    std::string path = make("0123456789");
    auto handle = base::FileHandle::fileHandleForWritingAtPath(path);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->offsetInFile(), 0u);
    EXPECT_TRUE(handle->writeData("ab"));
    EXPECT_EQ(handle->offsetInFile(), 2u);
    // "ab" replaced two bytes without lengthening the file, so the end is still at 10.
    EXPECT_EQ(handle->seekToEndOfFile(), 10u);
    EXPECT_TRUE(handle->writeData("XY"));
    EXPECT_EQ(read(path), "ab23456789XY");
    EXPECT_EQ(handle->readDataOfLength(1), "") << "a writing handle does not read";
}

TEST_F(FileHandleTest, UpdatingHandleReadsWritesAppendsAndTruncates) {
    std::string path = make("hello world");
    auto handle = base::FileHandle::fileHandleForUpdatingAtPath(path);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->readDataOfLength(5), "hello");
    EXPECT_TRUE(handle->writeData("_"));
    EXPECT_TRUE(handle->seekToFileOffset(0));
    // The offset was just set to 0, yet the bytes must go to the end: "hello_world" is 11 long,
    // and five more make 16.
    EXPECT_TRUE(handle->appendData(",more"));
    EXPECT_EQ(handle->offsetInFile(), 16u);
    // Truncating also moves the offset to the cut, and the next append lands right after "hello".
    EXPECT_TRUE(handle->truncateFileAtOffset(5));
    EXPECT_EQ(handle->offsetInFile(), 5u);
    EXPECT_TRUE(handle->appendData("!"));
    EXPECT_TRUE(handle->synchronizeFile());
    EXPECT_EQ(read(path), "hello!");
}

TEST_F(FileHandleTest, ClosingEndsEveryOperationAndReleasingCloses) {
    auto handle = base::FileHandle::fileHandleForUpdatingAtPath(make("data"));
    ASSERT_TRUE(handle);
    // The number is kept because the handle forgets it on closing; fcntl then answers -1 for a
    // descriptor that is no longer open.
    int fd = handle->fileDescriptor();
    handle->closeFile();
    EXPECT_FALSE(handle->isOpen());
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(handle->readDataOfLength(4), "");
    EXPECT_FALSE(handle->writeData("x"));
    EXPECT_FALSE(handle->seekToFileOffset(0));
    EXPECT_EQ(handle->seekToEndOfFile(), 0u);
    EXPECT_EQ(handle->offsetInFile(), 0u);
    handle->closeFile();  // twice is harmless

    auto other = base::FileHandle::fileHandleForReadingAtPath(home.pathFor("file"));
    ASSERT_TRUE(other);
    fd = other->fileDescriptor();
    other.reset();
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

}  // namespace
