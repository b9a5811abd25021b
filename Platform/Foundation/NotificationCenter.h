#pragma once
// Notifications by name and sender. Posting is synchronous: every matching observer has run when
// post() returns, except block observers on another queue, which are queued there. Observers belong to an owner held
// weakly (skipped once the owner is gone) or are block observers whose token the centre keeps until it is removed.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class OperationQueue;

class Notification : public Object {
public:
    Notification(std::string name, ObjectPtr object = nullptr, Value userInfo = nullptr);

    const std::string& name() const { return name_; }
    // The sender.
    const ObjectPtr& object() const { return object_; }
    const Value& userInfo() const { return userInfo_; }

private:
    std::string name_;
    ObjectPtr object_;
    Value userInfo_;
};
using NotificationPtr = std::shared_ptr<Notification>;

class NotificationCenter : public Object {
public:
    using Handler = std::function<void(const Notification& notification)>;

    NotificationCenter();
    ~NotificationCenter() override;
    static NotificationCenter& defaultCenter();

    // An observer of `owner` (held weakly; the handler should not hold it strongly). An empty name
    // or a missing sender matches any.
    void addObserver(const ObjectPtr& owner, Handler handler, std::string name = {}, const ObjectPtr& sender = nullptr);
    template <typename T>
    void addObserver(const std::shared_ptr<T>& owner, void (T::*method)(const Notification&), std::string name = {},
                     const ObjectPtr& sender = nullptr) {
        std::weak_ptr<T> weak = owner;
        addObserver(
            owner,
            [weak, method](const Notification& notification) {
                if (auto strong = weak.lock()) ((*strong).*method)(notification);
            },
            std::move(name), sender);
    }
    // A block observer. It runs on the posting thread when `queue` is none or is the calling
    // thread's queue, else as an operation added to `queue`. The answer is the token that
    // removeObserver takes.
    ObjectPtr addObserver(std::string name, const ObjectPtr& sender, std::shared_ptr<OperationQueue> queue,
                          Handler block);

    // Removes every registration of an owner or token; or those of one name and/or sender (an empty
    // name or no sender: any).
    void removeObserver(const Object* observer);
    void removeObserver(const Object* observer, std::string_view name, const Object* sender);

    void post(const NotificationPtr& notification);
    void post(std::string name, const ObjectPtr& object = nullptr, Value userInfo = nullptr);

private:
    struct Entry;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace base
