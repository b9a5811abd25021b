/*
 * Keeps the SDK's log, ready-to-send copies, archives and indicator files under one folder, which
 * is the shared base folder until setupWithTimestamp() binds the instance to a session. That call
 * also opens the log, and until then appendData() drops its bytes. A cut copies the log into the
 * ready-to-send folder, where fullPathsOfReadyToSendFiles() finds it, and then empties or removes
 * the original. Archives are encoded first and then pass through writeArchive(), which skips the
 * write when nothing changed. The cached session key has a mutex and the two force-send flags are
 * atomic; the log pointer and the base path have neither.
 */
#include "Norvella/Services/Storage/QRNFileManagerService.h"

#include "Norvella/Model/QRNAttachment.h"
#include "Norvella/Model/QRNLoginDescriptor.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Storage/QRNSessionFolderLock.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/KeyedArchiver.h"

#include <cerrno>
#include <mutex>

namespace qrn {

namespace {

// The root of an archive that holds a list of objects.
class QRNArchivedList : public base::Object, public base::Archivable {
public:
    std::vector<base::ObjectPtr> objects;

    void encodeWithCoder(base::Coder& coder) const override { coder.encodeObjects(objects, "objects"); }
    bool initWithCoder(base::Coder& coder) override {
        // An archive without the key is refused, so it reads as none and not as an empty list.
        if (!coder.containsValueForKey("objects")) return false;
        objects = coder.decodeObjectsForKey("objects");
        return true;
    }
};

void registerArchiveClasses() {
    // Registration happens once per process, however many services are made. A constructor running
    // on another thread waits in call_once until it is finished, so no instance exists before its
    // archive classes are known.
    static std::once_flag once;
    std::call_once(once, [] {
        base::ArchiverRegistry::shared().registerClass<QRNArchivedList>("QRNArchivedList");
        QRNRegisterAttachmentArchiveClasses();
        QRNRegisterLoginDescriptorArchiveClass();
    });
}

}  // namespace

QRNFileManagerService::QRNFileManagerService()
    : fileManager(base::FileManager::defaultManager()), basePath_(qrnBasePath()) {
    registerArchiveClasses();
}

QRNFileManagerService::~QRNFileManagerService() = default;

std::string QRNFileManagerService::qrnBasePath() { return base::libraryDirectory() + "/Norvella"; }

std::string QRNFileManagerService::basePathForTimestamp(const std::string& timestamp) {
    return qrnBasePath() + "/" + timestamp;
}

std::string QRNFileManagerService::norvellaTemp() { return qrnBasePath() + "/.temp"; }

bool QRNFileManagerService::createPrivateDirectoryAtPath(const std::string& path) const {
    if (!fileManager->createDirectoryAtPath(path, true)) return false;
    const std::string root = qrnBasePath();
    // Creating the path may have created the root as well, so the root's mode is set too. Folders
    // in between are not touched: for "<root>/s1/ready_to_send" the root and "ready_to_send" get
    // the mode, while "s1" keeps the one it has.
    if (path.compare(0, root.size(), root) == 0) fileManager->setPermissions(root, PrivateFolderMode);
    return fileManager->setPermissions(path, PrivateFolderMode);
}

bool QRNFileManagerService::writePrivateFile(const std::string& path, std::string_view bytes, bool flushToDisk) const {
    return fileManager->writeAtomically(path, bytes, nullptr, PrivateFileMode, flushToDisk);
}

bool QRNFileManagerService::writeArchive(const std::string& path, const std::string& bytes) const {
    // Every launch saves the same filters and build information again; replacing a file whose
    // bytes and mode are these already would only make the disk free its old blocks.
    auto attributes = fileManager->attributesOfItemAtPath(path);
    // The cheap tests come first, so the contents are read only when mode and length already
    // match. A file with the right bytes but another mode is written again, which brings it back
    // to PrivateFileMode.
    if (attributes && attributes->isRegularFile && attributes->permissions == PrivateFileMode &&
        attributes->size == bytes.size() && fileManager->contentsAtPath(path) == bytes)
        return true;
    return writePrivateFile(path, bytes);
}

void QRNFileManagerService::setupWithTimestamp(const std::string& timestamp) {
    basePath_ = basePathForTimestamp(timestamp);
    // What was known about the force-send file belonged to the previous folder. Both flags go back
    // to unknown, so the next check looks in the new one.
    forceSendIndicatorSeen_.store(false);
    forceSendIndicatorMissing_.store(false);
    QRNDebugLog(QRNLocalizedString("Creating FileManagerService with path: %@"), basePath_);
    // The hold on an earlier folder ends before the new one is looked at. The lock is taken only
    // for a folder made here; for one that already exists, holdsFolderLock() stays false until
    // holdFolderLock() is given a lock.
    folderLock_.reset();
    if (!fileManager->fileExistsAtPath(basePath_)) {
        createPrivateDirectoryAtPath(qrnBasePath());
        folderLock_ = QRNSessionFolderLock::createLocked(basePath_, PrivateFolderMode);
        if (!folderLock_) QRNDebugLog("Norvella - the session folder %@ could not be made locked", basePath_);
    }
    // Needed even after the locked creation: it makes the folder, without a lock, if that failed,
    // and sets the private mode on a folder that was already there.
    createPrivateDirectoryAtPath(basePath_);
    std::string logPath = logFilePath();
    auto attributes = fileManager->attributesOfItemAtPath(logPath);
    // A regular log file already there is left in place, so binding to an earlier run's folder
    // does not wipe its records before they can be cut for sending.
    if (!attributes || !attributes->isRegularFile) {
        writePrivateFile(logPath);
        addSkipBackupAttributeToItemAtURL(logPath);
    }
    logFile_ = std::make_shared<QRNLogFile>(logPath, QRNMaxLogFileSize);
}

std::vector<std::string> QRNFileManagerService::storedSessionsPaths() const {
    std::vector<std::string> names;
    std::string base = qrnBasePath();
    auto entries = fileManager->contentsOfDirectoryAtPath(base);
    if (!entries) return names;
    for (const auto& name : *entries) {
        // This keeps the ".temp" folder out of the sessions. Plain files of the base folder, such
        // as the condition filters archive, are dropped by the directory test that follows.
        if (name.empty() || name[0] == '.') continue;
        if (fileManager->isDirectoryAtPath(base + "/" + name)) names.push_back(name);
    }
    return names;
}

void QRNFileManagerService::cleanupForPath(const std::string& fullPath) const {
    fileManager->removeItemAtPath(fullPath);
}

void QRNFileManagerService::cleanupForPathAfterLaunch(const std::string& fullPath,
                                                      std::function<void()> afterwards) const {
    fileManager->removeItemAtPathAfterLaunch(fullPath, std::move(afterwards));
}

void QRNFileManagerService::appendData(std::string_view bytes) {
    if (logFile_) logFile_->appendData(bytes);
}

void QRNFileManagerService::prepareFileForSending() { markCurrentLogAsReadyToSend(true); }

void QRNFileManagerService::prepareOldSessionFileForSending() { markCurrentLogAsReadyToSend(false); }

void QRNFileManagerService::openNewLogFile() {
    std::string logPath = logFilePath();
    // The log file creates itself empty and private; only a log left behind needs replacing.
    if (fileManager->fileExistsAtPath(logPath)) writePrivateFile(logPath);
    logFile_ = std::make_shared<QRNLogFile>(logPath, QRNMaxLogFileSize);
    addSkipBackupAttributeToItemAtURL(logPath);
}

// An open log with records is copied, then emptied or removed. An empty one stays in use when
// startNewLog is set and is deleted otherwise. Copying needs logFile_, so an earlier run's log
// must first be opened with setupWithTimestamp(); without it the file on disk is not copied.
void QRNFileManagerService::markCurrentLogAsReadyToSend(bool startNewLog) {
    std::string logPath = logFilePath();
    if (!fileManager->fileExistsAtPath(logPath)) return;
    std::string folder = pathFor(ReadyToSendFolderName);
    if (!fileManager->isDirectoryAtPath(folder)) createPrivateDirectoryAtPath(folder);
    if (logFile_ && logFile_->size() != 0) {
        // Cuts within one microsecond (a virtual clock stands still) must not share a name: a
        // second copy would replace the first.
        double stamp = base::Date::now().timeIntervalSince1970();
        std::string target;
        do {
            // For a stamp of 1700000000.25 the name is "1700000000.250000_qrnLogsFile.txt"; if
            // that is taken, the next try is "1700000000.250001_qrnLogsFile.txt".
            target = folder + "/" + base::format("%f", stamp) + LogFileName;
            stamp += 0.000001;
        } while (fileManager->fileExistsAtPath(target));
        // Without a copy (a full disk) the log is all there is of its records: it stays.
        if (!logFile_->trimAndSaveAtPath(target)) {
            QRNDebugLog("Norvella - couldn't write the ready-to-send copy %@; the log is kept", target);
            return;
        }
        // The new log is this one emptied, when it can be: same path, no records, no slices.
        if (startNewLog && logFile_->startOver()) return;
        // Reached when no new log is wanted or the old one could not be emptied in place. The copy
        // is already written, so the original can go. It must be gone before openNewLogFile()
        // builds a log at the same path.
        QRNLogFile::remove(logFile_);
        logFile_.reset();
        if (startNewLog) openNewLogFile();
        return;
    }
    if (!startNewLog) {
        if (logFile_)
            QRNLogFile::remove(logFile_);
        else {
            // With no log object to remove its own files, the log and the slices stored beside it
            // are removed by path.
            fileManager->removeItemAtPath(logPath);
            fileManager->removeItemAtPath(logPath + "_slices");
        }
        logFile_.reset();
    }
}

bool QRNFileManagerService::shouldPrepareFileForSending() const {
    // The limit itself is still allowed: 819,200 bytes answers false and 819,201 answers true.
    return logFile_ && logFile_->size() > QRNMaxLogFileSize;
}

bool QRNFileManagerService::isLogEmpty() const { return !logFile_ || logFile_->size() == 0; }

std::uint64_t QRNFileManagerService::logSize() const { return logFile_ ? logFile_->size() : 0; }

std::optional<std::vector<std::string>> QRNFileManagerService::fullPathsOfReadyToSendFiles() const {
    std::string folder = pathFor(ReadyToSendFolderName);
    base::ErrorPtr error;
    auto entries = fileManager->contentsOfDirectoryAtPath(folder, &error);
    if (!entries) {
        // A missing folder is the normal state before the first cut, so only other errors are
        // logged.
        if (error && error->code() != ENOENT)
            QRNDebugLog(QRNLocalizedString("Encountered an error while listing files at directory: %@, error: %@"),
                        folder, error->description());
        return std::nullopt;
    }
    // This tests the raw listing. A folder holding only dot files or subfolders passes it and
    // yields an empty list, so callers have to handle none and an empty list alike.
    if (entries->empty()) return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& name : *entries) {
        if (name.empty() || name[0] == '.') continue;
        std::string path = folder + "/" + name;
        if (!fileManager->isDirectoryAtPath(path)) paths.push_back(std::move(path));
    }
    return paths;
}

