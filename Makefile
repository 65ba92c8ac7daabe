# The two entry points of the README. Everything else is CMake.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: run test deps configure build clean

deps:
	@tools/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	@tools/run-game $(BUILD_DIR)/apps/cabindrill $(ARGS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

clean:
	rm -rf build
