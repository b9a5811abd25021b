/*
 * Logs one run's records into its folder and sends them to the server. A push lists the packets
 * that are ready, sendNextRequest hands out one request, and receivedResponse or uploadAnswered
 * settles it and asks for the next. When nothing is left or the retry clock says wait, finishPush
 * arms the next push. Screenshot uploads share this path and go before the packets. pushUnderWay_,
 * currentlySentFiles_ and uploadInFlight_ together decide whether a new push may start. didCreate
 * has to run before any other call, since it makes the file manager the methods use.
 */
#include "Quillory/Shared/Model/Session/QLYSession.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/ThreadChecks.h"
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

// The sends of an upload that met a transient failure.
class QLYUploadAttempts : public base::Object {
public:
    // Raised by uploadAnswered on transient failures only. The object's type also matters:
    // receivedResponse recognises an upload by finding one of these on the request.
    int count = 0;
};

std::string qlyLastPathComponent(const std::string& path) { return std::string(base::lastPathComponent(path)); }

std::mutex& qlyCrashSettingsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Both users of this pointer in this file take the mutex first. It is never null, because it
// starts with default settings and the setter replaces a null argument by fresh defaults.
std::shared_ptr<QLYSettings>& qlyCrashSettings() {
    static std::shared_ptr<QLYSettings> settings = std::make_shared<QLYSettings>();
    return settings;
}

}  // namespace

// Hands the uploads of a session's answers back to the session.
class QLYSessionUploads : public QLYNetworkServiceProtocol {
public:
    // Held weakly so that an uploader still at work does not keep a removed session alive. Once
    // the session is gone, its requests are dropped without an answer.
    explicit QLYSessionUploads(std::weak_ptr<base::Object> session) : session_(std::move(session)) {}
    void sendRequest(const QLYMAPIRequestPtr& request) override {
        if (auto session = std::dynamic_pointer_cast<QLYSession>(session_.lock())) session->sendUpload(request);
    }

private:
    std::weak_ptr<base::Object> session_;
};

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

// The order matters. settings() and basePath() both read through the file manager, so it is made
// first; the crash controller would otherwise get an empty path. sharedAs needs the session to be
// owned by a shared pointer already, which rules out the constructor. The hook runs last, when
// subclasses can use all of these services.
void QLYSession::didCreate() {
    fileManager_ = std::make_shared<QLYFileManagerService>(QLYFileManagerService::basePathForTimestamp(timestampId_));
    // A folder without archived settings keeps the budget the file manager starts with.
    if (auto archived = settings())
        fileManager_->setPacketStorageBudget(static_cast<std::uint64_t>(archived->packetStorageBudget()));
    authenticationService_ = std::make_shared<QLYAuthenticationService>();
    authenticationService_->setDelegate(sharedAs<QLYSession>());
    crashController_ = std::make_shared<QLYCrashController>(basePath(), QLYSessionCrashSettings());
    crashReporterDidInitialize();
}

std::string QLYSession::basePath() const { return fileManager_ ? fileManager_->basePath() : std::string(); }

std::shared_ptr<QLYSettings> QLYSession::settings() const {
    base::assertMainThread();
    auto archived = fileManager_->unarchiveObjectFromFile(QLYApplicationInfoFileName);
    if (auto info = std::dynamic_pointer_cast<QLYApplicationInfo>(archived))
        return std::make_shared<QLYSettings>(*info);
    // Null comes out both when nothing is archived and when the archive holds some other class.
    return std::dynamic_pointer_cast<QLYSettings>(archived);
}

void QLYSession::logObject(const std::shared_ptr<QLYDataObject>& record) {
    base::assertMainThread();
    if (!record) return;
    base::Value dictionary = record->dictionaryRepresentation();
    if (auto issue = std::dynamic_pointer_cast<QLYIssue>(record); issue && !issue->attachments().empty()) {
        // The move comes before the archiving because it rewrites each attachment's base
        // directory; the objects archived under the issue's id then already point into this
        // session's folder.
        moveAttachmentsToPersistentStorage(issue->attachments());
        fileManager_->archiveObjects(
            std::vector<base::ObjectPtr>(issue->attachments().begin(), issue->attachments().end()), issue->issueId());
    }
    QLYLog("Logging object:\n %@", dictionary);
    const std::string text = base::toJSONString(dictionary);
    // Has to come before the append: if the log is cut here, this record becomes the first one of
    // the new log.
    willAppendRecordOfSize(text.size());
    fileManager_->appendData(text);
}

