# The two commands: `make run` plays the game, `make test` runs the whole test suite.
# Both install what is missing (Debian packages), configure and build first.
PRESET ?= default
JOBS ?= $(shell nproc)
BUILD := build/$(PRESET)
SHELL := /bin/bash

.PHONY: run test deps configure build bench sanitize format clean

# Only the game's own target; the build's output goes to a file and the terminal sees one line
# that counts up (and the tail of the file if the build fails).
run: configure
	@log=$(BUILD)/make-run.log; \
	set -o pipefail; \
	cmake --build $(BUILD) --target knockabout -j $(JOBS) 2>&1 | tee $$log | \
	  awk 'match($$0, /^\[ *[0-9]+%\]/) { p = substr($$0, 2, RLENGTH - 2); gsub(/ /, "", p); \
	    printf "\rbuilding knockabout: %4s", p; fflush() } END { print "" }' \
	  || { tail -n 30 $$log; echo "make run: the build failed; its whole output is in $$log"; exit 1; }
	./$(BUILD)/knockabout $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake --preset $(PRESET) >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

bench: PRESET = default
bench: build
	@scripts/run-benchmarks $(BUILD)

sanitize:
	$(MAKE) test PRESET=sanitize

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
