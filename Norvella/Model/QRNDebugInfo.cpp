#include "Norvella/Model/QRNDebugInfo.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/JSONWriting.h"
#include "Platform/Foundation/Thread.h"

#include <cstdint>
#include <string_view>

namespace qrn {

namespace {

std::optional<std::string> lineText(long line) {
    if (line == 0) return std::nullopt;
    return std::to_string(line);  // the text "%ld" makes, without the formatter
}

// The text of the fields after the stack this thread wrote last: one call site logs with the same
// function, file, line and thread every time.
struct LastFieldsJSON {
    std::optional<std::string> method, fileName, lineNumber, threadName;
    std::string json;
    bool valid = false;
};

LastFieldsJSON& lastFieldsJSON() {
    thread_local LastFieldsJSON last;
    return last;
}

// The current thread's description, made again only when its name changed: a thread logs under
// one name nearly always, and making the text costs more than the rest of the debug information.
std::string currentThreadDescription() {
    struct Described {
        const base::Thread* thread = nullptr;
        long number = 0;
        std::uint64_t nameChanges = 0;
        std::string description;
    };
    thread_local Described last;
    const auto thread = base::Thread::current();
    const std::uint64_t changes = thread->nameChanges();
    if (last.thread != thread.get() || last.number != thread->number() || last.nameChanges != changes) {
        // Read after the count: a rename in between makes the next record read it again.
        last.description = thread->description();
        last.thread = thread.get();
        last.number = thread->number();
        last.nameChanges = changes;
    }
    return last.description;
}

}  // namespace

std::shared_ptr<QRNDebugInfo> QRNDebugInfo::infoWithStackTrace(std::vector<void*> returnAddresses,
                                                               std::optional<std::string> method, long line,
                                                               std::optional<std::string> fileName) {
    return std::make_shared<QRNDebugInfo>(std::move(returnAddresses), std::move(method), std::move(fileName), line,
                                          currentThreadDescription());
}

std::shared_ptr<QRNDebugInfo> QRNDebugInfo::infoWithStackTrace(std::optional<std::string> stackTrace) {
    return std::make_shared<QRNDebugInfo>(std::move(stackTrace));
}

QRNDebugInfo::QRNDebugInfo(std::optional<std::string> stackTrace) : stackTrace_(std::move(stackTrace)) {}

QRNDebugInfo::QRNDebugInfo(std::optional<std::string> stackTrace, std::optional<std::string> method,
                           std::optional<std::string> fileName, long line, std::optional<std::string> threadName)
    : stackTrace_(std::move(stackTrace)),
      method_(std::move(method)),
      fileName_(std::move(fileName)),
      lineNumber_(lineText(line)),
      threadName_(std::move(threadName)) {}

QRNDebugInfo::QRNDebugInfo(std::vector<void*> returnAddresses, std::optional<std::string> method,
                           std::optional<std::string> fileName, long line, std::optional<std::string> threadName)
    : returnAddresses_(std::move(returnAddresses)),
      method_(std::move(method)),
      fileName_(std::move(fileName)),
      lineNumber_(lineText(line)),
      threadName_(std::move(threadName)) {}

std::optional<std::string> QRNDebugInfo::stackTrace() const { return symbolisedStackTrace(); }

const std::optional<std::string>& QRNDebugInfo::symbolisedStackTrace() const {
    if (!returnAddresses_) return stackTrace_;
    std::call_once(symbolised_, [this] {
        std::string text;
        for (const auto& frame : base::symbolicateCallStack(*returnAddresses_)) {
            text += '\t';
            text += frame;
            text += '\n';
        }
        stackTrace_ = std::move(text);
    });
    return stackTrace_;
}

base::Value QRNDebugInfo::dictionaryRepresentation() const {
    base::Value dictionary = base::Value::object();
    if (const auto& stack = symbolisedStackTrace()) dictionary["stacktrace"] = *stack;
    if (method_) dictionary["function"] = *method_;
    if (fileName_) dictionary["file"] = *fileName_;
    if (lineNumber_) dictionary["line"] = *lineNumber_;
    if (threadName_) dictionary["thread-name"] = *threadName_;
    return dictionary;
}

bool QRNDebugInfo::appendJSONRepresentation(std::string& out) const {
    using namespace std::string_view_literals;
    const size_t mark = out.size();
    bool ok = true;
    char separator = '{';
    auto field = [&](std::string_view key, const std::optional<std::string>& value) {
        if (!value || !ok) return;
        out += separator;
        separator = ',';
        out += key;
        ok = base::appendJSONString(out, *value);
    };
    if (returnAddresses_) {
        out += separator;
        separator = ',';
        out += "\"stacktrace\":"sv;
        // Straight from each address's escaped line: the joined text is never made or escaped.
        ok = base::appendCallStackJSON(out, *returnAddresses_, "\t", "\n");
    } else {
        field("\"stacktrace\":"sv, symbolisedStackTrace());
    }
    auto& fields = lastFieldsJSON();
    if (separator == ',' && fields.valid && fields.method == method_ && fields.fileName == fileName_ &&
        fields.lineNumber == lineNumber_ && fields.threadName == threadName_) {
        out += fields.json;
    } else {
        const size_t start = out.size();
        const char before = separator;
        field("\"function\":"sv, method_);
        field("\"file\":"sv, fileName_);
        field("\"line\":"sv, lineNumber_);
        field("\"thread-name\":"sv, threadName_);
        // Kept only as written after the stack, where each field begins with a comma.
        fields.valid = ok && before == ',';
        if (fields.valid) {
            fields.method = method_;
            fields.fileName = fileName_;
            fields.lineNumber = lineNumber_;
            fields.threadName = threadName_;
            fields.json.assign(out, start, std::string::npos);
        }
    }
    if (separator == '{') out += '{';
    out += '}';
    if (!ok) out.resize(mark);
    return ok;
}

}  // namespace qrn
