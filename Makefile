# Thin wrapper over CMake and Ninja.
BUILD   := build
ASAN    := build/asan
FUZZ    := build/fuzz
JOBS    := $(shell nproc)
CMAKE   := cmake -G Ninja -Wno-dev

.PHONY: all run test test-release test-asan bench fuzz install clean

all: $(BUILD)/build.ninja
	cmake --build $(BUILD)

$(BUILD)/build.ninja:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

$(ASAN)/build.ninja:
	$(CMAKE) -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BENCH=OFF

run: all
	mkdir -p $(BUILD)/run
	test -e $(BUILD)/run/KORVELAN.HLP || cp app/KORVELAN.HLP $(BUILD)/run/
	cd $(BUILD)/run && ../bin/korvelan

test: test-release test-asan

test-release: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: $(ASAN)/build.ninja
	cmake --build $(ASAN)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

bench: all
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

$(FUZZ)/build.ninja:
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF

fuzz: $(FUZZ)/build.ninja
	cmake --build $(FUZZ)
	@for f in $(FUZZ)/fuzz/fuzz_*; do echo "== $$f"; mkdir -p $(FUZZ)/corpus/$$(basename $$f); \
	  $$f -max_total_time=$${FUZZ_SECONDS:-30} $(FUZZ)/corpus/$$(basename $$f) || exit 1; done

install: all
	cmake --install $(BUILD) --prefix $${PREFIX:-/usr/local}

clean:
	rm -rf $(BUILD)
