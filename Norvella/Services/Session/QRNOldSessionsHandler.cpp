/*
 * Takes over the folders that earlier runs left behind and sees each one through to deletion or to
 * a later start. A resume first gathers the folders, locking each one before its session is built,
 * then sets this handler as delegate and lets each new session try to send. The sessions report
 * back through the two delegate calls: an invalidated one loses its folder, a postponed one gives
 * up only its lock. The list of sessions is the shared state, and sessions can leave it while a
 * resume is still running.
 */
#include "Norvella/Services/Session/QRNOldSessionsHandler.h"

#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Session/QRNTimestampValidator.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/Services/Storage/QRNSessionFolderLock.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <algorithm>

namespace qrn {

di::Requirements QRNOldSessionsHandler::injectionRequires() {
    using H = QRNOldSessionsHandler;
    return {di::property("timestampValidator", &H::timestampValidator), di::property("factory", &H::factory),
            di::property("fileManagerService", &H::fileManagerService),
            di::property("currentSession", &H::currentSession)};
}

// Builds the new list beside the old one and swaps it in at the end, so sessions under way can
// still be looked up in the old list during the walk. A held session whose folder is no longer
// listed drops out with the swap.
void QRNOldSessionsHandler::gatherOldSessionHandlers() {
    base::assertMainThread();
    auto store = fileManagerService ? fileManagerService : std::make_shared<QRNFileManagerService>();
    std::vector<std::shared_ptr<QRNOldSession>> gathered;
    for (const auto& name : store->storedSessionsPaths()) {
        if (!isEarlierRunName(name)) continue;
        // Looked up before the lock is tried: the session under way already holds its folder's
        // lock, so a refused try would drop it from the list.
        auto underWay = std::find_if(oldSessions_.begin(), oldSessions_.end(),
                                     [&](const auto& session) { return session->timestampId() == name; });
        if (underWay != oldSessions_.end()) {
            gathered.push_back(*underWay);
            continue;
        }
        // Taken before the session is built: building it opens the folder's log and examines how
        // its run ended, which must never happen to the folder of a run still going on.
        std::shared_ptr<QRNSessionFolderLock> lock =
            QRNSessionFolderLock::tryLock(QRNFileManagerService::basePathForTimestamp(name));
        if (!lock) {
            QRNDebugLog("Norvella - the session folder %@ is in use by a running process: left alone", name);
            continue;
        }
        std::shared_ptr<QRNOldSession> session;
        if (factory) session = factory->getObject<QRNOldSession>(name);
        // Without a factory, or when it builds nothing, the folder is skipped and the local lock
        // goes at the end of this pass.
        if (!session) continue;
        // The lock moves into the session's own file manager, which keeps the folder claimed after
        // this loop. The postpone and invalidate paths fetch it from there.
        if (session->fileManagerService) session->fileManagerService->holdFolderLock(std::move(lock));
        gathered.push_back(std::move(session));
    }
    oldSessions_ = std::move(gathered);
}

bool QRNOldSessionsHandler::isEarlierRunName(const std::string& name) const {
    // The live session's folder has a valid timestamp name too, so it has to be ruled out by
    // comparison before the format is checked.
    if (currentSession && name == currentSession->timestampId()) return false;
    return timestampValidator ? timestampValidator->validateTimestampString(name)
                              : QRNTimestampValidator().validateTimestampString(name);
}

// Only asks about the lock and doesn't take it, so the answer can be outdated by the time it is
// used. Gathering therefore relies on its own tryLock instead.
bool QRNOldSessionsHandler::shouldCreateSessionForDirectoryName(const std::string& name) const {
    base::assertMainThread();
    return isEarlierRunName(name) &&
           !QRNSessionFolderLock::isHeldElsewhere(QRNFileManagerService::basePathForTimestamp(name));
}

void QRNOldSessionsHandler::resumeOldSessions() {
    base::assertMainThread();
    const auto before = oldSessions_;
    gatherOldSessionHandlers();
    // A copy: a session can leave the list during its own resumption.
    const auto sessions = oldSessions_;
    for (const auto& session : sessions) {
        // Only sessions added by this gathering are resumed. If the list held A before and holds A
        // and B now, A is skipped because its resumption was already started, and B gets its
        // delegate and starts.
        if (std::find(before.begin(), before.end(), session) != before.end()) continue;
        // Set before the resumption, because a session may end during that very call and needs
        // someone to report to.
        session->setDelegate(weakAs<QRNOldSessionDelegate>());
        session->attemptToResumeSession();
    }
}

void QRNOldSessionsHandler::oldSessionInvalidated(QRNOldSession& session) {
    base::assertMainThread();
    // Matched by address, since the delegate call passes a plain reference. A session that has
    // already left the list is not found, so a repeated report does nothing.
    auto found = std::find_if(oldSessions_.begin(), oldSessions_.end(),
                              [&](const auto& held) { return held.get() == &session; });
    if (found != oldSessions_.end()) invalidateSessionHandle(*found);
}

void QRNOldSessionsHandler::oldSessionPostponed(QRNOldSession& session) {
    base::assertMainThread();
    auto found = std::find_if(oldSessions_.begin(), oldSessions_.end(),
                              [&](const auto& held) { return held.get() == &session; });
    if (found == oldSessions_.end()) return;
    auto keep = *found;
    keep->cleanupBeforeRemoval();
    // The folder is an earlier run's again, for a later look.
    if (keep->fileManagerService) keep->fileManagerService->releaseFolderLock();
    oldSessions_.erase(found);
}

void QRNOldSessionsHandler::invalidateSessionHandle(const std::shared_ptr<QRNOldSession>& session) {
    base::assertMainThread();
    if (!session) return;
    // The argument may refer to an element of the list itself, as it does when called from
    // oldSessionInvalidated. The removal below shifts elements over that slot, so it compares
    // against this copy, which also keeps the session alive to the end.
    auto keep = session;
    QRNDebugLog(QRNLocalizedString("Removing session handle: %@"), keep);
    keep->cleanupBeforeRemoval();
    const std::string folder = keep->basePath();
    auto store = fileManagerService ? fileManagerService : std::make_shared<QRNFileManagerService>();
    // The lock goes only once the folder is gone: no one else may take it while it goes.
    auto lock = keep->fileManagerService ? keep->fileManagerService->takeFolderLock() : nullptr;
    if (!folder.empty()) store->cleanupForPathAfterLaunch(folder, [lock = std::move(lock)]() mutable { lock.reset(); });
    oldSessions_.erase(std::remove(oldSessions_.begin(), oldSessions_.end(), keep), oldSessions_.end());
}

}  // namespace qrn
