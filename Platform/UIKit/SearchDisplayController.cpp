/*
 * Turns the search bar's events into an active flag and a results table laid over the contents
 * controller's view. Events arrive in barEvent, which calls setActive and updateResults;
 * updateResults alone puts the table in place, while setActive(false) takes it away and empties
 * the field. The search text is read from the bar each time, so there is no second copy to keep in
 * step.
 */
#include "Platform/UIKit/SearchDisplayController.h"

#include "Platform/UIKit/TableView.h"

namespace ui {

SearchDisplayController::SearchDisplayController(Private, std::shared_ptr<SearchBar> searchBar,
                                                 const ViewControllerPtr& contentsController)
    : bar_(std::move(searchBar)), contents_(contentsController), results_(TableView::make()) {}

std::shared_ptr<SearchDisplayController> SearchDisplayController::make(std::shared_ptr<SearchBar> searchBar,
                                                                       const ViewControllerPtr& contentsController) {
    auto controller = std::make_shared<SearchDisplayController>(Private{}, std::move(searchBar), contentsController);
    controller->attach();
    return controller;
}

void SearchDisplayController::setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    results_->setDataSource(std::move(dataSource));
}

void SearchDisplayController::setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    results_->setDelegate(std::move(delegate));
}

void SearchDisplayController::attach() {
    if (!bar_) return;
    // The controller owns the bar and the bar keeps this handler, so a strong capture would form a
    // cycle that keeps both alive.
    auto weak = weakAs<SearchDisplayController>();
    bar_->setControllerHandler([weak](SearchBar::Event event) {
        if (auto self = weak.lock()) self->barEvent(event);
    });
}

void SearchDisplayController::barEvent(SearchBar::Event event) {
    if (event == SearchBar::Event::Began) setActive(true);
    if (event == SearchBar::Event::Changed) {
        if (!active_) setActive(true);
        auto d = delegate();
        bool reload = !d || d->shouldReloadTableForSearchString(*this, bar_->text());
        updateResults();
        if (reload) results_->reloadData();
    }
}

void SearchDisplayController::setActive(bool active, bool) {
    if (active == active_) return;
    auto keep = shared_from_this();
    // Set before the delegate is called, so a nested call with the same value returns at the test
    // above.
    active_ = active;
    auto d = delegate();
    if (active) {
        if (d) d->searchDisplayControllerWillBeginSearch(*this);
        updateResults();
        return;
    }
    results_->removeFromSuperview();
    bar_->resignFirstResponder();
    // Goes to the field directly, because SearchBar::setText reports a change as typing does, and
    // a Changed event while inactive starts the search again.
    bar_->searchField()->setText(std::string());
    if (d) d->searchDisplayControllerDidEndSearch(*this);
}

void SearchDisplayController::updateResults() {
    auto contents = contents_.lock();
    bool show = active_ && !bar_->text().empty() && contents;
    if (!show) {
        results_->removeFromSuperview();
        return;
    }
    // Over the contents, from just below the bar to the bottom.
    ViewPtr host = contents->view();
    gfx::Rect barFrame = bar_->convertRectToView(bar_->bounds(), host.get());
    gfx::Rect b = host->bounds();
    // With a host 480 high and the bar ending at 44, the table starts at 44 and is 436 high. A bar
    // scrolled off the top gives the host's top edge instead, and one below the bottom gives
    // height 0, not a negative one.
    double top = std::max(b.minY(), barFrame.maxY());
    results_->setFrame(gfx::Rect(b.origin.x, top, b.size.width, std::max(0.0, b.maxY() - top)));
    if (results_->superview() != host) host->addSubview(results_);
}

}  // namespace ui
