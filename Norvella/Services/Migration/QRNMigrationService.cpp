/*
 * Runs the migration tasks and collects the ones that report errors. The list is built once, on
 * injection; migrationNeeded only asks the tasks, while startMigration runs them between the two
 * delegate calls, all on the calling thread.
 */
#include "Norvella/Services/Migration/QRNMigrationService.h"

#include "Norvella/Services/Migration/QRNMigrationTask.h"

namespace qrn {

template <typename Task>
void QRNMigrationTasksBuilder::addTaskForClass(QRNMigrationTasks& tasks) const {
    if (!factory) return;
    // A task the factory cannot supply is left out, so the loops below can use the list's entries
    // without a null check.
    if (auto task = factory->getObject<Task>()) tasks.push_back(std::move(task));
}

QRNMigrationTasks QRNMigrationTasksBuilder::buildMigrationTasks() const {
    QRNMigrationTasks tasks;
    // The folder move comes first, because the image task works in whichever data folder is
    // current once the move is over.
    addTaskForClass<QRNLibraryDirectoryMigrationTask>(tasks);
    addTaskForClass<QRNImageAssetsMigrationTask>(tasks);
    return tasks;
}

void QRNMigrationService::awakeFromInjection() {
    if (tasksBuilder) migrationTasks_ = tasksBuilder->buildMigrationTasks();
}

bool QRNMigrationService::migrationNeeded() const {
    for (const auto& task : migrationTasks_)
        if (task->shouldPerformMigration()) return true;
    return false;
}

void QRNMigrationService::startMigration() {
    failedTasks_.clear();
    if (auto delegate = delegate_.lock()) delegate->migrationServiceWillStartMigration(*this);
    executeMigrationTasks();
    // Locked afresh, since the delegate may have been replaced or destroyed while the tasks ran.
    if (auto delegate = delegate_.lock()) delegate->migrationServiceDidFinishedMigration(*this, failedTasks_);
}

void QRNMigrationService::executeMigrationTasks() {
    for (const auto& task : migrationTasks_) executeMigrationTask(task);
}

void QRNMigrationService::executeMigrationTask(const std::shared_ptr<QRNMigrating>& task) {
    // Asked again: an earlier task may have changed the folders.
    if (!task->shouldPerformMigration()) return;
    task->performMigrationTask();
    // The errors belong to the run just made, as each run starts with an empty list.
    if (!task->migrationErrors().empty()) failedTasks_.push_back(task);
}

}  // namespace qrn
