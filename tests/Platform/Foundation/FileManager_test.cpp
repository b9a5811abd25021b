/*
 * Exercises the file manager against real files in a temporary home: creating, listing, moving,
 * copying, removing, reading, attributes and atomic replacement. Failures are checked by their
 * POSIX code and path as well as by the return value. An atomic write goes to a hidden file beside
 * the target and is then renamed over it; a process-wide hook called just before the rename lets
 * the tests inspect that file, refuse the rename or end the process there. The last tests use the
 * process-wide hold on flushes, which must be released before removals that were put off can take
 * place.
 */
#include "Platform/Foundation/FileManager.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <future>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using testsupport::TempHomeTest;

class FileManagerTest : public TempHomeTest {
protected:
    std::shared_ptr<base::FileManager> files = base::FileManager::defaultManager();

    // The stream does not create folders, so the parents are made first; this lets a test name a
    // nested path directly.
    std::string make(const std::string& relative, const std::string& contents) {
        std::string path = home.pathFor(relative);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    std::string read(const std::string& path) { return files->contentsAtPath(path).value_or("<none>"); }
    // Entries of the folder whose names begin with "." (where aside files go).
    std::vector<std::string> hidden(const std::string& folder) {
        std::vector<std::string> names;
        // The iterator leaves out "." and "..", so whatever begins with a dot here is a real
        // entry, such as an aside file left behind.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().filename().string());
        return names;
    }
    // The hook is static and some tests capture their locals by reference, so one left in place
    // would be called by a later test with dangling references.
    void TearDown() override { base::FileManager::setRenameHookForTesting(nullptr); }
};

// The ASSERT leaves only this helper when there is no error, which avoids the null dereference
// below; the calling test goes on.
void expectPOSIXError(const base::ErrorPtr& error, int code, const std::string& path) {
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), base::POSIXErrorDomain);
    EXPECT_EQ(error->code(), code);
    EXPECT_EQ(base::stringFor(error->userInfo(), base::FilePathErrorKey), path);
}

TEST_F(FileManagerTest, CreatesFoldersWithAndWithoutIntermediates) {
    std::string deep = home.pathFor("a/b/c");
    base::ErrorPtr error;
    // Neither a nor a/b exists. The error must carry the path that was asked for, not the parent
    // that was found missing.
    EXPECT_FALSE(files->createDirectoryAtPath(deep, false, &error));
    expectPOSIXError(error, ENOENT, deep);
    EXPECT_TRUE(files->createDirectoryAtPath(deep));
    EXPECT_TRUE(files->isDirectoryAtPath(deep));
    EXPECT_TRUE(files->createDirectoryAtPath(deep)) << "an existing folder is success";
    // Without intermediates an existing folder is a failure, unlike the call above.
    EXPECT_FALSE(files->createDirectoryAtPath(deep, false));

    std::string file = make("file", "x");
    // A regular file blocks the way in the middle of a path as well as at its end, even when
    // intermediates may be created.
    EXPECT_FALSE(files->createDirectoryAtPath(file + "/sub"));
    EXPECT_FALSE(files->createDirectoryAtPath(file));
}

TEST_F(FileManagerTest, ExistsAndIsFolder) {
    std::string file = make("f", "x");
    // The flag starts as the opposite of the first answer and changes with each later one, so a
    // call that fails to set it is noticed. A missing path must also set it, to false.
    bool folder = true;
    EXPECT_TRUE(files->fileExistsAtPath(file, &folder));
    EXPECT_FALSE(folder);
    EXPECT_TRUE(files->fileExistsAtPath(home.path(), &folder));
    EXPECT_TRUE(folder);
    EXPECT_FALSE(files->fileExistsAtPath(home.pathFor("missing"), &folder));
    EXPECT_FALSE(folder);
    EXPECT_FALSE(files->fileExistsAtPath(""));
    EXPECT_FALSE(files->isDirectoryAtPath(file));
}

TEST_F(FileManagerTest, ListsNamesSortedWithoutDotEntries) {
    make("dir/b", "");
    make("dir/.hidden", "");
    make("dir/a/inner", "");
    // Hidden names are kept and just "." and ".." are left out. ".hidden" comes first because the
    // dot sorts before letters.
    EXPECT_EQ(files->contentsOfDirectoryAtPath(home.pathFor("dir")), (std::vector<std::string>{".hidden", "a", "b"}));
    fs::create_directory(home.pathFor("empty"));
    // An empty folder gives an empty list, while a failure gives nullopt; callers can tell the two
    // apart.
    EXPECT_EQ(files->contentsOfDirectoryAtPath(home.pathFor("empty")), std::vector<std::string>{});

    base::ErrorPtr error;
    EXPECT_EQ(files->contentsOfDirectoryAtPath(home.pathFor("missing"), &error), std::nullopt);
    expectPOSIXError(error, ENOENT, home.pathFor("missing"));
    EXPECT_EQ(files->contentsOfDirectoryAtPath(home.pathFor("dir/b"), &error), std::nullopt);
    EXPECT_EQ(error->code(), ENOTDIR);
}

