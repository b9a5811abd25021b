/*
 * Sends archived screenshots to the addresses a server answer gave, working by position
 * throughout. sendAttachments() first merges the two address dictionaries into a list of pairs per
 * issue, then walks that result, matching pair i with archived attachment i. Each match passes
 * through sendScreenshotAttachment() to sendFile(), which checks the address, reads the picture
 * and hands one request to the network service. A step that lacks what it needs sends nothing for
 * that item and reports no failure to the caller.
 */
#include "Quillory/Shared/Services/Network/QLYAttachmentUploader.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/ConfidentialURL.h"
#include "Quillory/Shared/Model/QLYAttachment.h"
#include "Quillory/Shared/Services/Network/QLYNetworkService.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Utility/QLYDebugLog.h"

#include <algorithm>

namespace qly {

namespace {

// Both addresses travel together, though sendScreenshotAttachment() reads only "base", so that key
// has to stay the same in both places.
base::Value uploadPair(const base::Value& upload, const base::Value& overlay) {
    return {{"base", upload}, {"overlay", overlay}};
}

}  // namespace

std::shared_ptr<QLYAttachmentUploader> QLYAttachmentUploader::attachmentWithUploadURLDictionary(
    std::optional<base::Value> uploadURLDictionary, std::optional<base::Value> overlayURLDictionary,
    std::shared_ptr<QLYFileManagerService> fileManager, std::shared_ptr<QLYNetworkServiceProtocol> networkService) {
    auto uploader = std::make_shared<QLYAttachmentUploader>();
    uploader->uploadURLDictionary_ = std::move(uploadURLDictionary);
    uploader->overlayURLDictionary_ = std::move(overlayURLDictionary);
    uploader->fileManager_ = std::move(fileManager);
    uploader->networkService_ = std::move(networkService);
    return uploader;
}

void QLYAttachmentUploader::sendAttachments() {
    base::Value merged = dictionaryByMergingUploadAndDownloadDictionaries();
    if (!merged.empty()) sendPackageMultipartRequestsUsingDict(merged);
}

base::Value QLYAttachmentUploader::dictionaryByMergingUploadAndDownloadDictionaries() const {
    base::Value merged = base::Value::object();
    // Without an upload dictionary the result stays empty, so sendAttachments() stops there and no
    // archive is touched.
    if (!uploadURLDictionary_ || !uploadURLDictionary_->is_object()) return merged;
    const base::Value overlays =
        overlayURLDictionary_ && overlayURLDictionary_->is_object() ? *overlayURLDictionary_ : base::Value::object();
    for (const auto& [issueId, upload] : uploadURLDictionary_->items()) {
        base::Value pairs = base::Value::array();
        // An issue with no overlay entry gets a default value, which matches neither branch below
        // and so yields no pairs.
        const base::Value overlay = overlays.contains(issueId) ? overlays[issueId] : base::Value();
        if (upload.is_string() && overlay.is_string()) {
            pairs.push_back(uploadPair(upload, overlay));
        } else if (upload.is_array() && overlay.is_array() && !upload.empty()) {
            // The shorter array sets the number of pairs: three upload addresses with two overlay
            // addresses give two pairs, and the third upload address is dropped.
            const size_t count = std::min(upload.size(), overlay.size());
            for (size_t i = 0; i < count; ++i) pairs.push_back(uploadPair(upload[i], overlay[i]));
        }
        // The issue is entered even when it has no pairs, so the sending step still visits it and
        // deletes its archive.
        merged[issueId] = std::move(pairs);
    }
    return merged;
}

std::optional<std::vector<std::shared_ptr<QLYAttachment>>> QLYAttachmentUploader::attachmentsForIssueId(
    const std::string& issueId) const {
    if (!fileManager_) return std::nullopt;
    auto objects = fileManager_->unarchiveObjectsFromFile(issueId);
    if (!objects) return std::nullopt;
    std::vector<std::shared_ptr<QLYAttachment>> attachments;
    // The cast gives null for an object of another class. The null is kept rather than skipped,
    // because dropping it would shift later attachments onto the wrong pair.
    for (const auto& object : *objects) attachments.push_back(std::dynamic_pointer_cast<QLYAttachment>(object));
    return attachments;
}

void QLYAttachmentUploader::sendPackageMultipartRequestsUsingDict(const base::Value& merged) {
    if (!merged.is_object() || !fileManager_) return;
    for (const auto& [issueId, pairs] : merged.items()) {
        // The archive has to be loaded before the next line deletes it. The deletion comes ahead
        // of the checks, so it is requested even when nothing could be read or no pair exists.
        auto attachments = attachmentsForIssueId(issueId);
        fileManager_->deleteFile(issueId);
        if (!attachments || !pairs.is_array()) continue;
        // Surplus entries on either side are ignored: two pairs and three attachments send at most
        // positions 0 and 1.
        const size_t count = std::min(pairs.size(), attachments->size());
        for (size_t i = 0; i < count; ++i) {
            // Other kinds of attachment use up their position all the same.
            if (auto screenshot = std::dynamic_pointer_cast<QLYScreenshotAttachment>((*attachments)[i]))
                sendScreenshotAttachment(*screenshot, pairs[i]);
        }
    }
}

void QLYAttachmentUploader::sendScreenshotAttachment(const QLYScreenshotAttachment& attachment,
                                                     const base::Value& pair) {
    // The merged picture (the screenshot with its sketch drawn in) is the only upload.
    auto url = pair.is_object() ? base::stringFor(pair, "base") : std::nullopt;
    // Both a merged picture and a text address are required; with either one absent this position
    // is passed over and the loop goes on to the next.
    if (!attachment.merged() || !url) return;
    sendFile(*attachment.merged(), std::nullopt, *url);
}

void QLYAttachmentUploader::sendFile(const std::string& fileName, const std::optional<std::string>& multipartName,
                                     const std::string& url) {
    // The address is checked before the file is read, and the log line gets the address with its
    // credentials removed.
    if (!base::isConfidentialURL(url)) {
        QLYLog("Upload refused: screenshots go over https only (%@)", base::URLWithoutCredentials(url));
        return;
    }
    auto data = fileManager_ ? fileManager_->contentsOfFile(fileName) : std::nullopt;
    if (!data || !networkService_) return;
    networkService_->sendRequest(
        std::make_shared<QLYMAPIRequest>(QLYMAPIRequest::Multipart{}, *data, multipartName, url));
}

std::string QLYAttachmentUploader::screenshotMultipartForFrame(const gfx::Rect& frame) {
    // The last two numbers are the right and bottom edges, not the width and height: origin (10,
    // 20) with size 100 by 50 gives "overlay_10_20_110_70".
    return base::format("overlay_%.0f_%.0f_%.0f_%.0f", frame.origin.x, frame.origin.y,
                        frame.origin.x + frame.size.width, frame.origin.y + frame.size.height);
}

}  // namespace qly
