/*
 * Runs the local appliances in a forked child and talks to it over two pipes, one for commands and
 * one for answers. The child builds the appliances, writes each address on its own line, then
 * answers commands until the command pipe closes. The constructor reads all the addresses before
 * it returns, so a finished object has its appliances running. Each one-byte command then gets one
 * line, a sum over all appliances; answers carry no mark of their question, so calls must not
 * overlap.
 */
#include "bench/AppliancesProcess.h"

#include "tests/peers/ApplianceCertificate.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

// Loops because write may take only part of the text; an error ends it without a report.
void writeAll(int fd, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n <= 0) return;
        at += static_cast<size_t>(n);
    }
}

[[noreturn]] void serve(int count, const peers::LocalAppliance::Options& options, const Inventory& inventory,
                        int answersOut, int commandsIn) {
    int code = 0;
    try {
        std::vector<std::unique_ptr<peers::LocalAppliance>> appliances;
        // Loopback addresses beyond 127.0.0.x, where the tests' appliances live: a benchmark of
        // hundreds of appliances would otherwise take every one a test run beside it needs.
        constexpr int Spread = 4 * 253;
        // Starting at the process id lets runs side by side begin at different addresses.
        int next = static_cast<int>(getpid() % Spread);
        for (int i = 0, tried = 0; i < count; ++i) {
            std::unique_ptr<peers::LocalAppliance> appliance;
            // The step also runs after a success, so the next appliance starts at a new address.
            // tried counts across all appliances: once all 1012 addresses have been tried, the
            // caller's options are used as they are, and a failure there ends the child.
            for (; !appliance; ++tried, ++next) {
                if (options.address || tried == Spread) {
                    appliance = std::make_unique<peers::LocalAppliance>(options);
                    break;
                }
                peers::LocalAppliance::Options at = options;
                // The third number runs from 1 to 4 and the last from 2 to 254: next = 300 gives
                // 127.0.2.49.
                at.address = "127.0." + std::to_string(1 + next % Spread / 253) + "." + std::to_string(2 + next % 253);
                try {
                    appliance = std::make_unique<peers::LocalAppliance>(at);
                } catch (const std::runtime_error&) {
                    // Taken by another run: the next one.
                }
            }
            appliances.push_back(std::move(appliance));
            if (inventory.systems) appliances.back()->setInventory(inventory.systems, inventory.partitionsPerSystem);
            if (inventory.quickDelay > 0) appliances.back()->setQuickPropertyDelay(inventory.quickDelay);
            writeAll(answersOut, appliances.back()->address() + "\n");
        }
        char command;
        // Ends when the parent closes its end of the pipe. An unknown command still gets a line,
        // "0", so questions and answers stay paired.
        while (read(commandsIn, &command, 1) == 1) {
            size_t answer = 0;
            for (const auto& appliance : appliances) {
                if (command == 'c') answer += appliance->connectionCount();
                if (command == 'n') answer += appliance->requestsTo("uom/ManagedSystem/").size();
                if (command == 'b') answer += appliance->feedBytes();
            }
            writeAll(answersOut, std::to_string(answer) + "\n");
        }
        appliances.clear();  // each takes its certificate folder with it
    } catch (const std::exception& e) {
        std::fprintf(stderr, "local appliances: %s\n", e.what());
        code = 1;
    }
    // _exit skips the exit handlers and static destructors inherited from the parent, but also the
    // flushing of stdio, so that is done by hand.
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace

AppliancesProcess::AppliancesProcess(int count, const peers::LocalAppliance::Options& options, Inventory inventory) {
    // Made before the fork, so that both processes trust the same authority.
    peers::trustLocalAppliances();
    int answers[2], commands[2];
    if (pipe(answers) != 0 || pipe(commands) != 0) throw std::runtime_error("no pipe for the appliances");
    // Text still buffered here would be copied by the fork and printed twice, as the child flushes
    // its streams too.
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot start the appliances' process");
    if (pid_ == 0) {
        close(answers[0]);
        // If the child kept this copy of the write end, its own read would never see the pipe
        // close.
        close(commands[1]);
        serve(count, options, inventory, answers[1], commands[0]);
    }
    // With this copy closed, a child that dies ends the parent's read instead of leaving it
    // waiting.
    close(answers[1]);
    close(commands[0]);
    answers_ = answers[0];
    commands_ = commands[1];
    for (int i = 0; i < count; ++i) addresses_.push_back(answerLine());
}

AppliancesProcess::~AppliancesProcess() {
    // Must come before waitpid: closing this pipe is what makes the child leave its command loop
    // and exit.
    close(commands_);
    close(answers_);
    int status = 0;
    waitpid(pid_, &status, 0);
}

long AppliancesProcess::connectionCount() { return ask('c'); }
long AppliancesProcess::systemNameLookups() { return ask('n'); }
long AppliancesProcess::feedBytes() { return ask('b'); }

long AppliancesProcess::ask(char command) {
    if (write(commands_, &command, 1) != 1) throw std::runtime_error("the appliances' process is gone");
    return std::stol(answerLine());
}

// Reads byte by byte up to the newline, so nothing of a following line is taken. An empty line
// counts as no answer, as does a closed pipe with nothing read.
std::string AppliancesProcess::answerLine() {
    std::string line;
    char c;
    while (read(answers_, &c, 1) == 1 && c != '\n') line += c;
    if (line.empty()) throw std::runtime_error("the appliances' process did not answer");
    return line;
}

}  // namespace bench
