# Shortcuts over the scripts and CMake; the scripts do the real work.
.PHONY: all run test bench screenshot gallery icon package lint asan clean

all:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j

run:
	script/run

test:
	script/test

# The performance figures beside the bare minimum, with the two-minute soak (about five minutes).
bench:
	bench/run

# Regenerates the README's screenshot with the headless run.
screenshot:
	env -u DISPLAY TAVRILON_SCREENSHOT=docs/screenshot.png script/run

# Regenerates the guided tour's labelled picture from that screenshot (make screenshot first if
# the drawing changed).
gallery:
	script/bootstrap docs
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build --target gallery_labels -j
	tools/label-gallery build/tools/gallery_labels docs/screenshot.png docs/gallery.png

# Regenerates the desktop icon, packaging/tavrilon.png, from the screenshot (make screenshot first
# if the drawing changed).
icon:
	script/bootstrap run
	tools/make-icon docs/screenshot.png packaging/tavrilon.png

# Builds the Debian package, build/tavrilon_VERSION_ARCH.deb (install it with apt install ./FILE).
package:
	script/bootstrap package
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build --target package -j

# clang-format and clang-tidy over every C++ file.
lint:
	script/lint

# The whole suite built with clang under AddressSanitizer and UndefinedBehaviorSanitizer (the
# softpipe runs left out: see docs/packaging.md).
asan:
	script/bootstrap asan
	cmake --preset asan
	cmake --build --preset asan -j
	ctest --preset asan -j $$(nproc)

clean:
	rm -rf build build-debug build-asan build-lint build-bench
