#pragma once
// The base of the migration tasks: collects the errors of a run. Nothing records that a task has
// run; each task tells from the folders whether it is due.

#include "Norvella/Services/Migration/QRNMigrating.h"
#include "Norvella/Services/Migration/QRNPNGFileRecognizer.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace qrn {

class QRNMigrationTask : public base::Object, public QRNMigrating {
public:
    bool shouldPerformMigration() override { return false; }
    // Starts a run with an empty error list; subclasses call it first.
    void performMigrationTask() override { mutableMigrationErrors.clear(); }
    std::vector<base::ErrorPtr> migrationErrors() const override { return mutableMigrationErrors; }
    // None is ignored, so every file operation can hand over its error slot.
    void addErrorToMigrationErrors(const base::ErrorPtr& error) {
        if (error) mutableMigrationErrors.push_back(error);
    }

    std::vector<base::ErrorPtr> mutableMigrationErrors;

protected:
    // The data folder of older versions: Documents + "Norvella".
    static std::string oldDataFolder();
    // The data folder now: Library + "Norvella".
    static std::string newDataFolder();
    // The new folder when it exists, otherwise the old one.
    static std::string currentDataFolder(const base::FileManager& fileManager);
};

// Moves the data folder from Documents to Library: whole when Library has none yet, otherwise
// entry by entry (entries already in Library stay where they are), then removes the old folder
// when nothing failed.
class QRNLibraryDirectoryMigrationTask : public QRNMigrationTask {
public:
    static di::Requirements injectionRequires() {
        return {di::property("fileManager", &QRNLibraryDirectoryMigrationTask::fileManager),
                di::property("fileManagerService", &QRNLibraryDirectoryMigrationTask::fileManagerService)};
    }
    std::shared_ptr<base::FileManager> fileManager = base::FileManager::defaultManager();
    std::shared_ptr<QRNFileManagerService> fileManagerService;

    bool shouldPerformMigration() override;
    void performMigrationTask() override;

    bool shouldMigrateWholeNorvellaDirectory() const;
    void migrateWholeNorvellaDirectory();
    void migrateContentsOfNorvellaDirectory();
    bool shouldRemoveOldNorvellaData() const { return mutableMigrationErrors.empty(); }
    void removeOldNorvellaData();
};

// Moves the PNG files lying loose in the data folder into the image cache "QRNFrameworkAssets".
class QRNImageAssetsMigrationTask : public QRNMigrationTask {
public:
    static constexpr const char* ImagesFolderName = "QRNFrameworkAssets";

    static di::Requirements injectionRequires() {
        return {di::property("fileManager", &QRNImageAssetsMigrationTask::fileManager),
                di::property("fileManagerService", &QRNImageAssetsMigrationTask::fileManagerService),
                di::property("PNGFileRecognizer", &QRNImageAssetsMigrationTask::PNGFileRecognizer)};
    }
    std::shared_ptr<base::FileManager> fileManager = base::FileManager::defaultManager();
    std::shared_ptr<QRNFileManagerService> fileManagerService;
    std::shared_ptr<QRNPNGFileRecognizer> PNGFileRecognizer;

    bool shouldPerformMigration() override;
    void performMigrationTask() override;

    std::string imagesFolder() const;
    void createImagesFolderIfNecessary();
    void migrateAssetsToImagesDirectory();
};

}  // namespace qrn
