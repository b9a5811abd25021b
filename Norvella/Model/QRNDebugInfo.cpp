/*
 * Keeps a record's stack and call site and writes them as a dictionary or directly as JSON. The
 * factory that takes return addresses gets its Site, with the JSON fields ready made, from a small
 * per-thread cache, so repeated logging from one place shares one object. The stack's text is made
 * by the first reader that needs it and then kept. appendJSONRepresentation writes an address
 * stack without making that text, so a field added to one output form has to be added to the
 * other.
 */
#include "Norvella/Model/QRNDebugInfo.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/JSONWriting.h"
#include "Platform/Foundation/Thread.h"

#include <cstdint>
#include <string_view>

namespace qrn {

// Never changed once built and shared as const, so records on different threads can read one Site
// without a lock.
struct QRNDebugInfo::Site {
    Site(std::optional<std::string> method, std::optional<std::string> fileName, long line,
         std::optional<std::string> threadName)
        : method(std::move(method)),
          fileName(std::move(fileName)),
          lineNumber(line == 0 ? std::nullopt : std::optional(std::to_string(line))),  // "%ld" without the formatter
          threadName(std::move(threadName)),
          line(line) {
        using namespace std::string_view_literals;
        auto field = [&](std::string_view key, const std::optional<std::string>& value) {
            if (!value) return;
            json += key;
            base::appendJSONString(json, *value);
        };
        // The parameters with these names were moved from in the initializer list, so this-> is
        // needed to reach the members that now hold the texts.
        field(",\"function\":"sv, this->method);
        field(",\"file\":"sv, this->fileName);
        field(",\"line\":"sv, lineNumber);
        field(",\"thread-name\":"sv, this->threadName);
    }

    std::optional<std::string> method, fileName, lineNumber, threadName;
    long line;
    // Each field present as `,"key":"text"`, as the JSON writes them after the stack.
    std::string json;
};

namespace {

bool sameText(const std::optional<std::string>& kept, std::optional<std::string_view> given) {
    // Absent matches only absent: an empty text and no text are different sites.
    return kept ? given && *given == *kept : !given;
}

std::optional<std::string> textOf(std::optional<std::string_view> view) {
    return view ? std::optional<std::string>(std::in_place, *view) : std::nullopt;
}

}  // namespace

// The sites this thread logged from lately, under its current description: a thread logs under
// one name nearly always and from a few places again and again, and making their texts costs more
// than the rest of the debug information.
class QRNDebugInfo::ThreadSites {
public:
    std::shared_ptr<const Site> site(std::optional<std::string_view> method, long line,
                                     std::optional<std::string_view> fileName) {
        const auto thread = base::Thread::current();
        const std::uint64_t changes = thread->nameChanges();
        // A thread object's address can be reused after it is freed, so the number is compared as
        // well. On the first call thread_ is still null, which forces the description to be read.
        if (thread_ != thread.get() || number_ != thread->number() || nameChanges_ != changes) {
            // Read after the count: a rename in between makes the next record read it again.
            description_ = thread->description();
            thread_ = thread.get();
            number_ = thread->number();
            nameChanges_ = changes;
            // The kept sites have the old description in their JSON, so they can't be reused.
            // Records that already share one keep it alive with the old name.
            for (auto& kept : recent_) kept.reset();
        }
        // The line is compared first because it is the cheapest test, and a hit copies no text.
        for (const auto& kept : recent_)
            if (kept && kept->line == line && sameText(kept->method, method) && sameText(kept->fileName, fileName))
                return kept;
        auto made = std::make_shared<const Site>(textOf(method), textOf(fileName), line, description_);
        // Slots are filled in turn, whatever was used last: sites A to D take slots 0 to 3, and a
        // fifth replaces A in slot 0.
        recent_[next_++ % RecentCount] = made;
        return made;
    }

