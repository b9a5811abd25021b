/*
 * Gathers the parts of a report and keeps its screenshot files in step with the attachment list.
 * Adding a screenshot writes the thumbnail, queues the larger files and lists an attachment that
 * names them all before they exist, which is why readers drain the queue first. Removal works in
 * reverse: the id loses its live mark at once, and the files go later on the queue. Reporting
 * drops the marks but queues no deletion, so the files stay for the logged issue.
 */
#include "Norvella/UI/Reporting/QRNIssueComposer.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Norvella/Utility/QRNUtilities+UI.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace qrn {

struct QRNIssueComposer::Files {
    // Held over whole file operations, encoding included. The ids have a mutex of their own, so
    // addScreenshot can mark one on the caller's thread without waiting for a write in progress.
    std::recursive_mutex lock;
    std::mutex liveMutex;
    std::set<std::string> liveIds;

    void markLive(const std::string& id, bool live) {
        std::lock_guard guard(liveMutex);
        if (live)
            liveIds.insert(id);
        else
            liveIds.erase(id);
    }
    bool isLive(const std::string& id) {
        std::lock_guard guard(liveMutex);
        return liveIds.count(id) != 0;
    }
};

namespace {

std::string composerBytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The limit of one is what makes the order of queueing the order on disk.
std::shared_ptr<base::OperationQueue> oneOperationQueue() {
    auto queue = std::make_shared<base::OperationQueue>();
    queue->setMaxConcurrentOperationCount(1);
    return queue;
}

}  // namespace

QRNIssueComposer::QRNIssueComposer() : QRNIssueComposer(QRNFileManagerService::norvellaTemp(), QRNIssueTypeCrash) {}

// A queue passed in is used as it stands, so it must itself run one operation at a time. The
// kind's defaults are not applied here, as a virtual call from a constructor would not reach the
// derived class: until awakeFromInjection the screenshot limit stays 0 and canAddScreenshot
// answers false.
QRNIssueComposer::QRNIssueComposer(std::string tempDirectory, QRNIssueType issueType,
                                   std::shared_ptr<base::FileManager> fileManager,
                                   std::shared_ptr<base::OperationQueue> operationQueue)
    : issueType_(issueType),
      fileManager_(fileManager ? std::move(fileManager) : base::FileManager::defaultManager()),
      screenshotsSaveQueue_(operationQueue ? std::move(operationQueue) : oneOperationQueue()),
      files_(std::make_shared<Files>()) {
    resetToDefaults();
    setTempDirectory(std::move(tempDirectory));
}

QRNIssueComposer::~QRNIssueComposer() = default;

void QRNIssueComposer::awakeFromInjection() {
    selectedTestCycle_ = currentSession ? currentSession->testCycle() : nullptr;
    resetToDefaults();
    setTempDirectory(QRNFileManagerService::norvellaTemp());
    // Comes last, so that the kind's own settings win over whatever was set before.
    applyKindDefaults();
}

// An empty folder is stored but not created. Queued operations carry their own copy of the folder,
// so a change here does not redirect writes already waiting.
void QRNIssueComposer::setTempDirectory(std::string folder) {
    tempDirectory_ = std::move(folder);
    if (!tempDirectory_.empty() && !fileManager_->fileExistsAtPath(tempDirectory_))
        fileManager_->createDirectoryAtPath(tempDirectory_, true);
}

// Attachments are not touched, so reportIssue and discardIssue empty the list themselves.
void QRNIssueComposer::resetToDefaults() {
    message_.clear();
    debugInfo_.reset();
    rating_ = 0;
    active_ = false;
}