TEST_F(FileManagerTest, MoveFailsWhenTheTargetExistsAndLeavesBothAlone) {
    std::string from = make("from", "new"), to = make("to", "old");
    make("folder/inside", "kept");
    struct Case {
        // One target is a file, which a plain POSIX rename would silently replace, and the other a
        // folder that is not empty. Both must answer EEXIST.
        std::string target;
    } cases[] = {{to}, {home.pathFor("folder")}};
    for (const auto& c : cases) {
        // Declared inside the loop so that the second case cannot pass on the error left by the
        // first.
        base::ErrorPtr error;
        EXPECT_FALSE(files->moveItemAtPath(from, c.target, &error));
        expectPOSIXError(error, EEXIST, c.target);
        EXPECT_EQ(read(from), "new");
    }
    EXPECT_EQ(read(to), "old");
    EXPECT_EQ(read(home.pathFor("folder/inside")), "kept");
}

TEST_F(FileManagerTest, MovesFilesAndFolders) {
    std::string from = make("from", "bytes");
    EXPECT_TRUE(files->moveItemAtPath(from, home.pathFor("moved")));
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(read(home.pathFor("moved")), "bytes");

    make("tree/a/b", "deep");
    // The refused move must leave the source where it was, since the next move takes the same
    // tree.
    EXPECT_FALSE(files->moveItemAtPath(home.pathFor("tree"), home.pathFor("other/tree2")))
        << "the target's parent must exist";
    EXPECT_TRUE(files->moveItemAtPath(home.pathFor("tree"), home.pathFor("tree2")));
    EXPECT_EQ(read(home.pathFor("tree2/a/b")), "deep");

    base::ErrorPtr error;
    EXPECT_FALSE(files->moveItemAtPath(home.pathFor("missing"), home.pathFor("x"), &error));
    EXPECT_EQ(error->code(), ENOENT);
}

TEST_F(FileManagerTest, CopiesFilesAndFoldersButNeverOverATarget) {
    make("src/a", "1");
    make("src/sub/b", "2");
    EXPECT_TRUE(files->copyItemAtPath(home.pathFor("src"), home.pathFor("dst")));
    EXPECT_EQ(read(home.pathFor("dst/a")), "1");
    EXPECT_EQ(read(home.pathFor("dst/sub/b")), "2");
    // The source is read again after the copy, which tells a copy from a move.
    EXPECT_EQ(read(home.pathFor("src/sub/b")), "2");

    std::string other = make("other", "keep");
    base::ErrorPtr error;
    // The same error variable serves both failures, so the second call has to replace EEXIST with
    // ENOENT.
    EXPECT_FALSE(files->copyItemAtPath(home.pathFor("src/a"), other, &error));
    EXPECT_EQ(error->code(), EEXIST);
    EXPECT_EQ(read(other), "keep");
    EXPECT_FALSE(files->copyItemAtPath(home.pathFor("missing"), home.pathFor("x"), &error));
    EXPECT_EQ(error->code(), ENOENT);
}

TEST_F(FileManagerTest, RemovesRecursivelyAndReportsNothingThere) {
    make("tree/a/b/c", "x");
    EXPECT_TRUE(files->removeItemAtPath(home.pathFor("tree")));
    EXPECT_FALSE(fs::exists(home.pathFor("tree")));
    base::ErrorPtr error;
    EXPECT_FALSE(files->removeItemAtPath(home.pathFor("tree"), &error));
    expectPOSIXError(error, ENOENT, home.pathFor("tree"));

    // A link is removed, not what it points at.
    std::string target = make("target", "stays");
    fs::create_symlink(target, home.pathFor("link"));
    EXPECT_TRUE(files->removeItemAtPath(home.pathFor("link")));
    EXPECT_EQ(read(target), "stays");
}

