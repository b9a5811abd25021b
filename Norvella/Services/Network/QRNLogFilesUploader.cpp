#include "Norvella/Services/Network/QRNLogFilesUploader.h"

#include "Norvella/Services/Network/QRNDataPackage.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Norvella/Utility/QRNMainThreadWait.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"

#include <algorithm>

namespace qrn {

namespace {

std::string lastPathComponent(const std::string& path) { return std::string(base::lastPathComponent(path)); }

// The records of a copy ("[" + records + "]"), or none when it is not shaped so.
std::optional<std::string> recordsOfCopy(const std::string& text) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
    return text.substr(1, text.size() - 2);
}

// What the console may show of a session key.
std::string maskedKey(const std::string& key) { return key.size() <= 4 ? "****" : key.substr(0, 4) + "****"; }

}  // namespace

QRNLogFilesUploader::QRNLogFilesUploader(std::shared_ptr<QRNFileManagerService> fileManagerService)
    : fileManagerService(std::move(fileManagerService)) {}

QRNLogFilesUploader::~QRNLogFilesUploader() {
    if (autoSendingTimer_) autoSendingTimer_->invalidate();
}

di::Requirements QRNLogFilesUploader::injectionRequires() {
    using U = QRNLogFilesUploader;
    return {di::property("networkService", &U::networkService),
            di::property("uploaderOperationQueue", &U::uploaderOperationQueue),
            di::property("uploaderFactory", &U::uploaderFactory), di::property("settings", &U::settings),
            di::property("timerFactory", &U::timerFactory)};
}

void QRNLogFilesUploader::awakeFromInjection() {
    networkRetryCount_.store(0);
    // Pushes and answers must never overlap, whoever else uses the queue.
    if (uploaderOperationQueue) uploaderOperationQueue->setMaxConcurrentOperationCount(1);
    if (uploaderFactory) uploaderFactory->fileManagerService = fileManagerService;
}

std::shared_ptr<QRNTestCycle> QRNLogFilesUploader::testCycle() const {
    std::lock_guard lock(testCycleMutex_);
    return testCycle_;
}

void QRNLogFilesUploader::setTestCycle(std::shared_ptr<QRNTestCycle> testCycle) {
    std::lock_guard lock(testCycleMutex_);
    testCycle_ = std::move(testCycle);
}

// ---- Pushing

void QRNLogFilesUploader::pushData() {
    if (!uploaderOperationQueue) return;
    pushUnderWay_.store(true);
    auto self = sharedAs<QRNLogFilesUploader>();
    uploaderOperationQueue->addOperation([self] { self->push(); });
}

void QRNLogFilesUploader::becomeIdle() {
    pushUnderWay_.store(false);
    if (auto receiver = delegate()) receiver->logFilesUploaderBecameIdle(*this);
}

