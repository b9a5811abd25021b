// How long one thread takes to read an answer from outside, for answers of up to 16 MB made to be
// hard to read: as a QA answer of each SDK edition (parsed, checked, and masked for the debug line),
// as the console's metrics document (parsed, then through a promise chain as the performance
// screen's), and as a console feed (the XML element reader). Each read should stay under 1 s.
//
//   answer_reading            every case, with its time (the slowest of 3 reads)
//   answer_reading CASE       that case once, for a memory measurement (/usr/bin/time -v)

#include "Norvella/Services/Network/QRNMAPIResponse.h"
#include "Platform/Components/Promise/Promise.h"
#include "Platform/Components/XML/Element.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLResponse.h"
#include "Platform/Foundation/Value.h"
#include "Quillory/Shared/Services/Network/QLYMAPIResponse.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t Budget = 16u << 20;

// Two bytes a level: depth 3 gives "[[[]]]", and a depth of Budget / 2 fills the budget exactly.
std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Six bytes a level around one innermost string of `bytes` characters: depth 2 with 1 byte gives
// {"a":{"a":"x"}}.
std::string nestedObjects(size_t depth, size_t bytes = 0) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "{\"a\":";
    text += '"' + std::string(bytes, 'x') + '"';
    return text + std::string(depth, '}');
}

// {"status":"OK","key0":0,...} of about `bytes`.
std::string wideObject(size_t bytes) {
    std::string text = "{\"status\":\"OK\"";
    // Stops 32 bytes short to leave room for the last member and the brace; a member with a
    // six-digit number takes 19 bytes. The subtraction is unsigned, so `bytes` must be at least
    // 32.
    for (size_t i = 0; text.size() < bytes - 32; ++i) text += ",\"key" + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

// Sized by the number of keys instead of bytes; the status member comes on top of them.
std::string wideKeys(size_t keys) {
    std::string text = "{\"status\":\"OK\"";
    for (size_t i = 0; i < keys; ++i) text += ",\"key" + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

// The text around the string takes 25 bytes, so the result is 15 bytes under `bytes`, which must
// be at least 40.
std::string longText(size_t bytes) { return "{\"status\":\"OK\",\"text\":\"" + std::string(bytes - 40, 'x') + "\"}"; }

std::string manyRecords(size_t bytes) {
    std::string text = "{\"status\":\"OK\",\"records\":[";
    for (size_t i = 0; text.size() < bytes - 128; ++i)
        text += "{\"id\":" + std::to_string(i) + ",\"session_key\":\"k\",\"v\":[1,2.5,true,null,\"t\"]},";
    // Every record ends in a comma, and the last one becomes the closing bracket. This needs at
    // least one record, so `bytes` must be well above 128.
    text.back() = ']';
    return text + "}";
}

std::string deepAtLimit(size_t bytes) {
    // 500 levels take 500 * 6 = 3000 bytes, so holding back 6000 keeps the whole under `bytes`.
    // The outer object adds one more level of nesting.
    return "{\"status\":\"OK\",\"deep\":" + nestedObjects(500, bytes - 6000) + "}";
}

std::string feed(size_t bytes) {
    std::string text = "<feed xmlns=\"http://www.w3.org/2005/Atom\">";
    for (size_t i = 0; text.size() < bytes - 128; ++i)
        text += "<entry><content><ManagedSystem><State>operating</State><Id>" + std::to_string(i) +
                "</Id></ManagedSystem></content><link rel=\"SELF\" href=\"https://a/" + std::to_string(i) +
                "\"/></entry>";
    return text + "</feed>";
}

std::string manyAttributes(size_t bytes) {
    std::string text = "<feed xmlns=\"http://www.w3.org/2005/Atom\"><x";
    // The number makes each name distinct, as XML refuses an element that repeats an attribute.
    for (size_t i = 0; text.size() < bytes - 32; ++i) text += " a" + std::to_string(i) + "=\"\"";
    return text + "/></feed>";
}

// Seven bytes a level, three to open and four to close, hence the depth of Budget / 7 in the
// table.
std::string deepXML(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "<x>";
    for (size_t i = 0; i < depth; ++i) text += "</x>";
    return text;
}

// One response with status 200 serves both SDK readers, so the body is what differs between their
// cases.
const auto ok = std::make_shared<base::HTTPURLResponse>("https://127.0.0.1/device/messages", 200);

// Each reader answers whether it took the answer as one.
bool newerAnswer(const std::string& body) { return !qrn::QRNMAPIResponse(body, nullptr, ok, true).errorMessage(); }
bool olderAnswer(const std::string& body) { return !qly::QLYMAPIResponse(body, nullptr, ok, true).errorMessage(); }
bool metrics(const std::string& body) {
    auto document = base::parseJSON(body);
    if (!document) return false;
    // The performance screen's chain: a step that follows the fetch, then one that reads it.
    promise::Promise<base::Value> fetched;
    // The chain is built while `fetched` is still pending, so the document has to travel through
    // steps that already wait for it. The second step returns a promise, and the third runs once
    // that one is fulfilled.
    auto shown = promise::Promise<promise::Void>::fulfilled({})
                     .then([fetched] { return fetched; })
                     .then([](const base::Value& value) { return value.size(); });
    std::promise<bool> done;
    shown.whenSettled([&done](const promise::Promise<size_t>& settled) { done.set_value(settled.isFulfilled()); });
    fetched.fulfil(std::move(*document));
    // Blocks until the callback has set the result, which also keeps `done` alive while the
    // callback refers to it.
    return done.get_future().get();
}
bool feedReader(const std::string& body) { return static_cast<bool>(xml::Element::parse(body)); }

// A case holds the recipe for its body, not the body, so listing the cases costs no large
// allocations.
struct Case {
    const char* name;
    std::function<std::string()> make;
    bool (*read)(const std::string&);
};

// Built on the first call and kept. Names are what the command line selects by, and the first
// match wins, so they must stay distinct.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        // The cases.
        {"newer-15000-nested-arrays", [] { return nestedArrays(15000); }, newerAnswer},
        {"older-10000-nested-arrays", [] { return nestedArrays(10000); }, olderAnswer},
        {"metrics-100000-nested-arrays", [] { return nestedArrays(100000); }, metrics},
        {"metrics-100000-keys", [] { return wideKeys(100000); }, metrics},
        {"newer-100000-keys", [] { return wideKeys(100000); }, newerAnswer},
        {"older-100000-keys", [] { return wideKeys(100000); }, olderAnswer},
        // Answers of 16 MB.
        {"newer-16MB-keys", [] { return wideObject(Budget); }, newerAnswer},
        {"older-16MB-keys", [] { return wideObject(Budget); }, olderAnswer},
        {"metrics-16MB-keys", [] { return wideObject(Budget); }, metrics},
        {"newer-16MB-records", [] { return manyRecords(Budget); }, newerAnswer},
        {"older-16MB-records", [] { return manyRecords(Budget); }, olderAnswer},
        {"metrics-16MB-records", [] { return manyRecords(Budget); }, metrics},
        {"newer-16MB-text", [] { return longText(Budget); }, newerAnswer},
        {"older-16MB-text", [] { return longText(Budget); }, olderAnswer},
        {"newer-16MB-500-deep", [] { return deepAtLimit(Budget); }, newerAnswer},
        {"older-16MB-500-deep", [] { return deepAtLimit(Budget); }, olderAnswer},
        {"metrics-16MB-500-deep", [] { return deepAtLimit(Budget); }, metrics},
        {"newer-16MB-nested-arrays", [] { return nestedArrays(Budget / 2); }, newerAnswer},
        {"older-16MB-nested-arrays", [] { return nestedArrays(Budget / 2); }, olderAnswer},
        {"metrics-16MB-nested-arrays", [] { return nestedArrays(Budget / 2); }, metrics},
        {"feed-16MB-entries", [] { return feed(Budget); }, feedReader},
        {"feed-16MB-attributes", [] { return manyAttributes(Budget); }, feedReader},
        {"feed-16MB-nested", [] { return deepXML(Budget / 7); }, feedReader},
    };
    return all;
}

