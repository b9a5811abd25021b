#pragma once
// How the login screens show their red error banner (title, info text, shown for a while) and take
// it away, without drawing it themselves. The banner here is a plain one: a band in the theme's
// error colour across the top of the view with the two lines of text, gone after its time or when
// hidden. QRNErrorPopupView, when it comes, draws it in its place. Main thread only.

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/View.h"

#include <optional>
#include <string>

namespace qrn {

class QRNErrorPopupPresenter : public base::Object {
public:
    // showInView:title:info:showDuration: — the banner shown, over the view's other subviews;
    // an earlier banner in the view goes first.
    virtual ui::ViewPtr showInView(const ui::ViewPtr& view, const std::optional<std::string>& title,
                                   const std::optional<std::string>& info, double showDuration);
    // hideInView: removes the view's banner at once; nothing when it has none.
    virtual void hideInView(const ui::ViewPtr& view);
};

}  // namespace qrn
