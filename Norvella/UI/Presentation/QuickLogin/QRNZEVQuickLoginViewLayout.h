#pragma once
// The quick-login view (the logo header, the description, the users table and the version text)
// and its layouts: the edition's (the theme's layoutForQuickLoginView), with a blue bar at the top
// and a footer line, and a plainer one with a centred logo that a theme may name. Main thread only (ui::View's setters,
// which it places views through, check it).

#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TableView.h"

#include <memory>
#include <optional>

namespace qrn {

class QRNQuickLoginHeaderView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNQuickLoginHeaderView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    // The logo sized to its image.
    static std::shared_ptr<QRNQuickLoginHeaderView> make();

    const std::shared_ptr<ui::ImageView>& logoImageView() const { return logoImageView_; }
    const gfx::EdgeInsets& edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const gfx::EdgeInsets& insets);
    bool alignCenterHorizontally() const { return alignCenterHorizontally_; }
    void setAlignCenterHorizontally(bool on) { alignCenterHorizontally_ = on; }
    gfx::Size imageSize() const { return logoImageView_->bounds().size; }
    // The logo takes the size at its current origin.
    void setImageSize(gfx::Size size);
    // The logo and the insets around it, whatever size is offered.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> logoImageView_;
    gfx::EdgeInsets edgeInsets_;
    bool alignCenterHorizontally_ = false;
};

class QRNQuickLoginView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNQuickLoginView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    // initWithLayout:
    static std::shared_ptr<QRNQuickLoginView> make(std::shared_ptr<QRNViewLayout> layout);

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<QRNQuickLoginHeaderView>& headerView() const { return headerView_; }
    const std::shared_ptr<ui::Label>& appVersionLabel() const { return appVersionLabel_; }
    const std::shared_ptr<QRNViewLayout>& layout() const { return layout_; }
    std::optional<gfx::AttributedString> appVersionText() const;
    // Sizes the label to the text.
    void setAppVersionText(const std::optional<gfx::AttributedString>& text);
    // The labels take it too.
    void setBackgroundColor(std::optional<gfx::Color> color) override;
    void layoutSubviews() override;

private:
    std::shared_ptr<QRNViewLayout> layout_;
    std::shared_ptr<QRNQuickLoginHeaderView> headerView_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Label> appVersionLabel_;
};

class QRNAbstractQuickLoginViewLayout : public QRNViewLayout {
public:
    // Subclasses call it first.
    void configureView(ui::View& view) override;
    // Raises the "not overridden" exception.
    void layoutSubviews() override;
    std::shared_ptr<QRNQuickLoginView> quickLoginView() const;
};

class QRNZEVQuickLoginViewLayout : public QRNAbstractQuickLoginViewLayout {
public:
    void configureView(ui::View& view) override;
    void layoutSubviews() override;
    const ui::ViewPtr& topSeparator() const { return topSeparator_; }
    const std::shared_ptr<ui::Label>& footerLabel() const { return footerLabel_; }

private:
    ui::ViewPtr topSeparator_;
    std::shared_ptr<ui::Label> footerLabel_;
};

class QRNQuickLoginViewLayout : public QRNAbstractQuickLoginViewLayout {
public:
    void configureView(ui::View& view) override;
    void layoutSubviews() override;
};

}  // namespace qrn
