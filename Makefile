# The two everyday commands: `make play` and `make test`. Both install what is
# missing first, so they work on a fresh Debian 12 machine; `make play` only
# what the game needs, `make test` the test tools and libraries too.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

# $(BUILD) is built with g++ (a folder made before is kept as it was
# configured, for the hiscore.dat in its data), $(ASAN_BUILD) with clang.
# The tests build with warnings as errors; the game alone without, so that a
# newer compiler's new warnings on a player's machine cannot stop it building.
# Going from one to the other rebuilds $(BUILD) for the changed flags.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DCMAKE_CXX_COMPILER=g++) -DLOPSTRIKE_WERROR=$(1) >/dev/null

.PHONY: deps test-deps game build asan-build play test install uninstall bench mix fuzz soak clean \
        web-deps web web-test web-bench deb-deps dist deb web-dist

deps:
	@./tools/install-deps.sh play

test-deps:
	@./tools/install-deps.sh test

# The game, its data folder and its icon (a moment's work, done here so that
# `sudo make install` afterwards has nothing to build), nothing else.
game: deps
	$(call CONFIGURE,OFF)
	cmake --build $(BUILD) -j$(JOBS) --target lopstrike game_data game_icons

# Everything: the game, its data, the icons, the tests and the benchmarks.
build: test-deps
	$(call CONFIGURE,ON)
	cmake --build $(BUILD) -j$(JOBS)

# A folder configured with another compiler starts afresh: CMake would
# otherwise drop the options below on changing compilers.
asan-build: test-deps
	@if [ -f $(ASAN_BUILD)/CMakeCache.txt ] && \
	    ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$$' $(ASAN_BUILD)/CMakeCache.txt; then \
	  echo "$(ASAN_BUILD) was made with another compiler: configuring it afresh with clang++"; \
	  rm -rf $(ASAN_BUILD); \
	fi
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DLOPSTRIKE_SANITIZE=ON -DLOPSTRIKE_WERROR=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS)

# The game runs in the generated data folder, so hiscore.dat lands beside the
# data and survives rebuilds.
play: game
	cd $(BUILD)/data && ../lopstrike $(ARGS)

# Every test, then every test again built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any sanitizer report fails the run.
test: build asan-build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j$(JOBS)

# Configures only a missing build folder, so that `sudo make install` after a
# build of one's own rewrites nothing in it. The list of what was installed is
# kept in the prefix (see cmake/LopstrikeInstall.cmake), not in the build.
install: deps
	@test -f $(BUILD)/CMakeCache.txt || $(call CONFIGURE,OFF)
	cmake --build $(BUILD) -j$(JOBS) --target lopstrike game_data game_icons
	cmake --install $(BUILD) --prefix $(PREFIX)
	@rm -f $(BUILD)/install_manifest.txt

uninstall:
	cmake -DPREFIX=$(PREFIX) -P cmake/Uninstall.cmake

# The figures go to $(BUILD)/bench.json (or BENCH_JSON); COMPARE=old.json
# prints them beside an earlier run's; BENCH_STRICT=1 fails on a missed target.
bench: build
	BENCH_JSON="$(BENCH_JSON)" COMPARE="$(COMPARE)" BENCH_STRICT="$(BENCH_STRICT)" ./tools/run-bench.sh $(BUILD)

# About a minute in real time: the replays play their sound into files. It
# builds only the game, its data and the report (a folder made before is
# kept as it was configured).
mix: deps
	@test -f $(BUILD)/CMakeCache.txt || $(call CONFIGURE,OFF)
	cmake --build $(BUILD) -j$(JOBS) --target lopstrike game_data mixreport
	./tools/run-mix.sh $(BUILD)

fuzz: test-deps
	./tools/run-fuzz.sh

soak: deps
	./tools/run-soak.sh

# The browser build in $(WEB_BUILD), with Debian's emscripten, offline. It
# needs the game's data from the desktop build's asset generator and the
# page's npm packages, pinned in web/package-lock.json.
WEB_BUILD ?= build-web
EMSCRIPTEN_TOOLCHAIN ?= /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# emcc's JavaScript tools need Debian's acorn, which a node of another origin
# finds only through NODE_PATH.
web web-test web-bench: export NODE_PATH := /usr/share/nodejs