TEST_F(FileManagerTest, CreatesAndReadsWholeFilesAndTheirFirstBytes) {
    std::string path = home.pathFor("file");
    // The length is given because a string built from the literal alone would end at the null
    // byte. The 0xff byte is never valid in UTF-8, so the contents must pass through as raw bytes.
    std::string bytes("a\0b\xff tail", 8);
    EXPECT_TRUE(files->createFileAtPath(path, bytes));
    EXPECT_EQ(files->contentsAtPath(path), bytes);
    // The second write is shorter than the first, so the old file must be cut; otherwise the last
    // bytes of the first write would follow "short".
    EXPECT_TRUE(files->createFileAtPath(path, "short"));
    EXPECT_EQ(files->contentsAtPath(path), "short");
    EXPECT_TRUE(files->createFileAtPath(home.pathFor("empty")));
    EXPECT_EQ(files->contentsAtPath(home.pathFor("empty")), "");

    EXPECT_EQ(files->readFirstBytes(path, 3), "sho");
    // Asking for more than the file holds gives the whole file, and asking for zero bytes gives an
    // empty result, not none.
    EXPECT_EQ(files->readFirstBytes(path, 100), "short");
    EXPECT_EQ(files->readFirstBytes(path, 0), "");

    base::ErrorPtr error;
    EXPECT_EQ(files->contentsAtPath(home.pathFor("missing"), &error), std::nullopt);
    EXPECT_EQ(error->code(), ENOENT);
    // Opening a folder for reading can succeed on POSIX and fail only at the read, and that later
    // failure has to be reported too.
    EXPECT_EQ(files->contentsAtPath(home.path(), &error), std::nullopt);
    EXPECT_EQ(error->code(), EISDIR);
    EXPECT_FALSE(files->createFileAtPath(home.pathFor("no/such/folder/file"), "x", &error));
    EXPECT_EQ(error->code(), ENOENT);
}

TEST_F(FileManagerTest, ReadingAPipeAnswersNoneInsteadOfWaiting) {
    std::string fifo = home.pathFor("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nothing ever opens the pipe for writing, so an ordinary blocking open for reading would hang
    // the test here.
    EXPECT_EQ(files->contentsAtPath(fifo), std::nullopt);
}

TEST_F(FileManagerTest, AttributesAndModificationDate) {
    std::string path = make("file", "12345");
    auto attributes = files->attributesOfItemAtPath(path);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->size, 5u);
    EXPECT_TRUE(attributes->isRegularFile);
    EXPECT_FALSE(attributes->isDirectory);

    // A quarter of a second has an exact binary form, so the date can come back equal, and it
    // shows that fractions of a second are kept.
    EXPECT_TRUE(files->setModificationDate(path, 1400000000.25));
    EXPECT_DOUBLE_EQ(files->attributesOfItemAtPath(path)->modificationDate, 1400000000.25);
    EXPECT_TRUE(files->attributesOfItemAtPath(home.path())->isDirectory);

    base::ErrorPtr error;
    EXPECT_EQ(files->attributesOfItemAtPath(home.pathFor("missing"), &error), std::nullopt);
    EXPECT_EQ(error->code(), ENOENT);
    EXPECT_FALSE(files->setModificationDate(home.pathFor("missing"), 1.0, &error));
    EXPECT_EQ(error->code(), ENOENT);
    // The file exists, so EINVAL can come only from the date. It also has to replace the ENOENT of
    // the call before.
    EXPECT_FALSE(files->setModificationDate(path, std::nan(""), &error));
    EXPECT_EQ(error->code(), EINVAL);
}

TEST_F(FileManagerTest, AtomicWriteReplacesTheFileAndLeavesNothingAside) {
    std::string path = make("dir/data", "old");
    EXPECT_TRUE(files->writeAtomically(path, "new contents"));
    EXPECT_EQ(read(path), "new contents");
    EXPECT_EQ(hidden(home.pathFor("dir")), std::vector<std::string>{});
}

TEST_F(FileManagerTest, AtomicWriteWithPermissionsHasExactlyThemWhateverTheUmask) {
    // With no umask, a file first created with wider permissions would keep them visibly. The
    // umask belongs to the whole process, so the old one is kept to be put back at the end.
    mode_t old = ::umask(0);
    std::string path = home.pathFor("secret");
    unsigned asideMode = 0;
    // Looks at the aside file while it still has its temporary name: the contents are already
    // there, so it must not be readable by others even for that moment. Returning true lets the
    // rename go ahead.
    base::FileManager::setRenameHookForTesting([&](const std::string& aside, const std::string&) {
        struct stat info {};
        ::stat(aside.c_str(), &info);
        // The mask drops the file type bits, leaving the permissions alone to compare with 0600.
        asideMode = info.st_mode & 0777;
        return true;
    });
    EXPECT_TRUE(files->writeAtomically(path, "x", nullptr, 0600));
    EXPECT_EQ(asideMode, 0600u);
    EXPECT_EQ(files->attributesOfItemAtPath(path)->permissions, 0600u);
    ::umask(0077);
    // A umask of 0077 would cut 0640 down to 0600 at creation, so the requested mode has to be set
    // apart from the creation.
    EXPECT_TRUE(files->writeAtomically(path, "y", nullptr, 0640));
    EXPECT_EQ(files->attributesOfItemAtPath(path)->permissions, 0640u);
    ::umask(old);
}

