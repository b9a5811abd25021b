#pragma once
// What a search display controller asks of its delegate, in a header of its own so that a
// delegate's header needs not the controller, its bar and its results table.

#include <string>

namespace ui {

class SearchDisplayController;

class SearchDisplayDelegate {
public:
    virtual ~SearchDisplayDelegate() = default;
    virtual bool shouldReloadTableForSearchString(SearchDisplayController& controller,
                                                  const std::string& searchString) {
        (void)controller;
        (void)searchString;
        return true;
    }
    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController& controller) { (void)controller; }
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController& controller) { (void)controller; }
};

}  // namespace ui
