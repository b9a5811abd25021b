/*
 * Runs the login and decides when to try again. Offline, the retry waits as a block in a list that
 * is emptied when the network returns; after a passing failure it waits on a timer whose delay
 * doubles up to a limit. A second list holds what is due when the connection is lost, and the two
 * notification blocks arm each other in turn. Results from the users service are passed on to the
 * delegate. The lists, the timer and the delay have no lock and belong to the main thread, which
 * the entry points assert.
 */
#include "Norvella/Services/Connectivity/QRNConnectivityManager.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNUsersIdentifyService.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Norvella/Utility/QRNWeakTimerFactory.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Services/NetworkReachability.h"
#include "Platform/Services/Reachability.h"

#include <algorithm>

namespace qrn {

namespace {

// One machine monitor for every manager that was given none.
std::shared_ptr<sys::Reachability> machineReachability() {
    // Never destroyed: threads read it while the process quits.
    static const auto& shared =
        *new std::shared_ptr<sys::Reachability>(sys::NetworkReachability::reachabilityForInternetConnection());
    return shared;
}

}  // namespace

QRNConnectivityManager::QRNConnectivityManager(std::shared_ptr<QRNUsersIdentifyService> usersService,
                                               std::optional<base::Value> initialConditions)
    : usersService_(std::move(usersService)), initialConditions_(std::move(initialConditions)) {}

QRNConnectivityManager::~QRNConnectivityManager() {
    if (notificationCenter) notificationCenter->removeObserver(this);
    // Stops a pending retry from outliving the manager.
    if (identifyRetryTimer_) identifyRetryTimer_->invalidate();
}

di::Requirements QRNConnectivityManager::injectionRequires() {
    using M = QRNConnectivityManager;
    return {di::property("reachability", &M::reachability), di::property("notificationCenter", &M::notificationCenter),
            di::property("settings", &M::settings), di::property("timerFactory", &M::timerFactory)};
}

void QRNConnectivityManager::awakeFromInjection() {
    base::assertMainThread();
    // Injected objects win; the shared monitor and the default center only fill gaps.
    if (!reachability) reachability = machineReachability();
    if (!notificationCenter)
        notificationCenter = base::NotificationCenter::defaultCenter().sharedAs<base::NotificationCenter>();
    if (usersService_) usersService_->setDelegate(weakAs<QRNUsersServiceCallbackProtocol>());
    // Registered before the notifier starts, so a change reported right at the start is not
    // missed. Passing the reachability object limits the observer to that monitor's notifications.
    notificationCenter->addObserver(sharedAs<QRNConnectivityManager>(),
                                    &QRNConnectivityManager::handleReachabilityDidChange,
                                    sys::ReachabilityChangedNotification, reachability);
    reachability->startNotifier();
}

// Not the opposite of connectionUnavailable(): a network that is reachable but still requires a
// connection makes both false. Without a monitor the connection counts as unavailable.
bool QRNConnectivityManager::connectionAvailable() const {
    base::assertMainThread();
    return reachability && reachability->currentReachabilityStatus() != sys::NotReachable &&
           !reachability->connectionRequired();
}

bool QRNConnectivityManager::connectionUnavailable() const {
    base::assertMainThread();
    return !reachability || reachability->currentReachabilityStatus() == sys::NotReachable;
}

void QRNConnectivityManager::performLogin() {
    base::assertMainThread();
    // This attempt replaces a waiting timed retry, which would otherwise start a second login
    // later. The delay reached so far is kept.
    cancelIdentifyRetry();
    if (!connectionAvailable()) {
        if (auto receiver = delegate())
            receiver->showErrorToastMessage(
                QRNLocalizedString("Cannot log in to Norvella. Please check your connectivity."));
        // The order is kept in the list: on reconnection the login starts first and the
        // "Reconnected" message follows.
        scheduleLoginRetryOnConnectivityChange();
        scheduleNotificationWhenConnected();
        return;
    }
    if (usersService_) usersService_->loginWithInfoInitialConditions(settings, initialConditions_);
}

void QRNConnectivityManager::scheduleLoginRetryOnConnectivityChange() {
    base::assertMainThread();
    // The manager owns the list that owns this block, so a strong capture would form a cycle and
    // keep the manager alive.
    auto weak = weakSelf();
    internetConnectedBlocks_.push_back(std::make_shared<const std::function<void()>>([weak] {
        if (auto self = weak.lock()) self->performLogin();
    }));
}

void QRNConnectivityManager::scheduleNotificationWhenConnected() {
    base::assertMainThread();
    // Made once and reused, because the search below compares pointers. A fresh block each time
    // would never be found, and the message would be queued again with every failed login.
    if (!connectedNotificationBlock_) {
        auto weak = weakSelf();
        connectedNotificationBlock_ = std::make_shared<const std::function<void()>>([weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto receiver = self->delegate())
                receiver->showToastMessage(QRNLocalizedString("Reconnected to the network."));
            // The block has left its list by now, so it arms its counterpart: one message per
            // change, alternating between connected and lost.
            self->scheduleNotificationWhenDisconnected();
        });
    }
    auto& list = internetConnectedBlocks_;
    if (std::find(list.begin(), list.end(), connectedNotificationBlock_) == list.end())
        list.push_back(connectedNotificationBlock_);
}

