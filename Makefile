# The two commands a player and a maintainer need: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test build deps bench fuzz soak clean record-replays

deps:
	@sh tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Builds, prepares build/run (pictures, sounds, levels, a starting score table
# if none is there yet) and starts the game in it.
run: build
	cd $(BUILD)/run && exec ../zorpa

# Every test, then the whole suite again built with AddressSanitizer and
# UndefinedBehaviorSanitizer (bounds checks included). The real-window tests
# run once, on the plain build.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORPA_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -E '^Real'

bench: build
	$(BUILD)/bench/zorpa_bench
	@echo "present step, 640 x 480 screen:"
	xvfb-run -a -s "-screen 0 640x480x24" $(BUILD)/bench/zorpa_bench_sdl
	@echo "present step, 1920 x 1080 desktop:"
	xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD)/bench/zorpa_bench_sdl

# After a deliberate change of behaviour: record the replays' digests anew.
record-replays: build
	cmake --build $(BUILD) --target record-replays

# A million frames of random input across every screen, in a scratch run folder.
SOAK_FRAMES ?= 1000000
soak: build
	@d=$$(mktemp -d) && cp -r $(BUILD)/run/. $$d/ && (cd $$d && $(CURDIR)/$(BUILD)/tests/zorpa_soak $(SOAK_FRAMES)); s=$$?; rm -rf $$d; exit $$s

# Each reader of outside data under libFuzzer for FUZZ_SECONDS (FUZZ_WORKERS
# cores each); the corpus grows in $(BUILD)-fuzz between runs.
FUZZ_SECONDS ?= 60
fuzz: deps
	@sh tools/install-deps.sh clang libclang-rt-14-dev
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORPA_FUZZ=ON \
	  -DFUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz-run

clean:
	rm -rf $(BUILD)
