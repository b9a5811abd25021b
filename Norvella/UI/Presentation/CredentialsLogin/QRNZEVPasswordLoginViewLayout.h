#pragma once
// The edition's layout of the credentials login views (the theme's layoutForCredentialsLoginView):
// a blue bar across the top, the logo and version text stacked at the left margin in portrait and
// side by side in landscape, the form in a column at most 400 points wide, and the footer line at
// the bottom. The password-only view is placed by the same rules, without divider and anonymous
// button.

#include "Norvella/UI/Presentation/CredentialsLogin/QRNBaseCredentialsView.h"
#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Platform/UIKit/Label.h"

#include <memory>

namespace qrn {

// The side margin of a column at most 400 points wide and at least 17 points from each side.
double QRNLoginColumnMargin(double width);

class QRNZEVPasswordLoginViewLayout : public QRNViewLayout {
public:
    // Adds the top bar and the footer line to the view.
    void configureView(ui::View& view) override;
    void layoutSubviewsVertically() override;
    void layoutSubviewsHorizontally() override;
    void layoutSubviewsWithSeparator(bool separator, bool alignHeaderHorizontally);

    const ui::ViewPtr& topSeparator() const { return topSeparator_; }
    const std::shared_ptr<ui::Label>& footerLabel() const { return footerLabel_; }
    // The configured view when it is a password login view (with or without the anonymous parts).
    std::shared_ptr<QRNPasswordLoginView> loginView() const;

private:
    ui::ViewPtr topSeparator_;
    std::shared_ptr<ui::Label> footerLabel_;
};

// The plain layout of the same views: a centred logo and the version text at the bottom. No theme
// of the system names it.
class QRNPasswordLoginViewLayout : public QRNViewLayout {
public:
    void layoutSubviewsVertically() override { layoutSubviewsWithSeparator(true); }
    void layoutSubviewsHorizontally() override { layoutSubviewsWithSeparator(false); }
    void layoutSubviewsWithSeparator(bool separator);

    std::shared_ptr<QRNPasswordLoginView> passwordLoginView() const;
    std::shared_ptr<QRNPasswordAndAnonymusLoginView> passwordAndAnonymusLoginView() const;
};

}  // namespace qrn
