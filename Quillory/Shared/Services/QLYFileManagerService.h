#pragma once
// The older edition's files on disk: the SDK's base folder ("Quillory" in the app's Documents
// folder) with its global files, and, per instance, one session folder with its log, its cut
// packets ("ready_to_send"), its session key and its indicator files. The log, key and indicator
// calls are main thread only and check it; the path, archive and file helpers keep no state of the
// service and serve any thread (the issue composer writes its archives from its own queue).
//
// Only folders named like a session timestamp (digits, ".", six digits) are sessions; any other
// entry of the base folder is never listed, written or deleted as one.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Quillory/Shared/Services/QLYLogFile.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qly {

class QLYLoginDescriptor;

class QLYFileManagerService : public base::Object {
public:
    static constexpr const char* BaseFolderName = "Quillory";
    static constexpr const char* TempFolderName = ".temp";
    static constexpr const char* AvatarsFolderName = ".avatars";
    static constexpr const char* LogFileName = "_qlyLogsFile.txt";
    static constexpr const char* ReadyToSendFolderName = "ready_to_send";
    static constexpr const char* SessionKeyFileName = "savedSessionKey.txt";
    static constexpr const char* MemoryIndicatorFileName = "memoryIndicator.indicator";
    static constexpr const char* ForceSendIndicatorFileName = "forceSend.indicator";
    static constexpr const char* ConditionFiltersFileName = "conditionFilters";
    static constexpr const char* TestCyclesFileName = "testCycles";
    static constexpr const char* LoginDescriptorFileName = "user.loginDescriptor";
    // The name ending of a packet that tells of packets the budget dropped.
    static constexpr const char* LossNoticeFileSuffix = "_qlyLossNotice.txt";
    // A cut packet waits under this prefix (hidden, so never sent) until its log is gone.
    static constexpr const char* PendingPacketPrefix = ".pending_";
    // Session files hold what testers typed: no other local user reads them.
    static constexpr unsigned SessionFileMode = 0600;

    // --- The base folder ----------------------------------------------------------------------
    // qlyBasePath: Documents + "Quillory" (not created here).
    // The edition's files hold what testers typed and the keys: no other local user may read them.
    // A folder made (with its missing parents) as 0700; an archive written atomically as 0600.
    static bool makePrivateFolder(const std::string& path);
    static bool writePrivateArchive(const std::optional<std::string>& bytes, const std::string& path);

    static std::string quilloryBasePath();
    static std::string qlyBasePath() { return quilloryBasePath(); }
    static std::string quilloryTemp();
    static std::string basePathForTimestamp(const std::string& timestamp);
    // Whether the name is a session folder's: digits, a dot, six digits.
    static bool isSessionFolderName(const std::string& name);
    // Names of the session folders of the base folder, in listing order; none when unreadable.
    static std::vector<std::string> storedSessionsPaths();
    // Removes the item and everything under it; errors are ignored.
    static void cleanupForPath(const std::string& path);
    // Archives by file name relative to the base folder; a missing or damaged one reads as none.
    static bool archiveObjectToBaseFile(const base::ObjectPtr& object, const std::string& fileName);
    static base::ObjectPtr unarchiveObjectFromBaseFile(const std::string& fileName);
    static std::optional<base::Value> conditionFilters();
    static void saveConditionFilters(const base::Value& filters);
    static std::optional<std::vector<base::ObjectPtr>> testCycles();
    static void saveTestCycles(const std::vector<base::ObjectPtr>& cycles);
    // Only for an existing item; there is no backup service here to exclude it from.
    static bool addSkipBackupAttributeToItemAtURL(const std::string& path);

    // --- The saved login (QLYFileManagerServiceLoginSavingExtension) ---------------------------
    static std::string loginDescriptorPath();
    static bool archiveLoginDescriptor(const std::shared_ptr<QLYLoginDescriptor>& descriptor);
    static std::shared_ptr<QLYLoginDescriptor> unarchiveLoginDescriptor();
    static bool loginDescriptorAvailable();
    // Removes the archive and the keychain item of its e-mail.
    static void removeLoginDescriptor();

    // --- One session folder -------------------------------------------------------------------
    // initWithBasePath: creates the folder and its log when missing and opens the log. A cut that
    // a killed process left half done is finished or undone first, so no record is sent twice.
    explicit QLYFileManagerService(std::string sessionPath);

