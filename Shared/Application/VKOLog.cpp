/*
 * Sends each line to the current sink, or to the platform log when none is set, with one mutex
 * guarding the sink pointer.
 */
#include "Shared/Application/VKOLog.h"

#include "Platform/Foundation/Log.h"

#include <memory>
#include <mutex>

namespace vko {

namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<LogSink>& currentSink() {
    static auto& sink = *new std::shared_ptr<LogSink>;  // never destroyed: threads read it while the process quits
    return sink;
}

}  // namespace

void setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    currentSink() = sink ? std::make_shared<LogSink>(std::move(sink)) : nullptr;
}

void logLine(const std::string& message, const char* file, int line, const char* function) {
    std::shared_ptr<LogSink> sink;
    {
        std::lock_guard lock(sinkMutex());
        // Copied under the lock but called outside it, so a sink may log or be replaced meanwhile
        // without a deadlock or a dangling call.
        sink = currentSink();
    }
    if (sink) {
        (*sink)(message, file, line, function);
    } else {
        base::logDebug(message);
    }
}

}  // namespace vko
