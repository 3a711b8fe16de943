# The two set-up commands: `make run` and `make test`.
# Each installs the Debian packages it needs, configures, builds and runs:
# `make run` what building and running needs (`make deps`), `make test` also
# what the tests need (`make deps-test`).

.PHONY: run test deps deps-test package build build-asan bench format clean

JOBS ?= $(shell nproc)

# What `make run` needs: the program, its report command, the text view and
# the helper that closes the window on a virtual display.
RUN_TARGETS = quindle syslevel quindle-report close_window

# Configures preset $(1) quietly, showing the output only when it fails,
# with the options $(2); a folder configured for the first time also gets
# $(3). A build folder that was configured for another copy of the tree (the
# tree was copied or moved) is configured afresh instead of failing on its
# cache.
define configure
	@cache=build/$(1)/CMakeCache.txt; fresh=; first="$(3)"; \
	if [ -f "$$cache" ]; then \
	  first=; \
	  home=$$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$$cache"); \
	  if [ "$$(realpath -m "$$home")" != "$$(pwd -P)" ]; then \
	    echo "build/$(1) was configured for $$home; configuring it afresh"; fresh=--fresh; \
	  fi; \
	fi; \
	log=$$(mktemp); \
	if ! cmake --preset $(1) $$fresh $(2) $$first >"$$log" 2>&1; then cat "$$log"; rm -f "$$log"; exit 1; fi; \
	rm -f "$$log"
endef

# Without the test packages the tests and benchmarks cannot be configured:
# a build folder that `make run` makes has none; `make test` adds them.
WITHOUT_TESTS = -DQUINDLE_TESTS=OFF -DQUINDLE_BENCH=OFF
WITH_TESTS = -DQUINDLE_TESTS=ON

deps:
	@scripts/install-deps.sh run

deps-test:
	@scripts/install-deps.sh test

build: deps-test
	$(call configure,default,$(WITH_TESTS) -DQUINDLE_BENCH=ON)
	@cmake --build --preset default -j $(JOBS)

build-asan: deps-test
	$(call configure,asan,$(WITH_TESTS))
	@cmake --build --preset asan -j $(JOBS)

# Builds only what it runs, with a short log: the full one is kept in the
# build folder and shown in part when the build fails.
run: deps
	$(call configure,default,,$(WITHOUT_TESTS))
	@echo "make run: building $(RUN_TARGETS)"
	@if ! cmake --build --preset default -j $(JOBS) --target $(RUN_TARGETS) \
	    >build/default/run-build.log 2>&1; then \
	  grep -E -A5 "error|FAILED" build/default/run-build.log | head -n 60; \
	  echo "make run: the build failed; the whole log is build/default/run-build.log"; \
	  exit 1; \
	fi
	@steps=$$(grep -c '^\[' build/default/run-build.log); \
	if [ "$$steps" = 0 ]; then echo "make run: up to date"; else echo "make run: built in $$steps steps"; fi
	@scripts/run.sh build/default

# What failed is shown in full, what passed in one line per suite; the
# whole output of each run is kept in build/PRESET/ctest.log.
test: build build-asan
	scripts/fuzz.sh 10
	@scripts/ctest-summary.sh default
	@scripts/ctest-summary.sh asan

# The Debian package of Quindle, built with Debian's hardening flags:
# build/default/quindle_*.deb.
package: deps
	$(call configure,default,,$(WITHOUT_TESTS))
	@cmake --build --preset default -j $(JOBS) --target package-deb

bench: build
	@scripts/bench.sh build/default

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
