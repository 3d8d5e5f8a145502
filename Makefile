# The two set-up commands: `make demo` and `make test`. Both install what they need first.
BUILD_DIR    ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR     ?= build-fuzz
TSAN_DIR     ?= build-tsan
GCC_ASAN_DIR ?= build-gcc-asan
JOBS         ?= $(shell nproc)
CMAKE_FLAGS  ?=
FUZZ_SECONDS ?= 60
# Options for the client `make demo-online` runs, e.g. --window for a person to press its buttons.
DEMO_ONLINE_ARGS ?=

.PHONY: all deps configure build test sanitize-compiler test-sanitize test-gcc-asan test-tsan fuzz demo demo-online play clean

all: build

deps:
	bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The sanitizer build uses clang while `make test` uses g++, so every run of both guards the tree
# with both compilers. A sanitizer tree configured earlier with another compiler is set up anew.
$(SANITIZE_DIR)/build.ninja:
	CXX=clang++ cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DZV_SANITIZE=ON -DZV_BENCH=OFF $(CMAKE_FLAGS)

sanitize-compiler:
	@if [ -f $(SANITIZE_DIR)/CMakeCache.txt ] && \
	  ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' $(SANITIZE_DIR)/CMakeCache.txt; then \
	  echo "test-sanitize: $(SANITIZE_DIR) was configured with another compiler; configuring it for clang"; \
	  rm -rf $(SANITIZE_DIR); \
	fi

test-sanitize: deps sanitize-compiler
	$(MAKE) $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# The tests of the engine, the frame and every area whose code runs routines, again under
# AddressSanitizer and UndefinedBehaviorSanitizer, built with g++: some faults in coroutines are
# g++'s alone, so the clang sanitizer build cannot see them. One ctest run takes the areas' tests
# by their labels (each test binary's name) and runs them all side by side, with the environment
# their CMake lists give them (the window tests' suppressions).
space := $(subst ,, )
GCC_ASAN_AREAS = platform/engine frame battle_view home title menu matching tutorial app

test-gcc-asan: deps
	CXX=g++ cmake -S . -B $(GCC_ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ \
	  -DZV_SANITIZE=ON -DZV_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(GCC_ASAN_DIR) -j $(JOBS) --target builtin_data \
	  $(foreach a,$(GCC_ASAN_AREAS),$(subst /,_,$(a))_tests)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(GCC_ASAN_DIR) \
	  -L '^($(subst $(space),|,$(strip $(foreach a,$(GCC_ASAN_AREAS),$(subst /,_,$(a))_tests))))$$' \
	  --output-on-failure -j $(JOBS)

# ThreadSanitizer over the tests whose code runs a network thread: the Socket.IO client and the
# online battle with its battle-room client.
TSAN_TESTS = tests/platform/socketio/platform_socketio_tests tests/battle_net/battle_net_tests

test-tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TSAN=ON -DZV_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(TSAN_DIR) -j $(JOBS) --target $(notdir $(TSAN_TESTS))
	@set -e; for t in $(TSAN_TESTS); do \
	  echo "test-tsan: $$t"; TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(TSAN_DIR)/$$t; \
	done

# Every libFuzzer binary under $(FUZZ_DIR)/fuzz runs FUZZ_SECONDS on a scratch copy of its committed
# seeds (fuzz/<area>/corpus) and of the seeds its build copies from the tree ($(FUZZ_DIR)/fuzz/<area>/corpus),
# with its dictionary fuzz/<area>/<name>.dict when there is one (json_fuzz: fuzz/json/json.dict);
# crash inputs land in $(FUZZ_DIR)/artifacts.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZV_FUZZ=ON -DZV_TESTS=OFF -DZV_BENCH=OFF $(CMAKE_FLAGS)
	@# Only the fuzz targets and what they link: the rest of the tree is not fuzzed.
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $$(cmake --build $(FUZZ_DIR) --target help | sed -n 's/^\([A-Za-z0-9_]*_fuzz\): .*/\1/p')
	@set -e; found=0; mkdir -p $(FUZZ_DIR)/artifacts; \
	for bin in $$(find $(FUZZ_DIR)/fuzz -type f -name '*_fuzz' -perm -u+x | sort); do \
	  found=1; rel=$${bin#$(FUZZ_DIR)/}; seeds=$$(dirname $$rel)/corpus; \
	  scratch=$(FUZZ_DIR)/corpus/$$(basename $$bin); rm -rf $$scratch; mkdir -p $$scratch; \
	  for dir in $$seeds $$(dirname $$bin)/corpus; do if [ -d $$dir ]; then cp -R $$dir/. $$scratch/; fi; done; \
	  dict=$$(dirname $$rel)/$$(basename $$bin _fuzz).dict; dictopt=; if [ -f $$dict ]; then dictopt=-dict=$$dict; fi; \
	  echo "fuzz: $$bin for $(FUZZ_SECONDS) s"; \
	  $$bin -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/artifacts/ $$dictopt $$scratch; \
	done; \
	if [ $$found -eq 0 ]; then echo "fuzz: no fuzz binaries found"; exit 1; fi

# Installs, builds and runs an offline two-player battle between computer players, writing its
# record; then replays the record and shows that the replay reaches the same winner, points,
# message digest and state digest.
demo: build
	@set -e; home=$$(mktemp -d); trap 'rm -rf "$$home"' EXIT; \
	$(BUILD_DIR)/src/app/zorvane --data-dir "$$home/zorvane"; echo
	@set -e; record=$$(mktemp --suffix=.json); trap 'rm -f "$$record" "$$record.battle" "$$record.replay"' EXIT; \
	$(BUILD_DIR)/src/app/zorvane battle --players 2 --record "$$record" | tee "$$record.battle"; \
	echo; $(BUILD_DIR)/src/app/zorvane replay "$$record" | tee "$$record.replay"; echo; \
	for key in winner points "message digest" "state digest"; do \
	  a=$$(grep "^$$key: " "$$record.battle"); b=$$(grep "^$$key: " "$$record.replay"); \
	  if [ -z "$$a" ] || [ "$$a" != "$$b" ]; then echo "demo: the replay differs from the battle: '$$a' against '$$b'"; exit 1; fi; \
	done; \
	echo "demo: battle and replay agree on winner, points, message digest and state digest"

demo-online: build
	bash scripts/demo-online.sh $(BUILD_DIR) $(DEMO_ONLINE_ARGS)

# The client in a window against the servers of demo-online, for a person to battle from home; the
# servers stop when the window closes.
play: build
	bash scripts/play.sh $(BUILD_DIR) $(DEMO_ONLINE_ARGS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(GCC_ASAN_DIR) $(FUZZ_DIR) $(TSAN_DIR)
