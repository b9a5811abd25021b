#pragma once
// The one gateway to the SDK's files. Everything lives in the base folder, the app's Library
// folder + "Norvella". A plain instance works there (what all runs share); a session binds its own
// instance to its session folder with setupWithTimestamp(), which serves that session's log file,
// archives and indicator files. Not a singleton: the injector makes a new one for every class that
// asks for it.
//
// File-system errors are never raised: operations answer a boolean or none.

#include "Norvella/Services/Storage/QRNLogFile.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

class QRNSessionFolderLock;

class QRNFileManagerService : public base::Object {
public:
    static constexpr std::uint64_t QRNMaxLogFileSize = 819200;
    static constexpr const char* LogFileName = "_qrnLogsFile.txt";
    static constexpr const char* ReadyToSendFolderName = "ready_to_send";
    static constexpr const char* SessionKeyFileName = "savedSessionKey.txt";
    static constexpr const char* ConditionFiltersFileName = "conditionFilters";
    static constexpr const char* TestCyclesFileName = "testCycles";
    static constexpr const char* MemoryIndicatorFileName = "memoryIndicator.indicator";
    static constexpr const char* ForceSendIndicatorFileName = "forceSend.indicator";
    static constexpr const char* SentPacketsFileName = ".sentPackets";

    // init: bound to the base folder.
    QRNFileManagerService();
    ~QRNFileManagerService() override;

    static di::Requirements injectionRequires() {
        return {di::property("fileManager", &QRNFileManagerService::fileManager)};
    }
    // The platform file manager; the shared one unless the injector gives another.
    std::shared_ptr<base::FileManager> fileManager;

    // Folders and instances.
    const std::string& basePath() const { return basePath_; }
    // The Library folder + "Norvella", computed on every call.
    static std::string qrnBasePath();
    static std::string basePathForTimestamp(const std::string& timestamp);
    // Binds this instance to the session folder of that name, creating it and its log file. A
    // folder it makes is made locked (QRNSessionFolderLock), and the lock is held by this instance:
    // whoever makes a session folder is that session's live run.
    virtual void setupWithTimestamp(const std::string& timestamp);
    // The session folder's lock, held for as long as this instance keeps it.
    bool holdsFolderLock() const { return folderLock_ != nullptr; }
    void holdFolderLock(std::shared_ptr<QRNSessionFolderLock> lock) { folderLock_ = std::move(lock); }
    void releaseFolderLock() { folderLock_.reset(); }
    // Hands the folder's lock over (none when this instance holds none) and holds it no more.
    std::shared_ptr<QRNSessionFolderLock> takeFolderLock() { return std::move(folderLock_); }
    // The base folder + ".temp" (not created here).
    static std::string norvellaTemp();
    // Session folders and files hold the session key and the tester's records: owner only.
    static constexpr unsigned PrivateFolderMode = 0700;
    static constexpr unsigned PrivateFileMode = 0600;
    // Creates the folder and its missing parents; the SDK base folder and this one get PrivateFolderMode.
    bool createPrivateDirectoryAtPath(const std::string& path) const;
    // Writes the file atomically with PrivateFileMode; flushed to disk unless `flushToDisk` is off
    // (then only a power loss, not a killed process, may lose it).
    bool writePrivateFile(const std::string& path, std::string_view bytes = {}, bool flushToDisk = true) const;
    // An archive's bytes as a private file, left untouched when it holds exactly these already.
    bool writeArchive(const std::string& path, const std::string& bytes) const;
    // Names of the folders of the base folder that do not begin with ".", in listing order.
    virtual std::vector<std::string> storedSessionsPaths() const;
    // Removes the item with everything in it; errors are ignored.
    virtual void cleanupForPath(const std::string& fullPath) const;
    // The same, once the launch is done (see base::FileManager::removeItemAtPathAfterLaunch), then
    // `afterwards`.
    virtual void cleanupForPathAfterLaunch(const std::string& fullPath, std::function<void()> afterwards) const;