    const std::string& basePath() const { return basePath_; }
    const std::shared_ptr<QLYLogFile>& logFile() const { return logFile_; }
    // Bytes the waiting packets may take (the settings' budget; the default until one is set).
    std::uint64_t packetStorageBudget() const { return packetStorageBudget_; }
    void setPacketStorageBudget(std::uint64_t bytes) { packetStorageBudget_ = bytes; }

    void appendData(std::string_view bytes);
    // The log becomes a packet in "ready_to_send"; with `startNewLog` an empty log follows. When
    // the waiting packets pass the budget, the oldest go (never the newest) and a packet of one
    // record that says how many follows them; a notice that goes adds its count to the next one.
    void markCurrentLogAsReadyToSend(bool startNewLog);
    void prepareFileForSending() { markCurrentLogAsReadyToSend(true); }
    void prepareOldSessionFileForSending() { markCurrentLogAsReadyToSend(false); }
    // The log has grown past 819,200 bytes.
    bool shouldPrepareFileForSending() const;
    bool isLogEmpty() const;
    std::uint64_t logSize() const { return logFile_ ? logFile_->size() : 0; }
    // Full paths of the packets, oldest first; none when there are none or the folder is missing.
    std::optional<std::vector<std::string>> fullPathsOfReadyToSendFiles() const;

    bool canRestoreSessionKey() const;
    void saveSessionKey(const std::string& sessionKey);
    // Deletes the key the server refused.
    void forgetSessionKey();
    // Read once and kept (a missing key is read again next time).
    std::optional<std::string> restoredSessionKey();

    // Archives by file name relative to the session folder.
    bool archiveObject(const base::ObjectPtr& object, const std::string& fileName) const;
    base::ObjectPtr unarchiveObjectFromFile(const std::string& fileName) const;
    bool archiveValue(const base::Value& value, const std::string& fileName) const;
    std::optional<base::Value> unarchiveValueFromFile(const std::string& fileName) const;
    // The keyed-archived array of objects in the file; none when the file is missing or damaged.
    std::optional<std::vector<base::ObjectPtr>> unarchiveObjectsFromFile(const std::string& fileName) const;
    bool archiveObjects(const std::vector<base::ObjectPtr>& objects, const std::string& fileName) const;
    bool isFileExist(const std::optional<std::string>& fileName) const;
    void moveFileFrom(const std::string& from, const std::string& to) const;
    // Removes an existing item; answers whether it removed something.
    bool deleteFileAtPath(const std::string& path) const;
    bool removeFileIfNonExistentAtPath(const std::string& path) const { return deleteFileAtPath(path); }

    // The path of a file of the session folder; none for a name that would leave it.
    std::optional<std::string> pathForFile(const std::string& fileName) const;
    std::optional<std::string> contentsOfFile(const std::string& fileName) const;
    void deleteFile(const std::string& fileName) const;

    std::string memoryIndicatorPath() const { return basePath_ + "/" + MemoryIndicatorFileName; }
    void createMemoryWarningIndicator() const;
    void removeMemoryWarningIndicator() const;
    bool memoryWarningIndicatorExists() const;
    void touchMemoryWarningIndicator() const;
    // Seconds since 1970; none when the indicator does not exist.
    std::optional<double> memoryIndicatorLastModificationDate() const;
    std::string forceSendIndicatorPath() const { return basePath_ + "/" + ForceSendIndicatorFileName; }
    void createForceSendIndicator() const;
    bool forceSendIndicatorExists() const;

    // Forgets the log file (before the folder is deleted).
    void invalidateHandle();

private:
    std::string logFilePath() const { return basePath_ + "/" + LogFileName; }
    std::string readyToSendPath() const { return basePath_ + "/" + ReadyToSendFolderName; }
    void openLogFile();
    void finishInterruptedCuts();
    void dropOldestPacketsBeyondBudget();
    // A name in "ready_to_send" no packet has yet, from the current time.
    std::string newPacketName(const char* suffix = LogFileName) const;
    void createEmptyFile(const std::string& path) const;

    std::string basePath_;
    std::shared_ptr<QLYLogFile> logFile_;
    std::optional<std::string> cachedSessionKey_;
    std::uint64_t packetStorageBudget_;
    // The waiting packets' bytes as last counted plus the packets cut since; packets sent and
    // deleted meanwhile only make it too high, which a count puts right. None until counted.
    std::optional<std::uint64_t> readyBytes_;
};

}  // namespace qly