// Counts one byte on top of the log and the record. With a limit of 819,200, a log of 819,000
// bytes still takes a record of 199 (819,200 in total), while one of 200 cuts it first. An empty
// log is never cut, so a single oversized record is still appended.
bool QLYSession::logWouldOutgrowAPacket(size_t byteCount) const {
    return !fileManager_->isLogEmpty() && fileManager_->logSize() + 1 + byteCount > QLYLogFile::MaxLogSize;
}

void QLYSession::willAppendRecordOfSize(size_t byteCount) {
    if (logWouldOutgrowAPacket(byteCount)) fileManager_->prepareFileForSending();
}

void QLYSession::moveAttachmentsToPersistentStorage(const std::vector<std::shared_ptr<QLYAttachment>>& attachments) {
    base::assertMainThread();
    for (const auto& attachment : attachments) {
        if (!attachment) continue;
        // Without a base directory there is no place to move files from; the attachment is then
        // only pointed at this folder.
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

// Replaces a timer that is already armed. The target is weak, so a waiting timer does not keep the
// session alive. It fires an unforced push; a force that must survive the wait is kept in
// forcedPushWaiting_.
void QLYSession::schedulePush(double seconds) {
    stopAutosendingTimer();
    autosendingTimer_ = base::Timer::scheduledWithWeakTarget(
        seconds, false, sharedAs<QLYSession>(), [](QLYSession& session, base::Timer&) { session.pushData(); });
}

void QLYSession::pushDataForced(bool forced) {
    base::assertMainThread();
    if (!base::Thread::isMainThread()) {
        auto self = sharedAs<QLYSession>();
        base::performOnMainThread([self, forced] { self->pushDataForced(forced); });
        return;
    }
    // One push timer at a time: a push from any trigger replaces the armed one.
    stopAutosendingTimer();
    // Without a key no new timer is armed, so the push starts only with a later call, for instance
    // once a login has saved a key.
    auto sessionKey = fileManager_->restoredSessionKey();
    // A flush must not lose its force: a forced push that cannot start now is forced when it does.
    if (!sessionKey || sessionKey->empty()) {
        QLYLog("%@", "Session key is not valid");
        forcedPushWaiting_ = forcedPushWaiting_ || forced;
        return;
    }
    // The remembered force is picked up when the running push ends:
    // checkIfShouldScheduleNextDataPush then starts the next one at once.
    if (!currentDataPushIsFinished()) {
        QLYLog("%@", "Push is under way or session is not valid.");
        forcedPushWaiting_ = forcedPushWaiting_ || forced;
        return;
    }
    if (!retryClock_.wouldAllowRequest()) {
        if (const double wait = retryClock_.remaining(); wait > 0) {
            QLYLog("The service failed; the next push waits %1.0f s", wait);
            forcedPushWaiting_ = forcedPushWaiting_ || forced;
            schedulePush(wait);
            return;
        }
        // A probe is out only while its request is; none is in flight, so it is given back.
        retryClock_.probeDropped();
    }
    // Taken whatever `forced` is: a force left waiting would make every later round go at once.
    const bool forceWaited = std::exchange(forcedPushWaiting_, false);
    forced = forced || forceWaited;
    QLYLog("%@", "Previous data push finished. Proceeding with next one.");
    auto files = fileManager_->fullPathsOfReadyToSendFiles();
    // Waiting uploads alone are enough to start a push. With neither files nor uploads no timer is
    // armed here, and what follows is up to the subclass's hook.
    if (!files && uploadsWaiting_.empty()) {
        QLYLog("%@", "No files available. Schedule next sending.");
        noFilesAvailableForPush();
        return;
    }
    QLYLog("%@", "Files available. Pushing data.");
    willBeginUploadingData();
    pushUnderWay_ = true;
    pushForced_ = forced;
    // Read once per push, so its packets all carry the same test cycle id, or 0 when there is no
    // cycle.
    pushTestCycleId_ = base::Value(0);
    if (auto cycle = testCycle(); cycle && cycle->cycleId()) pushTestCycleId_ = *cycle->cycleId();
    pushQueue_.clear();
    if (files) pushQueue_.assign(files->begin(), files->end());
    sendNextRequest();
}

void QLYSession::sendNextRequest() {
    // One request at a time: a failure stops the rest before they reach a failing service.
    if (!currentlySentFiles_.empty() || uploadInFlight_) return;
    // Goes round again only when a packet could not be sent; a request that went out leaves the
    // loop, and its answer calls this method again. Without a network service the push simply
    // finishes.
    while (networkService_ && (!uploadsWaiting_.empty() || !pushQueue_.empty())) {
        const auto permission = retryClock_.ask();
        if (permission == retry::RetryClock::Permission::Wait) break;
        if (!uploadsWaiting_.empty()) {
            auto upload = uploadsWaiting_.front();
            uploadsWaiting_.pop_front();
            if (permission == retry::RetryClock::Permission::Probe) probe_ = upload;
            // Set before the request is handed over, so that a call arriving in the meantime finds
            // the session busy.
            uploadInFlight_ = true;
            upload->addObserver(sharedAs<QLYSession>());
            networkService_->sendRequest(upload);
            return;
        }
        const std::string path = pushQueue_.front();
        pushQueue_.pop_front();
        if (auto packet = sendPacket(path)) {
            if (permission == retry::RetryClock::Permission::Probe) probe_ = packet;
            return;
        }
        // No request left with this permission, so it is returned; otherwise the clock would wait
        // for the answer of a probe that was never sent.
        if (permission == retry::RetryClock::Permission::Probe) retryClock_.probeDropped();
    }
    // What is left goes with the push at the clock's end, listed afresh.
    pushQueue_.clear();
    // Uploads cannot be listed again from the folder as packets can, so they stay in
    // uploadsWaiting_.
    finishPush();
}

QLYMAPIRequestPtr QLYSession::sendPacket(const std::string& path) {
    // Read again for each packet, as the key may have changed since the push began. If it is gone,
    // emptying the queue ends the caller's loop over packets.
    auto sessionKey = fileManager_->restoredSessionKey();
    if (!sessionKey || sessionKey->empty()) {
        pushQueue_.clear();
        return nullptr;
    }
    // A packet the storage budget dropped meanwhile is gone.
    auto content = base::FileManager::defaultManager()->contentsAtPath(path);
    if (!content) return nullptr;
    const std::string name = qlyLastPathComponent(path);
    currentlySentFiles_.insert(name);
    QLYLog("sending file %@", name);
    QLYLog("sending content: %@", *content);
    QLYLog("session id: %@", QLYMaskedSecret(sessionKey));
    auto request = std::make_shared<QLYDataPackage>(*content, sessionKey, name, pushTestCycleId_, pushForced_);
    // The answer brings this object back: its type marks the request as a packet, and its path
    // says which file to delete.
    request->setAdditionalObject(std::make_shared<QLYPacketFile>(path));
    request->addObserver(sharedAs<QLYSession>());
    networkService_->sendRequest(request);
    return request;
}

// Covers two endings. A push that was under way schedules its successor; an upload sent outside a
// push and still waiting for the clock only gets a timer for the clock's end.
void QLYSession::finishPush() {
    if (pushUnderWay_) {
        pushUnderWay_ = false;
        checkIfShouldScheduleNextDataPush();
    } else if (const double wait = retryClock_.remaining(); !uploadsWaiting_.empty() && wait > 0) {
        schedulePush(wait);
    }
}

void QLYSession::receivedResponse(const std::shared_ptr<QLYMAPIResponse>& response,
                                  const std::shared_ptr<QLYMAPIRequest>& request) {
    base::assertMainThread();
    if (!request) return;
    request->removeObserver(this);
    if (std::dynamic_pointer_cast<QLYUploadAttempts>(request->additionalObject())) {
        uploadAnswered(response, request);
        return;
    }
    auto packet = std::dynamic_pointer_cast<QLYPacketFile>(request->additionalObject());
    if (!packet) return;
    retryCount_ = 0;
    // Erased before anything below can ask for the next request, which would otherwise find the
    // session still busy.
    currentlySentFiles_.erase(qlyLastPathComponent(packet->path));
    const bool wasProbe = std::exchange(probe_, nullptr) == request;
    if (response && response->responseSuccessFull()) {
        retryClock_.succeeded();
        // May already send the first upload, since the packet is no longer counted as in flight;
        // the sendNextRequest at the end then returns at once.
        if (response->responseContent()) sendAttachmentsWithServerResponse(*response->responseContent());
        QLYLog("sent file correctly: %@", packet->path);
        // Only a success deletes the packet. After any failure the file stays, and a later push
        // lists it again.
        fileManager_->deleteFileAtPath(packet->path);
    } else {
        const auto error = response ? response->errorMessage() : std::nullopt;
        if (!response || response->isTransientFailure()) {
            // Not a running count: it reads 1 after a transient failure and 0 after any other
            // answer. The growing wait is kept by the clock. A missing response counts as
            // transient too.
            retryCount_ = 1;
            retryClock_.failed(response ? response->requestedWait() : std::nullopt);
        } else if (wasProbe) {
            // The service answered, though not with a success: the next request probes again.
            retryClock_.probeDropped();
        }
        if (error == QLYErrorBadSession) {
            // The rest would go with the refused key.
            pushQueue_.clear();
            mapiRequestFailedWithBadSessionError(request);
        }
        QLYLog("got error response with file: %@...", packet->path);
    }
    sendNextRequest();
}

void QLYSession::uploadAnswered(const std::shared_ptr<QLYMAPIResponse>& response, const QLYMAPIRequestPtr& request) {
    uploadInFlight_ = false;
    const bool wasProbe = std::exchange(probe_, nullptr) == request;
    // The static cast holds because receivedResponse, the caller, has just checked this type.
    auto attempts = std::static_pointer_cast<QLYUploadAttempts>(request->additionalObject());
    if (response && response->responseSuccessFull()) {
        retryClock_.succeeded();
    } else if (!response || response->isTransientFailure()) {
        retryClock_.failed(response ? response->requestedWait() : std::nullopt);
        // With UploadAttempts at 3, the first and second transient failures put the upload back at
        // the front, ahead of later ones, and the third drops it.
        if (++attempts->count < UploadAttempts)
            uploadsWaiting_.push_front(request);
        else
            QLYLog("The upload failed %d times and is given up", attempts->count);
    } else {
        // The upload itself was refused: sending it again would change nothing.
        if (wasProbe) retryClock_.probeDropped();
        QLYLog("%@", "The upload was refused and is not repeated");
    }
    sendNextRequest();
}

void QLYSession::sendUpload(const QLYMAPIRequestPtr& request) {
    base::assertMainThread();
    if (!request) return;
    // A fresh count for a new upload. Repeats are queued by uploadAnswered directly and do not
    // pass here, so their count is kept.
    request->setAdditionalObject(std::make_shared<QLYUploadAttempts>());
    uploadsWaiting_.push_back(request);
    sendNextRequest();
}

void QLYSession::checkIfShouldScheduleNextDataPush() {
    base::assertMainThread();
    if (!currentDataPushIsFinished()) return;
    didFinishUploadingData();
    // The clock outranks a waiting force: the flag stays set, and the push at the clock's end
    // takes it.
    if (const double wait = retryClock_.remaining(); wait > 0) {
        schedulePush(wait);
        return;
    }
    if (forcedPushWaiting_) {  // right away, not after the usual wait
        pushDataForced(true);
        return;
    }
    schedulePush(PushInterval);
}

void QLYSession::sendAttachmentsWithServerResponse(const base::Value& answer) {
    base::assertMainThread();
    // Both stay empty when the answer is not an object or lacks the keys; the uploader is called
    // all the same.
    std::optional<base::Value> uploads;
    std::optional<base::Value> overlays;
    if (answer.is_object() && answer.contains("upload_urls")) uploads = answer["upload_urls"];
    if (answer.is_object() && answer.contains("overlay_urls")) overlays = answer["overlay_urls"];
    // The uploads go through this session, and so through its retry clock.
    QLYAttachmentUploader::attachmentWithUploadURLDictionary(uploads, overlays, fileManager_,
                                                             std::make_shared<QLYSessionUploads>(weak_from_this()))
        ->sendAttachments();
}

void QLYSession::setTestCycle(const std::shared_ptr<QLYTestCycle>& testCycle) {
    base::assertMainThread();
    if (testCycle)
        fileManager_->archiveObject(testCycle, QLYTestCycleFileName);
    else
        fileManager_->deleteFile(QLYTestCycleFileName);
}

std::shared_ptr<QLYTestCycle> QLYSession::testCycle() const {
    base::assertMainThread();
    return std::dynamic_pointer_cast<QLYTestCycle>(fileManager_->unarchiveObjectFromFile(QLYTestCycleFileName));
}

void QLYSession::removeMemoryWarningIndicator() { fileManager_->removeMemoryWarningIndicator(); }

void QLYSession::cleanupBeforeRemoval() {
    base::assertMainThread();
    stopAutosendingTimer();
    // The waiting work is dropped as well, so an answer that still comes in finds no further
    // packet or upload to send.
    pushQueue_.clear();
    uploadsWaiting_.clear();
    fileManager_->invalidateHandle();
}

void QLYSession::sessionDescriptorAvailable(const std::shared_ptr<QLYSessionDescriptor>& descriptor) {
    base::assertMainThread();
    // A descriptor without a key leaves the key already saved untouched.
    if (descriptor && descriptor->sessionKey()) fileManager_->saveSessionKey(*descriptor->sessionKey());
}

void QLYSession::forgetSavedLoginIfRefused(const std::optional<std::string>& error, const std::string& userEmail) {
    if (error != QLYErrorBadCredentials) return;
    auto saved = QLYFileManagerService::unarchiveLoginDescriptor();
    // The saved login may belong to someone else by now. If the refused e-mail differs from the
    // saved one, the saved login stays.
    if (!saved || saved->userEmail() != userEmail) return;
    QLYLog("The server refused the saved login of %@; it is removed", userEmail);
    QLYFileManagerService::removeLoginDescriptor();
}

}  // namespace qly