void QRNLogFilesUploader::push() {
    if (currentDataPushIsFinished() && !retryClock_->wouldAllowRequest()) {
        waitForRetryClock();
        return;
    }
    resetAutoSendingTimer();
    auto sessionKey = fileManagerService ? fileManagerService->restoredSessionKey() : std::nullopt;
    if (!sessionKey || sessionKey->empty()) {
        QRNDebugLog("Session key is not valid");
        becomeIdle();
        return;
    }
    if (!currentDataPushIsFinished()) {
        QRNDebugLog("Push is under way");
        pushAskedWhileBusy_ = true;
        if (autoSending()) startAutoSendingTimer();
        return;
    }
    QRNDebugLog("Previous data push finished. Proceeding with next one.");
    auto listed = fileManagerService->fullPathsOfReadyToSendFiles();
    if (!listed || listed->empty()) {
        QRNDebugLog("No files available. Schedule next sending.");
        if (autoSending()) startAutoSendingTimer();
        if (auto receiver = delegate()) receiver->logFilesUploaderNoFilesAvailableForPush(*this);
        becomeIdle();
        return;
    }
    if (!attemptedFilesLoaded_) {
        attemptedFiles_ = fileManagerService->sentPacketNames();
        attemptedFilesLoaded_ = true;
    }
    // Only names still waiting need remembering.
    std::set<std::string> waiting;
    for (const auto& path : *listed) waiting.insert(lastPathComponent(path));
    bool namesChanged =
        std::erase_if(attemptedFiles_, [&](const std::string& name) { return !waiting.contains(name); }) != 0 ||
        attemptedNamesUnsaved_;
    attemptedNamesUnsaved_ = false;

    const auto permission = retryClock_->ask();
    if (permission == retry::RetryClock::Permission::Wait) {
        waitForRetryClock();
        return;
    }
    probing_ = permission == retry::RetryClock::Permission::Probe;
    // A probe is the oldest copy as it is: one request, and no more bytes than it needs. The copies
    // that waited behind it go merged in both modes, as few requests to a service just back.
    const bool backlog = followsProbe_;
    followsProbe_ = false;
    std::vector<std::string> files = probing_                    ? std::vector<std::string>{listed->front()}
                                     : autoSending() && !backlog ? *listed
                                                                 : mergeWaitingCopies(*listed);
    // Stored before any of them goes out, in one write for the whole push: after a restart a
    // packet's id must still name its records alone.
    for (const auto& file : files)
        namesChanged = attemptedFiles_.insert(lastPathComponent(file)).second || namesChanged;
    if (namesChanged) fileManagerService->saveSentPacketNames(attemptedFiles_);
    QRNDebugLog("Files available. Pushing data.");
    pushAskedWhileBusy_ = false;
    packetRefused_ = false;
    pushUnderWay_.store(true);
    waitsToRetry_.store(false);
    if (auto receiver = delegate()) receiver->logFilesUploaderWillBeginUploadingData(*this);
    for (const auto& file : files) pushFilePath(file, *sessionKey);
    // Nothing could be read: the push is over already.
    if (currentDataPushIsFinished()) {
        if (probing_) retryClock_->probeDropped();
        probing_ = false;
        checkIfShouldScheduleNextDataPush();
    }
}

void QRNLogFilesUploader::waitForRetryClock() {
    QRNDebugLog("The service failed; copies wait %1.0f s for the retry", retryClock_->remaining());
    pushAskedWhileBusy_ = true;
    // One timer, at the clock's end; while a probe is out its answer moves on instead.
    if (retryClock_->remaining() > 0 && !timerPending_.load()) scheduleTimer(retryClock_->remaining());
    becomeIdle();
}

std::vector<std::string> QRNLogFilesUploader::mergeWaitingCopies(const std::vector<std::string>& paths) {
    auto fileManager = base::FileManager::defaultManager();
    const std::uint64_t cap = QRNFileManagerService::QRNMaxLogFileSize + 2;
    std::vector<std::string> result;

    std::string groupPath;
    std::string groupRecords;
    std::vector<std::string> joined;  // the copies taken into the group after its first
    auto closeGroup = [&] {
        if (groupPath.empty()) return;
        // The joined packet replaces the group's first copy in one step; the others go only after
        // it is in place, so a killed process may send records twice but never loses them.
        // Not flushed to disk: like the copies it joins, it only has to survive a killed process.
        if (!joined.empty() && fileManagerService->writePrivateFile(groupPath, "[" + groupRecords + "]", false)) {
            for (const auto& path : joined) fileManager->removeItemAtPath(path);
        }
        result.push_back(groupPath);
        groupPath.clear();
        groupRecords.clear();
        joined.clear();
    };

    for (const auto& path : paths) {
        std::optional<std::string> records;
        if (!attemptedFiles_.contains(lastPathComponent(path))) {
            if (auto text = fileManager->contentsAtPath(path)) records = recordsOfCopy(*text);
        }
        if (!records) {
            // Sent before, unreadable or not shaped as a copy: it goes as it is.
            closeGroup();
            result.push_back(path);
            continue;
        }
        if (records->empty()) {
            // An empty copy adds nothing to a group.
            if (groupPath.empty())
                result.push_back(path);
            else
                fileManager->removeItemAtPath(path);
            continue;
        }
        if (!groupPath.empty() && groupRecords.size() + 1 + records->size() + 2 <= cap) {
            groupRecords += ",";
            groupRecords += *records;
            joined.push_back(path);
            continue;
        }
        closeGroup();
        groupPath = path;
        groupRecords = std::move(*records);
    }
    closeGroup();
    return result;
}

