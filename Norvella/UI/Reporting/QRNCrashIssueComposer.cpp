/*
 * Collects screenshots for a report by writing their images to a temporary folder and keeping one
 * attachment per screenshot id that refers to those files by name. The constructor creates the
 * folder before any screenshot can be added. addScreenshot and issue take the same mutex, so an
 * issue sees the list either before or after an addition, not in the middle of one.
 */
#include "Norvella/UI/Reporting/QRNCrashIssueComposer.h"

#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Platform/Foundation/FileManager.h"

#include <algorithm>

namespace qrn {

namespace {
// Built from the range rather than from a C string, so zero bytes inside the image data are kept.
std::string crashComposerBytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
}  // namespace

QRNCrashIssueComposer::QRNCrashIssueComposer() : temporaryFolder_(QRNFileManagerService::norvellaTemp()) {
    base::FileManager::defaultManager()->createDirectoryAtPath(temporaryFolder_, true);
}

void QRNCrashIssueComposer::addScreenshot(const std::shared_ptr<QRNScreenshot>& screenshot) {
    // A screenshot without a base image is dropped silently: no file is written and no attachment
    // is added.
    if (!screenshot || !screenshot->baseImage()) return;
    const auto& base = screenshot->baseImage();
    const auto& overlay = screenshot->overlayImage();
    const std::string& id = screenshot->screenshotId();
    const std::string baseName = id;
    const std::string thumbnailName = id + "_thumbnail";
    const std::string mergedName = id + "_merged";
    std::optional<std::string> overlayName;
    if (overlay) overlayName = id + "_overlay";

    std::lock_guard lock(mutex_);
    auto files = base::FileManager::defaultManager();
    auto path = [this](const std::string& name) { return temporaryFolder_ + "/" + name; };
    // Must run before thumbnailImage() is read below; if there is still no thumbnail, its file is
    // skipped.
    screenshot->generateThumbnail();
    if (auto thumbnail = screenshot->thumbnailImage())
        files->createFileAtPath(path(thumbnailName), crashComposerBytes(thumbnail->pngData()));
    // The base image is written once per id, while the thumbnail, overlay and merged files are
    // written again on each call, so adding a screenshot again after its overlay changed brings
    // them up to date.
    if (!files->fileExistsAtPath(path(baseName)))
        files->createFileAtPath(path(baseName), crashComposerBytes(base->jpegData(JPEGQuality)));
    if (overlay) files->createFileAtPath(path(*overlayName), crashComposerBytes(overlay->pngData()));
    // Without an overlay the base stands in for the merged image, so the merged name has a file to
    // refer to in that case too.
    auto merged = overlay ? QRNMergeImages({base, overlay}) : base;
    if (merged) files->createFileAtPath(path(mergedName), crashComposerBytes(merged->jpegData(JPEGQuality)));

    gfx::Size points = base->size();
    auto attachment = std::make_shared<QRNScreenshotAttachment>(temporaryFolder_, baseName, overlayName,
                                                                screenshot->overlayFrame(), thumbnailName, mergedName,
                                                                id, QRNSize{points.width, points.height});
    auto same = std::find_if(attachments_.begin(), attachments_.end(),
                             [&](const auto& held) { return held->screenshotId() == id; });
    // Replaced in its old place, so the order of first addition holds: adding A, B and then A
    // again leaves the new A before B.
    if (same != attachments_.end()) *same = attachment;
    else attachments_.push_back(attachment);
}

std::shared_ptr<QRNIssue> QRNCrashIssueComposer::issue() const {
    std::lock_guard lock(mutex_);
    // Copies the list under the lock, so screenshots added later do not change the list of an
    // issue already built.
    QRNIssue::Attachments attachments(attachments_.begin(), attachments_.end());
    return std::make_shared<QRNIssue>(debugInfo_, message_, issueType(), std::move(attachments));
}

}  // namespace qrn
