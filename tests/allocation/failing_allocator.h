// The test program's own global operator new and delete: each allocation is counted, and
// the nth from a given point can be made to fail with std::bad_alloc, as when the process
// may have no more memory. Only this program has them; the core and the host are the ones
// every build uses.
#pragma once

namespace alloctest {

// The nth allocation (1-based) from now on throws; every other one is made.
void FailAllocation(unsigned long nth);

// No allocation fails from now on. True when the armed failure was thrown.
bool Disarm();

// Blocks allocated and not yet freed, through these operators.
long LiveBlocks();

}  // namespace alloctest
