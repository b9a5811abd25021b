#include "Quillory/Shared/Services/QLYFileManagerService.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Quillory/Shared/Model/QLYAttachment.h"

namespace qly {

namespace {

// The root object of an array archive.
class QLYArchivedObjects : public base::Object, public base::Archivable {
public:
    std::vector<base::ObjectPtr> objects;
    void encodeWithCoder(base::Coder& coder) const override { coder.encodeObjects(objects, "objects"); }
    bool initWithCoder(base::Coder& coder) override {
        objects = coder.decodeObjectsForKey("objects");
        return true;
    }
};

void registerArchivedObjects() {
    static const bool registered =
        base::ArchiverRegistry::shared().registerClass<QLYArchivedObjects>("QLYArchivedObjects");
    (void)registered;
    QLYRegisterAttachmentArchiveClasses();
}

}  // namespace

std::string QLYFileManagerService::quilloryBasePath() { return base::documentsDirectory() + "/" + BaseFolderName; }

std::optional<std::string> QLYFileManagerService::pathForFile(const std::string& fileName) const {
    // Names come from the server's answers too: never a path out of the session folder.
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos ||
        fileName.find('\0') != std::string::npos)
        return std::nullopt;
    return basePath_ + "/" + fileName;
}

std::optional<std::string> QLYFileManagerService::contentsOfFile(const std::string& fileName) const {
    auto path = pathForFile(fileName);
    return path ? base::FileManager::defaultManager()->contentsAtPath(*path) : std::nullopt;
}

void QLYFileManagerService::deleteFile(const std::string& fileName) const {
    if (auto path = pathForFile(fileName)) base::FileManager::defaultManager()->removeItemAtPath(*path);
}

std::optional<std::vector<base::ObjectPtr>> QLYFileManagerService::unarchiveObjectsFromFile(
    const std::string& fileName) const {
    registerArchivedObjects();
    auto path = pathForFile(fileName);
    if (!path) return std::nullopt;
    auto root = base::KeyedUnarchiver::unarchiveObjectOfClassWithFile<QLYArchivedObjects>(*path);
    if (!root) return std::nullopt;
    return root->objects;
}

bool QLYFileManagerService::archiveObjects(const std::vector<base::ObjectPtr>& objects,
                                           const std::string& fileName) const {
    registerArchivedObjects();
    auto path = pathForFile(fileName);
    if (!path) return false;
    auto root = std::make_shared<QLYArchivedObjects>();
    root->objects = objects;
    return base::KeyedArchiver::archiveRootObject(root, *path);
}

}  // namespace qly
