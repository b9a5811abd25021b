// Drawing on the screenshot editor's canvas: one stroke of 200 touch moves across a full-screen
// canvas (320 x 568 points at scale 2) over a screenshot, delivered through the headless host's
// touches, once with the pencil and once with the spray. Prints the median time per move of
// each (the budget is one 60 Hz frame, 16 ms) over several strokes.
//
//   sketch_stroke [strokes, default 15]

#include "Norvella/UI/Reporting/Sketching/QRNScreenshotDrawingView.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Moves = 200;

double strokeMedian(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

gfx::ImagePtr strokeScreenshot(gfx::Size size) {
    gfx::beginImageContext(size, true, 2);
    auto context = gfx::currentContext();
    for (int row = 0; row < 13; ++row) {
        context->setFillColor(gfx::Color::withWhite(row % 2 ? 0.85 : 0.95));
        context->fillRect({0, row * 44.0, size.width, 44});
    }
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

// The milliseconds of each move of one stroke: a zig-zag over the whole canvas.
std::vector<double> strokeMoves(host::HeadlessHost& host, gfx::Size size) {
    std::vector<double> times;
    times.reserve(Moves);
    host.touchDown({{10, 10}});
    for (int i = 1; i <= Moves; ++i) {
        const double t = static_cast<double>(i) / Moves;
        const gfx::Point point{10 + (size.width - 20) * (0.5 + 0.5 * std::sin(t * 12)), 10 + (size.height - 20) * t};
        const auto start = Clock::now();
        host.touchMove({point});
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    host.touchUp();
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    const int strokes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    host::HostOptions options;
    options.profile.screenWidth = 320;
    options.profile.screenHeight = 568;
    host::HeadlessHost host(options);
    const gfx::Size size = ui::Screen::mainScreen()->bounds().size;
    auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    std::printf("sketch stroke: %d moves per stroke on a %.0f x %.0f canvas at scale %.0f, %d strokes per tool\n",
                Moves, size.width, size.height, ui::Screen::mainScreen()->scale(), strokes);
    for (int tool : {qrn::QRNSketchingToolTypePencil, qrn::QRNSketchingToolTypeSpray}) {
        std::vector<double> all;
        for (int s = 0; s < strokes; ++s) {
            auto canvas = qrn::QRNScreenshotDrawingView::make(nullptr, strokeScreenshot(size));
            canvas->setFrame({0, 0, size.width, size.height});
            canvas->switchToType(tool);
            window->addSubview(canvas);
            auto moves = strokeMoves(host, size);
            if (!canvas->sketchImage()) {
                std::fprintf(stderr, "the stroke drew nothing\n");
                return 1;
            }
            all.insert(all.end(), moves.begin(), moves.end());
            canvas->removeFromSuperview();
        }
        std::sort(all.begin(), all.end());
        std::printf("%-6s median %.3f ms per move, 90th percentile %.3f ms (budget 16 ms)\n",
                    tool == qrn::QRNSketchingToolTypePencil ? "pencil" : "spray", strokeMedian(all),
                    all[all.size() * 9 / 10]);
    }
    return 0;
}
