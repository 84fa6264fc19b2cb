# The whole set-up is `make run` and `make test`; both install what is missing first.
BUILD := build
SANITIZED := build-asan
FUZZ := build-fuzz
FUZZ_SECONDS ?= 300
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps build run test fuzz fuzz-build bench clean

deps:
	@bash scripts/install-deps.sh

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The job dialog opens in examples/, on the bundled jobs.
run: deps build
	cd examples && ../$(BUILD)/quiltforge

# Every test twice, the normal build, then the same suite built with ASan and UBSan; then
# 30 s of each fuzz target.
test: deps build fuzz-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(SANITIZED) -DCMAKE_BUILD_TYPE=Debug -DQF_SANITIZE=ON
	cmake --build $(SANITIZED) -j $(JOBS)
	cd $(SANITIZED) && ctest --output-on-failure -j $(JOBS)
	bash tests/fuzz/run.sh 30

# The libFuzzer targets, built with clang in their own folder.
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQF_FUZZ=ON
	cmake --build $(FUZZ) -j $(JOBS) --target job_file_fuzz bmp_tiles_fuzz

# Each fuzz target for FUZZ_SECONDS on its seed corpus.
fuzz: fuzz-build
	bash tests/fuzz/run.sh $(FUZZ_SECONDS)

bench: deps build
	$(BUILD)/bench/quiltforge_frame_bench
	$(BUILD)/bench/quiltforge_synth_bench
	$(BUILD)/bench/quiltforge_reload_memory
	bash bench/idle_cpu.sh
	bash bench/compare.sh

clean:
	rm -rf $(BUILD) $(SANITIZED) $(FUZZ)