std::set<std::string> QRNFileManagerService::sentPacketNames() const {
    std::set<std::string> names;
    auto stored = unarchiveValueFromFile(SentPacketsFileName);
    // A missing or damaged archive, or one that is not an array, counts as no packet sent yet.
    // Entries that are not strings are skipped one by one, without giving up the rest.
    if (!stored || !stored->is_array()) return names;
    for (const auto& name : *stored)
        if (name.is_string()) names.insert(name.get<std::string>());
    return names;
}

void QRNFileManagerService::saveSentPacketNames(const std::set<std::string>& names) {
    base::Value list = base::Value::array();
    for (const auto& name : names) list.push_back(name);
    // Saved before every packet goes out: a rename keeps a killed process from leaving half a
    // list, and a flush to disk per packet would cost more than the packet; the log itself is
    // not flushed either.
    auto bytes = base::KeyedArchiver::archivedDataWithRootValue(list);
    if (bytes) writePrivateFile(pathFor(SentPacketsFileName), *bytes, false);
}

void QRNFileManagerService::invalidateHandle() { logFile_.reset(); }

bool QRNFileManagerService::archiveObject(const base::ObjectPtr& object, const std::string& fileName) {
    // On a first run the base folder may not exist yet; the archive would be lost without a word.
    createPrivateDirectoryAtPath(basePath_);
    std::string path = pathFor(fileName);
    auto bytes = base::KeyedArchiver::archivedDataWithRootObject(object);
    // False stands for a failed encoding as well as a failed write. In both cases the backup mark
    // is skipped.
    if (!bytes || !writeArchive(path, *bytes)) return false;
    addSkipBackupAttributeToItemAtURL(path);
    return true;
}