void QRNIssueComposer::addScreenshot(const std::shared_ptr<QRNScreenshot>& screenshot) {
    if (!screenshot) return;
    const std::string id = screenshot->screenshotId();
    const gfx::ImagePtr base = screenshot->baseImage();
    const gfx::ImagePtr overlay = screenshot->overlayImage();
    std::optional<std::string> overlayName;
    if (overlay) overlayName = id + "_overlay";
    const std::string thumbnailName = id + "_thumbnail";
    const std::string mergedName = id + "_merged";
    // Marked before anything is written: a deletion of the same id still waiting on the queue asks
    // for this mark when it runs and passes over the files.
    files_->markLive(id, true);

    screenshot->generateThumbnail();
    if (auto thumbnail = screenshot->thumbnailImage())
        fileManager_->createFileAtPath(pathFor(thumbnailName), composerBytes(thumbnail->pngData()));

    // Everything is captured by value and the composer itself is not, so the operation can outlive
    // it. The images are held until it has run.
    auto operation = [files = files_, fileManager = fileManager_, folder = tempDirectory_, base, overlay, id,
                      overlayName, mergedName] {
        std::lock_guard guard(files->lock);
        auto path = [&folder](const std::string& name) { return folder + "/" + name; };
        // An edit comes back under the same id with its base already on disk, so only the sketch
        // and the merged picture are written again. This relies on an id keeping one base image:
        // another base under a known id would not reach this file.
        if (base && !fileManager->fileExistsAtPath(path(id)))
            fileManager->createFileAtPath(path(id), composerBytes(base->jpegData(JPEGQuality)));
        if (overlay) {
            fileManager->createFileAtPath(path(*overlayName), composerBytes(overlay->pngData()));
        } else if (fileManager->fileExistsAtPath(path(id + "_overlay"))) {
            // The edit took the sketch away: the earlier one must not linger.
            fileManager->removeItemAtPath(path(id + "_overlay"));
        }
        // Without a sketch the merged file is the base alone; without a base there is no merged
        // file, even if there is a sketch.
        gfx::ImagePtr merged = overlay && base ? QRNMergeImages({base, overlay}) : base;
        if (merged) fileManager->createFileAtPath(path(mergedName), composerBytes(merged->jpegData(JPEGQuality)));
    };
    screenshotsSaveQueue_->addOperation(std::move(operation));

    QRNSize size;
    if (base) size = QRNSize{base->size().width, base->size().height};
    auto attachment = std::make_shared<QRNScreenshotAttachment>(
        tempDirectory_, id, overlayName, screenshot->overlayFrame(), thumbnailName, mergedName, id, size);
    // With A and B listed, adding A again gives the new A, then B. The earlier A object is then no
    // longer in the list, and as removeAttachment compares pointers, passing it there does
    // nothing.
    auto same = std::find_if(attachments_.begin(), attachments_.end(),
                             [&](const auto& held) { return held->screenshotId() == id; });
    if (same != attachments_.end())
        *same = attachment;
    else
        attachments_.push_back(attachment);
}

void QRNIssueComposer::removeAttachment(const std::shared_ptr<QRNScreenshotAttachment>& attachment) {
    // The argument may be an element of the list itself.
    auto removed = attachment;
    auto found = std::find(attachments_.begin(), attachments_.end(), removed);
    if (found == attachments_.end()) return;
    attachments_.erase(found);
    queueDeletionOf({removed});
}

// Runs in two steps. The caller's thread takes away the live marks and collects the file names, so
// the queued step needs neither the attachments nor the composer.
void QRNIssueComposer::queueDeletionOf(const std::vector<std::shared_ptr<QRNScreenshotAttachment>>& attachments) {
    std::vector<std::pair<std::string, std::vector<std::string>>> doomed;
    for (const auto& attachment : attachments) {
        if (!attachment || !attachment->screenshotId()) continue;
        files_->markLive(*attachment->screenshotId(), false);
        // Files already moved elsewhere (a logged issue's) are not ours to delete.
        if (attachment->baseDirectory() != tempDirectory_) continue;
        std::vector<std::string> names = attachment->files();
        // An edit may have dropped the sketch that an earlier version wrote.
        names.push_back(*attachment->screenshotId() + "_overlay");
        // The sketch may now be named twice, once by the attachment and once by the line above;
        // the existence check before each removal makes the second a no-op.
        doomed.emplace_back(*attachment->screenshotId(), std::move(names));
    }
    if (doomed.empty()) return;
    screenshotsSaveQueue_->addOperation(
        [files = files_, fileManager = fileManager_, folder = tempDirectory_, doomed = std::move(doomed)] {
            std::lock_guard guard(files->lock);
            // The mark is read when the deletion runs, not when it was queued. If A is removed and
            // added again in between, A is live here and keeps its files.
            for (const auto& [id, names] : doomed) {
                // Added again since (an edit of a screenshot that was removed): its files are live.
                if (files->isLive(id)) continue;
                for (const auto& name : names) {
                    const std::string path = folder + "/" + name;
                    if (fileManager->fileExistsAtPath(path)) fileManager->removeItemAtPath(path);
                }
            }
        });
}

void QRNIssueComposer::waitForFileOperations() const {
    // An operation of the queue waiting for the queue would wait for itself.
    if (!screenshotsSaveQueue_->isCurrent()) screenshotsSaveQueue_->waitUntilAllOperationsAreFinished();
}

// Reads without draining the queue, since addScreenshot writes the thumbnail before it lists the
// attachment.
gfx::ImagePtr QRNIssueComposer::thumbnailForAttachment(const QRNScreenshotAttachment& attachment) const {
    if (!attachment.baseDirectory() || !attachment.thumbnail()) return nullptr;
    return QRNImageFromContentOfFile(*attachment.baseDirectory() + "/" + *attachment.thumbnail());
}

std::shared_ptr<QRNScreenshot> QRNIssueComposer::screenshotForAttachment(
    const QRNScreenshotAttachment& attachment) const {
    waitForFileOperations();
    std::lock_guard guard(files_->lock);
    if (!attachment.baseDirectory() || !attachment.base()) return nullptr;
    const std::string& folder = *attachment.baseDirectory();
    gfx::ImagePtr base = QRNImageFromContentOfFile(folder + "/" + *attachment.base());
    if (!base) return nullptr;
    gfx::ImagePtr overlay;
    if (attachment.overlay()) overlay = QRNImageFromContentOfFile(folder + "/" + *attachment.overlay());
    // The id goes along so that the edited screenshot, added again, replaces its attachment
    // instead of becoming a second one.
    return QRNScreenshot::screenshotWithImage(std::move(base), std::move(overlay), attachment.overlayFrame(),
                                              attachment.screenshotId());
}

// Changes nothing in the composer, so it can be called more than once. The issue gets its own
// list, but the attachment objects and the debug information are shared with it.
std::shared_ptr<QRNIssue> QRNIssueComposer::issue() const {
    if (!isEnabled()) return nullptr;
    waitForFileOperations();
    std::lock_guard guard(files_->lock);
    QRNIssue::Attachments attachments(attachments_.begin(), attachments_.end());
    auto made = std::make_shared<QRNIssue>(debugInfo_, message_, issueType_, std::move(attachments));
    made->setRating(rating_);
    return made;
}

void QRNIssueComposer::reportIssue() {
    if (!isEnabled()) {
        QRNDebugLog("%@", QRNLocalizedString("The report kind is switched off; nothing is sent"));
        discardIssue();
        return;
    }
    auto made = issue();
    if (!currentSession) {
        // Nobody takes the issue: its files would be left behind for good.
        discardIssue();
        return;
    }
    // The files now belong to the issue, so the composer stops counting their ids as live. The
    // queue was drained by issue(), so none of their writes is pending.
    for (const auto& attachment : attachments_)
        if (attachment->screenshotId()) files_->markLive(*attachment->screenshotId(), false);
    currentSession->logObject(made);
    // Emptied without queueDeletionOf, which would delete the files the logged issue names.
    attachments_.clear();
    resetToDefaults();
}

void QRNIssueComposer::discardIssue() {
    auto dropped = std::move(attachments_);
    attachments_.clear();
    queueDeletionOf(dropped);
    resetToDefaults();
}

void QRNBugIssueComposer::applyKindDefaults() {
    setIssueType(QRNIssueTypeProblem);
    // canAddScreenshot compares with less-than: four held screenshots leave room for one more,
    // five do not.
    setMaxNumberOfScreenshots(5);
}

void QRNFeedbackIssueComposer::applyKindDefaults() {
    setIssueType(QRNIssueTypeFeedback);
    setMaxNumberOfScreenshots(1);
}

}  // namespace qrn