void QRNLogFilesUploader::pushFilePath(const std::string& fullPath, const std::string& sessionKey) {
    const std::string name = lastPathComponent(fullPath);
    auto text = base::FileManager::defaultManager()->contentsAtPath(fullPath);
    if (!text) {
        QRNDebugLog("Packet file %@ can not be read", fullPath);
        return;
    }
    currentlySentFiles_.insert(name);
    QRNDebugLog("sending file %@", fullPath);
    QRNDebugLog("sending content: %@", *text);
    QRNDebugLog("session id: %@", maskedKey(sessionKey));

    auto cycle = testCycle();
    base::Value cycleId = cycle && cycle->cycleId ? *cycle->cycleId : base::Value(0);
    auto request = std::make_shared<QRNDataPackage>(*text, sessionKey, name, cycleId,
                                                    settings ? settings->serverURL() : std::nullopt);
    request->additionalObject = fullPath;
    request->retryClock = retryClock_;
    request->probesRetryClock = probing_;
    request->setDelegate(weakAs<QRNMAPIRequestDelegate>());
    if (networkService) networkService->sendRequest(request);
}

// ---- Answers

void QRNLogFilesUploader::receivedResponse(const QRNMAPIResponsePtr& response, const QRNMAPIRequestPtr& request) {
    if (!uploaderOperationQueue) return;
    auto self = sharedAs<QRNLogFilesUploader>();
    uploaderOperationQueue->addOperation([self, response, request] { self->handleResponse(response, request); });
}

void QRNLogFilesUploader::handleResponse(const QRNMAPIResponsePtr& response, const QRNMAPIRequestPtr& request) {
    networkRetryCount_.store(0);
    const auto* path = std::any_cast<std::string>(&request->additionalObject);
    const std::string fullPath = path ? *path : std::string();
    currentlySentFiles_.erase(lastPathComponent(fullPath));
    if (response && response->wasHeldBack()) {
        // Never sent: the copy waits for the clock's end like the others, and may join a merge.
        QRNDebugLog("held back for the retry: %@", fullPath);
        attemptedNamesUnsaved_ = attemptedFiles_.erase(lastPathComponent(fullPath)) != 0 || attemptedNamesUnsaved_;
        checkIfShouldScheduleNextDataPush();
        return;
    }

    const auto verdict = response ? response->retryVerdict() : retry::Verdict::Transient;
    if (verdict == retry::Verdict::Transient) {
        retryClock_->failed(response ? response->requestedWait() : std::nullopt);
    } else if (verdict == retry::Verdict::Success || probing_) {
        // The service answers again; a refusal of the probe is the packet's, not the service's.
        retryClock_->succeeded();
        probeAccepted_ = probing_ && verdict == retry::Verdict::Success;
    }
    probing_ = false;
    if (response && response->responseSuccessFull()) {
        sendAttachmentsWithServerResponse(response->responseContent());
        QRNDebugLog("sent file correctly: %@", fullPath);
        if (fileManagerService && !fullPath.empty()) fileManagerService->deleteFileAtPath(fullPath);
    } else {
        const auto name = response ? response->errorMessage() : std::nullopt;
        if (name == QRNErrorInternalServerError) {
            networkRetryCount_.store(networkRetryCount_.load() + 1);
            packetRefused_ = true;
        } else if (name == QRNErrorBadSession) {
            if (auto receiver = delegate()) receiver->logFilesUploaderFinishedWithBadSessionError(*this);
        } else {
            packetRefused_ = true;
        }
        QRNDebugLog("got error response with file: %@...", fullPath);
    }
    checkIfShouldScheduleNextDataPush();
}

