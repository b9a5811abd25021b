#include "Platform/Graphics/detail/FontConfiguration.h"

#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/Thread.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <condition_variable>
#include <mutex>
#include <system_error>

namespace gfx::detail {

namespace {

struct Load {
    std::mutex mutex;
    std::condition_variable ended;
    bool started = false;
    bool done = false;
};

Load& load() {
    static auto* shared = new Load;  // waited on by threads that may outlive static destruction
    return *shared;
}

}  // namespace

void startLoadingFontConfiguration(std::function<void()> first) {
    Load& state = load();
    {
        std::lock_guard lock(state.mutex);
        // Once the exit has begun no thread of it would be joined: the first font loads it then.
        if (state.started || base::isExiting()) return;
        state.started = true;
    }
    auto loaded = [&state] {
        {
            std::lock_guard lock(state.mutex);
            state.done = true;
        }
        state.ended.notify_all();
    };
    try {
        base::startJoinedThread([loaded, first = std::move(first)] {
            base::setSystemNameOfCurrentThread("font-loader");
            if (first) first();
            FcInit();
            // Pango checks the configuration once per process on a thread of its own, which the
            // first text laid out would otherwise wait to be scheduled for.
            g_object_unref(pango_cairo_font_map_new());
            loaded();
        });
    } catch (const std::system_error&) {
        loaded();  // no thread to spare: the first font loads it, as without a start
    }
}

void awaitFontConfiguration() {
    Load& state = load();
    std::unique_lock lock(state.mutex);
    state.ended.wait(lock, [&state] { return !state.started || state.done; });
}

bool isLoadingFontConfiguration() {
    Load& state = load();
    std::lock_guard lock(state.mutex);
    return state.started && !state.done;
}

}  // namespace gfx::detail
