#pragma once
// The parts of the credentials login views: one row (icon and text field), the white box of the
// e-mail and password rows, and the "OR" divider (a label between two lines). Each places only its
// own inner parts. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TextField.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

enum QRNLoginCredentialsRowType : int { QRNLoginCredentialsRowPassword = 0, QRNLoginCredentialsRowEmail = 1 };

class QRNLoginCredentialsRowView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    // initWithFrame: an empty icon and a plain field in the SDK's look.
    static std::shared_ptr<QRNLoginCredentialsRowView> make(const gfx::Rect& frame = {});
    // credentialsRowViewWithType: 1 the e-mail row, 0 the password row, any other the plain row.
    static std::shared_ptr<QRNLoginCredentialsRowView> credentialsRowViewWithType(int type);
    static void setupRowViewForEmailInput(QRNLoginCredentialsRowView& row);
    static void setupRowViewForPasswordInput(QRNLoginCredentialsRowView& row);

    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    gfx::ImagePtr image() const { return imageView_->image(); }
    // Sizes the icon to its image.
    void setImage(gfx::ImagePtr image);
    // The row's and the field's.
    void setBackgroundColor(std::optional<gfx::Color> color) override;
    void layoutSubviews() override;

    explicit QRNLoginCredentialsRowView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}

private:
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::TextField> textField_;
};

class QRNLoginCredentialsView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double FittedHeight = 91;
    static std::shared_ptr<QRNLoginCredentialsView> make(const gfx::Rect& frame = {});

    const std::shared_ptr<QRNLoginCredentialsRowView>& loginRowView() const { return loginRowView_; }
    const std::shared_ptr<QRNLoginCredentialsRowView>& passwordRowView() const { return passwordRowView_; }
    const ui::ViewPtr& separatorView() const { return separatorView_; }
    const std::shared_ptr<ui::TextField>& loginTextField() const { return loginRowView_->textField(); }
    const std::shared_ptr<ui::TextField>& passwordTextField() const { return passwordRowView_->textField(); }

    // The offered width and always 91 points.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;

    explicit QRNLoginCredentialsView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}

private:
    std::shared_ptr<QRNLoginCredentialsRowView> loginRowView_;
    ui::ViewPtr separatorView_;
    std::shared_ptr<QRNLoginCredentialsRowView> passwordRowView_;
};

class QRNLabelWithSeparatorsView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static std::shared_ptr<QRNLabelWithSeparatorsView> make(const gfx::Rect& frame = {});

    const ui::ViewPtr& leftSeparator() const { return leftSeparator_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const ui::ViewPtr& rightSeparator() const { return rightSeparator_; }
    std::optional<std::string> text() const { return label_->text(); }
    void setText(std::optional<std::string> text);
    void setBackgroundColor(std::optional<gfx::Color> color) override;
    // The offered width and the height of one line in the label's font.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;

    explicit QRNLabelWithSeparatorsView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}

private:
    ui::ViewPtr leftSeparator_;
    std::shared_ptr<ui::Label> label_;
    ui::ViewPtr rightSeparator_;
};

}  // namespace qrn
