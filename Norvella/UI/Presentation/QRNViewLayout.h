#pragma once
// The base of the layout objects of the SDK's screens: a layout places the subviews of one view
// by frames, in the horizontal arrangement while the view is wider than high and in the vertical
// one otherwise (a square view too). Main thread only (ui::View's setters, which it places views through, check it).

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace qrn {

class QRNLayout {
public:
    virtual ~QRNLayout() = default;
    // Adds the layout's subviews and styles to the view, once.
    virtual void configureView(ui::View& view) = 0;
    // Places everything again.
    virtual void layoutSubviews() = 0;
};

class QRNViewLayout : public base::Object, public QRNLayout {
public:
    // Keeps the view weakly; the view must already be held (views built around a layout hand
    // themselves over from their make). Subclasses add their subviews and call this one.
    void configureView(ui::View& view) override;
    void layoutSubviews() override;
    // Each raises the "not implemented" exception: every concrete layout supplies both.
    virtual void layoutSubviewsVertically();
    virtual void layoutSubviewsHorizontally();

    ui::ViewPtr view() const { return view_.lock(); }

private:
    std::weak_ptr<ui::View> view_;
};

// A view built around a layout object: it owns the layout, has it configure the view once while
// the view is made, and hands each of its layout passes to it.
class QRNViewWithLayout {
public:
    virtual ~QRNViewWithLayout() = default;
    virtual std::shared_ptr<QRNViewLayout> layout() const = 0;
    virtual void setLayout(std::shared_ptr<QRNViewLayout> layout) = 0;
};

}  // namespace qrn
