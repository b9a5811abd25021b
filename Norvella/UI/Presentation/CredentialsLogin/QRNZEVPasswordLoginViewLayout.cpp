/*
 * Computes the frames of the login views by hand, in one pass from top to bottom: each element is
 * placed from the bottom edge of the one above, so moving the logo moves the whole form. The
 * keyboard offset is taken off the logo's top, and once too little room is left the logo is
 * collapsed to zero height and made transparent. Both layouts share the column margin and the top
 * space calculation, and both do nothing when their view is not a password login view. Orientation
 * reaches them as flags from the vertical and horizontal entry points.
 */
#include "Norvella/UI/Presentation/CredentialsLogin/QRNZEVPasswordLoginViewLayout.h"

#include "Norvella/UI/Presentation/QRNZEVLoginChrome.h"
#include "Norvella/Utility/Categories/UILabel+QRNAdditions.h"

#include <cmath>

namespace qrn {

namespace {

// The space above a centred block of the box and 104 points.
double credentialsTopSpace(double height, double box) { return std::round((height - (box + 24 + 80)) / 2); }

// Taken from the image itself, as the logo view's own height is zero after a pass that hid it.
double logoImageHeight(const ui::ImageView& logo) { return logo.image() ? logo.image()->size().height : 0; }

}  // namespace

// A width of 768 gives (768 - 400) / 2 = 184 and so a column of exactly 400. A width of 320 would
// give -40, so the minimum of 17 applies and the column is 286 wide.
double QRNLoginColumnMargin(double width) {
    double margin = (width - 400) / 2;
    return margin > 17 ? margin : 17;
}

void QRNZEVPasswordLoginViewLayout::configureView(ui::View& view) {
    QRNViewLayout::configureView(view);
    topSeparator_ = QRNZEVLoginTopSeparator();
    view.addSubview(topSeparator_);
    footerLabel_ = QRNZEVLoginFooterLabel();
    view.addSubview(footerLabel_);
}

std::shared_ptr<QRNPasswordLoginView> QRNZEVPasswordLoginViewLayout::loginView() const {
    return std::dynamic_pointer_cast<QRNPasswordLoginView>(view());
}

void QRNZEVPasswordLoginViewLayout::layoutSubviewsVertically() { layoutSubviewsWithSeparator(true, false); }
void QRNZEVPasswordLoginViewLayout::layoutSubviewsHorizontally() { layoutSubviewsWithSeparator(false, true); }

// Needs configureView() to have run, since the top bar and the footer are created there. The
// credentials box must already have its height: it is read from the bounds and kept, while
// position and width are set here.
void QRNZEVPasswordLoginViewLayout::layoutSubviewsWithSeparator(bool separator, bool alignHeaderHorizontally) {
    auto view = loginView();
    if (!view) return;
    auto size = view->bounds().size;
    double W = size.width, H = size.height, k = view->keyboardOffset();
    auto& logo = *view->logoImageView();
    // Restores the natural size, because an earlier pass may have left the logo with zero height.
    logo.sizeToFit();
    double lw = logo.bounds().size.width, ih = logoImageHeight(logo);
    auto& box = *view->credentialsView();
    double c = box.bounds().size.height;
    double T = credentialsTopSpace(H, c);
    double M = QRNLoginColumnMargin(W), CW = W - 2 * M;

    auto& version = *view->versionLabel();
    // Side by side with the logo the text may only use the column less the logo's width; stacked
    // below it, the full column.
    auto text = qrn_textSizeConstrainedToSize(version, {separator ? CW : CW - lw, 0});
    double vw = text.width, vh = text.height;
    double hh = vh > ih ? vh : ih;
    double G = std::round((T - hh) / 2);

    topSeparator_->setFrame({0, 0, W, topSeparator_->bounds().size.height});
    double barBottom = topSeparator_->frame().maxY();
    double y = G - k;
    if (y < 10) y = 10;
    // As y has just been raised to at least 10, this holds exactly when the gap less the keyboard
    // offset is 10 or smaller. With G = 40 an offset of 29 leaves y = 11 and a visible logo, and
    // an offset of 30 hides it.
    bool hidden = barBottom + y <= barBottom + 10;
    if (hidden) {
        logo.setAlpha(0);
        logo.setFrame({M, 0, lw, 0});
    } else {
        logo.setAlpha(1);
        logo.setFrame({M, barBottom + y, lw, ih});
    }

    double g = k > 0 ? 10 : 27;
    version.setAlpha(hidden ? 0 : 1);
    double versionHeight = hidden ? 0 : vh;
    if (separator) {
        version.setTextAlignment(gfx::TextAlignment::Left);
        version.setFrame({M, logo.frame().maxY() + g, vw, versionHeight});
    } else {
        version.setTextAlignment(gfx::TextAlignment::Right);
        // Centred on a hidden logo the collapsed label would sit above the top edge and pull the
        // form out of sight with it.
        double versionTop =
            hidden ? logo.frame().minY() : std::round(logo.frame().minY() + logo.bounds().size.height / 2 - vh / 2);
        version.setFrame({W - M - vw, versionTop, vw, versionHeight});
    }

    double boxTop = version.frame().maxY() + (alignHeaderHorizontally ? G : g);
    // With the header collapsed nothing above holds the box down, and G can be very small or
    // negative on a low screen, so the spacing g serves as the least distance from the top edge.
    if (hidden && boxTop < g) boxTop = g;
    box.setFrame({M, boxTop, CW, c});
    auto& button = *view->loginButton();
    button.setFrame({M, box.frame().maxY() + 12, CW, 40});

    if (auto anonymous = std::dynamic_pointer_cast<QRNPasswordAndAnonymusLoginView>(view)) {
        auto& divider = *anonymous->labelWithSeparators();
        // Refitted on each pass, because a landscape pass sets the divider's height to zero and
        // the portrait branch reads it from the bounds. In landscape the invisible divider sits
        // right at the login button's lower edge, leaving 12 points between the two buttons.
        divider.sizeToFit();
        divider.setAlpha(separator ? 1 : 0);
        divider.setFrame(
            {M, button.frame().maxY() + (separator ? 12 : 0), CW, separator ? divider.bounds().size.height : 0});
        anonymous->anonymousLoginButton()->setFrame({M, divider.frame().maxY() + 12, CW, 40});
    }

    auto footer = footerLabel_->bounds().size;
    footerLabel_->setFrame({std::trunc(W / 2 - footer.width / 2), H - 10 - footer.height, footer.width, footer.height});
}

std::shared_ptr<QRNPasswordLoginView> QRNPasswordLoginViewLayout::passwordLoginView() const {
    return std::dynamic_pointer_cast<QRNPasswordLoginView>(view());
}

std::shared_ptr<QRNPasswordAndAnonymusLoginView> QRNPasswordLoginViewLayout::passwordAndAnonymusLoginView() const {
    return std::dynamic_pointer_cast<QRNPasswordAndAnonymusLoginView>(view());
}

// Here the logo's height decides the gap G, which is used both above and below it. With a height
// of 568 and a box of 91 the top space is 187; a logo 60 high gives G = 64 and a box at 64 + 60 +
// 64 = 188. An offset of 30 moves the box to 158, and one of 60 hides the logo and puts the box at
// 64.
void QRNPasswordLoginViewLayout::layoutSubviewsWithSeparator(bool separator) {
    auto view = passwordLoginView();
    if (!view) return;
    auto size = view->bounds().size;
    double W = size.width, H = size.height, k = view->keyboardOffset();
    double M = QRNLoginColumnMargin(W), CW = W - 2 * M;
    auto& box = *view->credentialsView();
    double c = box.bounds().size.height;
    double T = credentialsTopSpace(H, c);

    auto& logo = *view->logoImageView();
    logo.sizeToFit();
    double lw = logo.bounds().size.width, lh = logo.bounds().size.height;
    double G = std::round((T - lh) / 2);
    double y = G - k;
    if (y <= 10) {
        logo.setAlpha(0);
        logo.setFrame({std::round(W / 2 - lw / 2), 0, lw, 0});
    } else {
        logo.setAlpha(1);
        logo.setFrame({std::round(W / 2 - lw / 2), y, lw, logoImageHeight(logo)});
    }
    box.setFrame({M, logo.frame().maxY() + G, CW, c});
    auto& button = *view->loginButton();
    button.setFrame({M, box.frame().maxY() + 12, CW, 40});

    if (auto anonymous = passwordAndAnonymusLoginView()) {
        auto& divider = *anonymous->labelWithSeparators();
        divider.sizeToFit();
        divider.setAlpha(separator ? 1 : 0);
        divider.setFrame(
            {M, button.frame().maxY() + (separator ? 20 : 0), CW, separator ? divider.bounds().size.height : 0});
        anonymous->anonymousLoginButton()->setFrame({M, divider.frame().maxY() + (separator ? 20 : 12), CW, 40});
    }

    auto& version = *view->versionLabel();
    // Uses the size the label already has; unlike the logo and the divider it is not fitted in
    // this pass.
    auto fitted = version.bounds().size;
    version.setFrame({std::round(W / 2 - fitted.width / 2), H - 10 - fitted.height, fitted.width, fitted.height});
}

}  // namespace qrn
