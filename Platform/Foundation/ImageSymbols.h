#pragma once
// The symbol at an address of a loaded image, as dladdr finds it. dladdr reads every exported
// symbol of the image for each address: in a program that exports its own symbols (tens of
// thousands, for call stacks with names) that is a fifth of a millisecond a frame on the thread
// that logs. Large images are looked up instead in a table sorted once, with the same answers.

#include <dlfcn.h>

namespace base {

// Fills `info` as dladdr(address, &info) would; false where dladdr answers 0 (no image there).
bool symbolAtAddress(const void* address, Dl_info& info);

// Sorts the program's own table on a worker, so that the first call stack named on the main
// thread (an early record's) finds it ready: a few milliseconds of a program's start.
void loadProgramSymbolsAhead();

namespace detail {
// The table's answer whatever the image's size (small images otherwise go to dladdr); false when
// the address is in no image or the image has no table (no GNU hash section).
bool symbolAtAddressFromTable(const void* address, Dl_info& info);
}  // namespace detail

}  // namespace base
