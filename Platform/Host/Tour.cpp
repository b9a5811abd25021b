/*
 * Turns a text script into steps and plays them against a headless host. Parsing cuts each line
 * into words, keeps track of which were quoted, and fills one step from them; playing looks up the
 * step's view when it has a label, calls the matching host action and optionally writes a picture.
 * The internal helpers report failure by returning a message, so an empty optional there means
 * success. The public functions add the line number or path to that message and stop at the first
 * failure.
 */
#include "Platform/Host/Tour.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/UIKit/GestureRecognizer.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace host {

namespace {

// The quotes are gone from the text, so the flag is what tells a label "10,20" from the point
// 10,20.
struct Word {
    std::string text;
    bool quoted = false;
};

// The words of a line; a quoted word may hold spaces. False for an unclosed quote.
bool splitWords(const std::string& line, std::vector<Word>* words) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // A quote opens a quoted word only at the word's start, and the closing quote ends the
        // word at once: "a"b gives the two words a and b, while x"y" is one unquoted word with its
        // quotes kept.
        Word word;
        if (line[i] == '"') {
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash makes the next character literal, whatever it is, so an escaped
                // quote does not end the word.
                if (c == '\\' && i < line.size()) c = line[i++];
                word.text.push_back(c);
            }
            if (!closed) return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word.text.push_back(line[i++]);
        }
        words->push_back(std::move(word));
    }
    return true;
}

