#pragma once
// Where a log line or an issue came from: the symbolised stack, method, line, file and thread.

#include "Quillory/Shared/Model/QLYDataObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qly {

class QLYDebugInfo : public base::Object, public QLYDictionaryConvertable {
public:
    // debugInfoWithStackTrace:method:line:fileName: — the stack as one "\t%s\n" line per frame,
    // the line as "%d" text and the current thread's description as the thread name.
    static std::shared_ptr<QLYDebugInfo> debugInfoWithStackTrace(const std::vector<void*>& stackTrace,
                                                                 std::optional<std::string> method, int line,
                                                                 std::optional<std::string> fileName);
    // A record whose stack trace is a text made elsewhere (a crash log); no method, line or file.
    static std::shared_ptr<QLYDebugInfo> debugInfoWithStackTraceText(std::string stackTrace);

    const std::optional<std::string>& stackTrace() const { return stackTrace_; }
    const std::optional<std::string>& method() const { return method_; }
    const std::optional<std::string>& line() const { return line_; }
    const std::optional<std::string>& fileName() const { return fileName_; }
    const std::optional<std::string>& threadName() const { return threadName_; }

    // "stacktrace", "function", "file", "line", "thread-name", each only when present.
    base::Value dictionaryRepresentation() const override;

private:
    std::optional<std::string> stackTrace_;
    std::optional<std::string> method_;
    std::optional<std::string> line_;
    std::optional<std::string> fileName_;
    std::optional<std::string> threadName_;
};

}  // namespace qly
