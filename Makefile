# Thin wrapper over CMake and Ninja.
BUILD   := build
ASAN    := build/asan
FUZZ    := build/fuzz
CLANG   := build/clang
TSAN    := build/tsan
DEB     := build/deb
JOBS    := $(shell nproc)
CMAKE   := cmake -G Ninja -Wno-dev
# The test builds treat warnings as errors; WERROR=OFF looks past the new
# warnings of a newer compiler.
WERROR  ?= ON
# The programs alone, without tests and benchmarks.
PROGRAMS := korvelan kvintake kvcheck

.PHONY: all programs run test test-release test-asan test-threads test-clang test-power deps bench fuzz install deb test-deb clean

all: $(BUILD)/build.ninja
	cmake --build $(BUILD)

$(BUILD)/build.ninja:
	@.ci/deps build
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

programs: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target $(PROGRAMS)

# The board of make run lives outside the build tree, so that make clean
# (or a fresh build directory) never takes it along; BOARD=DIR names
# another. A board an older make run left in build/run is moved there
# first. The help file is found beside the program (build/share/korvelan/).
BOARD   ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/korvelan/board
run: programs
	@if [ -d $(BUILD)/run ] && [ ! -e "$(BOARD)" ]; then \
	  mkdir -p "$$(dirname "$(BOARD)")" && mv $(BUILD)/run "$(BOARD)" && \
	  echo "make run: the board of $(BUILD)/run moved to $(BOARD)"; fi
	mkdir -p "$(BOARD)"
	cd "$(BOARD)" && "$(abspath $(BUILD))/bin/korvelan"

# Installs the Debian packages the tests need first (or names them), and
# configures again so that the tests are found even when a build without
# them came before.
deps:
	@.ci/deps test

test: deps
	$(MAKE) --no-print-directory test-release
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-threads

test-release:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKV_REQUIRE_TESTS=ON \
	  -DKV_WERROR=$(WERROR) >/dev/null
	cmake --build $(BUILD)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan:
	$(CMAKE) -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BENCH=OFF \
	  -DKV_REQUIRE_TESTS=ON -DKV_WERROR=$(WERROR) >/dev/null
	cmake --build $(ASAN)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

# The code that runs on more than one thread (the import's read-ahead and
# the export's texts read ahead), under ThreadSanitizer: their own tests,
# the workers' start, and the imports and exports that use them.
THREADED := os_test_file kvintake_test_read_ahead kvintake_test_import db_test_thread \
  export_run_test_memo_prefetch export_run_test_export_news
test-threads:
	$(CMAKE) -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=Debug -DKV_TSAN=ON -DKV_BENCH=OFF \
	  -DKV_REQUIRE_TESTS=ON -DKV_WERROR=$(WERROR) >/dev/null
	cmake --build $(TSAN) --target $(THREADED)
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN) --output-on-failure -j $(JOBS) \
	  -R '^(OsCounters|ReadAhead|Import|Thread|MemoPrefetchTest|Export)\.'

# The power-loss states of a kvintake run, a Create, an export and a repair,
# many more of them than make test builds (prefixes and random subsets at
# every sync point: about 1,400 states, under a minute here).
test-power: all
	KV_POWER_ALL=1 $(BUILD)/tests/export_run_test_power_loss

# The same suite built by clang (not part of make test: clang is not among
# the packages a fresh machine is given).
test-clang: deps
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(CLANG) -DCMAKE_BUILD_TYPE=Release \
	  -DKV_REQUIRE_TESTS=ON -DKV_WERROR=$(WERROR) >/dev/null
	cmake --build $(CLANG)
	ctest --test-dir $(CLANG) --output-on-failure -j $(JOBS)

bench: all
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

$(FUZZ)/build.ninja:
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF

# The corpus path is absolute: some targets work in a directory of their own.
fuzz: $(FUZZ)/build.ninja
	cmake --build $(FUZZ)
	@for f in $(FUZZ)/fuzz/fuzz_*; do echo "== $$f"; mkdir -p $(FUZZ)/corpus/$$(basename $$f); \
	  $$f -max_total_time=$${FUZZ_SECONDS:-30} $(CURDIR)/$(FUZZ)/corpus/$$(basename $$f) || exit 1; done

install: programs
	cmake --install $(BUILD) --prefix $${PREFIX:-/usr/local}

# The Debian package, build/deb/korvelan_<version>_<arch>.deb, by CPack
# from a build of its own laid out for /usr, hardened as Debian builds are.
deb:
	@.ci/deps build
	$(CMAKE) -S . -B $(DEB) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DKV_DEB=ON -DKV_TESTS=OFF -DKV_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2" -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" >/dev/null
	cmake --build $(DEB)
	cd $(DEB) && cpack -G DEB >/dev/null
	@ls $(DEB)/korvelan_*.deb

# Installs the package on this machine with apt, runs the installed
# programs (F1 in tmux), lints it and removes it again. It changes the
# system, so it is not part of make test: run it as root when asked for.
test-deb: deb
	tests/packaging/install_test.sh $(DEB)

# Deletes the build tree only; a board an older make run left in it stops
# the clean until make run has moved it out.
clean:
	@if [ -d $(BUILD)/run ]; then \
	  echo "make clean: $(BUILD)/run holds a board of an older make run; make run moves it to $(BOARD)" >&2; \
	  exit 1; fi
	rm -rf $(BUILD)
