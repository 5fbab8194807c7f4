// Sanitizer builds only: dlclose() that keeps the library loaded, so that a leak report at exit
// can still name the library that made each allocation.
//
// At exit freeglut closes its display, and Mesa then unloads its OpenGL driver (swrast_dri.so)
// with dlclose(), before LeakSanitizer looks for leaks. The report would show the driver's frames
// as "<unknown module>", which no suppression by library can match. The process is ending
// anyway, so leaving the library mapped costs nothing; this definition takes the place of the C
// library's (and of the sanitizer's own wrapper) for every caller in the process.

extern "C" int dlclose(void* /*handle*/)
{
    return 0;
}
