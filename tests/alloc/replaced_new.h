#ifndef TESTS_ALLOC_REPLACED_NEW_H
#define TESTS_ALLOC_REPLACED_NEW_H

// The allocation tests' own operator new and delete (replaced_new.cpp), over
// malloc and free: the throwing forms count the blocks asked for while
// counting is on, and every form refuses every block while refusing is on,
// every block larger than largest_block when that is not 0, and while
// limiting is on every block once allowed blocks have been given (each
// block given counts one off allowed). The throwing forms throw
// std::bad_alloc, the nothrow forms return NULL.

#include <cstdint>

namespace alloc_test {

extern bool counting;
extern uint64_t allocations;
extern bool refusing;
extern uint64_t largest_block;
extern bool limiting;
extern uint64_t allowed;

} // namespace alloc_test

#endif // TESTS_ALLOC_REPLACED_NEW_H
