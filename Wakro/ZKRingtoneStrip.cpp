// The main screen's ringtone strip: the titles in a scroll view that settles on the nearest one,
// the chosen title shown alone while the alarm is armed, and the preview with the play/stop button.
#include "Wakro/ZKViewController.h"

#include "Platform/UIKit/Label.h"
#include "Wakro/ZKPlayStopView.h"

#include <algorithm>
#include <cmath>

namespace zk {

// Title i is centred on page i: with a strip 200 wide the centres are at x 100, 300 and 500. A
// count of 0 gives an empty list.
std::vector<gfx::Point> ZKViewController::createListCenter(int32_t count) const {
    std::vector<gfx::Point> centers;
    for (int32_t i = 0; i < count; ++i) centers.push_back({scrollWidth_ * 0.5 + scrollWidth_ * i, scrollHeight_ * 0.5});
    return centers;
}

// Needs the strip's size, font size and title colour, so viewDidLoad() sets those first.
// labelsNumber_ and listeCenter_ are taken from the titles once, here, and the scrolling code
// indexes by them.
void ZKViewController::createScrollSound() {
    const auto& titles = wakroModel->sonsTitres();
    labelsNumber_ = static_cast<int32_t>(titles.size());
    listeCenter_ = createListCenter(labelsNumber_);
    titlesView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, labelsNumber_ * scrollWidth_, scrollHeight_});
    auto makeTitle = [this](const std::string& text) {
        auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, scrollWidth_, scrollHeight_ / 2});
        label->setText(text);
        label->setTextColor(titleColor_);
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setFont(gfx::Font::named("AvenirNextCondensed-Regular", scrollFontSize_));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setBackgroundColor(gfx::Color::clearColor());
        return label;
    };
    for (int32_t i = 0; i < labelsNumber_; ++i) {
        auto label = makeTitle(titles[i]);
        label->setCenter(listeCenter_[i]);
        // animateTitlesToIndex() finds the label of title i again by this tag.
        label->setTag(100 + i);
        titlesView_->addSubview(label);
    }
    scrollSounds->setContentSize({labelsNumber_ * scrollWidth_, scrollHeight_});
    scrollSounds->setBackgroundColor(gfx::Color::clearColor());
    scrollSounds->setDelegate(std::static_pointer_cast<ZKViewController>(shared_from_this()));
    scrollSounds->addSubview(titlesView_);
    // This label sits outside the scroll view and starts transparent; the armed look fades it in
    // while the strip fades out.
    soundLabel_ = makeTitle(titles.empty() ? std::string() : titles[0]);
    soundLabel_->setCenter(soundLabelCenter);
    soundLabel_->setAlpha(0);
    soundLabel_->setAccessibilityLabel("ringtone");
    view()->addSubview(soundLabel_);
}

// Rounds to the nearest page: at a width of 200, an offset of 290 gives 1 and 310 gives 2. The
// clamp keeps a strip pulled past either end on its first or last title. With no titles the result
// is 0, which is then not a valid title index.
int32_t ZKViewController::scrollViewGetIndex(const ui::ScrollView& scrollView) const {
    if (scrollWidth_ <= 0 || labelsNumber_ <= 0) return 0;
    double page = std::round(scrollView.contentOffset().x / scrollWidth_);
    return static_cast<int32_t>(std::clamp(page, 0.0, static_cast<double>(labelsNumber_ - 1)));
}

void ZKViewController::animateTitlesToIndex(int32_t index) {
    for (int32_t i = 0; i < labelsNumber_; ++i) {
        auto label = titlesView_->viewWithTag(100 + i);
        if (!label) continue;
        auto rest = listeCenter_[i];
        ui::View::animateWithDuration(0.2, 0, ui::ViewAnimationOptionBeginFromCurrentState,
                                      [&] {
                                          if (i == index) {
                                              // The label is half as high as the strip, so raising
                                              // it by a fifth moves its top from 0.25 to 0.05 of
                                              // the strip's height and it stays inside.
                                              label->setCenter({rest.x, rest.y - scrollHeight_ / 5});
                                              label->setTransform(gfx::AffineTransform());
                                              label->setAlpha(1.0);
                                          } else {
                                              label->setCenter(rest);
                                              label->setTransform(scale(0.8));
                                              label->setAlpha(0.6);
                                          }
                                      },
                                      {});
    }
    // The armed look shows this label in place of the strip, so its text has to follow the choice.
    // The range check matters when there are no titles, because index 0 still arrives here.
    if (index >= 0 && index < labelsNumber_) soundLabel_->setText(wakroModel->sonsTitres()[index]);
}

void ZKViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    // Kept as the title the drag began on, for scrollViewDidScroll() to compare with.
    tempIndex_ = scrollViewGetIndex(scrollView);
}

void ZKViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The model takes the nearest title while the strip is still moving, not when it settles. A
    // preview goes on until another title becomes nearest: for a drag begun on title 2, that is at
    // 2.5 pages or below 1.5.
    wakroModel->setIndex(scrollViewGetIndex(scrollView));
    animateTitlesToIndex(wakroModel->index());
    if (playpause_ && tempIndex_ != wakroModel->index()) {
        showPlayGlyph(true);
        if (audioPlayer_) audioPlayer_->stop();
        playpause_ = false;
    }
}

// The platform's scroll view does not page: the strip settles on the nearest title itself.
void ZKViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    scrollView.setContentOffset({scrollViewGetIndex(scrollView) * scrollWidth_, 0}, true);
}

void ZKViewController::resetScrollsounds() {
    // Here the model's index leads and the strip follows. The looks are set explicitly, so they
    // are right even if the offset was already there and no scroll is reported.
    scrollSounds->setContentOffset({wakroModel->index() * scrollWidth_, 0});
    animateTitlesToIndex(wakroModel->index());
}

void ZKViewController::showPlayGlyph(bool play) {
    // The button is null on a screen height without geometry.
    if (const auto& button = playStopView->playStopButton())
        button->setTitle(play ? PlayGlyph : StopGlyph, ui::ControlStateNormal);
}

// Works as a toggle on playpause_, which is true while a preview runs. A new player is made at
// every start, so it takes the sound of the title chosen at that moment.
void ZKViewController::playSound() {
    if (playpause_) {
        showPlayGlyph(true);
        if (audioPlayer_) audioPlayer_->stop();
        playpause_ = false;
        return;
    }
    showPlayGlyph(false);
    audioPlayer_ = std::make_shared<sys::AudioPlayer>(wakroModel->getSoundPath().value_or(""));
    // A negative count repeats the sound until stop(); the snooze panel sets 0 and repeats by
    // timer instead.
    audioPlayer_->setNumberOfLoops(-1);
    audioPlayer_->play();
    playpause_ = true;
}

void ZKViewController::stopPlayer() {
    // The preview and the alarm's ring share audioPlayer_, so this silences whichever was started
    // last.
    if (audioPlayer_) audioPlayer_->stop();
    showPlayGlyph(true);
    playpause_ = false;
}

}  // namespace zk
