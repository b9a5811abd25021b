#pragma once
// Screenshot uploads. When the QA service accepts a packet holding issues with screenshots, its
// answer names, per issue id, the URLs to upload them to ("upload_urls"). An attachment uploader
// pairs those URLs with the issue's archived attachments, sends one multipart request per
// screenshot, removes the files it no longer needs and reports once, after the last answer.
//
// The answer is server text: an issue id is used only in the SDK's own form (32 lower-case hex
// digits) and only when its archive is in the session folder, so no key ever names another file.
// An upload that failed for a passing reason (no answer, a time-out, a reset, 5xx, 429) is tried
// again, up to three times, before its files go; a refusal (another 4xx) is not. With the session's
// retry clock the failure sets it and the repeats wait for it (one probes first, the others follow
// once it is through); without one they come a minute apart.

#include "Norvella/Model/QRNAttachment.h"
#include "Norvella/Model/QRNScreenshotAttachment.h"
#include "Norvella/Services/Network/QRNMAPIRequest.h"
#include "Norvella/Services/Network/QRNMAPIResponse.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/Utility/QRNWeakTimerFactory.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Components/RetryClock/RetryClock.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNAttachmentUploader;

// The upload of one screenshot's merged image.
class QRNScreenshotUploadRequest : public QRNMAPIRequest {
public:
    // initWithMultipartData:multiPartName:destinationURL:
    QRNScreenshotUploadRequest(const std::string& data, const std::optional<std::string>& multiPartName,
                               const std::string& destinationURL)
        : QRNMAPIRequest(Multipart{}, data, multiPartName, destinationURL), destinationURL_(destinationURL) {}

    const std::string& destinationURL() const { return destinationURL_; }
    std::shared_ptr<QRNScreenshotAttachment> screenshotAttachment;
    // How many times this upload was repeated before this request.
    int repeats = 0;

private:
    std::string destinationURL_;
};

class QRNScreenshotUploadRequestFactory : public base::Object {
public:
    using URLList = std::vector<std::string>;
    using Attachments = std::vector<std::shared_ptr<QRNAttachment>>;
    using Requests = std::vector<std::shared_ptr<QRNScreenshotUploadRequest>>;

    // Only the upload dictionary is read.
    Requests createUploadRequestsForUploadURLS(const base::Value& uploadURLs, const base::Value& overlayURLs) const;
    // A text is a list of one, an array is taken as it is (an element that is not a text uses up
    // its place and gives no request), anything else is none.
    static std::optional<URLList> uploadURLsFromDictionary(const base::Value& dictionary, const std::string& issueId);
    // The attachments archived under the issue id in the session folder; none without such a file
    // and for an id that is not in the SDK's own form.
    std::optional<Attachments> attachmentsForIssueId(const std::string& issueId) const;
    // Paired by position; only screenshot attachments give a request.
    Requests createUploadRequestsForUploadURLs(const URLList& urls, const Attachments& attachments) const;
    // None when the merged image cannot be read.
    std::shared_ptr<QRNScreenshotUploadRequest> createScreenshotUploadRequestForURL(
        const std::string& url, const std::shared_ptr<QRNScreenshotAttachment>& attachment) const;

    // The SDK's issue ids: 32 lower-case hex digits.
    static bool isIssueIdentifier(const std::string& text);

    std::shared_ptr<QRNFileManagerService> fileManagerService;
};

// Implemented by the log-file uploader.
class QRNAttachmentUploaderDelegate {
public:
    virtual ~QRNAttachmentUploaderDelegate() = default;
    virtual void attachmentUploaderFinishedSending(const std::shared_ptr<QRNAttachmentUploader>& uploader) = 0;
};

class QRNAttachmentUploader : public base::Object, public QRNMAPIRequestDelegate {
public:
    static constexpr int MaximumRetries = 3;
    static constexpr double RetryInterval = 60.0;

    static di::Requirements injectionRequires();

    // Upload queue: builds the requests, removes the issues' attachment archives and sends.
    void sendAttachments();
    void uploadAttachmentsWithRequests(const QRNScreenshotUploadRequestFactory::Requests& requests);
    void cleanUpIssueDescriptors();
    // Removes the screenshot's files and forgets the request.
    void cleanUpFinishedRequest(const std::shared_ptr<QRNMAPIRequest>& request);
    // Main thread.
    void receivedResponse(const QRNMAPIResponsePtr& response, const QRNMAPIRequestPtr& request) override;

    // No answer at all (a time-out, a reset, no connection), or a 5xx, 408 or 429 answer.
    static bool failedForPassingReason(const QRNMAPIResponse& response);

    std::shared_ptr<QRNAttachmentUploaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNAttachmentUploaderDelegate> delegate) { delegate_ = std::move(delegate); }
    std::vector<std::shared_ptr<QRNMAPIRequest>> currentUploadRequests() const;

    base::Value uploadURLDictionary = base::Value::object();
    // Read but never uploaded.
    base::Value overlayURLDictionary = base::Value::object();
    std::shared_ptr<QRNFileManagerService> fileManagerService;
    std::shared_ptr<QRNNetworkService> networkService;
    std::shared_ptr<QRNScreenshotUploadRequestFactory> screenshotUploadRequestFactory;
    std::shared_ptr<QRNWeakTimerFactory> timerFactory;
    // The session's, set by the log-file uploader; none in a uploader of its own.
    std::shared_ptr<retry::RetryClock> retryClock;

private:
    void send(const std::shared_ptr<QRNMAPIRequest>& request);
    // Main thread: the upload waits for its repeat (`counts`: as one of its repeats).
    void waitToRetry(const std::shared_ptr<QRNScreenshotUploadRequest>& upload, bool counts);
    void armRetryTimer();
    // Main thread: the waiting uploads go as far as the retry clock lets them.
    void retryWaiting();
    void retry(const std::shared_ptr<QRNScreenshotUploadRequest>& failed, bool probe);
    // Counts one upload as done for good; the last one tells the delegate.
    void finishOne();

    std::weak_ptr<QRNAttachmentUploaderDelegate> delegate_;
    // Filled on the upload queue, emptied by answers on the main thread.
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<QRNMAPIRequest>> currentUploadRequests_;
    // Uploads not yet done for good (waiting retries included).
    size_t outstanding_ = 0;
    bool reported_ = false;
    // Main thread only: uploads waiting for their repeat, and the timer that brings it.
    std::vector<std::shared_ptr<QRNScreenshotUploadRequest>> waiting_;
    std::shared_ptr<base::Timer> retryTimer_;
};

class QRNAttachmentUploaderFactory : public base::Object {
public:
    static di::Requirements injectionRequires();

    // An uploader for the answer's URLs; none when neither "upload_urls" nor "overlay_urls" has
    // an entry (a missing key, or one that is not an object, counts as none).
    std::shared_ptr<QRNAttachmentUploader> createUploaderForResponseDictionary(
        const std::optional<base::Value>& content) const;

    std::shared_ptr<QRNFileManagerService> fileManagerService;
    std::shared_ptr<di::ObjectFactory> factory;
};

}  // namespace qrn
