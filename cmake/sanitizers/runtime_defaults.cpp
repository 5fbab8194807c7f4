// Sanitizer builds only: AddressSanitizer's defaults for every program of the build, read before
// ASAN_OPTIONS (which can still change them): its __tls_get_addr interceptor is off where the
// run-time guesses wrong.
//
// Up to LLVM 16 and GCC 13 the interceptor guesses where a thread's dynamic TLS block lies from
// the two words before it, which a current glibc's allocator owns, and the leak check at exit
// can then scan a wild address and die; LLVM 17 and GCC 14 ask the allocator, and keep it.
// No leak goes unseen without it: the leak check scans all that the dynamic loader allocated,
// those blocks included (use_ld_allocations).
#if defined(__clang__)
constexpr bool tlsGuessIsWrong = __clang_major__ < 17;
#else
constexpr bool tlsGuessIsWrong = __GNUC__ < 14;
#endif

extern "C" const char* __asan_default_options()
{
    return tlsGuessIsWrong ? "intercept_tls_get_addr=0" : "";
}
