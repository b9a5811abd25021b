// The pending local notifications in an app home (the app and the alarm agent both read and write
// the list): any file reads as a list of notifications with acceptable fire dates, which writes
// back and reads again as the same list; what is due between two moments is taken from it once.
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Services/LocalNotification.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::home();
    base::setLogHook([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzing::home().pathFor("Library/LocalNotifications.json");
    auto files = base::FileManager::defaultManager();
    files->createDirectoryAtPath(fuzzing::home().pathFor("Library"), true);
    // Written plainly: the list's own writes sync to disk, which would slow every run down.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    bool dropped = false;
    auto list = sys::readPendingNotifications(path, &dropped);
    for (const auto& notification : list) {
        if (!notification.fireDate || !sys::isAcceptableFireDate(*notification.fireDate)) std::abort();
    }
    if (!list.empty()) {
        if (!sys::writePendingNotifications(path, list)) std::abort();
        bool droppedAgain = false;
        if (sys::readPendingNotifications(path, &droppedAgain) != list || droppedAgain) std::abort();
    }

    // Moments around the first fire date, and far ones.
    double first = list.empty() ? 0 : list.front().fireDate->timeIntervalSince1970();
    for (double after : {first - 3600.5, first, first + 59.0, 0.0, sys::LatestFireDate - 1.0}) {
        base::Date from(after), to(after + 7200);
        auto due = sys::takeDueNotifications(list, from, to);
        if (due.due.size() > list.size() || due.kept.size() > list.size()) std::abort();
        for (const auto& notification : due.due) {
            auto next = notification.nextFireDateAfter(from);
            if (!next || !(*next > from) || !(*next <= to)) std::abort();
        }
        if (auto earliest = sys::earliestFiring(list, from); earliest && !(*earliest > from)) std::abort();
    }
    files->removeItemAtPath(path);
    files->removeItemAtPath(sys::damagedNotificationsPath(path));
    return 0;
}
