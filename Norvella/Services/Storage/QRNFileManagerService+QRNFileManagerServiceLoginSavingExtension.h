#pragma once
// The stored login: its e-mail archived in the base folder ("user.loginDescriptor", whatever
// folder the service is bound to), its password in the keychain.

#include "Norvella/Model/QRNLoginDescriptor.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"

#include <memory>
#include <string>

namespace qrn {

std::string loginDescriptorPath(const QRNFileManagerService& service);
// Archiving also stores the password in the keychain. No backup mark.
bool archiveLoginDescriptor(QRNFileManagerService& service, const std::shared_ptr<QRNLoginDescriptor>& descriptor);
std::shared_ptr<QRNLoginDescriptor> unarchiveLoginDescriptor(const QRNFileManagerService& service);
// True when the archive exists and the keychain holds a password for its e-mail.
bool loginDescriptorAvailable(const QRNFileManagerService& service);
// Removes the archive and the keychain password of its e-mail, so a rejected password does not
// stay behind; true when the archive was removed.
bool removeLoginDescriptor(QRNFileManagerService& service);

}  // namespace qrn
