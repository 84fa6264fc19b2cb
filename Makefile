# The whole set-up is `make run` and `make test`; both install what is missing first (each its
# own set of packages, scripts/install-deps.sh). `make check` is the quick loop: unit and
# integration tests only.
BUILD := build
SANITIZED := build-asan
FUZZ := build-fuzz
WINDOWS := build-windows
FUZZ_SECONDS ?= 300
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps deps-run deps-check build run check test package package-test install windows windows-test fuzz fuzz-build bench clean

deps:
	@bash scripts/install-deps.sh test

deps-run:
	@bash scripts/install-deps.sh run

deps-check:
	@bash scripts/install-deps.sh check

# OFF configures without the tests, and so without their libraries (make run).
BUILD_TESTING ?= ON
build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$(BUILD_TESTING)
	cmake --build $(BUILD) -j $(JOBS)

# The job dialog opens in examples/, on the bundled jobs.
run: deps-run
	$(MAKE) build BUILD_TESTING=OFF
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display to open the window on (DISPLAY is not set)."; \
	  echo "The programs are built: $(BUILD)/quiltforge and $(BUILD)/quiltforge-batch (make install puts them on the PATH)."; \
	  exit 1; fi
	cd examples && ../$(BUILD)/quiltforge

# The unit and integration tests: no end-to-end scripts, sanitizers, fuzzers, package or Windows.
check: deps-check build
	cd $(BUILD) && ctest -j $(JOBS) -LE e2e --output-on-failure

# build/quiltforge_VERSION_amd64.deb, with CPack; install it with apt install ./build/quiltforge_*.deb.
package: deps build
	cd $(BUILD) && cpack -G DEB

# The package, built by the test with leftovers in examples/; its contents and checkers, in a
# temporary folder: nothing is installed.
package-test: deps build
	bash tests/package/package_test.sh $(BUILD)

# CMake's install rules under PREFIX; DESTDIR is honoured.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Every test twice, the normal build (and its Debian package), then the same suite built with ASan and UBSan; then
# 30 s of each fuzz target; then the Windows build's tests under Wine.
test: deps build fuzz-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) package-test
	cmake -S . -B $(SANITIZED) -DCMAKE_BUILD_TYPE=Debug -DQF_SANITIZE=ON
	cmake --build $(SANITIZED) -j $(JOBS)
	cd $(SANITIZED) && ctest --output-on-failure -j $(JOBS)
	bash tests/fuzz/run.sh 30
	$(MAKE) windows-test

# The Windows programs, cross-compiled with mingw-w64 and linked statically, in build-windows/.
# The Linux build beside it is what the Windows tests compare with.
windows: deps
	bash scripts/fetch-windows-sources.sh $(WINDOWS)/sources
	cmake -S . -B $(WINDOWS) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DQF_LINUX_BUILD=$(abspath $(BUILD))
	cmake --build $(WINDOWS) -j $(JOBS)

# The Windows build's tests, every program under Wine.
windows-test: build windows
	bash scripts/windows-test.sh $(WINDOWS) -j $(JOBS)

# The libFuzzer targets, built with clang in their own folder.
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQF_FUZZ=ON
	cmake --build $(FUZZ) -j $(JOBS) --target job_file_fuzz toml_job_fuzz bmp_tiles_fuzz

# Each fuzz target for FUZZ_SECONDS on its seed corpus.
fuzz: fuzz-build
	bash tests/fuzz/run.sh $(FUZZ_SECONDS)

bench: deps build
	$(BUILD)/bench/quiltforge_frame_bench
	$(BUILD)/bench/quiltforge_synth_bench
	$(BUILD)/bench/quiltforge_png_bench
	$(BUILD)/bench/quiltforge_reload_memory
	bash bench/idle_cpu.sh
	bash bench/compare.sh
	bash bench/big_atlas.sh

clean:
	rm -rf $(BUILD) $(SANITIZED) $(FUZZ) $(WINDOWS)
