// Sanitizer builds only: AddressSanitizer's defaults for every program of the build, read before
// ASAN_OPTIONS (which can still change them): its __tls_get_addr interceptor is off where the
// run-time guesses wrong.
//
// AddressSanitizer intercepts __tls_get_addr to note where each thread's dynamic TLS blocks
// (the thread-local variables of shared libraries) lie, for the leak check to scan. Up to
// LLVM 16 and GCC 13 the run-time guesses a block's extent: a block that starts 16 bytes into a
// page is taken for one with the header that glibc 2.19 to 2.24 put before it, and the two
// words before it are read as its start and size. With a newer glibc those words are the heap
// allocator's own header, and the leak check at exit scans a "block" at an address such as
// 0x7d2 and dies ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal error",
// exit status 1). Whether a block lands there depends on the heap, and so on how many threads
// Mesa's llvmpipe starts, one per core: with clang 14 the program failed that way in most runs
// under weston on 2 cores, and in none on 15. LLVM 17 and GCC 14 ask their allocator for the
// block's extent instead, and keep the interceptor.
//
// No leak goes unseen without it: glibc's dynamic loader allocates those blocks, and the leak
// check counts everything the loader allocated as reachable and scans it (its
// use_ld_allocations, on by default), so memory that a thread-local pointer holds is still
// found, and memory that nothing holds is still reported.
#if defined(__clang__)
constexpr bool tlsGuessIsWrong = __clang_major__ < 17;
#else
constexpr bool tlsGuessIsWrong = __GNUC__ < 14;
#endif

extern "C" const char* __asan_default_options()
{
    return tlsGuessIsWrong ? "intercept_tls_get_addr=0" : "";
}
