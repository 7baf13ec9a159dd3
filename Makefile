# Velmora — build, run and test. See README.md.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
BIN         = $(BUILD)/bin
DB_FILE     = $(BIN)/velmo.mdb

.PHONY: all deps build run test test-plain test-asan bench package clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Builds the program and the tool only, creates the demo database beside the program if
# there is none (never overwrites), then starts the program.
run: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target velmora velmora-db
	@if [ -n "$$VELMORA_DB" ] && [ ! -e "$$VELMORA_DB" ]; then $(BIN)/velmora-db create --demo "$$VELMORA_DB"; fi
	@if [ -z "$$VELMORA_DB" ] && [ ! -e $(DB_FILE) ]; then $(BIN)/velmora-db create --demo $(DB_FILE); fi
	@$(BIN)/velmora

test: deps test-plain test-asan

test-plain:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer; any report fails.
test-asan:
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:suppressions=$(CURDIR)/scripts/asan.supp \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# A Debian package of the installed files (see README, Installing): $(BUILD)/velmora_<version>_<arch>.deb
package: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target velmora velmora-db velmora-icons
	@cd $(BUILD) && cpack -G DEB

bench: build
	@for b in $(BIN)/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