void QRNLogFilesUploader::sendAttachmentsWithServerResponse(const std::optional<base::Value>& content) {
    auto uploader = uploaderFactory ? uploaderFactory->createUploaderForResponseDictionary(content) : nullptr;
    if (!uploader) return;
    uploader->retryClock = retryClock_;
    currentlySentAttachments_.insert(uploader);
    uploader->setDelegate(weakAs<QRNAttachmentUploaderDelegate>());
    uploader->sendAttachments();
}

void QRNLogFilesUploader::attachmentUploaderFinishedSending(const std::shared_ptr<QRNAttachmentUploader>& uploader) {
    if (!uploaderOperationQueue) return;
    auto self = sharedAs<QRNLogFilesUploader>();
    uploaderOperationQueue->addOperation([self, uploader] {
        self->currentlySentAttachments_.erase(uploader);
        self->checkIfShouldScheduleNextDataPush();
    });
}

void QRNLogFilesUploader::checkIfShouldScheduleNextDataPush() {
    if (!currentDataPushIsFinished()) return;
    pushUnderWay_.store(false);
    waitsToRetry_.store(packetRefused_);
    if (auto receiver = delegate()) receiver->logFilesUploaderDidFinishUploadingData(*this);
    becomeIdle();
    if (retryClock_->isWaiting()) {
        // The copies, and any push asked for meanwhile, go when the clock ends.
        pushAskedWhileBusy_ = false;
        probeAccepted_ = false;
        if (retryClock_->remaining() > 0) scheduleTimer(retryClock_->remaining());
        return;
    }
    if (probeAccepted_ && !packetRefused_ && copiesWait()) {
        // The service is back: the copies that waited for it follow now.
        probeAccepted_ = false;
        pushAskedWhileBusy_ = false;
        followsProbe_ = true;
        pushData();
        return;
    }
    probeAccepted_ = false;
    if (pushAskedWhileBusy_ && !packetRefused_) {
        // A flush met this push: its copies go now, not a push interval later (a host may quit).
        pushAskedWhileBusy_ = false;
        pushData();
    } else if (autoSending() || packetRefused_) {
        scheduleTimerNextDataPush();
    }
}

bool QRNLogFilesUploader::copiesWait() const {
    auto listed = fileManagerService ? fileManagerService->fullPathsOfReadyToSendFiles() : std::nullopt;
    return listed && !listed->empty();
}

bool QRNLogFilesUploader::currentDataPushIsFinished() const {
    return currentlySentFiles_.empty() && currentlySentAttachments_.empty();
}

// ---- Timers

void QRNLogFilesUploader::resetAutoSendingTimer() {
    // Most pushes of market mode find no timer: they need not reach the main thread.
    if (!timerPending_.load()) return;
    auto self = sharedAs<QRNLogFilesUploader>();
    QRNRunOnMainThread([self] {
        self->timerPending_.store(false);
        if (self->autoSendingTimer_) self->autoSendingTimer_->invalidate();
        self->autoSendingTimer_.reset();
    });
}

void QRNLogFilesUploader::startAutoSendingTimer() { scheduleTimer(AutoSendingInterval); }

void QRNLogFilesUploader::scheduleTimerNextDataPush() {
    scheduleTimer(AutoSendingInterval + AutoSendingInterval * static_cast<double>(networkRetryCount_.load()));
}

void QRNLogFilesUploader::scheduleTimer(double interval) {
    // Marked before the main thread gets to it, so that a reset asked for meanwhile is not skipped.
    timerPending_.store(true);
    auto self = sharedAs<QRNLogFilesUploader>();
    QRNRunOnMainThread([self, interval] {
        // One timer at a time: a pending one would push early and cut a retry delay short.
        if (self->autoSendingTimer_) self->autoSendingTimer_->invalidate();
        self->autoSendingTimer_.reset();
        if (!self->timerFactory) return;
        self->timerPending_.store(true);
        self->autoSendingTimer_ = self->timerFactory->scheduledTimerWithTimeInterval(
            interval, self, QRNWeakTimerFactory::selector(&QRNLogFilesUploader::pushData));
    });
}

}  // namespace qrn
