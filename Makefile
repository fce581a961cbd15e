# Front door: thin wrapper over the CMake presets.
# `make run` starts the workstation against the demo portal; `make test` runs every test.
SHELL := /bin/bash
JOBS ?= $(shell nproc)

.PHONY: deps build run test unit asan fuzz bench clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS) --target tavro tavro_demo_portal

run: build
	scripts/run-demo.sh

test: deps
	cmake --preset $(if $(CI),ci,dev) >/dev/null
	cmake --build --preset $(if $(CI),ci,dev) -j $(JOBS)
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan
	ctest --preset $(if $(CI),ci,dev)

unit: 
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS) --target tavro_unit_tests
	ctest --preset dev -L unit

fuzz: deps
	@scripts/install-deps.sh --fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target router_fuzz
	mkdir -p build/fuzz/fuzz-corpus
	build/fuzz/tests/router_fuzz -max_total_time=$${FUZZ_SECONDS:-600} build/fuzz/fuzz-corpus tests/fuzz/seeds

bench: build
	bench/run.sh

clean:
	rm -rf build
