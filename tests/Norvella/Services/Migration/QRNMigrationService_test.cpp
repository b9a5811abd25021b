/*
 * Runs the file migration in a temporary home folder and checks which files end up where. The
 * service holds two tasks in a fixed order: the first moves the old folder in Documents to
 * Library, the second gathers loose PNG files in an assets folder. A start asks whether anything
 * is due, sets a delegate and runs the migration; the delegate is told of the beginning and of the
 * end, with the tasks that failed. Since the second task sees what the first has left, one start
 * can do both moves.
 */
#include "Norvella/Services/Migration/QRNMigrationService.h"

#include "Norvella/Services/Migration/QRNMigrationTask.h"
#include "Norvella/Services/Migration/QRNPNGFileRecognizer.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/FileManager.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

// The eight bytes of the PNG signature and twelve of filler make the 20 given here. The tests cut
// it at 7 and 8 bytes to probe the limit.
const std::string PNG("\x89PNG\r\n\x1a\n-image-bytes", 20);

// Counts the calls and keeps the failed tasks, so a test can tell a migration that failed from one
// that didn't run.
struct RecordingDelegate : QRNMigrationServiceDelegate {
    int willStart = 0;
    int didFinish = 0;
    QRNMigrationTasks failed;
    void migrationServiceWillStartMigration(QRNMigrationService&) override { ++willStart; }
    void migrationServiceDidFinishedMigration(QRNMigrationService&, const QRNMigrationTasks& failedTasks) override {
        ++didFinish;
        failed = failedTasks;
    }
};

class QRNMigrationTest : public testsupport::TempHomeTest {
protected:
    std::shared_ptr<base::FileManager> files = base::FileManager::defaultManager();
    // The module binds nothing, so the service and its tasks are put together from what the
    // classes themselves register.
    std::shared_ptr<di::Injector> injector = di::createInjector(std::make_shared<di::Module>());
    std::string oldFolder = home.pathFor("Documents/Norvella");
    std::string newFolder = home.pathFor("Library/Norvella");

