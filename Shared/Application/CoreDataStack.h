#pragma once
// The console app's Core Data stack: the model "Orvenda" and its one managed object context over the
// SQLite store "Orvenda.sqlite" in the app's Documents folder, built on first use and kept for the
// life of the process. What the app delegate answers as `managedObjectContext`.

#include "Platform/Services/ManagedObjectContext.h"

#include <memory>

namespace vko {

inline constexpr const char* ModelName = "Orvenda";
inline constexpr const char* StoreFileName = "Orvenda.sqlite";

std::shared_ptr<const sys::ManagedObjectModel> managedObjectModel();

// A store that another program holds locked is waited for StoreLockWait seconds; then nothing is
// opened for the rest of the run (nullptr, and the user is told), rather than a store in memory
// whose changes would be lost at exit. A damaged store moved aside is noted for the user too. When
// no store can be made in Documents at all, the app runs on a store in memory (with a log line).
std::shared_ptr<sys::ManagedObjectContext> managedObjectContext();
inline constexpr double StoreLockWait = 5;

// Drops the context and removes the store's files, so that the next call starts an empty store:
// what a reset does when it could not save the deletion of every record. False when a file stays
// (or the store is another program's, busy).
bool startEmptyStore();

// Tests: drops the context, so that the next call opens the store again as a new launch would.
void resetManagedObjectContextForTesting();

}  // namespace vko
