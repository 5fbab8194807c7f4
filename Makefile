# Shortcuts over the scripts and CMake; the scripts do the real work.
.PHONY: all run test screenshot clean

all:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j

run:
	script/run

test:
	script/test

# Regenerates the README's screenshot with the headless run.
screenshot:
	env -u DISPLAY TAVRILON_SCREENSHOT=docs/screenshot.png script/run

clean:
	rm -rf build build-debug