TEST_F(FileManagerTest, FailedRenameLeavesTheOldFileWholeAndNoAsideFile) {
    std::string path = make("dir/data", "the old contents");
    std::string seenAside;
    // Returning false stands for a rename that failed, which the write reports as EIO after
    // removing its aside file.
    base::FileManager::setRenameHookForTesting([&](const std::string& aside, const std::string& target) {
        seenAside = aside;
        EXPECT_EQ(target, path);
        EXPECT_EQ(read(aside), "the new contents") << "the aside file is complete before the rename";
        return false;
    });
    base::ErrorPtr error;
    EXPECT_FALSE(files->writeAtomically(path, "the new contents", &error));
    EXPECT_EQ(error->code(), EIO);
    // A rename cannot cross file systems, so the aside file has to be next to its target for the
    // replacement to be one step.
    EXPECT_EQ(fs::path(seenAside).parent_path(), fs::path(path).parent_path()) << "aside in the same folder";
    EXPECT_EQ(read(path), "the old contents");
    EXPECT_EQ(hidden(home.pathFor("dir")), std::vector<std::string>{});
}

TEST_F(FileManagerTest, ProcessDyingBeforeTheRenameLeavesTheOldFileWhole) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must write into this test's home
    std::string path = make("dir/data", "the old contents");
    // The hook ends the child with _exit, which runs no destructors or exit handlers, so nothing
    // can tidy up the aside file. If the write never reached the hook, the child would run past
    // the statement and the death test would fail.
    EXPECT_EXIT(
        {
            base::FileManager::setRenameHookForTesting(
                [](const std::string&, const std::string&) -> bool { _exit(0); });
            base::FileManager::defaultManager()->writeAtomically(path, "the new contents, never renamed");
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read(path), "the old contents");
    auto stray = hidden(home.pathFor("dir"));
    ASSERT_EQ(stray.size(), 1u) << "the dead writer's aside file stays, hidden";

    // A later write is not disturbed by it.
    EXPECT_TRUE(files->writeAtomically(path, "after"));
    EXPECT_EQ(read(path), "after");
}

TEST_F(FileManagerTest, WritesWhoseFlushesAreHeldAreInPlaceAtOnceAndOutliveAKilledProcess) {
    GTEST_FLAG_SET(death_test_style, "fast");
    std::string path = make("dir/data", "the old contents");
    // The hold is set in the forked child, so this process is not affected by it. The child ends
    // without releasing it.
    EXPECT_EXIT(
        {
            base::FileManager::holdFlushes();
            base::FileManager::defaultManager()->writeAtomically(path, "written while held");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The rename must not wait for the flush: written data is in the kernel's hands, so it
    // outlives the process, though not necessarily a power loss.
    EXPECT_EQ(read(path), "written while held");
    EXPECT_EQ(hidden(home.pathFor("dir")), std::vector<std::string>{});

    // Released after what was written is gone, and written again once released.
    base::FileManager::holdFlushes();
    std::string gone = home.pathFor("gone/data");
    fs::create_directories(fs::path(gone).parent_path());
    EXPECT_TRUE(files->writeAtomically(gone, "soon removed"));
    EXPECT_EQ(read(gone), "soon removed");
    // The folder goes while its flush is still held, so the release meets a path that no longer
    // exists and must get past it without harm to later writes.
    fs::remove_all(fs::path(gone).parent_path());
    base::FileManager::releaseHeldFlushes();
    EXPECT_TRUE(files->writeAtomically(path, "after the release"));
    EXPECT_EQ(read(path), "after the release");
}

TEST_F(FileManagerTest, RemovalsAfterTheLaunchWaitForTheHeldFlushesAndCallBackOnlyOnceTheItemIsGone) {
    // Not held: at once.
    std::string now = make("now/data", "x");
    // Starts as true so that a callback that is never called fails the check as surely as one
    // called too early.
    bool calledWhileThere = true;
    files->removeItemAtPathAfterLaunch(home.pathFor("now"), [&] { calledWhileThere = fs::exists(now); });
    EXPECT_FALSE(fs::exists(home.pathFor("now")));
    EXPECT_FALSE(calledWhileThere);

    // Held: the folder stays until the release, then goes before the call.
    std::string later = make("later/data", "x");
    // The callback may run on another thread after the release, so its answer travels through a
    // promise and not a plain variable.
    std::promise<bool> called;
    auto calledGone = called.get_future();
    base::FileManager::holdFlushes();
    files->removeItemAtPathAfterLaunch(home.pathFor("later"), [&] { called.set_value(!fs::exists(later)); });
    EXPECT_TRUE(fs::exists(later));
    // A wait of zero seconds only asks for the state; the callback must not have run while the
    // folder is still held.
    EXPECT_NE(calledGone.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    base::FileManager::releaseHeldFlushes();
    // Thirty seconds is an upper limit, not a delay. Asserting here keeps the get below from
    // blocking forever.
    ASSERT_EQ(calledGone.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(calledGone.get());
    EXPECT_FALSE(fs::exists(home.pathFor("later")));
}

}  // namespace
