/*
 * Binds a run's services to its folder and writes the run's data there. awakeFromInjection comes
 * before other use, because it sets up the file store; logObject and the test-cycle calls do
 * nothing without one. A record passes through logObject, which turns it into JSON, has
 * willAppendRecord make room and then appends it. The test cycle is not held in a field: it lives
 * in the folder, and setTestCycle passes changes on to the uploader.
 */
#include "Norvella/Services/Session/QRNSession.h"

#include "Norvella/Model/QRNAttachment.h"
#include "Norvella/Model/QRNDataObject.h"
#include "Norvella/Model/QRNIssue.h"
#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Model/Session/QRNSessionDescriptor.h"
#include "Norvella/Model/Session/QRNTestCycle.h"
#include "Norvella/Services/AppKey/QRNAPIKeyParser.h"
#include "Norvella/Services/Crash/QRNCrashController.h"
#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Norvella/Services/Network/QRNLogFilesUploader.h"
#include "Norvella/Services/Session/QRNSessionFileManagerService.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/Utility/Categories/NSObject+QRNJSONAdditions.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/ThreadChecks.h"

namespace qrn {

QRNSession::QRNSession() : timestampId_(QRNUtilities::getUTCTimestamp()) {}

di::Requirements QRNSession::injectionRequires() {
    using S = QRNSession;
    return {di::property("factory", &S::factory),
            di::property<QRNAuthenticationService>("authenticationService", &S::authenticationService),
            di::property("APIKeyParser", &S::APIKeyParser)};
}

void QRNSession::awakeFromInjection() {
    base::assertMainThread();
    if (!settings && factory) settings = factory->getObject<QRNPrivateSetting>();
    if (factory) fileManagerService = factory->getObject<QRNSessionFileManagerService>();
    // Covers both a missing factory and one that yields no store, so the calls below can rely on
    // the pointer.
    if (!fileManagerService) fileManagerService = std::make_shared<QRNSessionFileManagerService>();
    // The folder is bound before anything below uses it: the uploader receives this store,
    // testCycle() reads from it and the crash controller is created with basePath().
    fileManagerService->setupWithTimestamp(timestampId_);
    if (authenticationService) authenticationService->setDelegate(weakAs<QRNAuthenticationServiceCallbackProtocol>());
    if (factory) logFilesUploader = factory->getObject<QRNLogFilesUploader>(fileManagerService);
    if (logFilesUploader) {
        logFilesUploader->setDelegate(weakAs<QRNLogFilesUploaderDelegate>());
        // Automatic sending is off only when settings exist and ask for pushes on an issue or
        // crash; without settings it is on.
        logFilesUploader->setAutoSending(!(settings && settings->pushLogOnlyOnIssueOrCrash()));
        logFilesUploader->setTestCycle(testCycle());
    }
    if (factory) crashController = factory->getObject<QRNCrashController>(basePath());
}

void QRNSession::logObject(std::shared_ptr<QRNDataObject> object) {
    if (!object || !fileManagerService) return;
    if (const auto* line = dynamic_cast<const QRNLogObject*>(object.get())) {
        // Log lines, nearly every record, go to JSON text without a dictionary form in between.
        thread_local std::string json;
        // The buffer is reused by later calls on the same thread and the representation is
        // appended to it, so the previous record must go first.
        json.clear();
        // When this fails, the line is not lost: it falls through to the dictionary route below.
        if (line->appendJSONRepresentation(json)) {
            QRNDebugLog("Logging object:\n %@", object);
            if (willAppendRecord(json.size())) fileManagerService->appendData(json);
            return;
        }
    }
    // Taken first, so that an issue's record describes its attachments as they were before the move.
    const base::Value dictionary = object->dictionaryRepresentation();
    if (auto issue = std::dynamic_pointer_cast<QRNIssue>(object)) {
        moveAttachmentsToPersistentStorage(issue->attachments());
        std::vector<base::ObjectPtr> attachments(issue->attachments().begin(), issue->attachments().end());
        // Done after the move, so the attachments are archived with their new base directory.
        fileManagerService->archiveObjects(attachments, issue->issueId());
        // Under this setting awakeFromInjection turned automatic sending off, so an issue has to
        // leave a mark that asks for a send.
        if (settings && settings->pushLogOnlyOnIssueOrCrash()) fileManagerService->createForceSendIndicator();
    }
    QRNDebugLog("Logging object:\n %@", object);
    // A dictionary without a JSON form adds no record, though an issue's attachments have been
    // moved and archived by now.
    if (auto json = qrn_JSONString(dictionary)) {
        if (willAppendRecord(json->size())) fileManagerService->appendData(*json);
    }
}

// An empty log never counts as passing the cap, so a record larger than the cap can still go in
// alone; otherwise no cut could ever make room for it. Reaching the cap exactly is allowed: with a
// cap of 100 and a log of 60, a record of 39 bytes fits (60 + 1 + 39 = 100) and one of 40 does
// not.
bool QRNSession::logWouldPassTheCap(size_t byteCount) const {
    return fileManagerService && !fileManagerService->isLogEmpty() &&
           fileManagerService->logSize() + 1 + byteCount > QRNFileManagerService::QRNMaxLogFileSize;
}

bool QRNSession::willAppendRecord(size_t byteCount) {
    if (!logWouldPassTheCap(byteCount)) return true;
    fileManagerService->prepareFileForSending();
    // The cut reports no result here, so the same test is repeated: a log that is still too full
    // means it did not work.
    if (!logWouldPassTheCap(byteCount)) return true;
    QRNWarningLog("Norvella - the log could not be cut for sending; a record of %lu bytes is left out",
                  static_cast<unsigned long>(byteCount));
    return false;
}

void QRNSession::moveAttachmentsToPersistentStorage(const std::vector<std::shared_ptr<QRNAttachment>>& attachments) {
    const std::string folder = basePath();
    for (const auto& attachment : attachments) {
        if (!attachment) continue;
        // An attachment without a base directory has no files moved, but is still pointed at the
        // session folder below.
        if (const auto& from = attachment->baseDirectory()) {
            for (const auto& name : attachment->files())
                fileManagerService->moveFileFrom(*from + "/" + name, folder + "/" + name);
        }
        // Comes after the loop, because the moves need the old directory as their source.
        attachment->updateBaseDirectoryTo(folder);
    }
}

void QRNSession::sessionDescriptorAvailable(const std::shared_ptr<QRNSessionDescriptor>& descriptor) {
    base::assertMainThread();
    // A descriptor without a key leaves the saved key as it was.
    if (descriptor && descriptor->sessionKey && fileManagerService)
        fileManagerService->saveSessionKey(*descriptor->sessionKey);
}

void QRNSession::loginFailedWithError(const base::ErrorPtr&) {}

std::string QRNSession::basePath() const { return fileManagerService ? fileManagerService->basePath() : std::string(); }

std::shared_ptr<QRNTestCycle> QRNSession::testCycle() const {
    base::assertMainThread();
    if (!fileManagerService) return nullptr;
    // Reads the archive on every call. A file that holds some other type gives null, just like a
    // missing cycle.
    return std::dynamic_pointer_cast<QRNTestCycle>(fileManagerService->unarchiveObjectFromFile(TestCycleFileName));
}

void QRNSession::setTestCycle(const std::shared_ptr<QRNTestCycle>& testCycle) {
    base::assertMainThread();
    if (fileManagerService) {
        // A null cycle deletes the archive, so that testCycle() does not bring the old choice
        // back; the uploader is told of the null too.
        if (testCycle)
            fileManagerService->archiveObject(testCycle, TestCycleFileName);
        else
            fileManagerService->deleteFileAtPath(basePath() + "/" + TestCycleFileName);
    }
    if (logFilesUploader) logFilesUploader->setTestCycle(testCycle);
}

void QRNSession::removeMemoryWarningIndicator() {
    base::assertMainThread();
    if (fileManagerService) fileManagerService->removeMemoryWarningIndicator();
}

void QRNSession::cleanupBeforeRemoval() {
    base::assertMainThread();
    if (fileManagerService) fileManagerService->invalidateHandle();
}

std::shared_ptr<QRNPrivateSetting> QRNSession::unArchiveSettings() {
    base::assertMainThread();
    if (!fileManagerService) return nullptr;
    // Registered before the archive is read, since decoding may need the class.
    QRNInternalSettings::registerClass();
    // This local hides the field of the same name: the caller gets a separate object, and the
    // session's own settings stay unchanged.
    auto settings = std::dynamic_pointer_cast<QRNPrivateSetting>(
        fileManagerService->unarchiveObjectFromFile(ApplicationInfoFileName));
    if (settings && APIKeyParser) APIKeyParser->parserPropertiesFromKey(settings->applicationId(), *settings);
    return settings;
}

}  // namespace qrn
