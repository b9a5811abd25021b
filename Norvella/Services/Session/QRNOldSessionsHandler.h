#pragma once
// Finds the sessions of earlier runs and sends or deletes them. The session handler of the mode
// resumes them once per start: in market mode right after the login request goes out, in QA mode
// after a successful login. Each session found is examined as it is built (a crash or memory-kill
// issue is logged into its folder), then sent or given up; a session given up loses its folder.
//
// Main thread only.

#include "Norvella/Services/Session/QRNOldSession.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace qrn {

class QRNCurrentSession;
class QRNFileManagerService;
class QRNTimestampValidator;

class QRNOldSessionsHandler : public base::Object, public QRNOldSessionDelegate {
public:
    static di::Requirements injectionRequires();

    // oldSessions := a session for every folder of the base folder that is an earlier run's, in
    // listing order. A session still under way from an earlier call is kept, not built again, so
    // no folder is ever sent twice in one start. A new one is built only once its folder's lock
    // (QRNSessionFolderLock) is taken, and holds it until it is sent, given up or postponed: the
    // folder of a run still going on, in this process or another, is never taken.
    void gatherOldSessionHandlers();
    // Never the live session's folder, nor a folder whose lock someone holds; otherwise whether the
    // name is a session timestamp.
    bool shouldCreateSessionForDirectoryName(const std::string& name) const;
    // Gathers, then resumes each session in order.
    virtual void resumeOldSessions();

    void oldSessionInvalidated(QRNOldSession& session) override;
    // Drops the handle and keeps the folder.
    void oldSessionPostponed(QRNOldSession& session) override;
    // Deletes the session's folder and forgets it.
    void invalidateSessionHandle(const std::shared_ptr<QRNOldSession>& session);

    const std::vector<std::shared_ptr<QRNOldSession>>& oldSessions() const { return oldSessions_; }

    std::shared_ptr<QRNTimestampValidator> timestampValidator;
    std::shared_ptr<di::ObjectFactory> factory;
    // On the SDK base folder.
    std::shared_ptr<QRNFileManagerService> fileManagerService;
    std::shared_ptr<QRNCurrentSession> currentSession;

private:
    // Not the live session's name, and a session timestamp.
    bool isEarlierRunName(const std::string& name) const;

    std::vector<std::shared_ptr<QRNOldSession>> oldSessions_;
};

}  // namespace qrn
