/*
 * Keeps the SDK's files: archives shared by all sessions in a base folder, and for each session a
 * folder with its running log, the packets cut from it, indicators and small archives. Records go
 * from appendData into the log, markCurrentLogAsReadyToSend cuts the log into a packet, and
 * fullPathsOfReadyToSendFiles lists the packets oldest first. A cut passes through a pending name,
 * which lets the constructor finish or undo one that was broken off. readyBytes_ carries the
 * packets' total size between cuts, and none means that the folder must be counted.
 */
#include "Quillory/Shared/Services/QLYFileManagerService.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Services/Keychain.h"
#include "Platform/Foundation/Exception.h"
#include "Quillory/Shared/Model/QLYAttachment.h"
#include "Quillory/Shared/Model/QLYDebugInfo.h"
#include "Quillory/Shared/Model/QLYLogObject.h"
#include "Quillory/Shared/Model/QLYLoginDescriptor.h"
#include "Quillory/Shared/Model/QLYSessionDescriptor.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Utility/QLYDebugLog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace qly {

namespace {

// The root object of an array archive.
class QLYArchivedObjects : public base::Object, public base::Archivable {
public:
    std::vector<base::ObjectPtr> objects;
    // The key has to stay the same as the one initWithCoder reads.
    void encodeWithCoder(base::Coder& coder) const override { coder.encodeObjects(objects, "objects"); }
    bool initWithCoder(base::Coder& coder) override {
        objects = coder.decodeObjectsForKey("objects");
        return true;
    }
};

// Has to run before an archive is written or read, so the archiving helpers call it first;
// repeated calls do nothing more.
void registerArchivedObjects() {
    static std::once_flag once;
    std::call_once(once, [] {
        base::ArchiverRegistry::shared().registerClass<QLYArchivedObjects>("QLYArchivedObjects");
        QLYRegisterAttachmentArchiveClasses();
        QLYRegisterLoginDescriptorArchiveClass();
        QLYRegisterTestCycleArchiveClass();
        QLYRegisterSettingsArchiveClasses();
    });
}

base::FileManager& qlyFiles() { return *base::FileManager::defaultManager(); }

bool qlyStartsWith(const std::string& text, std::string_view prefix) {
    // A text shorter than the prefix is compared as it is and simply differs; position 0 is valid
    // even for an empty text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool qlyEndsWith(const std::string& text, std::string_view suffix) {
    // The length test comes first because the subtraction would wrap round for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool qlyArchiveObjectAt(const base::ObjectPtr& object, const std::string& path) {
    registerArchivedObjects();
    if (!QLYFileManagerService::writePrivateArchive(base::KeyedArchiver::archivedDataWithRootObject(object), path))
        return false;
    QLYFileManagerService::addSkipBackupAttributeToItemAtURL(path);
    return true;
}

base::ObjectPtr qlyUnarchiveObjectAt(const std::string& path) {
    registerArchivedObjects();
    return base::KeyedUnarchiver::unarchiveObjectWithFile(path);
}

// The text of a loss notice; its two counts are read back when a later drop takes the notice.
constexpr const char* LossNoticeFormat =
    "Quillory dropped the %lu oldest packets waiting to be sent (%lu records): they passed the storage budget of "
    "%llu bytes";

// Reads the counts out of a notice written by dropOldestPacketsBeyondBudget, an array of exactly
// one record. The pattern has to follow the start of LossNoticeFormat: "Quillory dropped the 3
// oldest packets waiting to be sent (120 records)" gives 3 packets and 120 records. A result other
// than 2 means that a count is missing, and the caller then treats the file as an ordinary packet.
bool qlyLossNoticeCounts(const std::optional<base::Value>& records, unsigned long& packets, unsigned long& lost) {
    if (!records || !records->is_array() || records->size() != 1) return false;
    const auto* data = base::dictionaryFor((*records)[0], "data");
    auto message = data ? base::stringFor(*data, "message") : std::nullopt;
    return message && std::sscanf(message->c_str(), "Quillory dropped the %lu oldest packets waiting to be sent (%lu",
                                  &packets, &lost) == 2;
}

// The seconds a packet name starts with (its cut time), for oldest-first order.
double qlyPacketTime(const std::string& path) {
    // Takes the last path component, so digits in the folder names play no part.
    // "…/1700000000.250000" gives 1700000000.25; a name without a leading number gives 0 and sorts
    // to the front.
    const size_t slash = path.rfind('/');
    return std::strtod(path.c_str() + (slash == std::string::npos ? 0 : slash + 1), nullptr);
}

}  // namespace

