# Shortcuts over the scripts and CMake; the scripts do the real work.
.PHONY: all run watch compare test bench pictures package lint asan clean

all:
	cmake --preset default
	cmake --build --preset default -j

run:
	script/run

# The window follows the sources: each save builds it again and shows the new program, with
# script/compare's report on it (docs/tour.md#try-this). Ctrl-C ends it.
watch:
	script/run --watch

# The program's picture and GL calls beside the gallery's: what a change did (docs/tour.md).
compare:
	script/compare

test:
	script/test

# The performance figures beside the bare minimum, with the two-minute soak: a run of minutes.
bench:
	bench/run

# Remakes what is made from the program and the tour: docs/screenshot.png from the program, then
# the tour's labelled docs/gallery.png and the icon packaging/tavrilon.png from it, the tour's
# strips and animation of the first frame's steps in docs/steps/, and the lists of what each
# quadrant shows from the tour's table. After any change to what the program draws,
# to its description or to that table.
pictures:
	tools/remake-pictures

# Builds the Debian package, build/tavrilon_VERSION_ARCH.deb (install it with apt install ./FILE).
package:
	script/bootstrap package
	cmake --preset default
	cmake --build --preset default --target package -j

# clang-format and clang-tidy over every C++ file.
lint:
	script/lint

# The whole suite built with clang under AddressSanitizer and UndefinedBehaviorSanitizer (the
# softpipe runs left out: see docs/packaging.md), its limits on this machine's time scale.
asan:
	script/bootstrap asan
	TAVRILON_TIME_SCALE=$$(tools/time-scale) && export TAVRILON_TIME_SCALE && \
	  cmake --preset asan && cmake --build --preset asan -j && \
	  rm -rf build-asan/test-artifacts && ctest --preset asan -j $$(nproc)

clean:
	rm -rf build build-debug build-asan build-lint build-bench build-compare
