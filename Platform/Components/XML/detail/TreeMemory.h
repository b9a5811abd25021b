#pragma once
// Memory for parsed trees. The many small pieces of one document's tree (nodes, attributes, short
// texts) are carved one after another from blocks of the document's own, and the blocks go back
// all at once when the document is freed. Built from the heap, a feed's tree spent most of its
// parse in the allocator and as much again being freed piece by piece when the next answer
// replaced it, long after it was built and often on another thread.
//
// The blocks lie in one address range reserved for them, so a piece is told from a heap
// allocation by its address alone: freeing a piece is nothing, and everything else libxml2 frees
// goes to the heap as before, also what it allocated before install() or on other threads.

#include <cstddef>
#include <vector>

namespace xml::detail {

class TreeMemory {
public:
    TreeMemory() = default;
    TreeMemory(const TreeMemory&) = delete;
    TreeMemory& operator=(const TreeMemory&) = delete;
    // Frees the heap allocations noted and gives the blocks back: nothing of the document may be
    // read afterwards.
    ~TreeMemory();

    // Makes libxml2 allocate through this memory where a Scope is open. Once, before the first
    // parse; where the address range can't be reserved, libxml2 keeps the heap alone.
    static void install();

    // While a Scope lives, the small allocations libxml2 makes on the calling thread come from
    // `memory`, and the others are noted in it. Only what the parse builds belongs there: libxml2
    // keeps nothing of a parse for later (given its last error is cleared before the scope ends,
    // and no catalog is read). A tree built so is freed in a scope of its memory (what libxml2
    // frees there is no longer the memory's), or left to the memory, which frees all of it.
    class Scope {
    public:
        explicit Scope(TreeMemory& memory);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TreeMemory* previous_;
    };

    // Whether libxml2 allocates through this memory (install() reserved the range).
    static bool isInstalled();

    // Whether `pointer` lies in a block of any tree's memory.
    static bool holds(const void* pointer);

    // The heap allocations made in a scope of this memory and not freed in one: the parse's larger
    // pieces (long texts, tables), freed with the memory, so that a tree goes without a walk
    // over it. False when there was no memory to note one.
    bool noteHeapAllocation(void* allocation);
    // Answers whether it was noted.
    bool forgetHeapAllocation(void* allocation);
    // The blocks this memory took so far.
    size_t blockCount() const { return blocks_.size(); }
    // The size of each block.
    static size_t blockSize();

    // A piece of `size` bytes, aligned for any of libxml2's structures; null when it is too large
    // for a piece or no block is left (the caller then takes it from the heap).
    void* allocate(size_t size);

    // Makes the last piece handed out `size` bytes long where it stands, if its block has the room
    // (a text that grows as the parser joins its parts); answers whether it did.
    bool grow(void* piece, size_t size);

private:
    // Starts a new block for the pieces; false when none is left.
    [[gnu::noinline]] bool takeBlock();

    std::vector<char*> blocks_;
    std::vector<void*> heap_;
    char* last_ = nullptr;  // the last piece handed out
    char* next_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace xml::detail
