# The two set-up commands: `make run` and `make test`.
# Each installs the Debian packages it needs, configures, builds and runs.

.PHONY: run test deps build build-asan test-default test-asan bench fuzz format clean

JOBS ?= $(shell nproc)

deps:
	@scripts/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

build-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

run: build
	@scripts/run.sh build/default

test: build build-asan
	scripts/fuzz.sh 10
	ctest --preset default
	ctest --preset asan

bench: build
	@scripts/bench.sh build/default

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