    std::shared_ptr<QRNMigrationService> service() { return injector->getObject<QRNMigrationService>(); }
    bool exists(const std::string& path) const { return files->fileExistsAtPath(path); }
    bool isFolder(const std::string& path) const { return files->isDirectoryAtPath(path); }
    // A missing file answers a text that no test writes, so the comparison fails with a readable
    // message.
    std::string read(const std::string& path) const { return files->contentsAtPath(path).value_or("<missing>"); }
    // Creates the parent folder first. A failed assertion in here leaves this helper and marks the
    // test failed, but the test goes on.
    void make(const std::string& path, const std::string& contents = "x") const {
        files->createDirectoryAtPath(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(files->createFileAtPath(path, contents)) << path;
    }
    // One start: asks whether migration is needed and runs it when it is; answers the delegate.
    std::shared_ptr<RecordingDelegate> start() {
        auto migration = service();
        auto delegate = std::make_shared<RecordingDelegate>();
        // When nothing is due the delegate is answered unused, with both counts at zero.
        if (migration->migrationNeeded()) {
            migration->setDelegate(delegate);
            migration->startMigration();
        }
        return delegate;
    }
};

// Other tests pick the tasks by position: 0 is the library task, 1 the image task.
TEST_F(QRNMigrationTest, TasksAreBuiltInOrderByTheInjector) {
    auto migration = service();
    ASSERT_TRUE(migration);
    ASSERT_EQ(migration->migrationTasks().size(), 2u);
    auto library = std::dynamic_pointer_cast<QRNLibraryDirectoryMigrationTask>(migration->migrationTasks()[0]);
    auto images = std::dynamic_pointer_cast<QRNImageAssetsMigrationTask>(migration->migrationTasks()[1]);
    ASSERT_TRUE(library);
    ASSERT_TRUE(images);
    EXPECT_TRUE(library->fileManagerService);
    EXPECT_TRUE(images->PNGFileRecognizer);
}

// With neither folder there, the first start has nothing to move and the image task makes its
// folder under Documents. That gives the second start an old folder to move, and after it nothing
// is due.
TEST_F(QRNMigrationTest, FreshInstallCreatesTheImagesFolderInDocumentsThenMovesIt) {
    auto first = start();
    EXPECT_EQ(first->willStart, 1);
    EXPECT_TRUE(first->failed.empty());
    EXPECT_TRUE(isFolder(oldFolder + "/QRNFrameworkAssets"));
    EXPECT_FALSE(exists(newFolder));

    auto second = start();
    EXPECT_EQ(second->didFinish, 1);
    EXPECT_TRUE(isFolder(newFolder + "/QRNFrameworkAssets"));
    EXPECT_FALSE(exists(oldFolder));

    EXPECT_FALSE(service()->migrationNeeded());
    EXPECT_EQ(start()->willStart, 0);
}

// What a file contains decides, not its name: "fake.png" and the seven-byte "short.png" stay.
// "shot" has the right bytes but lies in a subfolder, so it isn't loose and stays too.
TEST_F(QRNMigrationTest, LibraryFolderGetsItsLoosePNGFilesMoved) {
    make(newFolder + "/logo.png", PNG);
    make(newFolder + "/fake.png", "not a png at all");
    make(newFolder + "/short.png", PNG.substr(0, 7));
    make(newFolder + "/1700000000.123456/shot", PNG);
    make(newFolder + "/conditionFilters", "{}");
    auto delegate = start();
    EXPECT_TRUE(delegate->failed.empty());
    EXPECT_EQ(read(newFolder + "/QRNFrameworkAssets/logo.png"), PNG);
    EXPECT_FALSE(exists(newFolder + "/logo.png"));
    for (const char* stays : {"fake.png", "short.png", "1700000000.123456/shot", "conditionFilters"})
        EXPECT_TRUE(exists(newFolder + "/" + stays)) << stays;
    // With the Library folder in place, the image task works there and doesn't bring the old
    // folder back.
    EXPECT_FALSE(exists(oldFolder));
}

// One start is enough: the first task has already moved "icon.png" to Library when the second
// looks for loose images there.
TEST_F(QRNMigrationTest, OldFolderMovesWholeAndImagesFollowInLibrary) {
    make(oldFolder + "/1600000000.000000/_qrnLogsFile.txt", "{}");
    make(oldFolder + "/icon.png", PNG);
    auto delegate = start();
    EXPECT_TRUE(delegate->failed.empty());
    EXPECT_FALSE(exists(oldFolder));
    EXPECT_EQ(read(newFolder + "/1600000000.000000/_qrnLogsFile.txt"), "{}");
    EXPECT_EQ(read(newFolder + "/QRNFrameworkAssets/icon.png"), PNG);
}

TEST_F(QRNMigrationTest, BothFoldersMergeOnlyMissingEntries) {
    make(oldFolder + "/user.loginDescriptor", "old");
    make(oldFolder + "/1600000000.000000/_qrnLogsFile.txt", "old session");
    make(newFolder + "/user.loginDescriptor", "new");
    // With the assets folder in place the image task isn't due, so the result is the work of the
    // library task alone.
    files->createDirectoryAtPath(newFolder + "/QRNFrameworkAssets");
    auto delegate = start();
    EXPECT_TRUE(delegate->failed.empty());
    // Where both folders have an entry of the same name, the one in Library wins.
    EXPECT_EQ(read(newFolder + "/user.loginDescriptor"), "new");
    EXPECT_EQ(read(newFolder + "/1600000000.000000/_qrnLogsFile.txt"), "old session");
    EXPECT_FALSE(exists(oldFolder));  // removed with the entry that was not moved
}

// One name clash costs one error and no more: the file in the assets folder is not overwritten,
// the loose one stays where it was, and "free.png" is still moved.
TEST_F(QRNMigrationTest, ImageNameAlreadyTakenIsAnErrorOfTheTask) {
    make(newFolder + "/taken.png", PNG);
    make(newFolder + "/free.png", PNG);
    make(newFolder + "/QRNFrameworkAssets/taken.png", "earlier");
    auto images = std::dynamic_pointer_cast<QRNImageAssetsMigrationTask>(service()->migrationTasks()[1]);
    ASSERT_TRUE(images);
    // The assets folder exists, so the service would skip this task. The test therefore calls it
    // directly.
    EXPECT_FALSE(images->shouldPerformMigration());
    images->performMigrationTask();
    EXPECT_EQ(images->migrationErrors().size(), 1u);
    EXPECT_EQ(read(newFolder + "/QRNFrameworkAssets/taken.png"), "earlier");
    EXPECT_EQ(read(newFolder + "/QRNFrameworkAssets/free.png"), PNG);
    EXPECT_TRUE(exists(newFolder + "/taken.png"));
    // A new run starts with a new error list.
    images->performMigrationTask();
    // The same clash happens again. A list carried over from the first run would hold two errors.
    EXPECT_EQ(images->migrationErrors().size(), 1u);
}

TEST_F(QRNMigrationTest, FailedLibraryTaskKeepsTheOldDataAndIsDueAgain) {
    make(oldFolder, "a file where the old folder should be");  // listing it fails
    // Keeps the image task from being due, so the one failure must be the library task's.
    files->createDirectoryAtPath(newFolder + "/QRNFrameworkAssets");
    auto migration = service();
    auto delegate = std::make_shared<RecordingDelegate>();
    ASSERT_TRUE(migration->migrationNeeded());
    migration->setDelegate(delegate);
    migration->startMigration();
    EXPECT_EQ(delegate->willStart, 1);
    EXPECT_EQ(delegate->didFinish, 1);
    ASSERT_EQ(delegate->failed.size(), 1u);
    // The delegate gets the very task object of the service, so its errors can be looked up there.
    EXPECT_EQ(delegate->failed[0], migration->migrationTasks()[0]);
    EXPECT_FALSE(migration->migrationTasks()[0]->migrationErrors().empty());
    EXPECT_TRUE(exists(oldFolder));
    // The old path is still there after the failure, and that is enough to make the task due at
    // the next start.
    EXPECT_TRUE(service()->migrationNeeded());
}

TEST_F(QRNMigrationTest, NothingDueMeansNoDelegateCall) {
    // An assets folder in Library and no old folder in Documents is the finished state, in which
    // neither task has work.
    files->createDirectoryAtPath(newFolder + "/QRNFrameworkAssets");
    auto delegate = start();
    EXPECT_EQ(delegate->willStart, 0);
    EXPECT_EQ(delegate->didFinish, 0);
}

// Eight matching bytes are enough for a PNG, with or without the extension; seven are too few. A
// folder and a missing path answer false and raise no error.
TEST_F(QRNMigrationTest, PNGRecognizer) {
    QRNPNGFileRecognizer recognizer;
    make(home.pathFor("a.png"), PNG);
    make(home.pathFor("exact"), PNG.substr(0, 8));
    make(home.pathFor("short"), PNG.substr(0, 7));
    make(home.pathFor("jpeg"), "\xff\xd8\xff\xe0 JFIF....");
    files->createDirectoryAtPath(home.pathFor("folder.png"));
    EXPECT_TRUE(recognizer.isFileAnPNGImage(home.pathFor("a.png")));
    EXPECT_TRUE(recognizer.isFileAnPNGImage(home.pathFor("exact")));
    EXPECT_FALSE(recognizer.isFileAnPNGImage(home.pathFor("short")));
    EXPECT_FALSE(recognizer.isFileAnPNGImage(home.pathFor("jpeg")));
    EXPECT_FALSE(recognizer.isFileAnPNGImage(home.pathFor("folder.png")));
    EXPECT_FALSE(recognizer.isFileAnPNGImage(home.pathFor("missing")));
    // For a file shorter than the signature the header is just the bytes there are, here 7.
    EXPECT_EQ(recognizer.fileHeaderForPath(home.pathFor("short")).size(), 7u);
}

}  // namespace
}  // namespace qrn