// ---- The base folder

std::string QLYFileManagerService::quilloryBasePath() { return base::documentsDirectory() + "/" + BaseFolderName; }

std::string QLYFileManagerService::quilloryTemp() { return quilloryBasePath() + "/" + TempFolderName; }

std::string QLYFileManagerService::basePathForTimestamp(const std::string& timestamp) {
    return quilloryBasePath() + "/" + timestamp;
}

// Accepts digits, one dot and exactly six digits. In "1700000000.123456" the dot is at 10 and 17 -
// 10 - 1 = 6, so it passes; "1700000000.5" and ".123456" fail. A second dot fails in the loop,
// which excuses the first one alone.
bool QLYFileManagerService::isSessionFolderName(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == 0 || dot == std::string::npos || name.size() - dot - 1 != 6) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dot && (name[i] < '0' || name[i] > '9')) return false;
    return true;
}

// Returns bare folder names, not full paths; basePathForTimestamp turns one into a path. A base
// folder that cannot be listed gives an empty list.
std::vector<std::string> QLYFileManagerService::storedSessionsPaths() {
    std::vector<std::string> names;
    const std::string base = quilloryBasePath();
    auto entries = qlyFiles().contentsOfDirectoryAtPath(base);
    if (!entries) return names;
    for (const auto& name : *entries)
        if (isSessionFolderName(name) && qlyFiles().isDirectoryAtPath(base + "/" + name)) names.push_back(name);
    return names;
}

void QLYFileManagerService::cleanupForPath(const std::string& path) { qlyFiles().removeItemAtPath(path); }

bool QLYFileManagerService::archiveObjectToBaseFile(const base::ObjectPtr& object, const std::string& fileName) {
    // A first save may come before any session has created the base folder.
    makePrivateFolder(quilloryBasePath());
    return qlyArchiveObjectAt(object, quilloryBasePath() + "/" + fileName);
}

base::ObjectPtr QLYFileManagerService::unarchiveObjectFromBaseFile(const std::string& fileName) {
    return qlyUnarchiveObjectAt(quilloryBasePath() + "/" + fileName);
}

std::optional<base::Value> QLYFileManagerService::conditionFilters() {
    return base::KeyedUnarchiver::unarchiveValueWithFile(quilloryBasePath() + "/" + ConditionFiltersFileName);
}

void QLYFileManagerService::saveConditionFilters(const base::Value& filters) {
    makePrivateFolder(quilloryBasePath());
    const std::string path = quilloryBasePath() + "/" + ConditionFiltersFileName;
    if (writePrivateArchive(base::KeyedArchiver::archivedDataWithRootValue(filters), path))
        addSkipBackupAttributeToItemAtURL(path);
}

std::optional<std::vector<base::ObjectPtr>> QLYFileManagerService::testCycles() {
    auto root = std::dynamic_pointer_cast<QLYArchivedObjects>(unarchiveObjectFromBaseFile(TestCyclesFileName));
    // None means no readable list, while a saved list without cycles comes back as an empty
    // vector.
    if (!root) return std::nullopt;
    return root->objects;
}

void QLYFileManagerService::saveTestCycles(const std::vector<base::ObjectPtr>& cycles) {
    auto root = std::make_shared<QLYArchivedObjects>();
    root->objects = cycles;
    archiveObjectToBaseFile(root, TestCyclesFileName);
}

