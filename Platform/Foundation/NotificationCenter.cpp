/*
 * Keeps registrations in one mutex-guarded list and delivers each posted notification to those
 * that match, in the order they registered. Posting takes a snapshot of the matches under the lock
 * and calls the handlers after releasing it, so a handler may add, remove or post in turn. Since a
 * snapshot can outlive a removal, each entry carries an atomic flag that is checked again just
 * before its handler runs.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include "Platform/Foundation/OperationQueue.h"

#include <algorithm>
#include <atomic>

namespace base {

Notification::Notification(std::string name, ObjectPtr object, Value userInfo)
    : name_(std::move(name)), object_(std::move(object)), userInfo_(std::move(userInfo)) {}

struct NotificationCenter::Entry {
    const Object* ownerKey = nullptr;
    std::weak_ptr<Object> owner;
    // Sharing the token keeps `owner` from expiring, so the sweep in post() never drops a block
    // observer; removeObserver() has to.
    ObjectPtr token;  // block observers: the centre owns the token
    std::string name;
    const Object* senderKey = nullptr;
    std::weak_ptr<Object> sender;
    std::shared_ptr<OperationQueue> queue;
    Handler handler;
    std::atomic<bool> removed{false};

    bool matches(const Notification& notification) const {
        if (!name.empty() && name != notification.name()) return false;
        // The address alone is not enough: once the sender has died, a new object may be allocated
        // at the same address, and expired() keeps it from passing for the old one.
        if (senderKey && (notification.object().get() != senderKey || sender.expired())) return false;
        return true;
    }
};

namespace {
class ObserverToken final : public Object {};
}  // namespace

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    // Held by a shared_ptr because NotificationQueue obtains its centre through sharedAs(), which
    // throws for an object no shared_ptr owns.
    static auto* center = new std::shared_ptr<NotificationCenter>(std::make_shared<NotificationCenter>());
    return **center;
}

void NotificationCenter::addObserver(const ObjectPtr& owner, Handler handler, std::string name,
                                     const ObjectPtr& sender) {
    if (!owner || !handler) return;
    auto entry = std::make_shared<Entry>();
    entry->ownerKey = owner.get();
    entry->owner = owner;
    entry->name = std::move(name);
    entry->senderKey = sender.get();
    entry->sender = sender;
    entry->handler = std::move(handler);
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

ObjectPtr NotificationCenter::addObserver(std::string name, const ObjectPtr& sender,
                                          std::shared_ptr<OperationQueue> queue, Handler block) {
    auto token = std::make_shared<ObserverToken>();
    // Without a block nothing is registered, yet the caller still gets a token, and removing it
    // later simply finds no entry.
    if (!block) return token;
    auto entry = std::make_shared<Entry>();
    entry->ownerKey = token.get();
    entry->owner = token;
    entry->token = token;
    entry->name = std::move(name);
    entry->senderKey = sender.get();
    entry->sender = sender;
    entry->queue = std::move(queue);
    entry->handler = std::move(block);
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    return token;
}

void NotificationCenter::removeObserver(const Object* observer) { removeObserver(observer, {}, nullptr); }

void NotificationCenter::removeObserver(const Object* observer, std::string_view name, const Object* sender) {
    if (!observer) return;
    // Declared before the lock guard and so destroyed after it: freeing a handler can run
    // destructors of what it captured, and one that calls back into the centre would deadlock on
    // the mutex.
    std::vector<std::shared_ptr<Entry>> removed;  // released after the lock
    std::lock_guard lock(mutex_);
    auto keep = std::stable_partition(entries_.begin(), entries_.end(), [&](const std::shared_ptr<Entry>& entry) {
        // Compares raw addresses, so an owner can still remove itself from its destructor, when
        // its weak pointers have already expired.
        return !(entry->ownerKey == observer && (name.empty() || entry->name == name) &&
                 (!sender || entry->senderKey == sender));
    });
    for (auto it = keep; it != entries_.end(); ++it) {
        (*it)->removed.store(true);
        removed.push_back(std::move(*it));
    }
    entries_.erase(keep, entries_.end());
}

void NotificationCenter::post(std::string name, const ObjectPtr& object, Value userInfo) {
    post(std::make_shared<Notification>(std::move(name), object, std::move(userInfo)));
}

void NotificationCenter::post(const NotificationPtr& notification) {
    if (!notification) return;
    std::vector<std::shared_ptr<Entry>> matching;
    // Entries of dead owners are swept out here on every post, whatever its name, and are released
    // only once the lock is gone.
    std::vector<std::shared_ptr<Entry>> gone;
    {
        std::lock_guard lock(mutex_);
        auto keep = std::stable_partition(entries_.begin(), entries_.end(),
                                          [](const std::shared_ptr<Entry>& entry) { return !entry->owner.expired(); });
        gone.assign(std::make_move_iterator(keep), std::make_move_iterator(entries_.end()));
        entries_.erase(keep, entries_.end());
        for (const auto& entry : entries_) {
            if (entry->matches(*notification)) matching.push_back(entry);
        }
    }
    for (const auto& entry : matching) {
        // An observer removed by an earlier one, or whose owner went meanwhile, is skipped.
        if (entry->removed.load()) continue;
        // The strong reference keeps the owner alive until its handler returns, even if another
        // thread drops the last one meanwhile.
        auto owner = entry->owner.lock();
        if (!owner) continue;
        if (!entry->queue || entry->queue->isCurrent()) {
            entry->handler(*notification);
            continue;
        }
        // The operation shares the entry and the notification, so both outlive this call; the flag
        // is read again because the observer may be removed while the operation waits.
        entry->queue->addOperation([entry, notification] {
            if (!entry->removed.load()) entry->handler(*notification);
        });
    }
}

}  // namespace base
