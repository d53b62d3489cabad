# Thin front over CMake so the README's commands stay short.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The browser build and the libraries it links, cached beside the desktop build.
WEB_BUILD ?= build/web
WEB_DEPS ?= build/web-deps

.PHONY: all deps build run test test-sanitize explore bench package package-test web web-deps web-test web-serve clean

all: build

# A fresh machine gets its Debian packages on the first build; the stamp keeps later builds from asking again.
$(BUILD)/.deps-installed: scripts/install-deps.sh
	scripts/install-deps.sh
	@mkdir -p $(BUILD) && touch $@

deps: $(BUILD)/.deps-installed

$(BUILD)/CMakeCache.txt: | $(BUILD)/.deps-installed
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/.deps-installed $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/mendery $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DMENDERY_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

# Every off-script move at every step of every level: exit 1, with the stuck tries written to
# $(BUILD)/explore/ as replayable scripts, when one leaves its level unfinishable.
explore: build
	$(BUILD)/mendery-explore --out $(BUILD)/explore --cache-dir $(BUILD)/explore/cache $(EXPLORE_ARGS)

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

# The Debian package of the game, in $(BUILD)/.
package: build
	cd $(BUILD) && cpack -G DEB

# Installs the package into a scratch root and plays it there, headless, up to the gameplay scene.
package-test: package
	scripts/check-package.sh $(BUILD)

$(WEB_BUILD)/.deps-installed: scripts/install-deps.sh
	scripts/install-deps.sh --web
	@mkdir -p $(WEB_BUILD) && touch $@

web-deps: $(WEB_BUILD)/.deps-installed
	scripts/build-web-deps.sh $(WEB_DEPS) $(JOBS)

# The browser build: the site in $(WEB_BUILD)/site/ (the page, its .js, .wasm and .data, icons, manifest
# and service worker, each precompressed). The sound clips come from the desktop build's generator.
web: web-deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target sounds -j $(JOBS)
	scripts/build-web.sh $(WEB_BUILD) $(WEB_DEPS) $(BUILD)/assets/sounds $(JOBS)

# Serves the site on http://127.0.0.1:8080/ until stopped, compressed and cacheable.
web-serve: web
	node scripts/web-test.mjs --serve $(WEB_BUILD)/site

web-test: web
	node scripts/web-test.mjs $(WEB_BUILD)/site

clean:
	rm -rf build build-sanitize
