# Velorin: `make run` starts the game, `make test` runs every test.
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 20

.PHONY: all deps build run test sanitize fuzz bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/velorin --assets assets

test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# then the audio callback under RealtimeSanitizer.
sanitize: deps rtsan
	cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORIN_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest -j $(JOBS) --output-on-failure --timeout 900

# The audio callback under RealtimeSanitizer: only the test that drives it is
# built; any allocation, free, lock, wait or system call inside it fails.
RTSAN_TEST = test_game_audio_realtime
.PHONY: rtsan
rtsan: deps
	cmake -S . -B build-rtsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORIN_RTSAN=ON
	cmake --build build-rtsan -j $(JOBS) --target $(RTSAN_TEST)
	RTSAN_OPTIONS=halt_on_error=true build-rtsan/$(RTSAN_TEST)

# Builds every libFuzzer target with clang and runs each for FUZZ_SECONDS.
fuzz: deps
	CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORIN_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz
