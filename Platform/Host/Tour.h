#pragma once
// Scripted tours for the headless host: a text file of steps, one a line, played in order. A step
// aims at a view by its accessibility label (in double quotes) or at a screen point (X,Y):
//
//   tap "Add" | tap 160,300
//   long-press "Row" [SECONDS]          (default 1)
//   swipe "Cards" left|right|up|down | swipe 300,200 20,200
//   type "some text"
//   shake
//   rotate portrait|upside-down|landscape-left|landscape-right
//   wait SECONDS
//   background | foreground             (the app leaves for the background, or comes back and
//                                        becomes active)
//   expect "label"                      (fails unless a view with that label is on screen)
//
// Blank lines and lines starting with '#' are skipped; in quotes, \" and \\ stand for " and \.
// A step that cannot be done (its label names no visible view, the view is covered, nothing takes
// the text) ends the tour with a message naming its line. On the real clock a step aimed at a label
// first gives its view up to 10 seconds to show.

#include "Platform/Graphics/Geometry.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/View.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

struct TourStep {
    enum class Kind { Tap, LongPress, Swipe, Type, Shake, Rotate, Wait, Background, Foreground, Expect };
    Kind kind = Kind::Wait;
    // Where it was written, for messages.
    int line = 0;
    std::string source;
    // The target: a label, else a point.
    std::optional<std::string> label;
    gfx::Point point;
    // A swipe by points ends here; a swipe at a view goes in this direction (a swipe direction bit).
    gfx::Point to;
    unsigned direction = 0;
    double seconds = 0;
    std::string text;
    sys::DeviceOrientation orientation = sys::DeviceOrientation::Portrait;
};

struct Tour {
    std::vector<TourStep> steps;
};

// A whole text as a number (the tour's and the command line's numbers); none for anything else.
std::optional<double> numberFromText(const std::string& text);

// None (with "line N: ..." in `error`) when a line is not a step.
std::optional<Tour> parseTour(const std::string& text, std::string* error = nullptr);
std::optional<Tour> readTour(const std::string& path, std::string* error = nullptr);

// Plays the steps; with a folder, writes the screen after each step as "NNN-<step>.png" (from
// 001). False at the first step that fails, with its message in `error`.
bool playTour(HeadlessHost& host, const Tour& tour, const std::string& snapshotDir = {}, std::string* error = nullptr);

}  // namespace host