bool QRNFileManagerService::archiveValue(const base::Value& value, const std::string& fileName) {
    createPrivateDirectoryAtPath(basePath_);
    std::string path = pathFor(fileName);
    auto bytes = base::KeyedArchiver::archivedDataWithRootValue(value);
    if (!bytes || !writeArchive(path, *bytes)) return false;
    addSkipBackupAttributeToItemAtURL(path);
    return true;
}

bool QRNFileManagerService::archiveObjects(const std::vector<base::ObjectPtr>& objects, const std::string& fileName) {
    // The list is wrapped so that it has a single root object to archive.
    // unarchiveObjectsFromFile() expects this same wrapper, so a list has to be both saved and
    // read through this pair.
    auto list = std::make_shared<QRNArchivedList>();
    list->objects = objects;
    return archiveObject(list, fileName);
}

base::ObjectPtr QRNFileManagerService::unarchiveObjectFromFile(const std::string& fileName) const {
    return base::KeyedUnarchiver::unarchiveObjectWithFile(pathFor(fileName));
}

std::optional<base::Value> QRNFileManagerService::unarchiveValueFromFile(const std::string& fileName) const {
    return base::KeyedUnarchiver::unarchiveValueWithFile(pathFor(fileName));
}

std::optional<std::vector<base::ObjectPtr>> QRNFileManagerService::unarchiveObjectsFromFile(
    const std::string& fileName) const {
    // A missing file, a damaged archive and a root of another class all end as a null pointer
    // here, and so as none.
    auto list = std::dynamic_pointer_cast<QRNArchivedList>(unarchiveObjectFromFile(fileName));
    if (!list) return std::nullopt;
    return list->objects;
}

