#pragma once
// One migration task: whether it is due, its run, and the errors of its last run.

#include "Platform/Foundation/Error.h"

#include <vector>

namespace qrn {

class QRNMigrating {
public:
    virtual ~QRNMigrating() = default;
    virtual bool shouldPerformMigration() = 0;
    virtual void performMigrationTask() = 0;
    virtual std::vector<base::ErrorPtr> migrationErrors() const = 0;
};

}  // namespace qrn
