// The sanitizer build's leak check on what the program meets in Mesa's llvmpipe: a thread, still
// running at exit, whose only pointer to a block is a thread-local variable of a library loaded
// with dlopen. The check must finish and report nothing for it; a block that nothing points to
// must still be reported.
//
//   leak_check_fixture hold    exit status 0, nothing printed
//   leak_check_fixture lose    the same, and a block of lostBlockSize bytes lost: LeakSanitizer
//                              reports it and the status is not 0
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

namespace {

constexpr std::size_t heldBlockSize = 3131;
constexpr std::size_t lostBlockSize = 1717; // the number the test looks for in the report

// Where the lost block's address goes before it is forgotten: a volatile store that the
// compiler keeps, so that the allocation is really made.
void* volatile lostBlock = nullptr;

} // namespace

int main(int argc, char** argv)
{
    const bool lose = argc == 2 && std::strcmp(argv[1], "lose") == 0;
    if (argc != 2 || (!lose && std::strcmp(argv[1], "hold") != 0)) {
        std::fprintf(stderr, "usage: %s hold|lose\n", argv[0]);
        return 2;
    }
    void* library = dlopen(THREAD_LOCAL_HOLDER_LIBRARY, RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    using HoldBlock = void (*)(std::size_t);
    const auto holdBlockInThreadLocal =
        reinterpret_cast<HoldBlock>(dlsym(library, "holdBlockInThreadLocal"));

    // As llvmpipe's rasteriser threads do, this one is still running when the program exits.
    std::promise<void> holding;
    std::thread([&] {
        holdBlockInThreadLocal(heldBlockSize);
        holding.set_value();
        pause();
    }).detach();
    holding.get_future().wait();

    if (lose) {
        lostBlock = std::malloc(lostBlockSize);
        lostBlock = nullptr;
    }
    return 0;
}
