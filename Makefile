# Wraps CMake. `make run` and `make test` install what is missing first.
BUILD_TYPE ?= RelWithDebInfo
# SANITIZE=address (ASan+UBSan) or SANITIZE=thread (TSan) builds and tests in a folder of its own.
SANITIZE   ?=
ifeq ($(SANITIZE),)
BUILD_DIR  ?= build
else ifeq ($(SANITIZE),address)
BUILD_DIR  ?= build-asan
else ifeq ($(SANITIZE),thread)
BUILD_DIR  ?= build-tsan
else
$(error SANITIZE is address, thread or empty, not "$(SANITIZE)")
endif
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
RUN_ARGS   ?= --script assets/demo.play --dump-tree

.PHONY: all setup configure build test run bench clean

all: build

setup:
	@./scripts/setup-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DGAMEBOX_SANITIZE=$(SANITIZE) $(CMAKE_ARGS)

configure: $(BUILD_DIR)/CMakeCache.txt

build: setup configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest -j $(JOBS) --output-on-failure --no-tests=error

# The build's chatter goes to a log, so the trace is the first thing a newcomer reads; a failed
# build shows the log's end. The run ends with a picture of its last frame (the start screen) in
# $(BUILD_DIR)/shots/start.png.
run: setup configure
	@echo "make run: building in $(BUILD_DIR) (output in $(BUILD_DIR)/build.log)"
	@cmake --build $(BUILD_DIR) -j $(JOBS) > $(BUILD_DIR)/build.log 2>&1 || \
	  { tail -n 40 $(BUILD_DIR)/build.log; echo "make run: the build failed, see $(BUILD_DIR)/build.log"; exit 1; }
	@$(BUILD_DIR)/bin/gamebox --assets assets --shots $(BUILD_DIR)/shots --shot-at-end start.png $(RUN_ARGS)

bench: build
	@for b in $(BUILD_DIR)/bench/*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD_DIR)
