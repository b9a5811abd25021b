/*
 * Builds the report form's text area and keeps one text view in two states, grey prompt or the
 * user's black text, with a flag telling them apart. Focus events and setDescription switch the
 * state, and descriptionText reads the flag so that the prompt never leaves as user input. Layout
 * stacks the title from the top and the two labels from the bottom, then gives the field what
 * remains.
 */
#include "Quillory/PreProduction/Report/QLYIssueDescriptionView.h"

#include "Platform/Graphics/Font.h"
#include "Platform/UIKit/Application.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <cmath>
#include <limits>

namespace qly {

namespace {

constexpr const char* DescriptionPromptText = "Describe the problem";

}  // namespace

std::shared_ptr<QLYIssueDescriptionView> QLYIssueDescriptionView::make() {
    auto view = std::make_shared<QLYIssueDescriptionView>(Private{});
    view->setBackgroundColor(gfx::Color::whiteColor());
    view->title_ = std::make_shared<ui::Label>();
    view->title_->setText("Report a Problem");
    view->title_->setFont(gfx::Font::systemFont(18));
    if (auto theme = QLYThemeManager::currentTheme()) view->title_->setTextColor(theme->titleColor());
    view->addSubview(view->title_);

    view->inputView_ = std::make_shared<ui::TextView>();
    // The cast shares ownership with the view, so it needs the shared pointer from make_shared; a
    // constructor could not supply it.
    view->inputView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(view));
    view->inputView_->setFont(gfx::Font::systemFont(14));
    view->inputView_->layer()->setBorderWidth(1);
    view->inputView_->layer()->setBorderColor(gfx::Color::withWhite(0.8));
    view->setupInputPrompt(*view->inputView_);
    view->addSubview(view->inputView_);

    view->info_ = std::make_shared<ui::Label>();
    view->info_->setFont(gfx::Font::systemFont(14));
    view->info_->setContentMode(ui::ContentMode::TopLeft);
    view->info_->setTextColor(gfx::Color::darkGrayColor());
    view->info_->setNumberOfLines(0);
    view->addSubview(view->info_);

    view->testCycleLabel_ = std::make_shared<ui::Label>();
    view->testCycleLabel_->setFont(gfx::Font::systemFont(14));
    view->testCycleLabel_->setContentMode(ui::ContentMode::TopLeft);
    view->testCycleLabel_->setTextColor(gfx::Color::darkGrayColor());
    view->testCycleLabel_->setNumberOfLines(1);
    view->addSubview(view->testCycleLabel_);
    return view;
}

// Text, colour and flag change together here: the flag alone decides whether the field's content
// counts as the user's.
void QLYIssueDescriptionView::setupInputPrompt(ui::TextView& textView) {
    textView.setText(std::string(DescriptionPromptText));
    textView.setTextColor(gfx::Color::lightGrayColor());
    inputPrompt_ = true;
}

void QLYIssueDescriptionView::setupInput(ui::TextView& textView) {
    textView.setTextColor(gfx::Color::blackColor());
    inputPrompt_ = false;
}

std::string QLYIssueDescriptionView::descriptionText() const {
    // The flag is tested, not the text, so a user who types the very words of the prompt still
    // gets them back.
    return inputPrompt_ ? std::string() : inputView_->text();
}

void QLYIssueDescriptionView::setDescription(const std::string& text) {
    if (text.empty()) {
        setupInputPrompt(*inputView_);
        return;
    }
    inputView_->setText(text);
    setupInput(*inputView_);
}

void QLYIssueDescriptionView::textViewDidBeginEditing(ui::TextView& textView) {
    // Without this check, coming back to a field that already holds a description would erase it.
    if (!inputPrompt_) return;
    textView.setText(std::string());
    setupInput(textView);
}

void QLYIssueDescriptionView::textViewDidEndEditing(ui::TextView& textView) {
    // Only an empty field gets the prompt back; a single space counts as text and stays.
    if (!textView.text().empty())
        setupInput(textView);
    else
        setupInputPrompt(textView);
}

void QLYIssueDescriptionView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double w = std::trunc(bounds().size.width), hgt = std::trunc(bounds().size.height);
    const double inner = w - 2 * SideMargin;
    title_->sizeToFit();
    title_->setFrame({SideMargin, TitleTop, inner, title_->frame().size.height});
    testCycleLabel_->sizeToFit();
    const double cycleHeight = testCycleLabel_->frame().size.height;
    // The lower labels are placed bottom up, as the information text sits on top of the cycle
    // line. With a height of 400 and labels 17 and 34 high, the cycle line starts at 375 and the
    // information at 333.
    testCycleLabel_->setFrame({SideMargin, hgt - cycleHeight - BottomMargin, inner, cycleHeight});
    const double infoHeight = info_->sizeThatFits({inner, std::numeric_limits<double>::max()}).height;
    info_->setFrame({SideMargin, testCycleLabel_->frame().origin.y - infoHeight - BottomMargin, inner, infoHeight});

    double freeSpace;
    if (ui::isLandscape(ui::Application::shared().statusBarOrientation()) && !QLYUtilities::deviceIsIPad()) {
        info_->setHidden(true);
        testCycleLabel_->setHidden(true);
        freeSpace = hgt - title_->frame().maxY();
    } else {
        // Shown again explicitly, because an earlier sideways layout may have hidden both labels.
        info_->setHidden(false);
        testCycleLabel_->setHidden(false);
        freeSpace = info_->frame().origin.y - title_->frame().maxY();
    }
    // The reduction of 10 covers the gap of 5 above the field and leaves 5 below it. With the
    // title ending at 25 and the information at 333, free space is 308, so the field runs from 30
    // to 328.
    inputView_->setFrame(
        {SideMargin, title_->frame().maxY() + TitleToField, inner, std::trunc(freeSpace - FieldReduction)});
}

}  // namespace qly