std::optional<gfx::Point> point(const Word& word) {
    if (word.quoted) return std::nullopt;
    // "160,300" splits into "160" and "300". "160," fails because its second half is empty, and so
    // does "160, 300", whose space has already made two words of it.
    auto comma = word.text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto x = numberFromText(word.text.substr(0, comma));
    auto y = numberFromText(word.text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return gfx::Point{*x, *y};
}

std::optional<unsigned> direction(const std::string& name) {
    if (name == "left") return ui::SwipeGestureRecognizerDirectionLeft;
    if (name == "right") return ui::SwipeGestureRecognizerDirectionRight;
    if (name == "up") return ui::SwipeGestureRecognizerDirectionUp;
    if (name == "down") return ui::SwipeGestureRecognizerDirectionDown;
    return std::nullopt;
}

std::optional<sys::DeviceOrientation> orientation(const std::string& name) {
    if (name == "portrait") return sys::DeviceOrientation::Portrait;
    if (name == "upside-down") return sys::DeviceOrientation::PortraitUpsideDown;
    if (name == "landscape-left") return sys::DeviceOrientation::LandscapeLeft;
    if (name == "landscape-right") return sys::DeviceOrientation::LandscapeRight;
    return std::nullopt;
}

// The step's target (a label or a point) from its first argument; false when it is neither.
bool readTarget(const Word& word, TourStep* step) {
    // A quoted word is a label even when it looks like a point. Exactly one of label and point
    // gets set on success, and perform() tests the label to tell which.
    if (word.quoted) {
        step->label = word.text;
        return true;
    }
    auto p = point(word);
    if (!p) return false;
    step->point = *p;
    return true;
}

// Reads one step from the words of a line; a message for what is wrong.
std::optional<std::string> readStep(const std::vector<Word>& words, TourStep* step) {
    // The caller must pass at least one word; with none, the subtraction below would wrap around.
    const std::string& verb = words[0].text;
    size_t arguments = words.size() - 1;
    // Follows the same convention as readStep() itself: a message for a bad target, nothing when
    // the step now has one.
    auto target = [&]() -> std::optional<std::string> {
        if (arguments < 1 || !readTarget(words[1], step)) return verb + " needs a \"label\" or a point X,Y";
        return std::nullopt;
    };
    if (verb == "tap") {
        step->kind = TourStep::Kind::Tap;
        if (auto wrong = target()) return wrong;
        if (arguments != 1) return std::string("tap takes one target");
    } else if (verb == "long-press") {
        step->kind = TourStep::Kind::LongPress;
        if (auto wrong = target()) return wrong;
        // The default goes in first and a second argument overrides it. A missing target was
        // already refused above, so the last branch only meets too many arguments.
        step->seconds = 1.0;
        if (arguments == 2) {
            auto n = numberFromText(words[2].text);
            if (!n || *n <= 0 || words[2].quoted) return "bad duration: " + words[2].text;
            step->seconds = *n;
        } else if (arguments != 1) {
            return std::string("long-press takes a target and a duration");
        }
    } else if (verb == "swipe") {
        step->kind = TourStep::Kind::Swipe;
        if (auto wrong = target()) return wrong;
        if (arguments != 2) return std::string("swipe takes a target and a direction or an end point");
        // The kind of target settles how the second argument is read: "Cards" takes left, while
        // 300,200 takes 20,200. Mixing them, as in 300,200 left, fails with "bad end point: left".
        if (step->label) {
            auto d = direction(words[2].text);
            if (!d || words[2].quoted) return "swipe at a view needs left, right, up or down, not " + words[2].text;
            step->direction = *d;
        } else {
            auto end = point(words[2]);
            if (!end) return "bad end point: " + words[2].text;
            step->to = *end;
        }
    } else if (verb == "type") {
        step->kind = TourStep::Kind::Type;
        if (arguments != 1 || !words[1].quoted) return std::string("type takes one \"text\"");
        step->text = words[1].text;
    } else if (verb == "shake") {
        step->kind = TourStep::Kind::Shake;
        if (arguments != 0) return std::string("shake takes nothing");
    } else if (verb == "rotate") {
        step->kind = TourStep::Kind::Rotate;
        auto o = arguments == 1 ? orientation(words[1].text) : std::nullopt;
        if (!o) return std::string("rotate needs portrait, upside-down, landscape-left or landscape-right");
        step->orientation = *o;
    } else if (verb == "wait") {
        step->kind = TourStep::Kind::Wait;
        // Zero seconds is accepted here, unlike for a long press, which needs a duration above
        // zero.
        auto n = arguments == 1 && !words[1].quoted ? numberFromText(words[1].text) : std::nullopt;
        if (!n || *n < 0) return std::string("wait needs a number of seconds");
        step->seconds = *n;
    } else if (verb == "background" || verb == "foreground") {
        step->kind = verb == "background" ? TourStep::Kind::Background : TourStep::Kind::Foreground;
        if (arguments != 0) return verb + " takes nothing";
    } else if (verb == "expect") {
        step->kind = TourStep::Kind::Expect;
        if (arguments != 1 || !words[1].quoted) return std::string("expect takes one \"label\"");
        step->label = words[1].text;
    } else {
        return "unknown step: " + verb;
    }
    return std::nullopt;
}

// Gives the same spelling as the script's verbs; playTour() builds snapshot file names from it, so
// a new kind needs a case here to avoid the plain "step".
const char* kindName(TourStep::Kind kind) {
    switch (kind) {
        case TourStep::Kind::Tap: return "tap";
        case TourStep::Kind::LongPress: return "long-press";
        case TourStep::Kind::Swipe: return "swipe";
        case TourStep::Kind::Type: return "type";
        case TourStep::Kind::Shake: return "shake";
        case TourStep::Kind::Rotate: return "rotate";
        case TourStep::Kind::Wait: return "wait";
        case TourStep::Kind::Background: return "background";
        case TourStep::Kind::Foreground: return "foreground";
        case TourStep::Kind::Expect: return "expect";
    }
    return "step";
}

// On the real clock, what a step aims at may wait on an answer from another thread (a slow machine,
// a sanitizer build): the step gives its view this long to show before the tour fails.
constexpr double LabelPatience = 10;

ui::ViewPtr visibleViewLabelled(HeadlessHost& host, const std::string& label) {
    auto view = ui::Application::shared().viewWithAccessibilityLabel(label);
    // On the virtual clock the first look is final. On the real clock the host is advanced in
    // steps of 0.05 seconds, with a new look after each, until the view shows or the deadline
    // passes.
    if (view || host.virtualClock()) return view;
    const double until = base::Clock::now() + LabelPatience;
    while (!view && base::Clock::now() < until) {
        host.advance(0.05);
        view = ui::Application::shared().viewWithAccessibilityLabel(label);
    }
    return view;
}

// Does the step; a message when it cannot be done.
std::optional<std::string> perform(HeadlessHost& host, const TourStep& step) {
    // Stays null for steps without a label. The choices below rely on that: a view means aim at
    // the view, null means use the step's point.
    ui::ViewPtr view;
    if (step.label) {
        view = visibleViewLabelled(host, *step.label);
        if (!view) return "no view with the accessibility label \"" + *step.label + "\" is on screen";
    }
    // Builds the message only when an action has failed. For a labelled step the view was found,
    // so the trouble is reaching it.
    auto where = [&]() {
        return step.label ? "the view \"" + *step.label + "\" is covered or off screen"
                          : base::format("nothing on screen at %g,%g", step.point.x, step.point.y);
    };
    switch (step.kind) {
        case TourStep::Kind::Tap:
            if (!(view ? host.tap(view) : host.tap(step.point))) return where();
            break;
        case TourStep::Kind::LongPress:
            // The long press is given a point in both cases, so a view is first turned into its
            // place on the screen.
            if (!host.longPress(view ? HeadlessHost::screenPointOf(view) : step.point, step.seconds)) return where();
            break;
        case TourStep::Kind::Swipe:
            if (!(view ? host.swipe(view, step.direction) : host.swipe(step.point, step.to))) return where();
            break;
        case TourStep::Kind::Type:
            if (!host.typeText(step.text)) return std::string("nothing on screen takes text (no first responder)");
            break;
        case TourStep::Kind::Shake: host.shake(); break;
        case TourStep::Kind::Rotate: host.rotate(step.orientation); break;
        case TourStep::Kind::Wait: host.advance(step.seconds); break;
        case TourStep::Kind::Background: host.enterBackground(); break;
        case TourStep::Kind::Foreground: host.enterForeground(); break;
        // Finding the view above was the whole step.
        case TourStep::Kind::Expect: break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> numberFromText(const std::string& text) {
    // Without this check an empty text would pass as 0: strtod would read nothing and stop at the
    // start, which is also the end.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The number must use up the whole text: "1.5" gives 1.5, but "12px" stops at the p and gives
    // none. Negative values pass, so callers check the range themselves.
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

std::optional<Tour> parseTour(const std::string& text, std::string* error) {
    Tour tour;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before anything is skipped, so blank and comment lines keep the numbers in step
        // with an editor's.
        ++number;
        std::vector<Word> words;
        auto fail = [&](const std::string& message) -> std::optional<Tour> {
            if (error) *error = base::format("line %d: %s", number, message);
            return std::nullopt;
        };
        if (!splitWords(line, &words)) return fail("a quote is not closed");
        // Only an unquoted # starts a comment; a line opening with "#x" in quotes goes on to the
        // error for a quoted step name.
        if (words.empty() || (!words[0].quoted && words[0].text[0] == '#')) continue;
        TourStep step;
        step.line = number;
        // The trimmed line is kept for messages. In "  tap 1,2" followed by a carriage return,
        // start is 2 and end is 8, so 7 characters remain: "tap 1,2". Both searches succeed
        // because the line has at least one word.
        size_t start = line.find_first_not_of(" \t");
        size_t end = line.find_last_not_of(" \t\r");
        step.source = line.substr(start, end - start + 1);
        if (words[0].quoted) return fail("a step starts with its name, not with \"" + words[0].text + "\"");
        if (auto wrong = readStep(words, &step)) return fail(*wrong);
        tour.steps.push_back(std::move(step));
    }
    return tour;
}

std::optional<Tour> readTour(const std::string& path, std::string* error) {
    base::ErrorPtr failure;
    auto text = base::FileManager::defaultManager()->contentsAtPath(path, &failure);
    if (!text) {
        if (error) *error = "cannot read the tour " + path + (failure ? ": " + failure->localizedDescription() : "");
        return std::nullopt;
    }
    std::string message;
    // An empty text is not an error: it gives a tour without steps, which plays successfully.
    auto tour = parseTour(*text, &message);
    if (!tour && error) *error = path + ", " + message;
    return tour;
}

bool playTour(HeadlessHost& host, const Tour& tour, const std::string& snapshotDir, std::string* error) {
    auto files = base::FileManager::defaultManager();
    base::ErrorPtr failure;
    // The folder is made before the first step, so a bad path fails before the host has been
    // touched.
    if (!snapshotDir.empty() && !files->createDirectoryAtPath(snapshotDir, true, &failure)) {
        if (error)
            *error = "cannot make the snapshot folder " + snapshotDir +
                     (failure ? ": " + failure->localizedDescription() : "");
        return false;
    }
    // Counts steps, not lines, so the number in a picture's name can differ from the line number
    // in a message.
    int index = 0;
    for (const auto& step : tour.steps) {
        ++index;
        if (auto wrong = perform(host, step)) {
            if (error) *error = base::format("line %d: %s: %s", step.line, step.source, *wrong);
            return false;
        }
        // Work the step queued for the next pass shows in its snapshot.
        host.advance(0);
        if (snapshotDir.empty()) continue;
        // The third step, a tap, gives "003-tap.png". A failed step returned earlier and leaves no
        // picture, but those of the steps before it stay.
        std::string path = base::format("%s/%03d-%s.png", snapshotDir, index, kindName(step.kind));
        if (!host.writeSnapshot(path, &failure)) {
            if (error) *error = "cannot write " + path + (failure ? ": " + failure->localizedDescription() : "");
            return false;
        }
    }
    return true;
}

}  // namespace host
