// A library whose thread-local variable holds the only pointer to a block: loaded with dlopen,
// its thread-local storage is dynamic TLS, which glibc hands out through __tls_get_addr.
#include <cstdlib>

namespace {

thread_local void* heldBlock = nullptr;

} // namespace

// Allocates a block that only the calling thread's heldBlock points to: not a leak.
extern "C" void holdBlockInThreadLocal(std::size_t size)
{
    heldBlock = std::malloc(size);
}
