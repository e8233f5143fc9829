# Wraps CMake. `make run` and `make test` install what is missing first.
BUILD_TYPE ?= RelWithDebInfo
BUILD_DIR  ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
RUN_ARGS   ?= --script assets/demo.play --dump-tree

.PHONY: all setup configure build test run bench clean

all: build

setup:
	@./scripts/setup-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_ARGS)

configure: $(BUILD_DIR)/CMakeCache.txt

build: setup configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest -j $(JOBS) --output-on-failure --no-tests=error

run: build
	$(BUILD_DIR)/bin/gamebox --assets assets $(RUN_ARGS)

bench: build
	@for b in $(BUILD_DIR)/bench/*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD_DIR)
