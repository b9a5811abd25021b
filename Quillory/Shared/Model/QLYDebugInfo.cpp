/*
 * Collects the origin of an event into optional texts and turns those that are set into a
 * dictionary, which log and issue records nest under "debug_info". One factory symbolises raw
 * addresses and notes the current thread; the other takes a finished text and leaves the rest
 * unset. Both fill the private fields directly, as the class has no setters.
 */
#include "Quillory/Shared/Model/QLYDebugInfo.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Thread.h"

namespace qly {

std::shared_ptr<QLYDebugInfo> QLYDebugInfo::debugInfoWithStackTrace(const std::vector<void*>& stackTrace,
                                                                    std::optional<std::string> method, int line,
                                                                    std::optional<std::string> fileName) {
    auto info = std::make_shared<QLYDebugInfo>();
    std::string frames;
    // With no frames the text is empty but still set, so "stacktrace" is written as an empty
    // string rather than left out.
    for (const auto& frame : base::symbolicateCallStack(stackTrace)) frames += base::format("\t%s\n", frame);
    info->stackTrace_ = std::move(frames);
    info->method_ = std::move(method);
    info->line_ = base::format("%d", line);
    info->fileName_ = std::move(fileName);
    // This names the thread that runs the factory, so call it on the thread where the event
    // happened.
    info->threadName_ = base::Thread::current()->description();
    return info;
}

std::shared_ptr<QLYDebugInfo> QLYDebugInfo::debugInfoWithStackTraceText(std::string stackTrace) {
    auto info = std::make_shared<QLYDebugInfo>();
    info->stackTrace_ = std::move(stackTrace);
    return info;
}

base::Value QLYDebugInfo::dictionaryRepresentation() const {
    base::Value dictionary = base::Value::object();
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {{"stacktrace", &stackTrace_},
                                                                                {"function", &method_},
                                                                                {"file", &fileName_},
                                                                                {"line", &line_},
                                                                                {"thread-name", &threadName_}};
    for (const auto& [key, value] : fields)
        if (*value) dictionary[key] = **value;
    return dictionary;
}

}  // namespace qly
