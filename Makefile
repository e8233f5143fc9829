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

.PHONY: all setup configure build test run bench monkey clean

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

# The build's chatter, the configure step's too, goes to a log, so the trace is the first thing a
# newcomer reads; a failed build shows the log's end. Only what the run needs is built: the runner,
# the library it loads, the Java side's jar and class-data archive, the sample archives (not the
# tests and benchmarks). The run ends with a picture of its last frame (the start screen) in
# $(BUILD_DIR)/shots/start.png.
RUN_TARGETS = gamebox_runner gamebox_archives gamebox_jsa
run: setup
	@mkdir -p $(BUILD_DIR)
	@echo "make run: building in $(BUILD_DIR) (output in $(BUILD_DIR)/build.log)"
	@{ test -f $(BUILD_DIR)/CMakeCache.txt || \
	     cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DGAMEBOX_SANITIZE=$(SANITIZE) $(CMAKE_ARGS); } \
	   > $(BUILD_DIR)/build.log 2>&1 && \
	  cmake --build $(BUILD_DIR) -j $(JOBS) --target $(RUN_TARGETS) >> $(BUILD_DIR)/build.log 2>&1 || \
	  { tail -n 40 $(BUILD_DIR)/build.log; echo "make run: the build failed, see $(BUILD_DIR)/build.log"; exit 1; }
	@$(BUILD_DIR)/bin/gamebox --assets assets --shots $(BUILD_DIR)/shots --shot-at-end start.png $(RUN_ARGS)

# The benchmark programs, then each game's play script timed frame by frame (worst board and
# popup frames beside their goals, scripts/frame-report.sh).
bench: build
	@for b in $(BUILD_DIR)/bench/*; do echo "== $$b"; $$b; done
	@echo "== play scripts, frame by frame"; ./scripts/frame-report.sh $(BUILD_DIR)

# The long monkey: MONKEY_STEPS random steps for each seed of MONKEY_SEEDS (the seeds run side by
# side) over every registered game, from a fixed clock. Each run's trace goes to
# $(BUILD_DIR)/monkey/seed-S.log and its steps, as a play script that replays it, to seed-S.play;
# the summary shows each return to a start screen (ledger, RSS), then the run's steps per second
# and longest frame, or the step that failed.
MONKEY_STEPS ?= 100000
MONKEY_SEEDS ?= 1 2 3
# The games a player reaches: the main game, the box's entries (the lobby, a mini-game) and the
# registered mini-game types. The other flags of the list start no scene in this build.
MONKEY_ARGS  ?= --monkey-games bubo,plim,quboxxx,0,1,2,3,4
monkey: setup
	@mkdir -p $(BUILD_DIR)
	@{ test -f $(BUILD_DIR)/CMakeCache.txt || \
	     cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DGAMEBOX_SANITIZE=$(SANITIZE) $(CMAKE_ARGS); } \
	   > $(BUILD_DIR)/build.log 2>&1 && \
	  cmake --build $(BUILD_DIR) -j $(JOBS) --target $(RUN_TARGETS) >> $(BUILD_DIR)/build.log 2>&1 || \
	  { tail -n 40 $(BUILD_DIR)/build.log; echo "make monkey: the build failed, see $(BUILD_DIR)/build.log"; exit 1; }
	@mkdir -p $(BUILD_DIR)/monkey
	@for s in $(MONKEY_SEEDS); do \
	  $(BUILD_DIR)/bin/gamebox --assets assets --date 2027-03-01T10:00:00 --monkey $(MONKEY_STEPS) --seed $$s \
	    --monkey-log $(BUILD_DIR)/monkey/seed-$$s.play $(MONKEY_ARGS) > $(BUILD_DIR)/monkey/seed-$$s.log 2>&1 & \
	done; wait
	@status=0; for s in $(MONKEY_SEEDS); do \
	  echo "== monkey seed $$s, $(MONKEY_STEPS) steps ($(BUILD_DIR)/monkey/seed-$$s.log)"; \
	  grep -aE '^\[monkey\] ([0-9]+ return |done |FAIL )' $(BUILD_DIR)/monkey/seed-$$s.log; \
	  grep -aq '^\[monkey\] done ' $(BUILD_DIR)/monkey/seed-$$s.log || { tail -n 20 $(BUILD_DIR)/monkey/seed-$$s.log; status=1; }; \
	done; exit $$status

clean:
	rm -rf $(BUILD_DIR)