bool QRNFileManagerService::fileExists(const std::optional<std::string>& fileName) const {
    return fileName && fileManager->fileExistsAtPath(pathFor(*fileName));
}

void QRNFileManagerService::saveSessionKey(const std::string& sessionKey) {
    archiveValue(sessionKey, SessionKeyFileName);
}

std::optional<std::string> QRNFileManagerService::restoredSessionKey() {
    // Held across the file read, so callers arriving together cause one successful decode and get
    // the same key. Once filled, the cache answers for the rest of this instance's life without
    // going back to the file.
    std::lock_guard lock(sessionKeyMutex_);
    if (!cachedSessionKey_) {
        auto stored = unarchiveValueFromFile(SessionKeyFileName);
        if (stored && stored->is_string()) cachedSessionKey_ = stored->get<std::string>();
    }
    return cachedSessionKey_;
}

// Tests only that the file is there. A damaged archive also answers true, so the caller must still
// be ready for restoredSessionKey() to return none.
bool QRNFileManagerService::canRestoreSessionKey() const { return fileExists(SessionKeyFileName); }

// The file name is resolved against the folder this instance is bound to. A session-bound instance
// would therefore look in its own folder and miss the filters shared by all runs.
std::optional<base::Value> QRNFileManagerService::conditionFilters() const {
    return unarchiveValueFromFile(ConditionFiltersFileName);
}

void QRNFileManagerService::saveConditionFilters(const base::Value& conditionFilters) {
    archiveValue(conditionFilters, ConditionFiltersFileName);
}

std::optional<std::vector<base::ObjectPtr>> QRNFileManagerService::testCycles() const {
    return unarchiveObjectsFromFile(TestCyclesFileName);
}

void QRNFileManagerService::saveTestCycles(const std::vector<base::ObjectPtr>& testCycles) {
    archiveObjects(testCycles, TestCyclesFileName);
}

