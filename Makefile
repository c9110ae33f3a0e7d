# The two commands of a fresh machine:
#   make run   builds everything and runs the main job on the bundled data
#   make test  builds and runs every test
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
CMAKE_FLAGS ?=

PREFIX ?= /usr/local

.PHONY: all deps build programs run install python test test-asan test-tsan bench fuzz data data-itrf clean

all: build

# Debian packages the project needs and the machine lacks (tools/deps/*.txt).
deps:
	./tools/install_deps.sh

build: deps
	cmake -S . -B $(BUILD) -DGEOKERN_WERROR=ON -DGEOKERN_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The library and programs without the tests (no GoogleTest needed), the build's own output
# kept in a log that is shown only when the build fails.
programs: deps
	@./tools/build_quiet.sh $(BUILD) $(JOBS) -DGEOKERN_WERROR=ON -DGEOKERN_TESTS=OFF $(CMAKE_FLAGS)

run: programs
	@./tools/run_main.sh $(BUILD)

# Installs the library, header, CMake package, pkg-config file, programs, data and manual page.
install: programs
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Python package in $(BUILD)/python (import it with PYTHONPATH=$(BUILD)/python).
python: deps
	cmake -S . -B $(BUILD) -DGEOKERN_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target geokern_python

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DGEOKERN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

# The tests that run the core on several threads, built with ThreadSanitizer; any report fails.
TSAN_TESTS = test_driver_gd_threads_test test_driver_gd_trans_n_test
test-tsan: deps
	cmake -S . -B build-tsan -DGEOKERN_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEOKERN_WERROR=ON >/dev/null
	cmake --build build-tsan -j $(JOBS) --target $(TSAN_TESTS)
	for t in $(TSAN_TESTS); do TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
	  GEOKERN_TABDIR=$(CURDIR)/data build-tsan/bin/$$t || exit 1; done

bench:
	./tools/install_deps.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGEOKERN_BENCH=ON -DGEOKERN_TESTS=OFF >/dev/null
	cmake --build build-bench -j $(JOBS)
	for b in build-bench/bin/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done
	./python/bench/run.sh build-bench

# Seconds each fuzz target runs (CI runs a short smoke: make fuzz FUZZ_SECONDS=5).
FUZZ_SECONDS ?= 60
fuzz: deps
	./tools/install_deps.sh fuzz
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DGEOKERN_FUZZ=ON -DGEOKERN_TESTS=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	./fuzz/run_all.sh build-fuzz $(FUZZ_SECONDS)

# Regenerates the bundled EGM96 geoid table data/egm96g.01 from proj-data's egm96_15.gtx.
EGM96_GTX ?= /usr/share/proj/egm96_15.gtx
data: data-itrf
	[ -f $(EGM96_GTX) ] || apt-get install -y proj-data
	cmake -S . -B $(BUILD) -DGEOKERN_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target gtx2tab
	cd data && ../$(BUILD)/bin/gtx2tab $(EGM96_GTX) egm96g.01 geo_wgs84

# Regenerates manager.gps from the tables transcribed in tools/gen_manager_gps.py and the plate
# file from the PB2002 outlines (data/plates/): text description, then pla_adm_f 'b'.
data-itrf:
	cmake -S . -B $(BUILD) -DGEOKERN_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target plaadm
	python3 tools/gen_manager_gps.py data/manager.gps
	python3 tools/gen_plates.py data/plates/PB2002_plates.dig.txt data/plates/plate_list.txt data/plates/itrf_plat.txt
	$(BUILD)/bin/plaadm b data/plates/itrf_plat.txt data/itrf_plat.bin

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz
