# The two commands a player and a maintainer need: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

PREFIX ?= /usr/local

.PHONY: run test test-plain test-windows test-sanitizers test-web sanitizer-build web-tree build configure deps format bench fuzz soak clean record-replays install uninstall deb level-report \
  windows web web-run web-configure web-test web-bench

deps:
	@sh tools/install-deps.sh

# The build's own progress is what a player needs to see; the directory lines
# of the makes cmake starts are not.
MAKEFLAGS += --no-print-directory

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Builds only the game and its folder build/run (pictures, sounds, levels, a
# starting score table if none is there yet) and starts the game in it; the
# tests and benchmarks wait for make test and make bench.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target game
	@echo "Starting zorpa in $(BUILD)/run"
	@cd $(BUILD)/run && exec ../zorpa

# Every test, in stages that each run even when one before them failed, and
# one line each at the end (tests/run_stages.sh): plain, the whole suite on
# this machine, the real-window tests included; windows, the Windows build
# (make windows) under Wine; sanitizers, the whole suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer (bounds checks included),
# its real-window tests replaced by one long session of the real game in a
# window; web, the web build (make web-test). Where the Windows or web tools
# cannot be installed (no root), that stage says so and is left out. A stage
# is a target test-NAME below and its name in TEST_STAGES; each can be run
# alone (make test-sanitizers). Once the plain stage is done, the sanitizer
# and then the web tree build in the background beside the Windows stage,
# which mostly waits on Wine.
TEST_STAGES = plain windows sanitizers web
test: deps
	@MAKE="$(MAKE)" BUILD="$(BUILD)" JOBS="$(JOBS)" sh tests/run_stages.sh $(TEST_STAGES)

# ctest in the current folder, then each skipped test's reason (ctest shows a
# test's output only when it fails, and keeps only 1 KiB of a passed one's
# unless told); $(1) picks the tests, $(2) names the run.
ctest_stage = { ctest --output-on-failure -j $(JOBS) --test-output-size-passed 1048576 \
  --output-junit $(CURDIR)/$(BUILD)/$(2).junit.xml $(1); \
  status=$$?; sh $(CURDIR)/tests/skip_reasons.sh $(CURDIR)/$(BUILD)/$(2).junit.xml; exit $$status; }

test-plain: build
	@cd $(BUILD) && $(call ctest_stage,-E '^wine[.]',plain)

test-windows: windows
	@cd $(BUILD) && $(call ctest_stage,-R '^wine[.]',windows)

# tests/lsan.supp names the system libraries whose memory kept until exit is
# no leak of the game's. make test builds the tree while the stages before
# the sanitizer stage run.
sanitizer-build:
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORPA_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
test-sanitizers: sanitizer-build
	@cd $(BUILD)-asan && export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=print_suppressions=0:suppressions=$(CURDIR)/tests/lsan.supp && $(call ctest_stage,-E '(^|/)Real',sanitizers)

test-web: web-test

# The game as a web page in $(BUILD)/web, built by Debian's Emscripten, its
# data made by the native build's data tool; make web-run serves it on this
# machine alone. The Emscripten build itself lives in $(BUILD)/web-tree.
WEB_TREE = $(BUILD)/web-tree
WEB_PORT ?= 8000
# Debian's Emscripten finds its JavaScript tools' modules only here.
web web-configure web-test: export NODE_PATH = /usr/share/nodejs

WEB_TREE_CONFIGURE = emcmake cmake -S . -B $(WEB_TREE) -DCMAKE_BUILD_TYPE=Release -DZORPA_HOST=web \
  -DZORPA_DATAGEN_IMPORT=$(CURDIR)/$(BUILD)/tools/zorpa_datagen_import.cmake \
  -DZORPA_NATIVE_REPLAY=$(CURDIR)/$(BUILD)/tests/zorpa_replay -DZORPA_WEB_DIR=$(CURDIR)/$(BUILD)/web >/dev/null

web-configure: configure
	@sh tools/install-deps.sh web
	@cmake --build $(BUILD) -j $(JOBS) --target zorpa_datagen
	@$(WEB_TREE_CONFIGURE)

# The web tree alone, over a native build already made: make test builds it
# while the stages before the web stage run, never touching their trees.
web-tree: export NODE_PATH = /usr/share/nodejs
web-tree:
	@$(WEB_TREE_CONFIGURE)
	@cmake --build $(WEB_TREE) -j $(JOBS)

web: web-configure
	@cmake --build $(WEB_TREE) -j $(JOBS) --target zorpa web_worker
	@echo "The page is in $(BUILD)/web; make web-run serves it"

web-run: web
	@echo "zorpa is at http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(BUILD)/web

# The rule and replay tests compiled to wasm under Node.js, then the page in
# a headless Chromium (the native replay driver draws the frames it is held to).
web-test: web-configure
	@cmake --build $(BUILD) -j $(JOBS) --target zorpa_replay
	@cmake --build $(WEB_TREE) -j $(JOBS)
	@cd $(WEB_TREE) && $(call ctest_stage,,web)

# The page's figures: download size, time to the menu, frame intervals, CPU,
# and the page's CPU beside the Linux game's in the same run.
web-bench: web
	@cmake --build $(BUILD) -j $(JOBS) --target game
	node tests/web/bench.js $(BUILD)/web 10 $(BUILD)/zorpa $(BUILD)/run

# The game, its data and its desktop files under PREFIX (staged under DESTDIR
# when given). Players start it with PREFIX/games/zorpa.
install: configure
	@cmake --build $(BUILD) -j $(JOBS) --target game dist_files
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes what make install put there (its list is kept in the build folder)
# and the folders it made, but on a real system not the shared ones other
# software uses; players' folders stay in their homes.
uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "no $(BUILD)/install_manifest.txt: nothing installed from here"; exit 1; }
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt | xargs -d '\n' rm -f
	@sh tools/uninstall-folders.sh "$(DESTDIR)" "$(PREFIX)" < $(BUILD)/install_manifest.txt

