/*
 * Collects screenshots as files plus records and hands them over as one issue. addScreenshot takes
 * the pictures out of a screenshot, writes or queues them and keeps their file names as a record
 * in attachments_; screenshotForAttachment goes the other way, from record to pictures.
 * reportIssue copies the records into an issue, posts it and empties the composer for the next
 * report.
 */
#include "Quillory/PreProduction/Composer/QLYIssueComposer.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <algorithm>
#include <mutex>

namespace qly {

struct QLYIssueComposer::Lock {
    std::recursive_mutex mutex;
};

namespace {

// A null image writes nothing. The length is passed along with the bytes because PNG data contains
// zero bytes, at which a plain C string would end.
void writePNGAtomically(const std::string& path, const gfx::ImagePtr& image) {
    if (!image) return;
    auto bytes = image->pngData();
    // Private (0600) as the rest of the store. The outcome is ignored: a failed write shows up
    // later as a missing picture.
    QLYFileManagerService::writePrivateArchive(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                               path);
}

}  // namespace

QLYIssueComposer::QLYIssueComposer(std::string tempDirectory)
    : screenshotsSaveQueue_(std::make_shared<base::OperationQueue>()),
      tempDirectory_(std::move(tempDirectory)),
      lock_(std::make_shared<Lock>()) {
    setDefaults();
    auto files = base::FileManager::defaultManager();
    if (!files->fileExistsAtPath(tempDirectory_)) QLYFileManagerService::makePrivateFolder(tempDirectory_);
    // With one operation at a time, two writes for the same id cannot overlap, and the files of a
    // later edit replace those of an earlier one.
    screenshotsSaveQueue_->setMaxConcurrentOperationCount(1);
}

// Its queued writes finish before it goes, so none is still running when the process exits.
QLYIssueComposer::~QLYIssueComposer() { waitForQueuedWrites(); }

void QLYIssueComposer::setDefaults() {
    message_.clear();
    debugInfo_.reset();
    issueType_ = QLYIssueTypeProblem;
}

// The pictures and names are taken into locals first, so the queued work needs neither the
// screenshot nor the composer. An id "A1" with a sketch gives the files A1, A1_overlay,
// A1_thumbnail and A1_merged; without a sketch the record has no overlay name.
void QLYIssueComposer::addScreenshot(const std::shared_ptr<QLYScreenshot>& screenshot) {
    if (!screenshot) return;
    const std::string id = screenshot->screenshotId();
    const gfx::ImagePtr baseImage = screenshot->baseImage();
    const gfx::ImagePtr sketch = screenshot->overlayImage();
    std::optional<std::string> overlayName;
    if (sketch) overlayName = base::format("%@_overlay", id);
    const std::string thumbnailName = base::format("%@_thumbnail", id);
    const std::string mergedName = base::format("%@_merged", id);

    // Written before the record enters the list, so thumbnailForAttachment can read it without
    // waiting for the queue.
    screenshot->generateThumbnail();
    if (auto thumbnail = screenshot->thumbnailImage())
        writePNGAtomically(tempDirectory_ + "/" + thumbnailName, thumbnail);

    screenshotsSaveQueue_->addOperation(
        [lock = lock_, folder = tempDirectory_, id, baseImage, sketch, overlayName, mergedName] {
            std::lock_guard guard(lock->mutex);
            // The base picture is written once: a re-edit only changes the sketch.
            if (!base::FileManager::defaultManager()->fileExistsAtPath(folder + "/" + id))
                writePNGAtomically(folder + "/" + id, baseImage);
            if (sketch) writePNGAtomically(folder + "/" + *overlayName, sketch);
            // Without a sketch the merged picture is the base picture alone; without a base
            // picture there is nothing to merge and no merged file is written.
            gfx::ImagePtr merged = sketch && baseImage ? QLYUtilities::mergeImages({baseImage, sketch}) : baseImage;
            writePNGAtomically(folder + "/" + mergedName, merged);
        });

    gfx::Size size = baseImage ? baseImage->size() : gfx::Size{};
    auto attachment = std::make_shared<QLYScreenshotAttachment>(
        tempDirectory_, id, overlayName, screenshot->overlayFrame(), thumbnailName, mergedName, id, size);
    // Replacing in place keeps the order and the count: adding B again to A, B, C leaves three
    // records with the new B still second.
    auto same = std::find_if(attachments_.begin(), attachments_.end(),
                             [&](const auto& held) { return held->screenshotId() == id; });
    if (same != attachments_.end())
        *same = std::move(attachment);
    else
        attachments_.push_back(std::move(attachment));
}

void QLYIssueComposer::removeAttachment(const std::shared_ptr<QLYScreenshotAttachment>& attachment) {
    // Records are compared by pointer, so one that a later edit has already replaced is not found
    // and the list stays as it is.
    auto found = std::find(attachments_.begin(), attachments_.end(), attachment);
    if (found != attachments_.end()) attachments_.erase(found);
}

void QLYIssueComposer::waitForQueuedWrites() const {
    if (!screenshotsSaveQueue_->isCurrent()) screenshotsSaveQueue_->waitUntilAllOperationsAreFinished();
}

std::shared_ptr<QLYScreenshot> QLYIssueComposer::screenshotForAttachment(
    const QLYScreenshotAttachment& attachment) const {
    waitForQueuedWrites();
    std::lock_guard guard(lock_->mutex);
    const std::string folder = attachment.baseDirectory().value_or("");
    gfx::ImagePtr baseImage;
    if (attachment.base()) baseImage = QLYUtilities::imageFromContentOfFile(folder + "/" + *attachment.base());
    gfx::ImagePtr sketch;
    if (attachment.overlay()) sketch = QLYUtilities::imageFromContentOfFile(folder + "/" + *attachment.overlay());
    // The screenshot keeps the record's id, so adding it again after editing replaces that record
    // instead of making a second one.
    return QLYScreenshot::screenshotWithImage(std::move(baseImage), std::move(sketch), attachment.overlayFrame(),
                                              attachment.screenshotId());
}

gfx::ImagePtr QLYIssueComposer::thumbnailForAttachment(const QLYScreenshotAttachment& attachment) const {
    if (!attachment.baseDirectory() || !attachment.thumbnail()) return nullptr;
    return gfx::Image::fromFile(*attachment.baseDirectory() + "/" + *attachment.thumbnail(), 1.0);
}

std::shared_ptr<QLYIssue> QLYIssueComposer::issue() const {
    waitForQueuedWrites();
    std::lock_guard guard(lock_->mutex);
    QLYIssue::Attachments attachments(attachments_.begin(), attachments_.end());
    return std::make_shared<QLYIssue>(debugInfo_, message_, issueType_, std::move(attachments));
}

// The issue must be made before the discard, which clears the list and the message it is built
// from. The issue holds its own list, so clearing this one does not empty it.
void QLYIssueComposer::reportIssue() {
    auto made = issue();
    QLYPostNotificationWhenIdle(QLYLogDataObjectNotification, made);
    discardIssue();
}

void QLYIssueComposer::discardIssue() {
    attachments_.clear();
    setDefaults();
}

}  // namespace qly