web-deps:
	@./tools/install-deps.sh web

web/node_modules/.package-lock.json: web/package-lock.json web/package.json
	cd web && npm ci --no-audit --no-fund --loglevel=error

web: web-deps web/node_modules/.package-lock.json
	$(call CONFIGURE,OFF)
	cmake --build $(BUILD) -j$(JOBS) --target game_data game_icons
	cmake -S web -B $(WEB_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(EMSCRIPTEN_TOOLCHAIN) \
	  -DLOPSTRIKE_DATA=$(abspath $(BUILD))/data -DLOPSTRIKE_ICONS=$(abspath $(BUILD))/icons >/dev/null
	cmake --build $(WEB_BUILD) -j$(JOBS)

# The particle code built as the desktop game builds it (RelWithDebInfo), to
# compare with the browser build's results.
PARTICLE_TRACE = $(WEB_BUILD)/native/particle-trace
PARTICLE_TRACE_SOURCES = web/check/particle_trace.cpp web/check/particle_trace_main.cpp \
  src/game/particles.cpp src/core/random.cpp
$(PARTICLE_TRACE): $(PARTICLE_TRACE_SOURCES) src/game/particles.h src/core/random.h web/check/particle_trace.h
	@mkdir -p $(dir $@)
	$(CXX) -std=c++17 -O2 -g -DNDEBUG -Wall -Wextra -Isrc $(PARTICLE_TRACE_SOURCES) -o $@

# The browser build in Debian's headless chromium: the machine, then the game
# beside the desktop build's (the same dumps, screenshots and pictures), and
# the page bundle served from a sub-folder.
web-test: web-dist $(PARTICLE_TRACE)
	cmake --build $(BUILD) -j$(JOBS) --target lopstrike
	LOPSTRIKE_WEB_BUILD=$(abspath $(WEB_BUILD)) LOPSTRIKE_PARTICLE_TRACE=$(abspath $(PARTICLE_TRACE)) \
	  LOPSTRIKE_NATIVE_BUILD=$(abspath $(BUILD)) LOPSTRIKE_WEB_ZIP=$(abspath $(DIST))/lopstrike-web-$(VERSION).zip \
	  node --test web/test/web.test.js web/test/game.test.js web/test/bundle.test.js \
	  web/test/touch.test.js web/test/gamepad.test.js web/test/fullscreen.test.js web/test/recordings.test.js web/test/offline.test.js

# The browser's figures, printed beside the desktop's from `make bench`
# (build/bench.json, when there is one): the download, the first frame after
# navigation, the busy frame's cost.
web-bench: web
	LOPSTRIKE_WEB_BUILD=$(abspath $(WEB_BUILD)) LOPSTRIKE_BENCH_JSON=$(abspath $(BUILD))/bench.json \
	  node web/bench/figures.js

# The release, in $(DIST): the version is VERSION's, the archives are made
# from the last commit (see "Releases" in docs/installing.md).
VERSION := $(strip $(file <VERSION))
DIST ?= dist

# The last commit as lopstrike-VERSION.tar.gz, the same bytes every time from
# the same commit: git archive's order, its owners (root) and times (the
# commit's), gzip without a name or time. Uncommitted changes are left out.
dist:
	@test -e .git || { echo "make dist works in a git clone: the archive is made from its last commit" >&2; exit 1; }
	@git diff --quiet HEAD -- || echo "make dist: uncommitted changes are left out of the archive"
	@mkdir -p $(DIST)
	git archive --format=tar.gz -9 --prefix=lopstrike-$(VERSION)/ -o $(DIST)/lopstrike-$(VERSION).tar.gz HEAD
	@echo "Wrote $(DIST)/lopstrike-$(VERSION).tar.gz"

deb-deps:
	@./tools/install-deps.sh deb

# The Debian package, built from the source archive in a fresh folder by
# dpkg-buildpackage and checked by lintian (no error, no warning allowed).
deb: deb-deps dist
	./tools/build-deb.sh $(DIST)/lopstrike-$(VERSION).tar.gz $(DIST) $(JOBS)

# The page bundle: the browser build's files for a static host, in one zip.
web-dist: web
	node web/bundle.js $(WEB_BUILD) $(DIST)/lopstrike-web-$(VERSION).zip

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD)
