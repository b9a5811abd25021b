#pragma once
// A file attachment of an issue: the folder that holds its files and their names. Archived with
// the issue (keyed coding); a decoded attachment's folder is not relied on, readers build paths
// from their own session folder.

#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNAttachment : public base::Object, public base::Archivable {
public:
    QRNAttachment() = default;
    // initWithBaseDirectory:
    explicit QRNAttachment(std::optional<std::string> baseDirectory);

    const std::optional<std::string>& baseDirectory() const { return baseDirectory_; }
    // The session calls it once it has moved the files into its folder.
    void updateBaseDirectoryTo(std::optional<std::string> baseDirectory) { baseDirectory_ = std::move(baseDirectory); }
    // File names relative to baseDirectory; none for the base class.
    virtual std::vector<std::string> files() const { return {}; }

    void encodeWithCoder(base::Coder& coder) const override;
    bool initWithCoder(base::Coder& coder) override;

private:
    std::optional<std::string> baseDirectory_;
};

// Registers the attachment classes with the keyed archiver (once; later calls do nothing). The
// file store calls it before it reads an archive, so a program that only reads attachments back
// still knows their classes.
void QRNRegisterAttachmentArchiveClasses();

}  // namespace qrn
