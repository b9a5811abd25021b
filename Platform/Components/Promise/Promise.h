#pragma once
// Promises: a value that arrives later, or a reason why it never will.
//
// A Promise<T> is a cheap handle on shared state: copy it freely. It starts pending and settles
// once, fulfilled with a value or rejected with a reason; the first settlement wins and later
// ones do nothing, from any thread.
//
// Continuations: `then` runs its handlers on the facility's background queue (a concurrent global
// queue), `thenOnMain` on the main thread (through the main queue, so the main run loop must run),
// `thenOnSettlingWorker` on the background thread that settles the promise, when one does.
// Each yields a new promise:
// - a success handler may answer a value (the new promise is fulfilled with it), a Promise<U>
//   (the new promise follows it) or nothing (Promise<Void>);
// - a failure handler gets the reason; answering a value (or nothing, for a default value)
//   recovers: the new promise is fulfilled. Answering a rejected promise passes a failure on;
// - a step without a failure handler passes a rejection on to the next step untouched.
// Handlers run once, never on the thread that attaches them while it is attaching.
//
// A value is kept once: each step of a chain reads the value it was settled with, and a promise
// that follows another, or passes its value on, shares it (a large document is never copied on the
// way through); only `value()` and `join` (once per value) copy it.
//
// `join` settles when every promise given has settled.

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Thread.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace promise {

// The value of a promise that only tells that something ended.
using Void = std::monostate;

inline constexpr const char* ErrorDomain = "OrvendaPromiseErrorDomain";
// The code of the error that stands for a rejection without an error object.
inline constexpr long RejectedWithoutReasonCode = 1;

// Why a promise was rejected: a platform error, a text, or nothing at all.
class Reason {
public:
    Reason() = default;
    Reason(base::ErrorPtr error);  // NOLINT: a reason is naturally made from an error
    Reason(std::string text);      // NOLINT
    Reason(const char* text);      // NOLINT

    bool isNone() const { return !error_ && !text_; }
    const base::ErrorPtr& error() const { return error_; }
    const std::optional<std::string>& text() const { return text_; }

    // What "%@" prints: the error's description, the text, or "(null)" for no reason.
    std::string description() const;
    // What a user is shown: the error's localized description, the text, or the facility's
    // generic sentence for a failure without an error object.
    std::string localizedDescription() const;
    // The reason as an error object: the error itself, or one of ErrorDomain carrying the text.
    base::ErrorPtr asError() const;

private:
    base::ErrorPtr error_;
    std::optional<std::string> text_;
};

template <typename T>
class Promise;

// The queue of `then` handlers.
base::dispatch::QueuePtr backgroundQueue();

namespace detail {

template <typename T>
struct IsPromise : std::false_type {};
template <typename T>
struct IsPromise<Promise<T>> : std::true_type {};

// The value type of the promise a handler's answer makes: R itself, the U of a Promise<U>, or
// Void for a handler that answers nothing.
template <typename R>
struct ChainedValue {
    using type = std::decay_t<R>;
};
template <>
struct ChainedValue<void> {
    using type = Void;
};
template <typename U>
struct ChainedValue<Promise<U>> {
    using type = U;
};
// A literal answered by a handler ("OK") makes a promise of text.
template <>
struct ChainedValue<const char*> {
    using type = std::string;
};
template <>
struct ChainedValue<char*> {
    using type = std::string;
};

template <typename F, typename T>
decltype(auto) callSuccess(F& handler, const T& value) {
    if constexpr (std::is_invocable_v<F&, const T&>) {
        return handler(value);
    } else {
        static_assert(std::is_invocable_v<F&>, "a success handler takes the value, or nothing");
        return handler();
    }
}

template <typename F, typename T>
using SuccessResult = decltype(callSuccess(std::declval<F&>(), std::declval<const T&>()));

template <typename F, typename T>
struct ChainedValueOf {
    using Result = SuccessResult<F, T>;
    using type =
        typename ChainedValue<std::conditional_t<std::is_void_v<Result>, void, std::remove_cvref_t<Result>>>::type;
};

}  // namespace detail

template <typename T>
class Promise {
    static_assert(!std::is_void_v<T>, "use Promise<Void>");
    static_assert(!std::is_reference_v<T>, "a promise holds its value");

public:
    using ValueType = T;

    // A pending promise.
    Promise() : state_(std::make_shared<State>()) {}
    static Promise pending() { return Promise(); }
    static Promise fulfilled(T value) {
        Promise p;
        p.fulfil(std::move(value));
        return p;
    }
    static Promise rejected(Reason reason) {
        Promise p;
        p.reject(std::move(reason));
        return p;
    }

    // Any thread; the first settlement wins.
    void fulfil(T value) const { settle(std::make_shared<const T>(std::move(value)), Reason(), true); }
    void reject(Reason reason) const { settle(nullptr, std::move(reason), false); }

    bool isPending() const { return status() == Status::Pending; }
    bool isFulfilled() const { return status() == Status::Fulfilled; }
    bool isRejected() const { return status() == Status::Rejected; }
    // A copy of the value, once fulfilled.
    std::optional<T> value() const {
        auto shared = sharedValue();
        if (!shared) return std::nullopt;
        return *shared;
    }
    std::optional<Reason> reason() const {
        std::lock_guard lock(state_->mutex);
        if (state_->status != Status::Rejected) return std::nullopt;
        return state_->reason;
    }

    // Continuations on the background queue.
    template <typename F>
    auto then(F onFulfilled) const {
        return chain(backgroundQueue(), std::move(onFulfilled), nullptr);
    }
    template <typename F, typename R>
    auto then(F onFulfilled, R onRejected) const {
        return chain(backgroundQueue(), std::move(onFulfilled), std::move(onRejected));
    }
    // As `then`, but run on the thread that settles this promise when that is a background one (an
    // answer's worker, with nothing more to do) instead of being handed to another worker. Settled
    // already, or on the main thread, the handler goes to the background queue as with `then`.
    // Only for a short step that may run where its settler is, behind the settler's own work.
    template <typename F>
    auto thenOnSettlingWorker(F onFulfilled) const {
        return chain(backgroundQueue(), std::move(onFulfilled), nullptr, true);
    }
    // The same, bound to the main thread.
    template <typename F>
    auto thenOnMain(F onFulfilled) const {
        return chain(base::dispatch::mainQueue(), std::move(onFulfilled), nullptr);
    }
    template <typename F, typename R>
    auto thenOnMain(F onFulfilled, R onRejected) const {
        return chain(base::dispatch::mainQueue(), std::move(onFulfilled), std::move(onRejected));
    }
    // A failure handler alone; a fulfilment passes through with its value.
    template <typename R>
    Promise<T> recover(R onRejected) const {
        return chain(backgroundQueue(), nullptr, std::move(onRejected));
    }
    template <typename R>
    Promise<T> recoverOnMain(R onRejected) const {
        return chain(base::dispatch::mainQueue(), nullptr, std::move(onRejected));
    }

    // Calls `observer` with this promise on the thread that settles it (at once when it is already
    // settled). For building joins and adapters; handlers of the app use then/thenOnMain.
    void whenSettled(std::function<void(const Promise&)> observer) const {
        std::unique_lock lock(state_->mutex);
        if (state_->status == Status::Pending) {
            state_->observers.push_back(std::move(observer));
            return;
        }
        lock.unlock();
        observer(*this);
    }

    // Whether two handles share one promise.
    bool operator==(const Promise& other) const { return state_ == other.state_; }

private:
    enum class Status { Pending, Fulfilled, Rejected };
    struct State {
        std::mutex mutex;
        Status status = Status::Pending;
        std::shared_ptr<const T> value;
        Reason reason;
        std::vector<std::function<void(const Promise&)>> observers;
    };

    Status status() const {
        std::lock_guard lock(state_->mutex);
        return state_->status;
    }

    std::shared_ptr<const T> sharedValue() const {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }
    void fulfilShared(std::shared_ptr<const T> value) const { settle(std::move(value), Reason(), true); }

    void settle(std::shared_ptr<const T> value, Reason reason, bool fulfilled) const {
        std::vector<std::function<void(const Promise&)>> observers;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status != Status::Pending) return;
            state_->status = fulfilled ? Status::Fulfilled : Status::Rejected;
            state_->value = std::move(value);
            state_->reason = std::move(reason);
            observers.swap(state_->observers);
        }
        for (auto& observer : observers) observer(*this);
    }

    // Settles `target` from a handler's answer.
    template <typename U, typename A>
    static void deliver(const Promise<U>& target, A&& answer) {
        if constexpr (detail::IsPromise<std::decay_t<A>>::value) {
            answer.whenSettled([target](const Promise<U>& settled) {
                if (settled.isFulfilled()) {
                    target.fulfilShared(settled.sharedValue());
                } else {
                    target.reject(*settled.reason());
                }
            });
        } else {
            target.fulfil(U(std::forward<A>(answer)));
        }
    }

    template <typename U, typename H, typename... Args>
    static void run(const Promise<U>& target, H& handler, Args&&... args) {
        using Answer = decltype(handler(std::forward<Args>(args)...));
        if constexpr (std::is_void_v<Answer>) {
            handler(std::forward<Args>(args)...);
            static_assert(std::is_default_constructible_v<U>,
                          "a handler that answers nothing needs a value type with a default");
            target.fulfil(U{});
        } else {
            deliver(target, handler(std::forward<Args>(args)...));
        }
    }

    template <typename F, typename R>
    auto chain(base::dispatch::QueuePtr queue, F onFulfilled, R onRejected, bool onSettlingWorker = false) const {
        constexpr bool hasSuccess = !std::is_same_v<F, std::nullptr_t>;
        constexpr bool hasFailure = !std::is_same_v<R, std::nullptr_t>;
        using U = typename std::conditional_t<hasSuccess, detail::ChainedValueOf<F, T>, std::type_identity<T>>::type;
        Promise<U> next;
        // The handlers live in one shared block so that the continuation can be copied into a
        // std::function even when they are move-only.
        auto handlers = std::make_shared<std::pair<F, R>>(std::move(onFulfilled), std::move(onRejected));
        // Set once whenSettled has returned: a settlement before that is the attaching thread's.
        auto attached = onSettlingWorker ? std::make_shared<std::atomic<bool>>(false) : nullptr;
        whenSettled([queue = std::move(queue), handlers, next, attached](const Promise& settled) {
            auto work = [handlers, next, settled] {
                if (settled.isFulfilled()) {
                    if constexpr (hasSuccess) {
                        auto call = [&handlers](const T& value) -> decltype(auto) {
                            return detail::callSuccess(handlers->first, value);
                        };
                        const auto value = settled.sharedValue();
                        run(next, call, *value);
                    } else {
                        next.fulfilShared(settled.sharedValue());
                    }
                } else {
                    if constexpr (hasFailure) {
                        const Reason reason = *settled.reason();
                        run(next, handlers->second, reason);
                    } else {
                        next.reject(*settled.reason());
                    }
                }
            };
            if (attached && attached->load() && !base::Thread::isMainThread()) {
                work();
            } else {
                base::dispatch::async(queue, std::move(work));
            }
        });
        if (attached) attached->store(true);
        return next;
    }

    template <typename>
    friend class Promise;

    std::shared_ptr<State> state_;
};

// Settles when every promise has settled: fulfilled with their values in the order given when all
// were fulfilled, else rejected with the reason of the first rejected one in that order. An empty
// list is fulfilled at once.
template <typename T>
Promise<std::vector<T>> join(std::vector<Promise<T>> promises) {
    Promise<std::vector<T>> joined;
    if (promises.empty()) {
        joined.fulfil({});
        return joined;
    }
    struct Count {
        std::mutex mutex;
        std::size_t left;
    };
    auto count = std::make_shared<Count>();
    count->left = promises.size();
    auto all = std::make_shared<std::vector<Promise<T>>>(promises);
    for (const auto& promise : promises) {
        promise.whenSettled([count, all, joined](const Promise<T>&) {
            {
                std::lock_guard lock(count->mutex);
                if (--count->left != 0) return;
            }
            std::vector<T> values;
            values.reserve(all->size());
            for (const auto& settled : *all) {
                if (settled.isRejected()) {
                    joined.reject(*settled.reason());
                    return;
                }
                values.push_back(*settled.value());
            }
            joined.fulfil(std::move(values));
        });
    }
    return joined;
}

}  // namespace promise
