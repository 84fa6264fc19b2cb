# The whole set-up is `make run` and `make test`; both install what is missing first.
BUILD := build
SANITIZED := build-asan
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps build run test bench clean

deps:
	@bash scripts/install-deps.sh

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The job dialog opens in examples/, on the bundled jobs.
run: deps build
	cd examples && ../$(BUILD)/quiltforge

# Every test twice: the normal build, then the same suite built with ASan and UBSan.
test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(SANITIZED) -DCMAKE_BUILD_TYPE=Debug -DQF_SANITIZE=ON
	cmake --build $(SANITIZED) -j $(JOBS)
	cd $(SANITIZED) && ctest --output-on-failure -j $(JOBS)

bench: deps build
	$(BUILD)/bench/quiltforge_frame_bench
	$(BUILD)/bench/quiltforge_synth_bench
	bash bench/idle_cpu.sh
	bash bench/compare.sh

clean:
	rm -rf $(BUILD) $(SANITIZED)
