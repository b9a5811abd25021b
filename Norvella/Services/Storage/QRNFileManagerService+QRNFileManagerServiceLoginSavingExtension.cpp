/*
 * Writes, reads, checks and removes one stored login, using the given service for its file
 * operations.
 */
#include "Norvella/Services/Storage/QRNFileManagerService+QRNFileManagerServiceLoginSavingExtension.h"

#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Services/Keychain.h"

namespace qrn {

std::string loginDescriptorPath(const QRNFileManagerService&) {
    return QRNFileManagerService::qrnBasePath() + "/user.loginDescriptor";
}

bool archiveLoginDescriptor(QRNFileManagerService& service, const std::shared_ptr<QRNLoginDescriptor>& descriptor) {
    if (!descriptor) return false;
    // The result is not checked here, because a folder that could not be made shows up as a failed
    // write below.
    service.createPrivateDirectoryAtPath(QRNFileManagerService::qrnBasePath());
    auto bytes = base::KeyedArchiver::archivedDataWithRootObject(descriptor);
    return bytes && service.writePrivateFile(loginDescriptorPath(service), *bytes);
}

std::shared_ptr<QRNLoginDescriptor> unarchiveLoginDescriptor(const QRNFileManagerService& service) {
    return base::KeyedUnarchiver::unarchiveObjectOfClassWithFile<QRNLoginDescriptor>(loginDescriptorPath(service));
}

bool loginDescriptorAvailable(const QRNFileManagerService& service) {
    if (!service.fileManager->fileExistsAtPath(loginDescriptorPath(service))) return false;
    auto descriptor = unarchiveLoginDescriptor(service);
    return descriptor && descriptor->password().has_value();
}

bool removeLoginDescriptor(QRNFileManagerService& service) {
    // The e-mail that names the keychain entry is read from the archive, so this has to run before
    // the file is removed. When the archive is missing or unreadable there is no e-mail to look
    // up, and the keychain is left alone.
    if (auto descriptor = unarchiveLoginDescriptor(service); descriptor && descriptor->userEmail())
        sys::Keychain::deletePasswordForService(QRNLoginDescriptor::KeychainService, *descriptor->userEmail());
    return service.fileManager->removeItemAtPath(loginDescriptorPath(service));
}

}  // namespace qrn