bool QLYFileManagerService::addSkipBackupAttributeToItemAtURL(const std::string& path) {
    return qlyFiles().attributesOfItemAtPath(path).has_value();
}

// ---- The saved login

bool QLYFileManagerService::makePrivateFolder(const std::string& path) {
    if (!qlyFiles().createDirectoryAtPath(path, true)) return false;
    // Mode 0700 lets the owner alone list, enter and change the folder; chmod sets it whatever the
    // process umask is.
    return ::chmod(path.c_str(), 0700) == 0;
}

// When encoding gave no bytes nothing is written and a file already at the path stays as it was.
bool QLYFileManagerService::writePrivateArchive(const std::optional<std::string>& bytes, const std::string& path) {
    return bytes && qlyFiles().writeAtomically(path, *bytes, nullptr, SessionFileMode);
}

std::string QLYFileManagerService::loginDescriptorPath() { return quilloryBasePath() + "/" + LoginDescriptorFileName; }

bool QLYFileManagerService::archiveLoginDescriptor(const std::shared_ptr<QLYLoginDescriptor>& descriptor) {
    if (!descriptor) return false;
    // Needed here because this method goes to the archiver directly and not through
    // qlyArchiveObjectAt.
    registerArchivedObjects();
    makePrivateFolder(quilloryBasePath());
    return writePrivateArchive(base::KeyedArchiver::archivedDataWithRootObject(descriptor), loginDescriptorPath());
}

std::shared_ptr<QLYLoginDescriptor> QLYFileManagerService::unarchiveLoginDescriptor() {
    return std::dynamic_pointer_cast<QLYLoginDescriptor>(qlyUnarchiveObjectAt(loginDescriptorPath()));
}

// The file's presence is not enough: it has to decode to a descriptor that still yields a
// password.
bool QLYFileManagerService::loginDescriptorAvailable() {
    if (!qlyFiles().fileExistsAtPath(loginDescriptorPath())) return false;
    auto descriptor = unarchiveLoginDescriptor();
    return descriptor && descriptor->password().has_value();
}

void QLYFileManagerService::removeLoginDescriptor() {
    // The keychain entry is found by the e-mail address stored in the file, so the file is read
    // first and removed last. In the other order the password would stay in the keychain with
    // nothing left to look it up by.
    if (auto descriptor = unarchiveLoginDescriptor(); descriptor && descriptor->userEmail())
        sys::Keychain::deletePasswordForService(QLYLoginDescriptor::KeychainService, *descriptor->userEmail());
    qlyFiles().removeItemAtPath(loginDescriptorPath());
}

// ---- One session folder

QLYFileManagerService::QLYFileManagerService(std::string sessionPath)
    : basePath_(std::move(sessionPath)),
      packetStorageBudget_(static_cast<std::uint64_t>(QLYSettings::DefaultPacketStorageBudget)) {
    QLYLog("Creating FileManagerService with path: %@", basePath_);
    makePrivateFolder(basePath_);
    // Runs before the log is opened, while its size is still the one the last run left; that size
    // decides what happens to a pending packet.
    finishInterruptedCuts();
    auto attributes = qlyFiles().attributesOfItemAtPath(logFilePath());
    // An existing log keeps its records, since createEmptyFile would wipe them.
    if (!attributes || !attributes->isRegularFile) {
        createEmptyFile(logFilePath());
    }
    logFile_ = std::make_shared<QLYLogFile>(logFilePath(), QLYLogFile::MaxLogSize);
}

// Replaces whatever content the file had with nothing, which is how openLogFile gets a fresh log.
void QLYFileManagerService::createEmptyFile(const std::string& path) const {
    qlyFiles().writeAtomically(path, {}, nullptr, SessionFileMode);
    addSkipBackupAttributeToItemAtURL(path);
}

void QLYFileManagerService::openLogFile() {
    createEmptyFile(logFilePath());
    logFile_ = std::make_shared<QLYLogFile>(logFilePath(), QLYLogFile::MaxLogSize);
}

