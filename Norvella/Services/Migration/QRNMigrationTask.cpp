/*
 * Moves stored data from the old folder to the new one and sorts loose PNG files into an images
 * subfolder. Each task decides from the folders on disk whether it is due, so the state left by a
 * run is also what controls the next one. File errors are collected and do not stop a run, except
 * that a folder which cannot be listed ends that step.
 */
#include "Norvella/Services/Migration/QRNMigrationTask.h"

#include "Norvella/Services/Migration/QRNPNGFileRecognizer.h"
#include "Platform/Foundation/AppHome.h"

namespace qrn {

std::string QRNMigrationTask::oldDataFolder() { return base::documentsDirectory() + "/Norvella"; }

std::string QRNMigrationTask::newDataFolder() { return QRNFileManagerService::qrnBasePath(); }

std::string QRNMigrationTask::currentDataFolder(const base::FileManager& fileManager) {
    std::string folder = newDataFolder();
    return fileManager.fileExistsAtPath(folder) ? folder : oldDataFolder();
}

// Due for as long as the old folder exists, so a run that failed and left it in place is tried
// again at the next start.
bool QRNLibraryDirectoryMigrationTask::shouldPerformMigration() {
    return fileManager->fileExistsAtPath(oldDataFolder());
}

void QRNLibraryDirectoryMigrationTask::performMigrationTask() {
    // Clears the errors of the last run; left in the list, they would keep the old folder from
    // being removed below.
    QRNMigrationTask::performMigrationTask();
    if (shouldMigrateWholeNorvellaDirectory())
        migrateWholeNorvellaDirectory();
    else
        migrateContentsOfNorvellaDirectory();
    // An entry skipped because the new folder already has it counts as no error, so its old copy
    // goes with the folder.
    if (shouldRemoveOldNorvellaData()) removeOldNorvellaData();
}

bool QRNLibraryDirectoryMigrationTask::shouldMigrateWholeNorvellaDirectory() const {
    return !fileManager->fileExistsAtPath(newDataFolder());
}

void QRNLibraryDirectoryMigrationTask::migrateWholeNorvellaDirectory() {
    base::ErrorPtr error;
    fileManager->moveItemAtPath(oldDataFolder(), newDataFolder(), &error);
    addErrorToMigrationErrors(error);
}

void QRNLibraryDirectoryMigrationTask::migrateContentsOfNorvellaDirectory() {
    std::string from = oldDataFolder();
    std::string to = newDataFolder();
    base::ErrorPtr error;
    auto entries = fileManager->contentsOfDirectoryAtPath(from, &error);
    addErrorToMigrationErrors(error);
    // The listing error is already recorded, so the old folder is kept.
    if (!entries) return;
    for (const auto& name : *entries) {
        std::string target = to + "/" + name;
        // The new folder wins. With "a" in both folders and "b" only in the old one, "b" is moved
        // and "a" is left alone.
        if (fileManager->attributesOfItemAtPath(target)) continue;
        base::ErrorPtr moveError;
        fileManager->moveItemAtPath(from + "/" + name, target, &moveError);
        addErrorToMigrationErrors(moveError);
    }
}

void QRNLibraryDirectoryMigrationTask::removeOldNorvellaData() {
    // After a whole move there is nothing left to remove, and that is no failure.
    if (!fileManager->attributesOfItemAtPath(oldDataFolder())) return;
    base::ErrorPtr error;
    fileManager->removeItemAtPath(oldDataFolder(), &error);
    addErrorToMigrationErrors(error);
}

std::string QRNImageAssetsMigrationTask::imagesFolder() const {
    return currentDataFolder(*fileManager) + "/" + ImagesFolderName;
}

// The folder itself is the mark of a finished run: once it exists the task is not due again, even
// if some files could not be moved.
bool QRNImageAssetsMigrationTask::shouldPerformMigration() { return !fileManager->fileExistsAtPath(imagesFolder()); }

void QRNImageAssetsMigrationTask::performMigrationTask() {
    QRNMigrationTask::performMigrationTask();
    migrateAssetsToImagesDirectory();
}

void QRNImageAssetsMigrationTask::createImagesFolderIfNecessary() {
    std::string folder = imagesFolder();
    if (fileManager->fileExistsAtPath(folder)) return;
    base::ErrorPtr error;
    fileManager->createDirectoryAtPath(folder, true, &error);
    addErrorToMigrationErrors(error);
}

void QRNImageAssetsMigrationTask::migrateAssetsToImagesDirectory() {
    // Comes before the moves, which need the folder as their destination.
    createImagesFolderIfNecessary();
    std::string dataFolder = currentDataFolder(*fileManager);
    std::string images = imagesFolder();
    base::ErrorPtr error;
    auto entries = fileManager->contentsOfDirectoryAtPath(dataFolder, &error);
    addErrorToMigrationErrors(error);
    if (!entries) return;
    for (const auto& name : *entries) {
        std::string path = dataFolder + "/" + name;
        // The listing also contains the images folder just created; it is passed over because the
        // recognizer accepts regular files only.
        if (!PNGFileRecognizer || !PNGFileRecognizer->isFileAnPNGImage(path)) continue;
        base::ErrorPtr moveError;
        fileManager->moveItemAtPath(path, images + "/" + name, &moveError);
        addErrorToMigrationErrors(moveError);
    }
}

}  // namespace qrn
