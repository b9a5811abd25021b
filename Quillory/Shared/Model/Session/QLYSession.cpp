#include "Quillory/Shared/Model/Session/QLYSession.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Quillory/Shared/Model/QLYIssue.h"
#include "Quillory/Shared/Model/QLYLoginDescriptor.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Services/Network/QLYAttachmentUploader.h"
#include "Quillory/Shared/Services/Network/QLYMAPIResponse.h"
#include "Quillory/Shared/Services/Network/QLYNetworkService.h"
#include "Quillory/Shared/Services/Network/QLYRequests.h"
#include "Quillory/Shared/Services/QLYCrashController.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Utility/QLYDebugLog.h"

#include <mutex>
#include <utility>

namespace qly {

namespace {

// The packet file a request carries, handed back with its answer.
class QLYPacketFile : public base::Object {
public:
    explicit QLYPacketFile(std::string path) : path(std::move(path)) {}
    std::string path;
};

std::string qlyLastPathComponent(const std::string& path) { return std::string(base::lastPathComponent(path)); }

std::mutex& qlyCrashSettingsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<QLYSettings>& qlyCrashSettings() {
    static std::shared_ptr<QLYSettings> settings = std::make_shared<QLYSettings>();
    return settings;
}

}  // namespace

const QLYSettings& QLYSessionCrashSettings() {
    std::lock_guard lock(qlyCrashSettingsMutex());
    return *qlyCrashSettings();
}

void QLYSetSessionCrashSettings(std::shared_ptr<QLYSettings> settings) {
    std::lock_guard lock(qlyCrashSettingsMutex());
    qlyCrashSettings() = settings ? std::move(settings) : std::make_shared<QLYSettings>();
}

QLYSession::QLYSession(std::string timestampPathComponent, std::shared_ptr<QLYNetworkServiceProtocol> networkService)
    : networkService_(std::move(networkService)), timestampId_(std::move(timestampPathComponent)) {
    QLYLog("Creating handler for timestamp: %@", timestampId_);
}

QLYSession::~QLYSession() {
    if (autosendingTimer_) autosendingTimer_->invalidate();
}

void QLYSession::didCreate() {
    fileManager_ = std::make_shared<QLYFileManagerService>(QLYFileManagerService::basePathForTimestamp(timestampId_));
    if (auto archived = settings())
        fileManager_->setPacketStorageBudget(static_cast<std::uint64_t>(archived->packetStorageBudget()));
    authenticationService_ = std::make_shared<QLYAuthenticationService>();
    authenticationService_->setDelegate(sharedAs<QLYSession>());
    crashController_ = std::make_shared<QLYCrashController>(basePath(), QLYSessionCrashSettings());
    crashReporterDidInitialize();
}

std::string QLYSession::basePath() const { return fileManager_ ? fileManager_->basePath() : std::string(); }

std::shared_ptr<QLYSettings> QLYSession::settings() const {
    auto archived = fileManager_->unarchiveObjectFromFile(QLYApplicationInfoFileName);
    if (auto info = std::dynamic_pointer_cast<QLYApplicationInfo>(archived))
        return std::make_shared<QLYSettings>(*info);
    return std::dynamic_pointer_cast<QLYSettings>(archived);
}

void QLYSession::logObject(const std::shared_ptr<QLYDataObject>& record) {
    if (!record) return;
    base::Value dictionary = record->dictionaryRepresentation();
    if (auto issue = std::dynamic_pointer_cast<QLYIssue>(record); issue && !issue->attachments().empty()) {
        moveAttachmentsToPersistentStorage(issue->attachments());
        fileManager_->archiveObjects(
            std::vector<base::ObjectPtr>(issue->attachments().begin(), issue->attachments().end()), issue->issueId());
    }
    QLYLog("Logging object:\n %@", dictionary);
    const std::string text = base::toJSONString(dictionary);
    willAppendRecordOfSize(text.size());
    fileManager_->appendData(text);
}

bool QLYSession::logWouldOutgrowAPacket(size_t byteCount) const {
    return !fileManager_->isLogEmpty() && fileManager_->logSize() + 1 + byteCount > QLYLogFile::MaxLogSize;
}

void QLYSession::willAppendRecordOfSize(size_t byteCount) {
    if (logWouldOutgrowAPacket(byteCount)) fileManager_->prepareFileForSending();
}

void QLYSession::moveAttachmentsToPersistentStorage(const std::vector<std::shared_ptr<QLYAttachment>>& attachments) {
    for (const auto& attachment : attachments) {
        if (!attachment) continue;
        if (const auto& from = attachment->baseDirectory()) {
            for (const auto& file : attachment->files())
                if (auto to = fileManager_->pathForFile(file)) fileManager_->moveFileFrom(*from + "/" + file, *to);
        }
        attachment->updateBaseDirectoryTo(basePath());
    }
}

void QLYSession::stopAutosendingTimer() {
    if (autosendingTimer_) autosendingTimer_->invalidate();
    autosendingTimer_.reset();
}

void QLYSession::schedulePush(double seconds) {
    stopAutosendingTimer();
    autosendingTimer_ = base::Timer::scheduledWithWeakTarget(
        seconds, false, sharedAs<QLYSession>(), [](QLYSession& session, base::Timer&) { session.pushData(); });
}

void QLYSession::pushDataForced(bool forced) {
    if (!base::Thread::isMainThread()) {
        auto self = sharedAs<QLYSession>();
        base::performOnMainThread([self, forced] { self->pushDataForced(forced); });
        return;
    }
    // One push timer at a time: a push from any trigger replaces the armed one.
    stopAutosendingTimer();
    auto sessionKey = fileManager_->restoredSessionKey();
    // A flush must not lose its force: a forced push that cannot start now is forced when it does.
    if (!sessionKey || sessionKey->empty()) {
        QLYLog("%@", "Session key is not valid");
        forcedPushWaiting_ = forcedPushWaiting_ || forced;
        return;
    }
    if (!currentlySentFiles_.empty()) {
        QLYLog("%@", "Push is under way or session is not valid.");
        forcedPushWaiting_ = forcedPushWaiting_ || forced;
        return;
    }
    // Taken whatever `forced` is: a force left waiting would make every later round go at once.
    const bool forceWaited = std::exchange(forcedPushWaiting_, false);
    forced = forced || forceWaited;
    QLYLog("%@", "Previous data push finished. Proceeding with next one.");
    auto files = fileManager_->fullPathsOfReadyToSendFiles();
    if (!files) {
        QLYLog("%@", "No files available. Schedule next sending.");
        noFilesAvailableForPush();
        return;
    }
    QLYLog("%@", "Files available. Pushing data.");
    willBeginUploadingData();
    std::optional<base::Value> testCycleId = base::Value(0);
    if (auto cycle = testCycle(); cycle && cycle->cycleId()) testCycleId = *cycle->cycleId();
    auto self = sharedAs<QLYSession>();
    for (const auto& path : *files) {
        const std::string name = qlyLastPathComponent(path);
        currentlySentFiles_.insert(name);
        const std::string content = base::FileManager::defaultManager()->contentsAtPath(path).value_or("");
        QLYLog("sending file %@", name);
        QLYLog("sending content: %@", content);
        QLYLog("session id: %@", QLYMaskedSecret(sessionKey));
        auto request = std::make_shared<QLYDataPackage>(content, sessionKey, name, testCycleId, forced);
        request->setAdditionalObject(std::make_shared<QLYPacketFile>(path));
        request->addObserver(self);
        if (networkService_) networkService_->sendRequest(request);
    }
}

void QLYSession::receivedResponse(const std::shared_ptr<QLYMAPIResponse>& response,
                                  const std::shared_ptr<QLYMAPIRequest>& request) {
    if (!request) return;
    request->removeObserver(this);
    auto packet = std::dynamic_pointer_cast<QLYPacketFile>(request->additionalObject());
    if (!packet) return;
    retryCount_ = 0;
    currentlySentFiles_.erase(qlyLastPathComponent(packet->path));
    if (response && response->responseSuccessFull()) {
        if (response->responseContent()) sendAttachmentsWithServerResponse(*response->responseContent());
        QLYLog("sent file correctly: %@", packet->path);
        fileManager_->deleteFileAtPath(packet->path);
    } else {
        const auto error = response ? response->errorMessage() : std::nullopt;
        if (error == QLYInternalServerError) retryCount_ = 1;
        if (error == QLYErrorBadSession) mapiRequestFailedWithBadSessionError(request);
        QLYLog("got error response with file: %@...", packet->path);
    }
    checkIfShouldScheduleNextDataPush();
}

void QLYSession::checkIfShouldScheduleNextDataPush() {
    if (!currentlySentFiles_.empty()) return;
    didFinishUploadingData();
    if (forcedPushWaiting_) {  // right away, not after the usual wait
        pushDataForced(true);
        return;
    }
    schedulePush(PushInterval + PushInterval * static_cast<double>(retryCount_));
}

void QLYSession::sendAttachmentsWithServerResponse(const base::Value& answer) {
    std::optional<base::Value> uploads;
    std::optional<base::Value> overlays;
    if (answer.is_object() && answer.contains("upload_urls")) uploads = answer["upload_urls"];
    if (answer.is_object() && answer.contains("overlay_urls")) overlays = answer["overlay_urls"];
    QLYAttachmentUploader::attachmentWithUploadURLDictionary(uploads, overlays, fileManager_, networkService_)
        ->sendAttachments();
}

void QLYSession::setTestCycle(const std::shared_ptr<QLYTestCycle>& testCycle) {
    if (testCycle)
        fileManager_->archiveObject(testCycle, QLYTestCycleFileName);
    else
        fileManager_->deleteFile(QLYTestCycleFileName);
}

std::shared_ptr<QLYTestCycle> QLYSession::testCycle() const {
    return std::dynamic_pointer_cast<QLYTestCycle>(fileManager_->unarchiveObjectFromFile(QLYTestCycleFileName));
}

void QLYSession::removeMemoryWarningIndicator() { fileManager_->removeMemoryWarningIndicator(); }

void QLYSession::cleanupBeforeRemoval() {
    stopAutosendingTimer();
    fileManager_->invalidateHandle();
}

void QLYSession::sessionDescriptorAvailable(const std::shared_ptr<QLYSessionDescriptor>& descriptor) {
    if (descriptor && descriptor->sessionKey()) fileManager_->saveSessionKey(*descriptor->sessionKey());
}

void QLYSession::forgetSavedLoginIfRefused(const std::optional<std::string>& error, const std::string& userEmail) {
    if (error != QLYErrorBadCredentials) return;
    auto saved = QLYFileManagerService::unarchiveLoginDescriptor();
    if (!saved || saved->userEmail() != userEmail) return;
    QLYLog("The server refused the saved login of %@; it is removed", userEmail);
    QLYFileManagerService::removeLoginDescriptor();
}

}  // namespace qly
