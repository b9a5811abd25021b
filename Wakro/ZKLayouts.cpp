// The screen's three layouts: the outlets' places on a 480-point phone, a 568-point phone and a
// pad, and the actions they send. The digits stand in their armed places; the unarmed look moves
// them inwards when the screen comes up.
#include "Platform/Components/CyclingLabel/CyclingLabel.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Screen.h"
#include "Wakro/ZKBackgroundView.h"
#include "Wakro/ZKContainerView.h"
#include "Wakro/ZKPadPlaces.h"
#include "Wakro/ZKPlayStopView.h"
#include "Wakro/ZKViewController.h"

namespace zk {

namespace {

// All measures of one layout. geometryFor fills it by position, so a field added or moved here
// must be added or moved in all three of its lists.
struct LayoutGeometry {
    gfx::Rect currentHour;
    double currentHourFont;
    gfx::Size digit;
    double digitY;
    // Centres, not left edges, in the order hour tens, hour units, minute tens, minute units;
    // loadView turns them into frames with centred().
    double digitX[4];
    gfx::Size separator;
    double separatorFont;
    gfx::Point ampm;
    gfx::Size ampmSize;
    double ampmFont;
    double buttonSize;
    gfx::Point buttons[4];  // hour plus, hour minus, minute plus, minute minus
    double buttonFont;
    gfx::Rect off, on;
    double switchFont;
    // The band is placed in the root view but the strip inside the band, so the strip's x and y
    // count from the band's corner.
    gfx::Rect band, strip;
    // The same box as the drop in ZKBackgroundView.cpp: on the tall phone x 130 to 190 and y 458
    // to 548. A change to one needs the same change in the other.
    gfx::Rect playStop;
    gfx::Size backdrop;
};

// Turns a centre and a size into a frame: centre (45, 250) with size 70 by 110 gives {10, 195, 70,
// 110}.
gfx::Rect centred(gfx::Point center, gfx::Size size) {
    return {center.x - size.width / 2, center.y - size.height / 2, size.width, size.height};
}

// Any name other than the pad's and the tall phone's gets the 480-point layout, so there is no
// failure result.
LayoutGeometry geometryFor(const std::string& name) {
    if (name == PadLayout) {
        // The pad's screen is always built with the upright places, even if the pad is already
        // turned.
        const auto& pad = padPlaces(false);
        const auto& b = pad.buttons;
        return {centred(pad.currentHour, {400, 60}),
                48,
                {150, 280},
                pad.digitY,
                {pad.digitX[0], pad.digitX[1], pad.digitX[2], pad.digitX[3]},
                {60, 260},
                180,
                {538, 352},
                {120, 50},
                44,
                88,
                {b[0], b[1], b[2], b[3]},
                56,
                {214, 20, 160, 60},
                {394, 20, 160, 60},
                44,
                {0, 730, 768, 140},
                {234, 0, 300, 140},
                {339, 849, 90, 135},
                {768, 1024}};
    }
    // The digits are 70 wide, so those of a pair touch: 10 to 80 and 80 to 150, then 170 to 240
    // and 240 to 310. The gap of 20 in the middle is for the colon.
    if (name == TallPhoneLayout)
        return {{60, 24, 200, 36},
                24,
                {70, 110},
                250,
                {45, 115, 205, 275},
                {30, 100},
                70,
                {262, 184},
                {56, 24},
                20,
                44,
                {{26, 190}, {26, 310}, {294, 190}, {294, 310}},
                28,
                {50, 82, 100, 50},
                {170, 82, 100, 50},
                30,
                {0, 405, 320, 70},
                {80, 0, 160, 70},
                {130, 458, 60, 90},
                {320, 568}};
    // Keeps the columns of the tall phone and moves the rows up, the digits by 35 points and the
    // band by 90.
    return {{60, 16, 200, 32},
            24,
            {70, 110},
            215,
            {45, 115, 205, 275},
            {30, 100},
            70,
            {262, 154},
            {56, 24},
            20,
            44,
            {{26, 172}, {26, 272}, {294, 172}, {294, 272}},
            28,
            {50, 64, 100, 50},
            {170, 64, 100, 50},
            30,
            {0, 315, 320, 70},
            {80, 0, 160, 70},
            {130, 370, 60, 90},
            {320, 480}};
}

std::shared_ptr<ui::Label> whiteLabel(gfx::Rect frame, double fontSize, const char* font = "AvenirNext-Regular") {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTextColor(gfx::Color::whiteColor());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setFont(gfx::Font::named(font, fontSize));
    label->setBackgroundColor(gfx::Color::clearColor());
    return label;
}

// The spoken name is passed apart from the title, because "+" does not say what it changes and the
// switch titles are localized.
std::shared_ptr<ui::Button> whiteButton(gfx::Rect frame, const std::string& title, double fontSize,
                                        const std::string& name) {
    auto button = std::make_shared<ui::Button>(frame, ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::named("AvenirNext-Medium", fontSize));
    button->setAccessibilityLabel(name);
    return button;
}

}  // namespace

// Upright, the pad layout takes its digits, time and buttons from here; a turn moves every view
// for the wider screen.
const ZKPadPlaces& padPlaces(bool landscape) {
    // Made at the first call and kept for the rest of the run, so callers may hold on to the
    // returned reference.
    static const ZKPadPlaces portrait{{140, 280, 488, 628},
                                      470,
                                      {568, 337},
                                      {508, 367},
                                      {384, 470},
                                      {384, 220},
                                      {{94, 388}, {94, 550}, {674, 388}, {674, 550}},
                                      {384, 772},
                                      {0, 300, 768, 724}};
    // The digits move right by 128, half of the extra width 1024 - 768, and up by 115. The buttons
    // spread further but stay symmetric about the new middle: (200 + 824) / 2 = 512.
    static const ZKPadPlaces turned{{268, 408, 616, 756},
                                    355,
                                    {696, 222},
                                    {636, 252},
                                    {512, 355},
                                    {512, 125},
                                    {{200, 294}, {200, 411}, {824, 294}, {824, 411}},
                                    {512, 516},
                                    {0, 190, 1024, 578}};
    return landscape ? turned : portrait;
}

// Creates the views in code and stores them in the controller's outlets. Views added later lie
// above earlier ones, so the backdrop comes first.
void ZKViewController::loadView() {
    auto g = geometryFor(layoutName_);
    auto bounds = ui::Screen::mainScreen()->bounds();
    auto root = std::make_shared<ui::View>(bounds);
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // Set before the rest is built, because in UIKit asking for a view that is not there yet would
    // call loadView again.
    setView(root);
    // Works only while a shared_ptr owns the controller.
    auto self = std::static_pointer_cast<ZKViewController>(shared_from_this());
    // The band and the drawn parts keep their places below the digits when a pad turns.
    unsigned keepBelow = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                         ui::ViewAutoresizingFlexibleTopMargin;

    auto backdrop = std::make_shared<ZKBackgroundView>(gfx::Rect(0, 0, g.backdrop.width, g.backdrop.height));
    backdrop->setBackgroundColor(gfx::Color::clearColor());
    // The backdrop spans the whole layout and would otherwise be hit wherever no other view lies
    // above it.
    backdrop->setUserInteractionEnabled(false);
    // With only the bottom margin fixed, a root that shrinks from 1024 to 768 points moves the
    // pad's band from y 730 to 474, still 154 above the bottom edge.
    backdrop->setAutoresizingMask(keepBelow);
    root->addSubview(backdrop);

    currentHourLabel = whiteLabel(g.currentHour, g.currentHourFont);
    currentHourLabel->setAccessibilityLabel("current time");
    root->addSubview(currentHourLabel);

    // Pointers to the outlets themselves, so the loop can fill them. Index i means the same digit
    // here, in the names, in digitX and in the swipes below.
    std::shared_ptr<cycling::CyclingLabel>* digits[4] = {&dizaineHLabel, &uniteHLabel, &dizaineMLabel, &uniteMLabel};
    const char* digitNames[4] = {"hour tens", "hour units", "minute tens", "minute units"};
    for (int i = 0; i < 4; ++i) {
        *digits[i] = std::make_shared<cycling::CyclingLabel>(centred({g.digitX[i], g.digitY}, g.digit));
        (*digits[i])->setAccessibilityLabel(digitNames[i]);
        root->addSubview(*digits[i]);
    }
    // Swipes up and down on the digits: 12 hours, 1 hour, 10 minutes, 1 minute.
    using Swipe = void (ZKViewController::*)(ui::GestureRecognizer&);
    struct SwipePair {
        Swipe up, down;
    } swipes[4] = {{&ZKViewController::swipe12HourUp, &ZKViewController::swipe12HourDown},
                   {&ZKViewController::swipeHourUp, &ZKViewController::swipeHourDown},
                   {&ZKViewController::swipe10MinuteUp, &ZKViewController::swipe10MinuteDown},
                   {&ZKViewController::swipeMinuteUp, &ZKViewController::swipeMinuteDown}};
    for (int i = 0; i < 4; ++i) {
        // One recognizer for each direction, as a UIKit swipe recognizer that accepts both does
        // not tell its action which one was made. That makes eight in all.
        for (bool up : {true, false}) {
            auto recognizer = std::make_shared<ui::SwipeGestureRecognizer>();
            recognizer->setDirection(up ? ui::SwipeGestureRecognizerDirectionUp
                                        : ui::SwipeGestureRecognizerDirectionDown);
            recognizer->addTarget(self, up ? swipes[i].up : swipes[i].down);
            (*digits[i])->addGestureRecognizer(recognizer);
        }
    }

    // Centred between the inner digits and raised by a twentieth of the font size. On the tall
    // phone that is x (115 + 205) / 2 = 160 and y 250 - 70 * 0.05 = 246.5.
    separator = whiteLabel(centred({(g.digitX[1] + g.digitX[2]) / 2, g.digitY - g.separatorFont * 0.05}, g.separator),
                           g.separatorFont, "AvenirNext-Medium");
    separator->setText(":");
    root->addSubview(separator);
    ampmLabel = whiteLabel(centred(g.ampm, g.ampmSize), g.ampmFont);
    ampmLabel->setAccessibilityLabel("am/pm");
    root->addSubview(ampmLabel);

    std::shared_ptr<ui::Button>* buttons[4] = {&hourPlusButton, &hourMinusButton, &minutePlusButton,
                                               &minuteMinusButton};
    const char* buttonNames[4] = {"hour plus", "hour minus", "minute plus", "minute minus"};
    for (int i = 0; i < 4; ++i) {
        // Even indices are the plus buttons and odd ones the minus buttons, in the order of the
        // buttons array.
        auto button = whiteButton(centred(g.buttons[i], {g.buttonSize, g.buttonSize}), i % 2 ? "-" : "+", g.buttonFont,
                                  buttonNames[i]);
        // Tags run from 1 to 4, which keeps them apart from 0, the tag a view has by default.
        button->setTag(i + 1);
        button->addTarget(self, &ZKViewController::buttonTouchDown, ui::ControlEventTouchDown);
        // A hold also ends when the finger leaves the button or the touch is cancelled.
        button->addTarget(self, &ZKViewController::buttonTouchUp,
                          ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside | ui::ControlEventTouchCancel);
        root->addSubview(button);
        *buttons[i] = button;
    }

    offButton = whiteButton(g.off, localizedString("offbutton", "OFF"), g.switchFont, "OFF");
    onButton = whiteButton(g.on, localizedString("onbutton", "ON"), g.switchFont, "ON");
    // Each switch acts only when it changes the state: "ON" arms, "OFF" disarms.
    auto weak = weakAs<ZKViewController>();
    // The controller owns the button and the button its handler, so a strong capture would close a
    // cycle and neither would be freed. The model is used without a null check and must be set
    // before a tap can arrive.
    onButton->addTarget(
        self,
        [weak](ui::Control& sender, const ui::Event*) {
            if (auto screen = weak.lock(); screen && !screen->wakroModel->alarmStatus())
                screen->switchAlarmStatus(sender);
        },
        ui::ControlEventTouchUpInside);
    // The mirror of the handler above: a tap on "OFF" while the alarm is unarmed changes nothing.
    offButton->addTarget(
        self,
        [weak](ui::Control& sender, const ui::Event*) {
            if (auto screen = weak.lock(); screen && screen->wakroModel->alarmStatus())
                screen->switchAlarmStatus(sender);
        },
        ui::ControlEventTouchUpInside);
    for (const auto& button : {offButton, onButton}) {
        // With both side margins flexible and the top fixed, the pair stays in the middle and at
        // the same height on a wider screen.
        button->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
        root->addSubview(button);
    }

    auto container = ZKContainerView::fromLayout(g.band);
    container->setAutoresizingMask(keepBelow);
    // The band does the clipping and the strip does not. On a phone the strip covers x 80 to 240
    // of a 320-point band, so ringtones beside it remain visible up to the band's edges but not
    // beyond.
    container->setClipsToBounds(true);
    scrollSounds = ui::ScrollView::make(g.strip);
    scrollSounds->setClipsToBounds(false);
    scrollSounds->setShowsHorizontalScrollIndicator(false);
    scrollSounds->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    scrollSounds->setAccessibilityLabel("ringtones");
    container->addSubview(scrollSounds);
    // Needed as well as addSubview: hitTest returns this pointer, and without it a drag on the
    // band would reach nothing.
    container->setScrollview(scrollSounds);
    root->addSubview(container);

    // Held by the outlet alone; this method does not add it to the root.
    playStopView = ZKPlayStopView::make(g.playStop);
    playStopView->setAutoresizingMask(keepBelow);
}

}  // namespace zk