    // The log file (session-bound instances).
    const std::shared_ptr<QRNLogFile>& logFile() const { return logFile_; }
    virtual void appendData(std::string_view bytes);
    // The current session's log becomes a ready-to-send copy and a new empty log follows. A copy
    // is named by the time of the cut, one microsecond on for each copy of that name already there.
    virtual void prepareFileForSending();
    // An earlier run's log becomes a ready-to-send copy; no new log follows.
    virtual void prepareOldSessionFileForSending();
    virtual void markCurrentLogAsReadyToSend(bool startNewLog);
    // True when the log has grown past 819,200 bytes.
    virtual bool shouldPrepareFileForSending() const;
    virtual bool isLogEmpty() const;
    // The current log's length in bytes; 0 without one.
    std::uint64_t logSize() const;
    // Full paths of the copies waiting to be sent; none (not an empty list) for a missing or empty folder.
    virtual std::optional<std::vector<std::string>> fullPathsOfReadyToSendFiles() const;
    // Names of the ready-to-send copies that went out at least once, kept across starts: such a
    // copy's packet id names its records, so it is never merged with others.
    std::set<std::string> sentPacketNames() const;
    void saveSentPacketNames(const std::set<std::string>& names);
    // Drops the log file, which saves its slices and closes it.
    virtual void invalidateHandle();

    // Archives, by file name relative to basePath. Writing replaces an earlier file and marks the
    // new one excluded from backup; a missing or damaged archive reads as none.
    virtual bool archiveObject(const base::ObjectPtr& object, const std::string& fileName);
    virtual bool archiveValue(const base::Value& value, const std::string& fileName);
    virtual bool archiveObjects(const std::vector<base::ObjectPtr>& objects, const std::string& fileName);
    virtual base::ObjectPtr unarchiveObjectFromFile(const std::string& fileName) const;
    virtual std::optional<base::Value> unarchiveValueFromFile(const std::string& fileName) const;
    virtual std::optional<std::vector<base::ObjectPtr>> unarchiveObjectsFromFile(const std::string& fileName) const;
    virtual bool fileExists(const std::optional<std::string>& fileName) const;

    virtual void saveSessionKey(const std::string& sessionKey);
    // Read from the archive on first use and kept; a missing archive is read again next time.
    virtual std::optional<std::string> restoredSessionKey();
    virtual bool canRestoreSessionKey() const;
    std::optional<std::string> cachedSessionKey() const {
        std::lock_guard lock(sessionKeyMutex_);
        return cachedSessionKey_;
    }

    // Shared by all runs: call these on plain instances.
    virtual std::optional<base::Value> conditionFilters() const;
    virtual void saveConditionFilters(const base::Value& conditionFilters);
    virtual std::optional<std::vector<base::ObjectPtr>> testCycles() const;
    virtual void saveTestCycles(const std::vector<base::ObjectPtr>& testCycles);

    // Single files. deleteFileAtPath answers whether something was there and is gone now.
    virtual bool deleteFileAtPath(const std::string& fullPath) const;
    bool removeFileIfNonExistentAtPath(const std::string& fullPath) const;
    virtual void moveFileFrom(const std::string& from, const std::string& to) const;

    // Indicator files (session-bound instances).
    std::string memoryIndicatorPath() const;
    virtual void createMemoryWarningIndicator();
    virtual void removeMemoryWarningIndicator();
    virtual bool memoryWarningIndicatorExists() const;
    virtual void touchMemoryWarningIndicator();
    // Seconds since 1970, or none when the indicator does not exist.
    virtual std::optional<double> memoryIndicatorLastModificationDate() const;
    std::string forceSendIndicatorPath() const;
    virtual void createForceSendIndicator();
    virtual bool forceSendIndicatorExists() const;

    // There is no backup service to exclude files from: answers NO for a missing item and YES
    // otherwise, and changes nothing.
    bool addSkipBackupAttributeToItemAtURL(const std::string& path) const;
    static bool isSystemVersionEqualOrHigherThan5Point1();

private:
    std::string pathFor(const std::string& fileName) const { return basePath_ + "/" + fileName; }
    std::string logFilePath() const { return pathFor(LogFileName); }
    void openNewLogFile();

    std::string basePath_;
    // The upload queue reads the key while the main thread may be saving it.
    mutable std::mutex sessionKeyMutex_;
    std::optional<std::string> cachedSessionKey_;
    std::shared_ptr<QRNLogFile> logFile_;
    std::shared_ptr<QRNSessionFolderLock> folderLock_;
    mutable std::atomic<bool> forceSendIndicatorSeen_{false};
    // Looked for and not there: only createForceSendIndicator makes it in this store's folder.
    mutable std::atomic<bool> forceSendIndicatorMissing_{false};
};

}  // namespace qrn
