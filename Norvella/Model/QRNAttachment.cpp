/*
 * Archives an attachment's folder under one key and registers the attachment classes with the
 * keyed archiver, either during static initialization or through an explicit call, whichever comes
 * first.
 */
#include "Norvella/Model/QRNAttachment.h"

#include "Norvella/Model/QRNScreenshotAttachment.h"

#include <mutex>

namespace qrn {

QRNAttachment::QRNAttachment(std::optional<std::string> baseDirectory) : baseDirectory_(std::move(baseDirectory)) {}

void QRNAttachment::encodeWithCoder(base::Coder& coder) const {
    // Without a folder no key is written, so an absent folder stays distinct from an empty path.
    if (baseDirectory_) coder.encodeString(*baseDirectory_, "baseDirectory");
}

bool QRNAttachment::initWithCoder(base::Coder& coder) {
    baseDirectory_ = coder.decodeStringForKey("baseDirectory");
    return true;
}

void QRNRegisterAttachmentArchiveClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& registry = base::ArchiverRegistry::shared();
        registry.registerClass<QRNAttachment>("QRNAttachment");
        registry.registerClass<QRNScreenshotAttachment>("QRNScreenshotAttachment");
    });
}

namespace {
[[maybe_unused]] const bool attachmentRegistered = (QRNRegisterAttachmentArchiveClasses(), true);
}

}  // namespace qrn
