// A tiny program built with the same hardening as tavrilon, holding the two things that the
// compiler-side flags protect and that tavrilon itself has none of: a local array and a sized copy.
// It is there to be read by readelf (tests/packaging/check_hardening.sh), not to be run.
#include <cstdio>
#include <cstring>

int main(int /*argc*/, char** argv)
{
    // A local array: -fstack-protector-strong puts a canary after it and checks it on return.
    char name[32] = "";
    // A copy whose length only the run time knows: with _FORTIFY_SOURCE the compiler turns it
    // into __memcpy_chk, which stops the program with "buffer overflow detected" when the name
    // is longer than the array, instead of letting it overwrite the stack.
    std::memcpy(name, argv[0], std::strlen(argv[0]));
    std::puts(name);
    return 0;
}