bool QRNFileManagerService::deleteFileAtPath(const std::string& fullPath) const {
    return removeFileIfNonExistentAtPath(fullPath);
}

// Deletes an item that exists, whatever the name suggests. A missing item answers false quietly,
// while a failed removal answers false and is logged, so false alone does not tell whether the
// path is free.
bool QRNFileManagerService::removeFileIfNonExistentAtPath(const std::string& fullPath) const {
    if (!fileManager->attributesOfItemAtPath(fullPath)) return false;
    base::ErrorPtr error;
    if (fileManager->removeItemAtPath(fullPath, &error)) return true;
    QRNDebugLog(QRNLocalizedString("Norvella - couldn't remove file at path %@, error details: %@"), fullPath,
                error ? error->description() : std::string("(null)"));
    return false;
}

void QRNFileManagerService::moveFileFrom(const std::string& from, const std::string& to) const {
    // The outcome of the move is not passed on, so a caller that depends on it has to look at the
    // paths itself.
    fileManager->moveItemAtPath(from, to);
}

std::string QRNFileManagerService::memoryIndicatorPath() const { return pathFor(MemoryIndicatorFileName); }

void QRNFileManagerService::createMemoryWarningIndicator() {
    std::string path = memoryIndicatorPath();
    writePrivateFile(path);
    addSkipBackupAttributeToItemAtURL(path);
}

void QRNFileManagerService::removeMemoryWarningIndicator() { fileManager->removeItemAtPath(memoryIndicatorPath()); }

bool QRNFileManagerService::memoryWarningIndicatorExists() const {
    return fileManager->fileExistsAtPath(memoryIndicatorPath());
}

void QRNFileManagerService::touchMemoryWarningIndicator() {
    std::string path = memoryIndicatorPath();
    // A touch must not create the file, because its mere presence is what
    // memoryWarningIndicatorExists() reports; a touch after the removal would otherwise bring the
    // warning back.
    if (fileManager->fileExistsAtPath(path)) fileManager->setModificationDate(path, base::Clock::wallNow());
}

std::optional<double> QRNFileManagerService::memoryIndicatorLastModificationDate() const {
    auto attributes = fileManager->attributesOfItemAtPath(memoryIndicatorPath());
    if (!attributes) return std::nullopt;
    return attributes->modificationDate;
}

std::string QRNFileManagerService::forceSendIndicatorPath() const { return pathFor(ForceSendIndicatorFileName); }

void QRNFileManagerService::createForceSendIndicator() {
    if (forceSendIndicatorSeen_.load()) return;
    // Cleared before the file is written, so later checks go back to the disk. If a check in
    // between finds no file and sets the flag again, the seen flag set below still wins, as
    // forceSendIndicatorExists() tests it first.
    forceSendIndicatorMissing_.store(false);
    std::string path = forceSendIndicatorPath();
    // Made once and never removed (every flush asks again): an existing one is already empty.
    if (!fileManager->fileExistsAtPath(path)) writePrivateFile(path);
    // The call answers whether the item exists, so the flag is set only when the file is really
    // there. After a failed write it stays off and the next call tries again.
    if (addSkipBackupAttributeToItemAtURL(path)) forceSendIndicatorSeen_.store(true);
}

bool QRNFileManagerService::forceSendIndicatorExists() const {
    // Asked for every record of market mode: once seen, it is known to stay, as nothing removes it
    // but the session folder's own removal; once missing, it stays so until this store makes it.
    if (forceSendIndicatorSeen_.load()) return true;
    if (forceSendIndicatorMissing_.load()) return false;
    const bool exists = fileManager->fileExistsAtPath(forceSendIndicatorPath());
    if (exists)
        forceSendIndicatorSeen_.store(true);
    else
        forceSendIndicatorMissing_.store(true);
    return exists;
}

bool QRNFileManagerService::addSkipBackupAttributeToItemAtURL(const std::string& path) const {
    return fileManager->attributesOfItemAtPath(path).has_value();
}

bool QRNFileManagerService::isSystemVersionEqualOrHigherThan5Point1() {
    // Decided by whether a class of this name can be found, not by comparing version numbers.
    return base::classNamed("UIDictationPhrase").has_value();
}

}  // namespace qrn
