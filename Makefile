# Velorin: `make run` starts the game, `make test` runs every test.
# Each configuration has its own build directory, reused by every later target
# that needs it: build/ (Release), build-debug/, build-sanitize/, build-tsan/,
# build-rtsan/, build-fuzz/.
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 20
CLANG_FORMAT ?= clang-format
FORMAT_DIRS := src tests fuzz bench tools
# Turns the addresses in sanitizer reports into file and line (LLVM 22's, from
# the llvm-22 package; it reads the g++ builds' debug lines as well).
SYMBOLIZER ?= /usr/lib/llvm-22/bin/llvm-symbolizer

.PHONY: all deps build run test debug-test sanitize tsan fuzz bench format-check include-check clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Only the game itself: the tests and benchmarks are built by `make test` and `make bench`.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velorin
	$(BUILD)/velorin --assets assets

test: build format-check include-check
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600

# The same suite unoptimised with the standard library's own checks
# (bounds, iterator and precondition assertions); the programs link with the
# one-definition check (VELORIN_ODR_CHECK).
debug-test: deps
	cmake -S . -B build-debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELORIN_BENCH=OFF \
		-DVELORIN_ODR_CHECK=ON -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g -D_GLIBCXX_ASSERTIONS"
	cmake --build build-debug -j $(JOBS)
	cd build-debug && ctest -j $(JOBS) -LE bundled --output-on-failure --timeout 900

# Sanitizer builds optimise lightly and keep only line tables: that halves their
# compile time and stack traces still name file and line.
CHECKED_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# then the audio callback under RealtimeSanitizer. Here and under
# ThreadSanitizer the tests that play through a JACK server in real time
# (label jack) are left out: slowed several times, they miss the server's
# deadlines; `make test` and `make debug-test` run them.
sanitize: deps rtsan
	cmake -S . -B build-sanitize -G Ninja $(CHECKED_FLAGS) -DVELORIN_SANITIZE=ON -DVELORIN_BENCH=OFF
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:external_symbolizer_path=$(SYMBOLIZER) \
		UBSAN_OPTIONS=print_stacktrace=1:external_symbolizer_path=$(SYMBOLIZER) \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest -j $(JOBS) -LE '^(bundled|jack)$$' --output-on-failure --timeout 900

# The same suite built with ThreadSanitizer: an access two threads share
# without ordering (or a thread still running at exit that reads what exit
# handlers free) fails the test that made it. No suppressions: none of the
# libraries the tests reach reports anything.
tsan: deps
	cmake -S . -B build-tsan -G Ninja $(CHECKED_FLAGS) -DVELORIN_TSAN=ON -DVELORIN_BENCH=OFF
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:external_symbolizer_path=$(SYMBOLIZER) \
		ctest -j $(JOBS) -LE '^(bundled|jack)$$' --output-on-failure --timeout 900

# The audio callback under RealtimeSanitizer: only the test that drives it is
# built; any allocation, free, lock, wait or system call inside it fails.
RTSAN_TEST = test_game_audio_realtime
.PHONY: rtsan
rtsan: deps
	cmake -S . -B build-rtsan -G Ninja $(CHECKED_FLAGS) -DVELORIN_RTSAN=ON
	cmake --build build-rtsan -j $(JOBS) --target $(RTSAN_TEST)
	RTSAN_OPTIONS=halt_on_error=true:external_symbolizer_path=$(SYMBOLIZER) build-rtsan/$(RTSAN_TEST)

# Builds every libFuzzer target with clang and runs each for FUZZ_SECONDS,
# JOBS targets at a time.
fuzz: deps
	CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja $(CHECKED_FLAGS) -DVELORIN_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS) $(JOBS)

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done

# Fails when two folders under src/ include each other, directly or through
# others, or when a UI file reaches an audio header.
include-check:
	@scripts/check-include-cycles src
	@scripts/check-ui-sees-no-audio src

# Fails when a source file differs from what .clang-format gives; changes nothing.
format-check: deps
	@find $(FORMAT_DIRS) -name '*.cpp' -o -name '*.hpp' | sort | \
		xargs $(CLANG_FORMAT) --dry-run --Werror

clean:
	rm -rf $(BUILD) build-debug build-sanitize build-tsan build-rtsan build-fuzz
