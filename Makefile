# The two commands: `make run` plays the game, `make test` runs the whole test suite.
# Both install what is missing (Debian packages), configure and build first.
PRESET ?= default
JOBS ?= $(shell nproc)
BUILD := build/$(PRESET)

.PHONY: run test deps configure build bench sanitize format clean

run: build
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