// Settles a cut that the last run broke off. Stopped before the log was removed, the log still has
// its records, so the pending copy is deleted and a later cut writes them again. Stopped after
// that, the log is missing or new and empty, so the pending packet is the sole copy and gets its
// final name.
void QLYFileManagerService::finishInterruptedCuts() {
    auto entries = qlyFiles().contentsOfDirectoryAtPath(readyToSendPath());
    if (!entries) return;
    auto log = qlyFiles().attributesOfItemAtPath(logFilePath());
    // A cut removes its log before the packet takes its name: while the records are still in the
    // log, the packet beside it is a copy that must not go as well.
    const bool recordsStillInLog = log && log->size > 0;
    for (const auto& name : *entries) {
        const std::string path = readyToSendPath() + "/" + name;
        if (qlyStartsWith(name, PendingPacketPrefix)) {
            if (recordsStillInLog)
                qlyFiles().removeItemAtPath(path);
            else
                qlyFiles().moveItemAtPath(
                    path, readyToSendPath() + "/" + name.substr(std::string_view(PendingPacketPrefix).size()));
        } else if (name[0] == '.' && qlyEndsWith(name, ".partial")) {
            // The packet listing skips names with a leading dot, so such a file would otherwise
            // just take up space.
            qlyFiles().removeItemAtPath(path);
        }
    }
}

void QLYFileManagerService::appendData(std::string_view bytes) {
    base::assertMainThread();
    // Without an open log, as after a cut that started no new one, the bytes are discarded.
    if (logFile_) logFile_->appendData(bytes);
}

// Turns a log with records into a packet and, if asked, opens a new log. An empty log makes no
// packet: with startNewLog it simply stays in use, without it it is removed.
void QLYFileManagerService::markCurrentLogAsReadyToSend(bool startNewLog) {
    base::assertMainThread();
    if (!qlyFiles().fileExistsAtPath(logFilePath())) return;
    const std::string folder = readyToSendPath();
    if (!qlyFiles().isDirectoryAtPath(folder)) {
        // Clears away a plain file of that name, which would stand in the way of the folder.
        qlyFiles().removeItemAtPath(folder);
        makePrivateFolder(folder);
    }
    if (logFile_ && logFile_->size() != 0) {
        const std::string name = newPacketName();
        const std::string pending = folder + "/" + PendingPacketPrefix + name;
        if (!logFile_->trimAndSaveAtPath(pending)) {
            // Without a packet (a full disk) the log is all there is of its records: it stays.
            QLYLog("QLY - couldn't write the packet %@; the log is kept", name);
            return;
        }
        // The log goes before the packet gets its final name. The other way round, a stop between
        // the two steps would leave a finished packet beside a full log, and the same records
        // would be sent twice.
        QLYLogFile::remove(logFile_);
        logFile_.reset();
        // The new log is empty, so a stop before the move below still reads as "records are in the
        // packet".
        if (startNewLog) openLogFile();
        qlyFiles().moveItemAtPath(pending, folder + "/" + name);
        // With no running total there is nothing to add to: the call below then counts the whole
        // folder, this packet included.
        if (readyBytes_) {
            auto attributes = qlyFiles().attributesOfItemAtPath(folder + "/" + name);
            *readyBytes_ += attributes ? attributes->size : 0;
        }
        dropOldestPacketsBeyondBudget();
        return;
    }
    if (!startNewLog) {
        if (logFile_) QLYLogFile::remove(logFile_);
        // These two removals do not depend on an open log file, so they also clear what is on disk
        // without one.
        qlyFiles().removeItemAtPath(logFilePath());
        qlyFiles().removeItemAtPath(logFilePath() + "_slices");
        logFile_.reset();
    }
}

