#pragma once
// The record of one run of the host app: one folder named by the run's start time, with the run's
// settings, initial conditions, log of JSON records, issue attachments, session key and crash
// reports. The base of the live session and of the sessions of earlier runs: it binds its services
// to its folder and appends records to its log.
//
// Main thread only, except where a method says otherwise.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Network/QRNAuthenticationServiceCallbackProtocol.h"
#include "Norvella/Services/Network/QRNLogFilesUploaderDelegate.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNAPIKeyParser;
class QRNAttachment;
class QRNAuthenticationServiceProtocol;
class QRNCrashController;
class QRNDataObject;
class QRNFileManagerService;
class QRNLogFilesUploader;
class QRNSessionDescriptor;
class QRNTestCycle;

class QRNSession : public base::Object,
                   public QRNAuthenticationServiceCallbackProtocol,
                   public QRNLogFilesUploaderDelegate {
public:
    static constexpr const char* ApplicationInfoFileName = "QRNApplicationInfoFileName.txt";
    static constexpr const char* InitialConditionsFileName = "QRNApplicationInitialConditionsFileName.txt";
    static constexpr const char* TestCycleFileName = "_testCycle";

    // A new session, named by the current time.
    QRNSession();

    static di::Requirements injectionRequires();
    // Settings, file store bound to the folder, authentication, uploader and crash controller.
    void awakeFromInjection();

    // Writes the record into this session's log; an issue's attachments move into the folder first.
    // Any thread, as the current session's records come from everywhere.
    virtual void logObject(std::shared_ptr<QRNDataObject> object);
    // Any thread, as logObject.
    void moveAttachmentsToPersistentStorage(const std::vector<std::shared_ptr<QRNAttachment>>& attachments);

    // QRNAuthenticationServiceCallbackProtocol: the base saves the session key and ignores failures.
    void sessionDescriptorAvailable(const std::shared_ptr<QRNSessionDescriptor>& descriptor) override;
    void loginFailedWithError(const base::ErrorPtr& error) override;

    // The session folder.
    std::string basePath() const;
    std::shared_ptr<QRNTestCycle> testCycle() const;
    void setTestCycle(const std::shared_ptr<QRNTestCycle>& testCycle);
    void removeMemoryWarningIndicator();
    // Before the folder is deleted.
    void cleanupBeforeRemoval();
    // The settings the run started with, its application key parsed into them again; none
    // without the archive.
    std::shared_ptr<QRNPrivateSetting> unArchiveSettings();

    // QRNLogFilesUploaderDelegate: nothing in the base class.
    void logFilesUploaderWillBeginUploadingData(QRNLogFilesUploader&) override {}
    void logFilesUploaderDidFinishUploadingData(QRNLogFilesUploader&) override {}
    void logFilesUploaderFinishedWithBadSessionError(QRNLogFilesUploader&) override {}
    void logFilesUploaderNoFilesAvailableForPush(QRNLogFilesUploader&) override {}

    const std::string& timestampId() const { return timestampId_; }

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNFileManagerService> fileManagerService;
    // A fresh service for each session, which is its delegate.
    std::shared_ptr<QRNAuthenticationServiceProtocol> authenticationService;
    std::shared_ptr<QRNCrashController> crashController;
    std::shared_ptr<QRNLogFilesUploader> logFilesUploader;
    std::shared_ptr<QRNAPIKeyParser> APIKeyParser;
    // Set before awakeFromInjection by a subclass, else the start's settings.
    std::shared_ptr<QRNPrivateSetting> settings;

protected:
    // A session of an earlier run, named by its folder.
    explicit QRNSession(std::string timestampId) : timestampId_(std::move(timestampId)) {}
    // Just before a record of this many bytes goes into the log: a record that would take the log
    // past a packet's size (QRNMaxLogFileSize) cuts the log into a copy first, so that no copy ever
    // has to leave its oldest records out. Answers whether the record may go in: not when the log
    // could not be cut (a full disk), for its stored records would then be trimmed off the next copy.
    virtual bool willAppendRecord(size_t byteCount);
    // Whether the log holds records and that record would take it past a packet's size; the
    // separator before the record counts too.
    bool logWouldPassTheCap(size_t byteCount) const;

private:
    std::string timestampId_;
};

}  // namespace qrn
