#pragma once
// What the appliance list, the dashboard and the editor read of a feed, without its tree: a
// refresh keeps these for every appliance and lets the trees go, so that memory follows the
// appliances' figures rather than their feeds' size. A list screen fetches the tree it shows.

#include "Platform/Components/XML/Element.h"

#include <string>
#include <utility>
#include <vector>

namespace vko {

// Counts by state text, in the order the texts were first met.
using StateTally = std::vector<std::pair<std::string, int>>;

struct FeedFigures {
    // The feed's `entry` children.
    size_t entries = 0;
    // The entries by state: a managed system's `State`, a partition's or server's `PartitionState`
    // (an entry without one names none).
    StateTally states;
    // Managed systems in error (a state containing "error" or "incomplete", or none) and with the
    // attention LED on ("true").
    long errors = 0;
    long leds = 0;
    // The management console's "V%@R%@.%@.%@.%@", "(null)" for each part it lacks.
    std::string version;

    bool operator==(const FeedFigures&) const = default;
};

// The figures of a feed of that type (a name of FeedTypes), read off its tree.
FeedFigures figuresOfFeed(const std::string& type, const xml::Element& root);

// The same read one entry at a time, in document order, as a parse that lets each entry go hands
// them over.
class FeedFiguresTally {
public:
    explicit FeedFiguresTally(std::string type);
    // The root's next `entry` child.
    void addEntry(const xml::Element& entry);
    const FeedFigures& figures() const { return figures_; }

private:
    std::string type_;
    FeedFigures figures_;
};

// Adds `count` to the text's count, a new text last.
void addStateCount(StateTally& tally, const std::string& state, int count = 1);

}  // namespace vko