// Names a packet by the current time with six decimals, the number qlyPacketTime sorts by. If
// "1700000000.500000" is taken, the next try is "1700000000.500001". The suffix is part of the
// name tested, so a packet and a loss notice may carry the same number.
std::string QLYFileManagerService::newPacketName(const char* suffix) const {
    // Cuts within one microsecond (a virtual clock stands still) must not share a name.
    double stamp = base::Clock::wallNow();
    std::string name;
    do {
        name = base::format("%f", stamp) + suffix;
        stamp += 0.000001;
    } while (qlyFiles().fileExistsAtPath(readyToSendPath() + "/" + name));
    return name;
}

void QLYFileManagerService::dropOldestPacketsBeyondBudget() {
    // Counted again only when it may pass the budget: a long outage leaves thousands of packets.
    if (readyBytes_ && *readyBytes_ <= packetStorageBudget_) return;
    // Deleting a packet does not lower the running total, so it can be too high; the folder is
    // counted afresh before anything is dropped.
    readyBytes_.reset();
    auto packets = fullPathsOfReadyToSendFiles();
    if (!packets) {
        readyBytes_ = 0;
        return;
    }
    std::vector<std::uint64_t> sizes;
    std::uint64_t total = 0;
    for (const auto& path : *packets) {
        auto attributes = qlyFiles().attributesOfItemAtPath(path);
        // Keeps sizes in step with packets, index by index; a file whose size cannot be read
        // counts as 0.
        sizes.push_back(attributes ? attributes->size : 0);
        total += sizes.back();
    }
    unsigned long droppedPackets = 0, droppedRecords = 0;
    bool dropped = false;
    // Drops from the oldest end until the rest fits. With a budget of 100 bytes and packets of 40,
    // 50 and 30 the total is 120; dropping the first leaves 80 and the loop stops. The newest
    // packet is spared by i + 1 < size, so a single packet of 500 bytes stays although it is over
    // the budget.
    for (size_t i = 0; total > packetStorageBudget_ && i + 1 < packets->size(); ++i) {
        const std::string& path = (*packets)[i];
        // The records have to be read before the file is removed, as their number goes into the
        // notice.
        auto records = base::parseJSON(qlyFiles().contentsAtPath(path).value_or(""));
        // A packet that cannot be removed still takes up its space, so it is neither subtracted
        // nor reported as lost.
        if (!qlyFiles().removeItemAtPath(path)) continue;
        total -= sizes[i];
        dropped = true;
        // An earlier notice that goes hands its count on, so that the notices together tell every loss.
        unsigned long noticePackets = 0, noticeRecords = 0;
        if (qlyEndsWith(path, LossNoticeFileSuffix) && qlyLossNoticeCounts(records, noticePackets, noticeRecords)) {
            // The notice itself is no lost packet. One telling of 3 packets and 120 records,
            // dropped along with a packet of 10 records, makes 4 packets and 130 records.
            droppedPackets += noticePackets;
            droppedRecords += noticeRecords;
            continue;
        }
        ++droppedPackets;
        // A packet that cannot be parsed counts as one packet with no records.
        droppedRecords += records && records->is_array() ? records->size() : 0;
    }
    readyBytes_ = total;
    if (!dropped) return;
    const std::string message = base::format(LossNoticeFormat, droppedPackets, droppedRecords,
                                             static_cast<unsigned long long>(packetStorageBudget_));
    QLYLog("%@", message);
    // The server learns of the loss from a packet of its own, sent with the next push.
    const QLYLogObject record(QLYLogLevelWarning, QLYLogTypeDebug, message, std::string("Quillory"),
                              QLYDebugInfo::debugInfoWithStackTrace(
                                  base::captureCallStack(), "dropOldestPacketsBeyondBudget", __LINE__, __FILE__));
    // The brackets make it an array of one record, the form of a packet and the one
    // qlyLossNoticeCounts expects.
    const std::string packet = "[" + base::toJSONString(record.dictionaryRepresentation()) + "]";
    // Named by the present time, the notice sorts behind the older packets and is not the first to
    // go at the next drop.
    const std::string path = readyToSendPath() + "/" + newPacketName(LossNoticeFileSuffix);
    if (qlyFiles().writeAtomically(path, packet, nullptr, SessionFileMode))
        *readyBytes_ += packet.size();
    else
        QLYLog("QLY - couldn't write %@", path);
}

