# Shortcuts over the scripts and CMake; the scripts do the real work.
.PHONY: all run test screenshot gallery clean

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

# Regenerates the guided tour's labelled picture from that screenshot (make screenshot first if
# the drawing changed).
gallery:
	script/bootstrap
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build --target gallery_labels -j
	tools/label-gallery build/tools/gallery_labels docs/screenshot.png docs/gallery.png

clean:
	rm -rf build build-debug