    static ThreadSites& current() {
        // Each thread has its own cache, so neither lookup nor replacement needs a lock.
        thread_local ThreadSites sites;
        return sites;
    }

private:
    static constexpr size_t RecentCount = 4;
    const base::Thread* thread_ = nullptr;
    long number_ = 0;
    std::uint64_t nameChanges_ = 0;
    std::string description_;
    std::shared_ptr<const Site> recent_[RecentCount];
    size_t next_ = 0;
};

std::shared_ptr<QRNDebugInfo> QRNDebugInfo::infoWithStackTrace(std::vector<void*> returnAddresses,
                                                               std::optional<std::string_view> method, long line,
                                                               std::optional<std::string_view> fileName) {
    // Has to run on the thread that logs, since site() takes the current thread's description.
    // Private lets make_shared use a public constructor that code outside the class can't readily
    // call.
    return std::make_shared<QRNDebugInfo>(Private(), std::move(returnAddresses),
                                          ThreadSites::current().site(method, line, fileName));
}

std::shared_ptr<QRNDebugInfo> QRNDebugInfo::infoWithStackTrace(std::optional<std::string> stackTrace) {
    return std::make_shared<QRNDebugInfo>(std::move(stackTrace));
}

QRNDebugInfo::QRNDebugInfo(std::optional<std::string> stackTrace)
    : QRNDebugInfo(std::move(stackTrace), std::nullopt, std::nullopt, 0, std::nullopt) {}

// The public constructors build a Site of their own and take the thread name as given, without the
// cache.
QRNDebugInfo::QRNDebugInfo(std::optional<std::string> stackTrace, std::optional<std::string> method,
                           std::optional<std::string> fileName, long line, std::optional<std::string> threadName)
    : stackTrace_(std::move(stackTrace)),
      site_(std::make_shared<const Site>(std::move(method), std::move(fileName), line, std::move(threadName))) {}

QRNDebugInfo::QRNDebugInfo(std::vector<void*> returnAddresses, std::optional<std::string> method,
                           std::optional<std::string> fileName, long line, std::optional<std::string> threadName)
    : returnAddresses_(std::move(returnAddresses)),
      site_(std::make_shared<const Site>(std::move(method), std::move(fileName), line, std::move(threadName))) {}

QRNDebugInfo::QRNDebugInfo(Private, std::vector<void*> returnAddresses, std::shared_ptr<const Site> site)
    : returnAddresses_(std::move(returnAddresses)), site_(std::move(site)) {}

const std::optional<std::string>& QRNDebugInfo::method() const { return site_->method; }
const std::optional<std::string>& QRNDebugInfo::fileName() const { return site_->fileName; }
const std::optional<std::string>& QRNDebugInfo::lineNumber() const { return site_->lineNumber; }
const std::optional<std::string>& QRNDebugInfo::threadName() const { return site_->threadName; }

std::optional<std::string> QRNDebugInfo::stackTrace() const { return symbolisedStackTrace(); }

const std::optional<std::string>& QRNDebugInfo::symbolisedStackTrace() const {
    // A stack given as text, or not given at all, is never written after construction, so it needs
    // no synchronisation.
    if (!returnAddresses_) return stackTrace_;
    // Concurrent readers wait here for the first one. If symbolising throws, the flag stays unset
    // and the next reader tries again; stackTrace_ is assigned last, so it never holds half a
    // text.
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
    if (site_->method) dictionary["function"] = *site_->method;
    if (site_->fileName) dictionary["file"] = *site_->fileName;
    if (site_->lineNumber) dictionary["line"] = *site_->lineNumber;
    if (site_->threadName) dictionary["thread-name"] = *site_->threadName;
    return dictionary;
}

bool QRNDebugInfo::appendJSONRepresentation(std::string& out) const {
    using namespace std::string_view_literals;
    // The caller's buffer may already hold text, so this object's start is remembered for the undo
    // and for placing the brace.
    const size_t mark = out.size();
    bool stack = true;
    if (returnAddresses_) {
        out += "{\"stacktrace\":"sv;
        // Straight from each address's escaped line: the joined text is never made or escaped.
        if (!base::appendCallStackJSON(out, *returnAddresses_, "\t", "\n")) {
            // Cuts off the key and whatever part of the stack was already appended.
            out.resize(mark);
            return false;
        }
    } else if (const auto& text = symbolisedStackTrace()) {
        out += "{\"stacktrace\":"sv;
        base::appendJSONString(out, *text);
    } else {
        stack = false;
    }
    const std::string& fields = site_->json;
    // The prepared fields start with a comma, which fits directly after a stack. Without a stack
    // that comma sits at mark and is overwritten: ,"line":"12" becomes {"line":"12" and the brace
    // below closes it. With neither stack nor fields the result is {}.
    if (stack)
        out += fields;
    else if (fields.empty())
        out += '{';
    else
        out.append(fields).at(mark) = '{';  // the first field's comma opens the object
    out += '}';
    return true;
}

}  // namespace qrn