// The comparison is strict: a log of exactly MaxLogSize bytes is not yet due.
bool QLYFileManagerService::shouldPrepareFileForSending() const { return logSize() > QLYLogFile::MaxLogSize; }

bool QLYFileManagerService::isLogEmpty() const { return logSize() == 0; }

// Gives none, not an empty list, when the folder is missing, unreadable or has no packets, so a
// returned list has at least one path.
std::optional<std::vector<std::string>> QLYFileManagerService::fullPathsOfReadyToSendFiles() const {
    base::assertMainThread();
    const std::string folder = readyToSendPath();
    base::ErrorPtr error;
    auto entries = qlyFiles().contentsOfDirectoryAtPath(folder, &error);
    if (!entries) {
        // A missing folder is the normal state before the first cut and is not worth a log line.
        if (error && error->code() != ENOENT)
            QLYLog("Encountered an error while listing files at directory: %@, error: %@", folder,
                   error->description());
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (const auto& name : *entries) {
        if (name.empty() || name[0] == '.') continue;
        std::string path = folder + "/" + name;
        if (!qlyFiles().isDirectoryAtPath(path)) paths.push_back(std::move(path));
    }
    if (paths.empty()) return std::nullopt;
    // Compares times as numbers: as text, "1000.5" would come before "999.5". Packets with equal
    // times keep the order of the listing.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const std::string& a, const std::string& b) { return qlyPacketTime(a) < qlyPacketTime(b); });
    return paths;
}

// Looks for the file only; whether it holds a usable key shows in restoredSessionKey.
bool QLYFileManagerService::canRestoreSessionKey() const { return isFileExist(std::string(SessionKeyFileName)); }

void QLYFileManagerService::saveSessionKey(const std::string& sessionKey) {
    base::assertMainThread();
    // The cache is emptied rather than set, so the next restoredSessionKey returns what is really
    // on disk.
    cachedSessionKey_.reset();
    archiveValue(sessionKey, SessionKeyFileName);
}

void QLYFileManagerService::forgetSessionKey() {
    base::assertMainThread();
    cachedSessionKey_.reset();
    deleteFile(SessionKeyFileName);
}

std::optional<std::string> QLYFileManagerService::restoredSessionKey() {
    base::assertMainThread();
    if (!cachedSessionKey_) {
        // A missing file or a value that is not a string is not cached, so the next call tries the
        // disk again.
        auto stored = unarchiveValueFromFile(SessionKeyFileName);
        if (stored && stored->is_string()) cachedSessionKey_ = stored->get<std::string>();
    }
    return cachedSessionKey_;
}

// False for a name that pathForFile rejects as well as for a failed write.
bool QLYFileManagerService::archiveObject(const base::ObjectPtr& object, const std::string& fileName) const {
    auto path = pathForFile(fileName);
    return path && qlyArchiveObjectAt(object, *path);
}

base::ObjectPtr QLYFileManagerService::unarchiveObjectFromFile(const std::string& fileName) const {
    auto path = pathForFile(fileName);
    return path ? qlyUnarchiveObjectAt(*path) : nullptr;
}

bool QLYFileManagerService::archiveValue(const base::Value& value, const std::string& fileName) const {
    auto path = pathForFile(fileName);
    if (!path || !writePrivateArchive(base::KeyedArchiver::archivedDataWithRootValue(value), *path)) return false;
    addSkipBackupAttributeToItemAtURL(*path);
    return true;
}

std::optional<base::Value> QLYFileManagerService::unarchiveValueFromFile(const std::string& fileName) const {
    auto path = pathForFile(fileName);
    return path ? base::KeyedUnarchiver::unarchiveValueWithFile(*path) : std::nullopt;
}

std::optional<std::vector<base::ObjectPtr>> QLYFileManagerService::unarchiveObjectsFromFile(
    const std::string& fileName) const {
    auto root = std::dynamic_pointer_cast<QLYArchivedObjects>(unarchiveObjectFromFile(fileName));
    // As in testCycles, none stands for no readable archive and an empty vector for a saved empty
    // list.
    if (!root) return std::nullopt;
    return root->objects;
}

bool QLYFileManagerService::archiveObjects(const std::vector<base::ObjectPtr>& objects,
                                           const std::string& fileName) const {
    auto root = std::make_shared<QLYArchivedObjects>();
    root->objects = objects;
    return archiveObject(root, fileName);
}

bool QLYFileManagerService::isFileExist(const std::optional<std::string>& fileName) const {
    if (!fileName) return false;
    auto path = pathForFile(*fileName);
    return path && qlyFiles().fileExistsAtPath(*path);
}

// Takes full paths, unlike the methods here that take a file name within the session folder.
void QLYFileManagerService::moveFileFrom(const std::string& from, const std::string& to) const {
    qlyFiles().moveItemAtPath(from, to);
}

// False means either that nothing was there or that the removal failed; the second case alone is
// logged.
bool QLYFileManagerService::deleteFileAtPath(const std::string& path) const {
    if (!qlyFiles().attributesOfItemAtPath(path)) return false;
    base::ErrorPtr error;
    if (qlyFiles().removeItemAtPath(path, &error)) return true;
    QLYLog("QLY - couldn't remove file at path %@, error details: %@", path,
           error ? error->description() : std::string("(null)"));
    return false;
}

// Just the exact names "." and ".." are refused, so "..a" is accepted. A zero byte would end the
// path early in system calls, so that a name would reach a different file than the one it spells.
std::optional<std::string> QLYFileManagerService::pathForFile(const std::string& fileName) const {
    // Names come from the server's answers too: never a path out of the session folder.
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos ||
        fileName.find('\0') != std::string::npos)
        return std::nullopt;
    return basePath_ + "/" + fileName;
}

