#pragma once
// The older edition's files on disk: the SDK's base folder ("Quillory" in the app's Documents
// folder) and, per instance, one session folder whose files the uploader reads and deletes.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>
#include <vector>

namespace qly {

class QLYFileManagerService : public base::Object {
public:
    static constexpr const char* BaseFolderName = "Quillory";
    static constexpr const char* AvatarsFolderName = ".avatars";

    // The base folder's path (not created here).
    static std::string quilloryBasePath();

    // A store for the session folder at the path.
    explicit QLYFileManagerService(std::string sessionPath) : basePath_(std::move(sessionPath)) {}
    const std::string& basePath() const { return basePath_; }

    // The path of a file of the session folder; none for a name that would leave it.
    std::optional<std::string> pathForFile(const std::string& fileName) const;
    std::optional<std::string> contentsOfFile(const std::string& fileName) const;
    void deleteFile(const std::string& fileName) const;
    // The keyed-archived array of objects in the file; none when the file is missing or damaged.
    std::optional<std::vector<base::ObjectPtr>> unarchiveObjectsFromFile(const std::string& fileName) const;
    bool archiveObjects(const std::vector<base::ObjectPtr>& objects, const std::string& fileName) const;

private:
    std::string basePath_;
};

}  // namespace qly