# build/zorpa_1.0_<arch>.deb: CPack makes it from the same install rules as
# make install, so the layout is described once, with no packaging helpers
# to install and nothing written into the source tree. It builds on its own
# with Debian's hardening flags; dpkg-shlibdeps works out the dependencies.
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
deb: deps
	@CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  cmake -S . -B $(BUILD)-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORPA_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)-deb -j $(JOBS)
	cd $(BUILD)-deb && cpack >/dev/null
	@mkdir -p $(BUILD) && mv $(BUILD)-deb/zorpa_*.deb $(BUILD)/ && ls $(BUILD)/zorpa_*.deb

# The Windows game, cross-built with mingw-w64 and its data made by this
# machine's build: $(BUILD)-win32/zorpa.exe for 32-bit Windows (the one players
# get), $(BUILD)-win64/zorpa.exe, and in $(BUILD) the zip and the installer.
WIN32_BUILD = $(BUILD)-win32
WIN64_BUILD = $(BUILD)-win64
WINDOWS_FLAGS = $(CMAKE_FLAGS) -DZORPA_HOST=win32 \
  -DZORPA_DATAGEN_IMPORT=$(CURDIR)/$(BUILD)/tools/zorpa_datagen_import.cmake
windows: configure
	@sh tools/install-deps.sh windows
	@# A tree configured before its toolchain file changed would keep the old compilers.
	@for tree in $(WIN32_BUILD):i686 $(WIN64_BUILD):x86_64; do dir=$${tree%:*}; \
	  [ ! $$dir/CMakeCache.txt -ot cmake/mingw-$${tree#*:}.cmake ] || rm -rf $$dir/CMakeCache.txt $$dir/CMakeFiles; done
	@cmake --build $(BUILD) -j $(JOBS) --target zorpa_datagen
	@cmake -S . -B $(WIN32_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake $(WINDOWS_FLAGS) \
	  -DZORPA_WINDOWS_PACKAGES=ON >/dev/null
	@cmake --build $(WIN32_BUILD) -j $(JOBS)
	@cmake -S . -B $(WIN64_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake $(WINDOWS_FLAGS) \
	  -DZORPA_TESTS=OFF >/dev/null
	@cmake --build $(WIN64_BUILD) -j $(JOBS) --target zorpa
	@cp $(WIN32_BUILD)/zorpa-*-win32.zip $(WIN32_BUILD)/zorpa-*-setup.exe $(BUILD)/
	@ls $(WIN32_BUILD)/zorpa.exe $(WIN64_BUILD)/zorpa.exe $(BUILD)/zorpa-*-win32.zip $(BUILD)/zorpa-*-setup.exe

# Each present path at both desktop sizes, and the real game's desktop run, on
# X servers of their own. BEFORE=path/to/an/older/build measures that build's
# game beside this one, in the same run, so the two compare on this shared
# machine; the desktop run also plays this build on each present path a player
# can force. DESKTOP_FLAGS passes options to the desktop run (its --help).
PRESENT_PATHS = auto: gl:SDL_RENDER_DRIVER=opengles2 software:SDL_RENDER_DRIVER=software \
  software-nofb:SDL_RENDER_DRIVER=software,SDL_FRAMEBUFFER_ACCELERATION=0
bench: build
	$(BUILD)/bench/zorpa_bench
	$(BUILD)/bench/zorpa_bench_compose
	$(BUILD)/bench/zorpa_bench_scale
	@for size in 640x480 1920x1080; do \
	  echo "present step, $$size desktop (auto: the game's own choice; the others forced as a player can):"; \
	  for path in $(PRESENT_PATHS); do \
	    sh bench/on-private-x.sh $$size env $$(echo $${path#*:} | tr , ' ') $(BUILD)/bench/zorpa_bench_sdl $${path%%:*} \
	      2>/dev/null; \
	  done; \
	done
	$(BUILD)/bench/zorpa_bench_desktop $(DESKTOP_FLAGS) --loaded=this $(if $(BEFORE),before=$(BEFORE)/zorpa) \
	  $(foreach path,$(filter-out auto:,$(PRESENT_PATHS)),$(firstword $(subst :, ,$(path)))=$(BUILD)/zorpa@$(lastword $(subst :, ,$(path)))) \
	  this=$(BUILD)/zorpa 2>/dev/null
	@if sh tools/install-deps.sh windows >/dev/null; then $(MAKE) windows >/dev/null; \
	  else echo "The Windows game under Wine is left out: its tools are not installed"; exit 1; fi
	sh tests/wine/make_prefix.sh $(CURDIR)/$(BUILD)/wine-prefix
	@# Its failures are reported on standard output; the error output is the X servers' chatter.
	$(BUILD)/bench/zorpa_bench_wine $(BUILD)/zorpa $(WIN32_BUILD)/zorpa.exe 2>/dev/null
	@out=$$(mktemp) && sh bench/on-private-x.sh 640x480 sh tests/wine/run_in_wine.sh $(CURDIR)/$(BUILD)/wine-prefix \
	  $(WIN32_BUILD)/bench/zorpa_bench_present.exe >$$out; status=$$?; tr -d '\r' <$$out; rm -f $$out; exit $$status
	@$(MAKE) web-bench

# After a deliberate change of behaviour: record the replays' digests anew.
record-replays: build
	cmake --build $(BUILD) --target record-replays

# A million frames of random input across every screen, in a scratch run folder.
SOAK_FRAMES ?= 1000000
soak: build
	@d=$$(mktemp -d) && cp -r $(BUILD)/run/. $$d/ && (cd $$d && $(CURDIR)/$(BUILD)/tests/zorpa_soak $(SOAK_FRAMES)); s=$$?; rm -rf $$d; exit $$s

# Every level (or LEVEL_FROM to LEVEL_TO) played by an autopilot and by four
# players of different skill over LEVEL_SEEDS seeds: how long each takes, how
# often each player clears it and how often a play ends in a long hunt for the
# last brick. Forty seeds give each band of five levels 200 plays a player, so
# its 2 % goal for hunts means something.
LEVEL_SEEDS ?= 40
LEVEL_FROM ?= 1
LEVEL_TO ?= 30
level-report: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zorpa_level_report
	@d=$$(mktemp -d) && cp -r $(BUILD)/run/. $$d/ && (cd $$d && $(CURDIR)/$(BUILD)/tools/zorpa_level_report \
	  $(CURDIR)/data/levels.txt $(LEVEL_SEEDS) $(JOBS) $(LEVEL_FROM) $(LEVEL_TO)); s=$$?; rm -rf $$d; exit $$s

# Each reader of outside data, and play from a fuzzed map and input, under
# libFuzzer for FUZZ_SECONDS, or FUZZ_RUNS inputs when that is set (FUZZ_WORKERS
# cores each); the corpus grows in $(BUILD)-fuzz between runs.
FUZZ_SECONDS ?= 60
fuzz: deps
	@sh tools/install-deps.sh clang libclang-rt-14-dev
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORPA_FUZZ=ON \
	  -DFUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz-run

# Removes everything the build made: the build folder, the sanitizer, package,
# fuzzing (its corpus too) and cross builds beside it, and the browser tests'
# npm packages. The Debian packages install-deps.sh installed, a game put in
# place by make install (make uninstall removes that) and players' folders stay.
clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-deb $(BUILD)-fuzz $(BUILD)-win32 $(BUILD)-win64 tests/web/node_modules

# Lays out every C++ file of the tree as .clang-format says, in place.
format:
	@sh tools/install-deps.sh clang-format-14
	@sh tools/format.sh
