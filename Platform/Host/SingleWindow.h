#pragma once
// One window per program and home, as desktop programs keep: the first windowed start owns a name
// on the session bus made of the program and its home (and holds a lock in the home, for a
// session without a bus); a second start asks the owner to bring its window to the front and
// leaves. Main thread; the bus is served on a thread of its own.

#include <functional>
#include <memory>
#include <string>

namespace host {

class SingleWindow {
public:
    enum class Claim {
        // This start is the first: it opens the window.
        First,
        // Another start's window was asked to come to the front.
        RaisedOther,
        // Another start holds the home (no bus to reach it by).
        HeldByAnother,
    };

    // The bus address: empty for the session bus of the environment.
    SingleWindow(std::string program, std::string home, std::string busAddress = {});
    ~SingleWindow();
    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

    Claim claim();
    // What the first start does when a later one asks for its window; called on the main thread.
    void setRaiseHandler(std::function<void()> handler);

    // "com.orvenda.<program>.Window.h<hash of the home's path>".
    static std::string busNameFor(const std::string& program, const std::string& home);

private:
    struct Bus;
    std::string program_;
    std::string home_;
    std::string busAddress_;
    std::unique_ptr<Bus> bus_;
    std::shared_ptr<std::function<void()>> raise_;
    int lock_ = -1;
};

}  // namespace host