void QRNConnectivityManager::scheduleNotificationWhenDisconnected() {
    base::assertMainThread();
    if (!disconnectedNotificationBlock_) {
        auto weak = weakSelf();
        disconnectedNotificationBlock_ = std::make_shared<const std::function<void()>>([weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto receiver = self->delegate())
                receiver->showErrorToastMessage(QRNLocalizedString("Connection lost.\nWorking in offline mode."));
            self->scheduleNotificationWhenConnected();
        });
    }
    // The same pointer comparison as for the connected message keeps this block in the list at
    // most once.
    auto& list = internetDisconnectedBlocks_;
    if (std::find(list.begin(), list.end(), disconnectedNotificationBlock_) == list.end())
        list.push_back(disconnectedNotificationBlock_);
}

void QRNConnectivityManager::performEnqueuedBlocks(std::vector<Block>& blocks) {
    base::assertMainThread();
    std::vector<Block> due;
    // The list is emptied before the blocks run. A block may queue itself or another again, as
    // performLogin does when it is still offline; that entry lands in the fresh list, waits for
    // the next change and leaves this loop's vector untouched.
    due.swap(blocks);
    // The closures may release the last outside hold on this manager.
    auto keep = sharedAs<QRNConnectivityManager>();
    for (const auto& block : due)
        if (block && *block) (*block)();
}

void QRNConnectivityManager::handleReachabilityDidChange(const base::Notification&) {
    base::assertMainThread();
    // While a connection is still required neither branch runs, and both lists keep their blocks
    // for a later notification.
    if (connectionAvailable())
        performEnqueuedBlocks(internetConnectedBlocks_);
    else if (connectionUnavailable())
        performEnqueuedBlocks(internetDisconnectedBlocks_);
}

void QRNConnectivityManager::sessionDescriptorAvailable(const std::shared_ptr<QRNSessionDescriptor>& descriptor) {
    base::assertMainThread();
    // Success ends the series of retries: with the delay at 0, the next failure starts again from
    // the first delay.
    cancelIdentifyRetry();
    identifyRetryDelay_ = 0;
    if (auto receiver = delegate()) receiver->sessionDescriptorAvailable(descriptor);
}

void QRNConnectivityManager::loginScreenWithUsersList(const std::optional<QRNUserList>& users) {
    base::assertMainThread();
    if (auto receiver = delegate()) receiver->loginScreenWithUsersList(users);
}

// The delegate hears of the error first, then a retry is chosen. No connection waits for the
// network, a passing failure waits for the timer, and any other error is left without an automatic
// retry.
void QRNConnectivityManager::loginFailedWithError(const base::ErrorPtr& error) {
    base::assertMainThread();
    if (auto receiver = delegate()) receiver->loginFailedWithError(error);
    if (qrn_errorMessage(error) == QRNErrorNoConnection) {
        scheduleLoginRetryOnConnectivityChange();
        scheduleNotificationWhenConnected();
    } else if (qrn_isTransientFailure(error)) {
        scheduleIdentifyRetry();
    }
}

void QRNConnectivityManager::scheduleIdentifyRetry() {
    // One timer at a time: a further failure while one is waiting neither adds a timer nor doubles
    // the delay.
    if (identifyRetryTimer_) return;
    if (!timerFactory) timerFactory = std::make_shared<QRNWeakTimerFactory>();
    // Zero marks a new series. With a first delay of 5 and a maximum of 30, say, the waits would
    // be 5, 10, 20, 30 and 30 again.
    identifyRetryDelay_ =
        identifyRetryDelay_ == 0 ? IdentifyRetryFirstDelay : std::min(2 * identifyRetryDelay_, IdentifyRetryMaxDelay);
    QRNDebugLog("Identify failed for a passing reason; trying again in %1.0f s", identifyRetryDelay_);
    identifyRetryTimer_ = timerFactory->scheduledTimerWithTimeInterval(
        identifyRetryDelay_, sharedAs<base::Object>(),
        QRNWeakTimerFactory::selector(&QRNConnectivityManager::retryIdentify));
}

void QRNConnectivityManager::retryIdentify() {
    // The timer has fired, so it is let go without being invalidated, and a new failure can
    // schedule the next one.
    identifyRetryTimer_.reset();
    performLogin();
}

void QRNConnectivityManager::cancelIdentifyRetry() {
    // Leaves the delay alone, so a retry that fails again waits longer than the one before.
    if (identifyRetryTimer_) identifyRetryTimer_->invalidate();
    identifyRetryTimer_.reset();
}

std::optional<double> QRNConnectivityManager::identifyRetryDelay() const {
    base::assertMainThread();
    // The stored delay outlives its timer, so it is reported only while a retry is really waiting.
    if (!identifyRetryTimer_) return std::nullopt;
    return identifyRetryDelay_;
}

}  // namespace qrn
