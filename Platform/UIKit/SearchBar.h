#pragma once
// A search bar: a rounded search field on a grey band, 44 points high (88 with the scope bar).
// Typing tells the delegate of the new text; becoming first responder hands the focus to the
// field. A search display controller listens to the bar beside the delegate.

#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/SegmentedControl.h"
#include "Platform/UIKit/TextField.h"
#include "Platform/UIKit/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarTextDidBeginEditing(SearchBar& searchBar) { (void)searchBar; }
    virtual void searchBarTextDidEndEditing(SearchBar& searchBar) { (void)searchBar; }
    virtual void textDidChange(SearchBar& searchBar, const std::string& searchText) {
        (void)searchBar;
        (void)searchText;
    }
    virtual void searchBarSearchButtonClicked(SearchBar& searchBar) { (void)searchBar; }
};

class SearchBar : public View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double Height = 44;

    explicit SearchBar(Private, const gfx::Rect& frame = {});
    static std::shared_ptr<SearchBar> make(const gfx::Rect& frame = {});

    std::string text() const { return field_->text(); }
    // Tells the delegate as typing does.
    void setText(const std::string& text);
    std::optional<std::string> placeholder() const { return field_->placeholder(); }
    void setPlaceholder(std::optional<std::string> placeholder) { field_->setPlaceholder(std::move(placeholder)); }
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::vector<std::string>& scopeButtonTitles() const { return scopes_; }
    void setScopeButtonTitles(std::vector<std::string> titles);
    bool showsScopeBar() const { return showsScopeBar_; }
    void setShowsScopeBar(bool on);
    long selectedScopeButtonIndex() const { return scopeBar_->selectedSegmentIndex(); }
    void setSelectedScopeButtonIndex(long index) { scopeBar_->setSelectedSegmentIndex(index); }

    const std::shared_ptr<TextField>& searchField() const { return field_; }

    // The search display controller's ear: each event of the bar (begin, change, end, search).
    enum class Event { Began, Changed, Ended, Search };
    void setControllerHandler(std::function<void(Event)> handler) { controllerHandler_ = std::move(handler); }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;

private:
    void build();
    void notify(Event event);

    std::shared_ptr<TextField> field_;
    std::shared_ptr<SegmentedControl> scopeBar_;
    std::vector<std::string> scopes_;
    bool showsScopeBar_ = false;
    std::weak_ptr<SearchBarDelegate> delegate_;
    std::shared_ptr<TextFieldDelegate> fieldDelegate_;
    std::function<void(Event)> controllerHandler_;
};

}  // namespace ui
