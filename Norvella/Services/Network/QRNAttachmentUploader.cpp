/*
 * Uploads the screenshots of reported issues to the URLs the server answered with, and tells the
 * delegate once when none is outstanding. The request factory pairs each issue's URLs with its
 * stored attachments; the uploader sends the requests and handles their answers on the main
 * thread. An answer either finishes an upload or puts it on the waiting list, from which a timer
 * or a successful probe sends it again. An upload that waits stays counted as outstanding. The
 * optional retry clock, passed on to the requests, decides whether waiting uploads may go, must
 * wait, or may send a single probe.
 */
#include "Norvella/Services/Network/QRNAttachmentUploader.h"

#include "Norvella/Utility/QRNConsoleLog.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <algorithm>

namespace qrn {

namespace {

// A name the session folder holds directly, never a way out of it.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

// ---- Requests

bool QRNScreenshotUploadRequestFactory::isIssueIdentifier(const std::string& text) {
    // The identifier is used as a file name in the data folder, so only 32 lowercase hex digits
    // pass; a path such as "../x" or an uppercase id is refused.
    return text.size() == 32 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

QRNScreenshotUploadRequestFactory::Requests QRNScreenshotUploadRequestFactory::createUploadRequestsForUploadURLS(
    const base::Value& uploadURLs, const base::Value&) const {
    Requests requests;
    if (!uploadURLs.is_object()) return requests;
    for (const auto& entry : uploadURLs.items()) {
        const std::string& issueId = entry.key();
        if (!isIssueIdentifier(issueId)) {
            QRNDebugLog("Ignoring screenshot URLs for a key that is not an issue id");
            continue;
        }
        auto urls = uploadURLsFromDictionary(uploadURLs, issueId);
        auto attachments = attachmentsForIssueId(issueId);
        // An issue without stored attachments is skipped, and the other issues still get their
        // requests.
        if (!urls || !attachments) continue;
        auto made = createUploadRequestsForUploadURLs(*urls, *attachments);
        requests.insert(requests.end(), made.begin(), made.end());
    }
    return requests;
}

std::optional<QRNScreenshotUploadRequestFactory::URLList> QRNScreenshotUploadRequestFactory::uploadURLsFromDictionary(
    const base::Value& dictionary, const std::string& issueId) {
    const base::Value* value = dictionary.is_object() ? base::find(dictionary, issueId) : nullptr;
    if (!value) return std::nullopt;
    // A single URL may come as a bare string; it is treated as a list of one.
    if (value->is_string()) return URLList{value->get<std::string>()};
    if (!value->is_array()) return std::nullopt;
    URLList urls;
    // An element that is not a string becomes an empty URL instead of being left out, so later
    // URLs keep their positions. The pairing skips it.
    for (const auto& element : *value) urls.push_back(element.is_string() ? element.get<std::string>() : std::string());
    return urls;
}

std::optional<QRNScreenshotUploadRequestFactory::Attachments> QRNScreenshotUploadRequestFactory::attachmentsForIssueId(
    const std::string& issueId) const {
    if (!fileManagerService || !isIssueIdentifier(issueId)) return std::nullopt;
    auto objects = fileManagerService->unarchiveObjectsFromFile(issueId);
    if (!objects) return std::nullopt;
    Attachments attachments;
    // Something else in the list keeps its place, so that the pairing by position holds.
    for (const auto& object : *objects) attachments.push_back(std::dynamic_pointer_cast<QRNAttachment>(object));
    return attachments;
}

QRNScreenshotUploadRequestFactory::Requests QRNScreenshotUploadRequestFactory::createUploadRequestsForUploadURLs(
    const URLList& urls, const Attachments& attachments) const {
    Requests requests;
    // URL i belongs to attachment i, and the longer list's surplus is ignored. With URLs "u0", "",
    // "u2" and two screenshots, only "u0" gives a request: the second URL is empty and the third
    // has no attachment.
    for (size_t i = 0; i < urls.size() && i < attachments.size(); ++i) {
        auto screenshot = std::dynamic_pointer_cast<QRNScreenshotAttachment>(attachments[i]);
        if (!screenshot || urls[i].empty()) continue;
        if (auto request = createScreenshotUploadRequestForURL(urls[i], screenshot)) requests.push_back(request);
    }
    return requests;
}

std::shared_ptr<QRNScreenshotUploadRequest> QRNScreenshotUploadRequestFactory::createScreenshotUploadRequestForURL(
    const std::string& url, const std::shared_ptr<QRNScreenshotAttachment>& attachment) const {
    if (!attachment || !fileManagerService) return nullptr;
    const auto& merged = attachment->merged();
    // The stored name is joined to the base path below, so a name with a slash, or "..", must not
    // get through.
    if (!merged || !isPlainFileName(*merged)) return nullptr;
    // The image is read when the request is made, so a retry reads it again and the file has to
    // stay on disk until the upload is finished.
    auto data = base::FileManager::defaultManager()->contentsAtPath(fileManagerService->basePath() + "/" + *merged);
    if (!data) {
        QRNDebugLog("Screenshot image %@ is missing; it is not uploaded", *merged);
        return nullptr;
    }
    auto request = std::make_shared<QRNScreenshotUploadRequest>(*data, std::nullopt, url);
    request->screenshotAttachment = attachment;
    return request;
}

// ---- Uploader

di::Requirements QRNAttachmentUploader::injectionRequires() {
    using U = QRNAttachmentUploader;
    return {di::property("networkService", &U::networkService),
            di::property("screenshotUploadRequestFactory", &U::screenshotUploadRequestFactory),
            di::property("timerFactory", &U::timerFactory)};
}

void QRNAttachmentUploader::sendAttachments() {
    if (!screenshotUploadRequestFactory)
        screenshotUploadRequestFactory = std::make_shared<QRNScreenshotUploadRequestFactory>();
    // Handed over before any request is made: without it the factory finds neither attachment
    // lists nor images.
    screenshotUploadRequestFactory->fileManagerService = fileManagerService;
    auto requests =
        screenshotUploadRequestFactory->createUploadRequestsForUploadURLS(uploadURLDictionary, overlayURLDictionary);
    // Must follow the building of the requests, which reads the attachment lists from the very
    // files deleted here. From now on the requests hold what the upload needs.
    cleanUpIssueDescriptors();
    if (requests.empty()) {
        {
            // Marks the end as reported, so that finishOne cannot tell the delegate a second time.
            std::lock_guard lock(mutex_);
            reported_ = true;
        }
        if (auto receiver = delegate()) receiver->attachmentUploaderFinishedSending(sharedAs<QRNAttachmentUploader>());
        return;
    }
    uploadAttachmentsWithRequests(requests);
}

void QRNAttachmentUploader::uploadAttachmentsWithRequests(const QRNScreenshotUploadRequestFactory::Requests& requests) {
    {
        // The whole list is in place before the first request goes, so an early answer can not
        // take the uploader for finished.
        std::lock_guard lock(mutex_);
        currentUploadRequests_.assign(requests.begin(), requests.end());
        // Counts uploads, not attempts: a retry leaves it unchanged, and only finishOne lowers it.
        outstanding_ = requests.size();
    }
    for (const auto& request : requests) send(request);
}

void QRNAttachmentUploader::send(const std::shared_ptr<QRNMAPIRequest>& request) {
    // A clock already set on the request is kept.
    if (!request->retryClock) request->retryClock = retryClock;
    request->setDelegate(weakAs<QRNMAPIRequestDelegate>());
    if (networkService) networkService->sendRequest(request);
}

void QRNAttachmentUploader::cleanUpIssueDescriptors() {
    if (!fileManagerService || !uploadURLDictionary.is_object()) return;
    for (const auto& entry : uploadURLDictionary.items()) {
        if (!QRNScreenshotUploadRequestFactory::isIssueIdentifier(entry.key())) continue;
        fileManagerService->deleteFileAtPath(fileManagerService->basePath() + "/" + entry.key());
    }
}

// Called when no further attempt follows, be it after success, a lasting refusal or the last
// retry. The screenshot data goes with it, so it must not run for an upload that is still to be
// repeated.
void QRNAttachmentUploader::cleanUpFinishedRequest(const std::shared_ptr<QRNMAPIRequest>& request) {
    auto upload = std::dynamic_pointer_cast<QRNScreenshotUploadRequest>(request);
    if (upload && upload->screenshotAttachment && fileManagerService)
        upload->screenshotAttachment->removeScreenshotDataForFileManagerService(*fileManagerService);
    std::lock_guard lock(mutex_);
    currentUploadRequests_.erase(std::remove(currentUploadRequests_.begin(), currentUploadRequests_.end(), request),
                                 currentUploadRequests_.end());
}

bool QRNAttachmentUploader::failedForPassingReason(const QRNMAPIResponse& response) {
    return response.retryVerdict() == retry::Verdict::Transient;
}

void QRNAttachmentUploader::receivedResponse(const QRNMAPIResponsePtr& response, const QRNMAPIRequestPtr& request) {
    // The waiting list and the timer are used without the mutex, so the code that touches them has
    // to stay on this thread.
    base::assertMainThread();
    auto upload = std::dynamic_pointer_cast<QRNScreenshotUploadRequest>(request);
    // The request was never sent, so it goes back to waiting without touching the clock or using
    // up a retry.
    if (upload && response && response->wasHeldBack()) {
        waitToRetry(upload, false);
        return;
    }
    // No response at all counts as a passing failure, like a transient verdict; the code below may
    // therefore use the response whenever passing is false.
    const bool passing = !response || failedForPassingReason(*response);
    if (retryClock) {
        // A probe that gets a lasting refusal still counts as success for the clock, because the
        // server did answer. The same refusal of an ordinary request leaves the clock as it was.
        if (passing)
            retryClock->failed(response ? response->requestedWait() : std::nullopt);
        else if (response->responseSuccessFull() || request->probesRetryClock)
            retryClock->succeeded();
    }
    // The first attempt has repeats 0, so a maximum of 3, for example, would allow three retries,
    // and the fourth failure would finish the upload.
    if (upload && passing && upload->repeats < MaximumRetries && timerFactory) {
        QRNDebugLog("Screenshot upload failed (%@); trying again", response ? response->errorMessage() : std::nullopt);
        waitToRetry(upload, true);
        return;
    }
    cleanUpFinishedRequest(request);
    finishOne();
    // A probe got through: the uploads that waited behind it follow.
    if (!passing && !waiting_.empty()) retryWaiting();
}

void QRNAttachmentUploader::waitToRetry(const std::shared_ptr<QRNScreenshotUploadRequest>& upload, bool counts) {
    {
        // Takes the old request off the current list; retry adds a newly made one in its place.
        std::lock_guard lock(mutex_);
        currentUploadRequests_.erase(std::remove(currentUploadRequests_.begin(), currentUploadRequests_.end(), upload),
                                     currentUploadRequests_.end());
    }
    // Balances the increment in retry: a request with repeats 0 goes to -1 here and its successor
    // is back at 0.
    if (!counts) --upload->repeats;  // held back unsent: no attempt was made
    waiting_.push_back(upload);
    armRetryTimer();
}

void QRNAttachmentUploader::armRetryTimer() {
    // One timer serves the whole waiting list, so an upload that joins later does not start
    // another.
    if (retryTimer_ || waiting_.empty() || !timerFactory) return;
    // While another request probes, its answer is awaited; a second is a recheck, nothing is sent.
    const double interval = !retryClock ? RetryInterval : std::max(retryClock->remaining(), 1.0);
    QRNTimerSelector again = [](base::Object& target, const base::ObjectPtr&) {
        if (auto* self = dynamic_cast<QRNAttachmentUploader*>(&target)) {
            // Reset before retrying, or armRetryTimer would take the fired timer for a running one
            // and arm no new one.
            self->retryTimer_.reset();
            self->retryWaiting();
        }
    };
    retryTimer_ = timerFactory->scheduledTimerWithTimeInterval(interval, sharedAs<base::Object>(), std::move(again));
}

void QRNAttachmentUploader::retryWaiting() {
    if (waiting_.empty()) return;
    const auto permission = retryClock ? retryClock->ask() : retry::RetryClock::Permission::Send;
    if (permission == retry::RetryClock::Permission::Wait) {
        armRetryTimer();
        return;
    }
    std::vector<std::shared_ptr<QRNScreenshotUploadRequest>> going;
    if (permission == retry::RetryClock::Permission::Probe) {
        // Only the oldest upload goes as the probe; the rest stay until its answer shows whether
        // they may follow.
        going.push_back(waiting_.front());
        waiting_.erase(waiting_.begin());
    } else {
        // Emptying the list first lets an upload that fails again join it without disturbing the
        // loop below.
        going.swap(waiting_);
    }
    for (const auto& upload : going) retry(upload, permission == retry::RetryClock::Permission::Probe);
}

void QRNAttachmentUploader::retry(const std::shared_ptr<QRNScreenshotUploadRequest>& failed, bool probe) {
    // A new request is built from the same URL and attachment, which fails if the image has since
    // gone.
    auto request = screenshotUploadRequestFactory ? screenshotUploadRequestFactory->createScreenshotUploadRequestForURL(
                                                        failed->destinationURL(), failed->screenshotAttachment)
                                                  : nullptr;
    if (!request) {
        // No request will answer for this probe, so the clock is told, and the upload is finished
        // to keep the outstanding count right.
        if (probe && retryClock) retryClock->probeDropped();
        cleanUpFinishedRequest(failed);
        finishOne();
        return;
    }
    request->repeats = failed->repeats + 1;
    request->retryClock = retryClock;
    request->probesRetryClock = probe;
    {
        std::lock_guard lock(mutex_);
        // Listed before it is sent, so an answer finds it among the current requests.
        currentUploadRequests_.push_back(request);
    }
    send(request);
}

void QRNAttachmentUploader::finishOne() {
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        if (outstanding_ > 0) --outstanding_;
        // Both conditions are tested and set under one lock, so exactly one caller becomes the
        // last. The delegate is called after the lock is released, which lets it call back into
        // the uploader.
        if (outstanding_ == 0 && !reported_) last = reported_ = true;
    }
    if (!last) return;
    if (auto receiver = delegate()) receiver->attachmentUploaderFinishedSending(sharedAs<QRNAttachmentUploader>());
}

std::vector<std::shared_ptr<QRNMAPIRequest>> QRNAttachmentUploader::currentUploadRequests() const {
    std::lock_guard lock(mutex_);
    return currentUploadRequests_;
}

// ---- Factory

di::Requirements QRNAttachmentUploaderFactory::injectionRequires() {
    return {di::property("factory", &QRNAttachmentUploaderFactory::factory)};
}

// Makes an uploader from a server answer, or null when there is nothing to upload. A missing key
// or a value of another type counts as an empty object, so either of the two may be absent. The
// uploader is only prepared; sendAttachments starts it.
std::shared_ptr<QRNAttachmentUploader> QRNAttachmentUploaderFactory::createUploaderForResponseDictionary(
    const std::optional<base::Value>& content) const {
    base::Value upload = base::Value::object();
    base::Value overlay = base::Value::object();
    if (content && content->is_object()) {
        if (const auto* found = base::find(*content, "upload_urls"); found && found->is_object()) upload = *found;
        if (const auto* found = base::find(*content, "overlay_urls"); found && found->is_object()) overlay = *found;
    }
    if (upload.empty() && overlay.empty()) return nullptr;
    auto uploader = factory ? factory->getObject<QRNAttachmentUploader>() : nullptr;
    if (!uploader) return nullptr;
    uploader->uploadURLDictionary = std::move(upload);
    uploader->overlayURLDictionary = std::move(overlay);
    // Not among the uploader's injected properties, so it has to be set here, before
    // sendAttachments passes it on.
    uploader->fileManagerService = fileManagerService;
    return uploader;
}

}  // namespace qrn
