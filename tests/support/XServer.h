#pragma once
// For tests that run a program in a real window: a virtual X server, spawning and watching
// processes, the tools' output, and the colour at a pixel of a window dump.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

bool onPath(const std::string& program);
// `extraEnv` first, then this process's environment (a name set in both takes the first).
std::vector<std::string> environmentWith(const std::vector<std::string>& extraEnv);
// The strings as the null-ended array that exec and spawn take; the strings must outlive it.
std::vector<char*> execArray(std::vector<std::string>& strings);
// Starts the program with the environment plus `extraEnv`; -1 when it cannot be started.
pid_t spawn(std::vector<std::string> args, const std::vector<std::string>& extraEnv = {});
// `extraEnv` for a program that opens a real window. Under AddressSanitizer it runs without the
// exit leak check: the window layer unloads the bus library before the exit, and the two blocks
// that library keeps can then no longer be told from ours. Its code is leak-checked in-process.
std::vector<std::string> windowProgramEnv(std::vector<std::string> extraEnv);
// What the shell command writes to its standard output.
std::string capture(const std::string& command);
// Polls until the condition holds or the time is up.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(20));
// The exit code (128 + signal when killed), or none when it did not end in time.
std::optional<int> exitCodeWithin(pid_t pid, std::chrono::seconds limit);
// The colour at a window pixel of an X window dump (32 bits a pixel), as 0xRRGGBB.
std::optional<std::uint32_t> xwdPixel(const std::string& dump, int x, int y);
// Whether two 0xRRGGBB colours differ by at most 3 in each channel.
bool near(std::uint32_t a, std::uint32_t b);

// Xvfb on a free display, stopped with the object.
class VirtualXServer {
public:
    explicit VirtualXServer(const std::string& screen = "640x800x24");
    ~VirtualXServer();
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;
    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }
    // The first visible window whose name matches the pattern, or empty.
    std::string findWindow(const std::string& namePattern) const;
    std::optional<std::uint32_t> pixel(const std::string& window, int x, int y) const;
    void click(const std::string& window, int x, int y) const;

private:
    pid_t server_ = -1;
    std::string display_;
};

}  // namespace testsupport
