#pragma once
// Brings data kept in older on-disk layouts into the current one, before the SDK starts logging:
// runs the due tasks in a fixed order, synchronously, and tells its delegate which ones failed.
// The start goes on whatever the outcome.

#include "Norvella/Services/Migration/QRNMigrating.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <vector>

namespace qrn {

class QRNMigrationService;
using QRNMigrationTasks = std::vector<std::shared_ptr<QRNMigrating>>;

class QRNMigrationServiceDelegate {
public:
    virtual ~QRNMigrationServiceDelegate() = default;
    virtual void migrationServiceWillStartMigration(QRNMigrationService& /*service*/) {}
    virtual void migrationServiceDidFinishedMigration(QRNMigrationService& /*service*/,
                                                      const QRNMigrationTasks& /*failedTasks*/) {}
};

// Builds the tasks, in their order of running, through the injector's factory.
class QRNMigrationTasksBuilder : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("factory", &QRNMigrationTasksBuilder::factory)};
    }
    std::shared_ptr<di::ObjectFactory> factory;

    virtual QRNMigrationTasks buildMigrationTasks() const;

private:
    template <typename Task>
    void addTaskForClass(QRNMigrationTasks& tasks) const;
};

class QRNMigrationService : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("tasksBuilder", &QRNMigrationService::tasksBuilder)};
    }
    std::shared_ptr<QRNMigrationTasksBuilder> tasksBuilder;
    void awakeFromInjection();

    const QRNMigrationTasks& migrationTasks() const { return migrationTasks_; }
    const QRNMigrationTasks& failedTasks() const { return failedTasks_; }
    std::shared_ptr<QRNMigrationServiceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNMigrationServiceDelegate> delegate) { delegate_ = std::move(delegate); }

    // True when any task is due (asked in order, stopping at the first that is).
    bool migrationNeeded() const;
    void startMigration();
    void executeMigrationTasks();
    void executeMigrationTask(const std::shared_ptr<QRNMigrating>& task);

private:
    QRNMigrationTasks migrationTasks_;
    QRNMigrationTasks failedTasks_;
    std::weak_ptr<QRNMigrationServiceDelegate> delegate_;
};

}  // namespace qrn