// The body is made beforehand and stays out of the time. Freeing what the reader built is
// included, since a reader hands back just a bool.
double secondsToRead(const Case& c, const std::string& body, bool* read) {
    const auto start = std::chrono::steady_clock::now();
    *read = c.read(body);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // Debug lines off, as in a host that did not turn them on.
    base::setEnvironmentVariable("QRN_DEBUG", "NO");
    base::unsetEnvironmentVariable("QLY_DEBUG");
    if (argc > 1) {
        for (const auto& c : cases()) {
            // Converting the argument to a string makes this compare the characters, not two
            // pointers.
            if (c.name != std::string(argv[1])) continue;
            const std::string body = c.make();
            bool read = false;
            const double seconds = secondsToRead(c, body, &read);
            std::printf("%s: %zu bytes, %s, %.3f s\n", c.name, body.size(), read ? "read" : "refused", seconds);
            // A single case succeeds whether its answer was read or refused and however long it
            // took; the time is printed but not judged.
            return 0;
        }
        std::fprintf(stderr, "no case %s\n", argv[1]);
        return 2;
    }
    bool allInTime = true;
    for (const auto& c : cases()) {
        // Lives for one pass of the loop, so the bodies of two cases are not held in memory
        // together.
        const std::string body = c.make();
        double slowest = 0;
        bool read = false;
        // The worst of three reads counts, so one slow read is enough to miss the limit; `read`
        // keeps the verdict of the last.
        for (int round = 0; round < 3; ++round) slowest = std::max(slowest, secondsToRead(c, body, &read));
        // Exactly 1 s is already too slow. A refusal is held to the same limit as a successful
        // read and is not a failure in itself.
        const bool inTime = slowest < 1.0;
        allInTime = allInTime && inTime;
        std::printf("%-30s %9zu bytes  %-7s  %7.3f s  %s\n", c.name, body.size(), read ? "read" : "refused", slowest,
                    inTime ? "" : "OVER 1 s");
    }
    std::printf(allInTime ? "every answer read in under 1 s\n" : "some answer took 1 s or more\n");
    // The exit status tells a script the outcome: 0 when all were in time, 1 when one was not, and
    // 2 above for an unknown case name.
    return allInTime ? 0 : 1;
}
