#pragma once

#include <cstddef>

// How many times the process has called operator new so far. Linking
// allocation_count.cpp replaces the global operator new to count.
std::size_t allocations_made();
