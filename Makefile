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

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/zorpa_bench*; do [ -x "$$b" ] && "$$b"; done

# After a deliberate change of behaviour: record the replays' digests anew.
record-replays: build
	cmake --build $(BUILD) --target record-replays

clean:
	rm -rf $(BUILD)
