/*
 * Supplies the platform backend for test binaries: a MemoryBackend queued with
 * set_next_default_backend is handed out once, and otherwise each call gets a fresh one.
 */
#include <mutex>

#include "memory_backend.h"
#include "vemmel/builder.h"

namespace vemmel {
namespace {

std::mutex next_backend_mutex;
std::shared_ptr<testing::MemoryBackend> next_backend;

}  // namespace

void testing::set_next_default_backend(std::shared_ptr<MemoryBackend> backend) {
    const std::lock_guard lock(next_backend_mutex);
    next_backend = std::move(backend);
}

// Test binaries run on the in-memory platform.
std::shared_ptr<Backend> default_backend() {
    const std::lock_guard lock(next_backend_mutex);
    if (next_backend) {
        // exchange empties the slot, so the next call makes a new backend.
        return std::exchange(next_backend, nullptr);
    }
    return std::make_shared<testing::MemoryBackend>();
}

}  // namespace vemmel
