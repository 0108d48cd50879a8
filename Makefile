# The two everyday commands: `make play` and `make test`. Both install what is
# missing first, so they work on a fresh Debian 12 machine.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: deps build asan-build play test bench mix fuzz soak clean

deps:
	@./tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

asan-build: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOPSTRIKE_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS)

# The game runs in the generated data folder, so hiscore.dat lands beside the
# data and survives rebuilds.
play: build
	cd $(BUILD)/data && ../lopstrike $(ARGS)

# Every test, then every test again built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any sanitizer report fails the run.
test: build asan-build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j$(JOBS)

bench: build
	./tools/run-bench.sh $(BUILD)

# About a minute in real time: the replays play their sound into files.
mix: build
	./tools/run-mix.sh $(BUILD)

fuzz: deps
	./tools/run-fuzz.sh

soak: deps
	./tools/run-soak.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
