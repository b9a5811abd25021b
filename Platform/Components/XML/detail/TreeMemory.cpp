#include "Platform/Components/XML/detail/TreeMemory.h"

#include <libxml/xmlmemory.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace xml::detail {

namespace {

constexpr size_t BlockSize = 16 * 1024;
// Larger allocations (the input's copy, growing buffers, the name dictionary's tables) are the
// heap's: they are few, and most are freed before the parse ends.
constexpr size_t LargestPiece = 1024;
constexpr size_t PieceAlignment = 8;
constexpr size_t ReservedBytes = size_t{4} << 30;
// Made usable this much at a time as trees need more.
constexpr size_t CommitStep = size_t{1} << 20;
// Blocks given back stay ready for the next trees up to this much, or as much as the trees in use
// hold if that is more (a refresh builds the new trees while the old ones still stand); above that
// their pages go back to the system.
constexpr size_t WarmBlocksAtLeast = (size_t{8} << 20) / BlockSize;

thread_local TreeMemory* active = nullptr;

// What a piece of `size` bytes takes of its block.
size_t pieceSize(size_t size) { return std::max(PieceAlignment, (size + PieceAlignment - 1) & ~(PieceAlignment - 1)); }

class Region {
public:
    bool reserve() {
        void* start = mmap(nullptr, ReservedBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (start == MAP_FAILED) return false;
        char* base = static_cast<char*>(start);
        carved_ = committed_ = base;
        end_ = base + ReservedBytes;
#if defined(__SANITIZE_ADDRESS__)
        // A tree holds heap allocations (its large texts, its names' table), reached only
        // through the blocks, which the leak checker would not look through otherwise.
        __lsan_register_root_region(base, ReservedBytes);
#endif
        base_.store(base, std::memory_order_release);
        return true;
    }

    // Where in its block a piece lies.
    size_t offsetInBlock(const void* piece) const {
        return static_cast<size_t>(static_cast<const char*>(piece) - base_.load(std::memory_order_relaxed)) % BlockSize;
    }

    bool reserved() const { return base_.load(std::memory_order_acquire) != nullptr; }

    bool holds(const void* pointer) const {
        const char* base = base_.load(std::memory_order_relaxed);
        const char* at = static_cast<const char*>(pointer);
        return base && at >= base && at < base + ReservedBytes;
    }

    char* take() {
        std::lock_guard lock(mutex_);
        char* block = nullptr;
        if (!warm_.empty()) {
            block = warm_.back();
            warm_.pop_back();
        } else if (!cold_.empty()) {
            block = cold_.back();
            cold_.pop_back();
        } else {
            if (carved_ == committed_) {
                if (committed_ == end_ || mprotect(committed_, CommitStep, PROT_READ | PROT_WRITE) != 0) return nullptr;
                committed_ += CommitStep;
            }
            block = carved_;
            carved_ += BlockSize;
        }
        ++inUse_;
        return block;
    }

    void giveBack(const std::vector<char*>& blocks) {
        std::vector<char*> released;
        {
            std::lock_guard lock(mutex_);
            inUse_ -= blocks.size();
            warm_.insert(warm_.end(), blocks.begin(), blocks.end());
            const size_t keep = std::max(WarmBlocksAtLeast, inUse_);
            if (warm_.size() > keep) {
                released.assign(warm_.begin() + static_cast<std::ptrdiff_t>(keep), warm_.end());
                warm_.resize(keep);
            }
        }
        if (released.empty()) return;
        for (char* block : released) madvise(block, BlockSize, MADV_DONTNEED);
        std::lock_guard lock(mutex_);
        cold_.insert(cold_.end(), released.begin(), released.end());
    }

private:
    std::atomic<char*> base_{nullptr};
    std::mutex mutex_;
    char* carved_ = nullptr;     // blocks below were handed out at least once
    char* committed_ = nullptr;  // below is readable and writable
    char* end_ = nullptr;
    size_t inUse_ = 0;
    std::vector<char*> warm_;  // given back, pages still in place
    std::vector<char*> cold_;  // given back, pages returned to the system
};

// Never destroyed: trees may be freed during the program's exit.
Region& region() {
    static Region* instance = new Region;
    return *instance;
}

void* allocateFor(size_t size) {
    TreeMemory* memory = active;
    if (!memory) return std::malloc(size);
    if (void* piece = memory->allocate(size)) return piece;
    void* heap = std::malloc(size);
    if (heap && !memory->noteHeapAllocation(heap)) {
        std::free(heap);
        return nullptr;
    }
    return heap;
}

void release(void* pointer) {
    if (region().holds(pointer)) return;
    if (TreeMemory* memory = active) memory->forgetHeapAllocation(pointer);
    std::free(pointer);
}

void* reallocate(void* pointer, size_t size) {
    if (!pointer) return allocateFor(size);
    if (!region().holds(pointer)) {
        TreeMemory* memory = active;
        // The heap allocations of the scope's memory are its own to free: a moved one is followed.
        const bool owned = memory && memory->forgetHeapAllocation(pointer);
        // Never a size of 0, which would free it and answer null, as if nothing had happened.
        void* moved = std::realloc(pointer, std::max<size_t>(size, 1));
        // Where it can't be noted (no memory for a note), it is left to leak rather than freed twice.
        if (owned) (void)memory->noteHeapAllocation(moved ? moved : pointer);
        return moved;
    }
    if (TreeMemory* memory = active) {
        if (memory->grow(pointer, size)) return pointer;
    }
    // A piece keeps no size: it lies within one block, so at most the rest of its block is its.
    // The new piece may follow it closely, so the bytes beyond it may overlap the copy.
    const size_t offset = region().offsetInBlock(pointer);
    void* moved = allocateFor(size);
    if (moved) std::memmove(moved, pointer, std::min(size, BlockSize - offset));
    return moved;
}

char* duplicate(const char* text) {
    const size_t size = std::strlen(text) + 1;
    void* copy = allocateFor(size);
    if (copy) std::memcpy(copy, text, size);
    return static_cast<char*>(copy);
}

}  // namespace

TreeMemory::~TreeMemory() {
    for (void* allocation : heap_) std::free(allocation);
    if (!blocks_.empty()) region().giveBack(blocks_);
}

void TreeMemory::install() {
    if (!region().reserve()) return;
    xmlMemSetup(release, allocateFor, reallocate, duplicate);
}

bool TreeMemory::isInstalled() { return region().reserved(); }

bool TreeMemory::noteHeapAllocation(void* allocation) {
    try {
        heap_.push_back(allocation);
        return true;
    } catch (...) {
        return false;
    }
}

bool TreeMemory::forgetHeapAllocation(void* allocation) {
    // Few and most often the last taken (a buffer that grows, then goes).
    for (auto at = heap_.rbegin(); at != heap_.rend(); ++at) {
        if (*at != allocation) continue;
        *at = heap_.back();
        heap_.pop_back();
        return true;
    }
    return false;
}

TreeMemory::Scope::Scope(TreeMemory& memory) : previous_(active) { active = &memory; }

TreeMemory::Scope::~Scope() { active = previous_; }

bool TreeMemory::holds(const void* pointer) { return region().holds(pointer); }

size_t TreeMemory::blockSize() { return BlockSize; }

void* TreeMemory::allocate(size_t size) {
    if (size > LargestPiece) return nullptr;
    size = pieceSize(size);
    if (static_cast<size_t>(end_ - next_) < size && !takeBlock()) return nullptr;
    last_ = next_;
    next_ += size;
    return last_;
}

// Apart from the rest, so that the few lines every piece runs stay small enough to go inline.
bool TreeMemory::takeBlock() {
    if (blocks_.size() == blocks_.capacity()) {
        try {
            blocks_.reserve(std::max<size_t>(4, blocks_.size() * 2));
        } catch (...) {
            return false;
        }
    }
    char* block = region().take();
    if (!block) return false;
    blocks_.push_back(block);
    next_ = block;
    end_ = block + BlockSize;
    return true;
}

bool TreeMemory::grow(void* piece, size_t size) {
    if (piece != last_ || size > LargestPiece) return false;
    size = pieceSize(size);
    if (static_cast<size_t>(end_ - last_) < size) return false;
    next_ = last_ + size;
    return true;
}

}  // namespace xml::detail