std::optional<std::string> QLYFileManagerService::contentsOfFile(const std::string& fileName) const {
    auto path = pathForFile(fileName);
    return path ? qlyFiles().contentsAtPath(*path) : std::nullopt;
}

void QLYFileManagerService::deleteFile(const std::string& fileName) const {
    if (auto path = pathForFile(fileName)) qlyFiles().removeItemAtPath(*path);
}

// The presence of the empty file is the message; being on disk, it outlives the process.
void QLYFileManagerService::createMemoryWarningIndicator() const { createEmptyFile(memoryIndicatorPath()); }

void QLYFileManagerService::removeMemoryWarningIndicator() const { qlyFiles().removeItemAtPath(memoryIndicatorPath()); }

bool QLYFileManagerService::memoryWarningIndicatorExists() const {
    base::assertMainThread();
    return qlyFiles().fileExistsAtPath(memoryIndicatorPath());
}

void QLYFileManagerService::touchMemoryWarningIndicator() const {
    base::assertMainThread();
    // Refreshes the time of an existing indicator and does not create one, so a removed indicator
    // stays removed.
    if (memoryWarningIndicatorExists()) qlyFiles().setModificationDate(memoryIndicatorPath(), base::Clock::wallNow());
}

std::optional<double> QLYFileManagerService::memoryIndicatorLastModificationDate() const {
    auto attributes = qlyFiles().attributesOfItemAtPath(memoryIndicatorPath());
    // None means that there is no indicator, which a caller can tell from an old date.
    if (!attributes) return std::nullopt;
    return attributes->modificationDate;
}

void QLYFileManagerService::createForceSendIndicator() const { createEmptyFile(forceSendIndicatorPath()); }

bool QLYFileManagerService::forceSendIndicatorExists() const {
    base::assertMainThread();
    return qlyFiles().fileExistsAtPath(forceSendIndicatorPath());
}

// Lets go of the log object without removing the file; until a log is opened again, appendData
// discards what it is given.
void QLYFileManagerService::invalidateHandle() { logFile_.reset(); }

}  // namespace qly
