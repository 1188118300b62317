#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, and runs every check.
#
# Stages, in order (each prints one header line; the first failure stops the run
# and shows the end of that stage's log):
#   default   Debug build, every unit test
#   asan      AddressSanitizer + UndefinedBehaviorSanitizer build, every test (halt on error)
#   alloc     allocation-failure sweeps under AddressSanitizer/LeakSanitizer
#   tsan      ThreadSanitizer build, the threaded test
#   fuzz      clang libFuzzer build, each target for KA_FUZZ_SECONDS over its starting corpus
#   valgrind  memcheck of the karvo2 tool over the example worlds and the real EDIDs
#   tidy      clang-tidy over src/ and macsim/, and the clang-format check of every source
#   macos     the Apple configuration compiled and linked with LLVM (x86-64 for 10.11 and
#             arm64 for 11.0), its Mach-O files checked, libkarvo2.xcframework assembled and
#             checked; nothing runs (tests/macos/README.md)
#   install   Release build (with its reference) installed into a temporary prefix; the examples
#             build and run from it, as do the Clang-modules consumers; two applications build
#             libkarvo2 inside their own builds (add_subdirectory, FetchContent)
#   docs      the Doxygen reference of the public headers, failing on any warning
#
# Environment: KA_JOBS (parallel jobs, default: all cores), KA_STAGES (a subset,
# e.g. "default tidy"), KA_FUZZ_SECONDS (default 10), KA_SHARED_DIR (the shared
# real-world data; default ../shared), KA_BUILD_ROOT (where the build folders go,
# default build/), KA_SKIP_SETUP=1 (do not install packages).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

[ "${KA_SKIP_SETUP:-0}" = 1 ] || bash scripts/setup-deps.sh

jobs=${KA_JOBS:-$(nproc)}
stages=${KA_STAGES:-"default asan alloc tsan fuzz valgrind tidy macos install docs"}
fuzz_seconds=${KA_FUZZ_SECONDS:-10}
shared=${KA_SHARED_DIR:-$root/../shared}
builds=${KA_BUILD_ROOT:-$root/build}
case $builds in /*) ;; *) builds=$root/$builds ;; esac
logs=$builds/logs
mkdir -p "$logs"

configure_args=(-DKA_SHARED_DIR="$shared")
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

stage_number=0
stage_count=$(wc -w <<<"$stages")
run_start=$SECONDS
current_log=

header() {
    stage_number=$((stage_number + 1))
    printf '== [%d/%d] %s\n' "$stage_number" "$stage_count" "$1"
}

# run <log name> <command...>: runs quietly into build/logs/<name>.log; on failure
# prints the end of the log and stops the whole run.
run() {
    local name=$1
    shift
    current_log=$logs/$name.log
    if ! "$@" >"$current_log" 2>&1; then
        echo "-- FAILED: $*" >&2
        echo "-- last lines of $current_log:" >&2
        tail -n 60 "$current_log" >&2
        exit 1
    fi
}

note() { printf '   %s\n' "$*"; }

ctest_summary() { bash "$root/scripts/ctest-summary.sh" "$1" "$shared"; }

wants() { [[ " $stages " == *" $1 "* ]]; }

stage_default() {
    header "default build and unit tests"
    run default-configure cmake --preset default -B "$builds/default" "${configure_args[@]}"
    run default-build cmake --build "$builds/default" -j "$jobs"
    run default-test ctest --test-dir "$builds/default" --output-on-failure -j "$jobs"
    note "$(ctest_summary "$logs/default-test.log")"
}

stage_asan() {
    header "AddressSanitizer + UndefinedBehaviorSanitizer: every test"
    run asan-configure cmake --preset asan -B "$builds/asan" "${configure_args[@]}"
    run asan-build cmake --build "$builds/asan" -j "$jobs"
    # The allocation-failure sweeps have their own stage below.
    run asan-test ctest --test-dir "$builds/asan" --output-on-failure -j "$jobs" -LE alloc
    note "$(ctest_summary "$logs/asan-test.log")"
}

stage_alloc() {
    header "allocation-failure sweeps (ASan/LSan build)"
    if [ ! -f "$builds/asan/CMakeCache.txt" ]; then
        run asan-configure cmake --preset asan -B "$builds/asan" "${configure_args[@]}"
    fi
    local targets
    targets=$(cmake --build "$builds/asan" --target help)
    if ! grep -q alloc_failure_test <<<"$targets"; then
        note "skipped: the allocation-failure test is not part of this build"
        return
    fi
    run alloc-build cmake --build "$builds/asan" -j "$jobs" --target alloc_failure_test
    run alloc-test ctest --test-dir "$builds/asan" --output-on-failure -j "$jobs" -L alloc -V
    note "$(ctest_summary "$logs/alloc-test.log")"
    local points
    points=$(grep -oE '[0-9]+ allocation-failure points' "$logs/alloc-test.log" |
             awk '{ s += $1 } END { print s + 0 }')
    note "allocation-failure points exercised: $points"
}

stage_tsan() {
    header "ThreadSanitizer: the threaded test"
    run tsan-configure cmake --preset tsan -B "$builds/tsan" "${configure_args[@]}"
    run tsan-build cmake --build "$builds/tsan" -j "$jobs" --target threads_test
    run tsan-test ctest --test-dir "$builds/tsan" --output-on-failure -j "$jobs" -L threads
    note "$(ctest_summary "$logs/tsan-test.log")"
}

stage_fuzz() {
    header "libFuzzer: each target for ${fuzz_seconds}s"
    run fuzz-configure cmake --preset fuzz -B "$builds/fuzz" "${configure_args[@]}"
    run fuzz-build cmake --build "$builds/fuzz" -j "$jobs"
    run fuzz-run env KA_SHARED_DIR="$shared" KA_FUZZ_BUILD="$builds/fuzz" \
        KA_FUZZ_JOBS="$jobs" KA_FUZZ_WORKDIR="$builds/fuzz/work" \
        bash fuzz/run --fresh "$fuzz_seconds"
    grep -E '^fuzz ' "$logs/fuzz-run.log" | sed 's/^/   /'
}

stage_valgrind() {
    header "valgrind memcheck of the karvo2 tool"
    local tool=$builds/default/bin/karvo2
    if [ ! -x "$tool" ]; then
        note "skipped: $tool is not built"
        return
    fi
    local vg=(valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible
              --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes)
    local worlds=() runs=0
    if "$tool" screens --help >/dev/null 2>&1 && "$tool" --help 2>/dev/null | grep -q -- '--world'; then
        shopt -s nullglob
        worlds=(macsim/worlds/*.xml macsim/worlds/*.plist)
        shopt -u nullglob
        for world in "${worlds[@]}"; do
            run valgrind-screens "${vg[@]}" "$tool" --world "$world" screens --json
            runs=$((runs + 1))
        done
        # The built-in demo Mac too, and a capture of it.
        run valgrind-screens "${vg[@]}" "$tool" screens --json
        runs=$((runs + 1))
        if "$tool" capture --help >/dev/null 2>&1; then
            run valgrind-capture "${vg[@]}" "$tool" capture --save "$builds/valgrind-capture.plist"
            runs=$((runs + 1))
        fi
    else
        note "screens: skipped (the tool has no screens command or --world option yet)"
    fi
    if [ -d "$shared/edid/real" ]; then
        # A few real EDIDs are damaged, so the tool itself exits non-zero; only
        # valgrind's own exit code and reports count here.
        current_log=$logs/valgrind-edid.log
        local status=0 pasted=()
        # And what Mac users paste: ioreg listings and their hex dumps.
        shopt -s nullglob
        pasted=("$shared"/macos-dumps/intel-iodisplay/*)
        shopt -u nullglob
        "${vg[@]}" "$tool" edid --json "$shared"/edid/real/* "${pasted[@]}" >"$current_log" 2>&1 ||
            status=$?
        if [ "$status" -eq 99 ] || grep -qE '^==[0-9]+==' "$current_log"; then
            echo "-- FAILED: valgrind found errors or leaks in: karvo2 edid --json $shared/edid/real/*" >&2
            grep -E '^==[0-9]+==' "$current_log" | head -n 60 >&2
            exit 1
        fi
        runs=$((runs + 1))
        note "edid: $(find "$shared/edid/real" -type f | wc -l) real EDIDs and ${#pasted[@]} pasted dumps in one run"
    else
        note "edid: skipped (no $shared/edid/real)"
    fi
    note "$runs valgrind runs over ${#worlds[@]} example worlds: no errors, no leaks"
}

stage_tidy() {
    header "clang-tidy over src/ and macsim/; clang-format"
    # The clang build's compile commands (the default build's are g++'s).
    local db=$builds/fuzz
    if [ ! -f "$db/compile_commands.json" ]; then
        run fuzz-configure cmake --preset fuzz -B "$db" "${configure_args[@]}"
    fi
    local files
    files=$(python3 - "$db/compile_commands.json" "$root" <<'EOF'
import json, sys
db, root = sys.argv[1], sys.argv[2]
seen = sorted({e["file"] for e in json.load(open(db))
               if e["file"].startswith((root + "/src/", root + "/macsim/"))})
print("\n".join(seen))
EOF
)
    # run-clang-tidy exits 0 on warnings; any diagnostic counts as a failure here.
    run tidy run-clang-tidy-14 -quiet -p "$db" -j "$jobs" $files
    local findings
    findings=$(grep -cE ': (warning|error): ' "$logs/tidy.log" || true)
    if [ "$findings" -gt 0 ]; then
        echo "-- FAILED: clang-tidy reported $findings findings:" >&2
        grep -E ': (warning|error): ' "$logs/tidy.log" | sort -u | head -n 60 >&2
        exit 1
    fi
    note "$(wc -w <<<"$files") files, no findings"

    # The committed clang-format style holds for every C and C++ source.
    local sources
    sources=$(git ls-files 'src/*' 'include/*' 'macsim/*' 'tests/*' 'tools/*' 'fuzz/*' 'bench/*' 'standins/*' 'examples/*' |
        grep -E '\.(h|hpp|c|cc|cpp|mm)$' | grep -v '/starting-corpus/' || true)
    run format clang-format-14 --dry-run -Werror $sources
    note "$(wc -w <<<"$sources") sources follow .clang-format"
}

stage_macos() {
    header "macOS build with LLVM: libkarvo2 and karvo2, x86-64 (10.11) + arm64 (11.0), linked, not run"
    local b=$builds/macos sysroot=$root/tests/macos/sysroot
    local llvm=/usr/lib/llvm-14/bin
    run macos-configure cmake --preset macos -B "$b" "${configure_args[@]}"

    # libc++'s availability markup is on: what macOS 10.11 lacks does not compile.
    local probe=(-stdlib=libc++ -isystem "$b/ka-libcxx-config" -isysroot "$sysroot" -std=c++17
                 -fsyntax-only tests/macos/probes/newer-than-10.11.cpp)
    run macos-probe-10.15 "$llvm/clang++" --target=x86_64-apple-macosx10.15 "${probe[@]}"
    current_log=$logs/macos-probe-10.11.log
    if "$llvm/clang++" --target=x86_64-apple-macosx10.11 "${probe[@]}" >"$current_log" 2>&1; then
        echo "-- FAILED: tests/macos/probes/newer-than-10.11.cpp compiles for macOS 10.11;" \
             "libc++'s availability markup is off" >&2
        exit 1
    fi
    local refused
    refused=$(grep -c 'is unavailable: introduced in macOS' "$current_log" || true)
    if [ "$refused" -lt 3 ]; then
        echo "-- FAILED: the 10.11 probe failed for another reason than availability:" >&2
        tail -n 30 "$current_log" >&2
        exit 1
    fi
    note "availability probe: compiles for 10.15, $refused uses refused for 10.11"

    # The same for AppKit: the stub's markup refuses NSScreen properties newer
    # than 10.11 sent without a check (the library asks respondsToSelector:).
    local appkit=(-x objective-c++ -std=c++17 -isysroot "$sysroot" -fsyntax-only
                  -Werror=unguarded-availability -Werror=unguarded-availability-new
                  tests/macos/probes/appkit-newer-than-10.11.mm)
    run macos-probe-appkit-12 "$llvm/clang++" --target=x86_64-apple-macosx12.0 "${appkit[@]}"
    current_log=$logs/macos-probe-appkit-10.11.log
    if "$llvm/clang++" --target=x86_64-apple-macosx10.11 "${appkit[@]}" >"$current_log" 2>&1; then
        echo "-- FAILED: tests/macos/probes/appkit-newer-than-10.11.mm compiles for macOS 10.11;" \
             "the stub AppKit's availability markup is off" >&2
        exit 1
    fi
    refused=$(grep -c 'is only available on macOS' "$current_log" || true)
    if [ "$refused" -lt 4 ]; then
        echo "-- FAILED: the AppKit probe failed for another reason than availability:" >&2
        tail -n 30 "$current_log" >&2
        exit 1
    fi
    note "AppKit availability probe: compiles for 12.0, $refused sends refused for 10.11"

    run macos-build cmake --build "$b" -j "$jobs"
    local arch
    for arch in x86_64:10.11 arm64:11.0; do
        run "macos-check-${arch%%:*}" python3 tests/macos/check-macho.py library \
            "$b/libs/libkarvo2.dylib" --arch "${arch%%:*}" --minos "${arch##*:}" \
            --symbols tests/abi/exported-symbols.txt --objects "$b/src"
    done
    note "libkarvo2.dylib ($("$llvm/llvm-lipo" -archs "$b/libs/libkarvo2.dylib" | xargs)):" \
         "install name, versions, minimum OS, loads, undefined symbols and" \
         "$(grep -c . tests/abi/exported-symbols.txt) exports checked"
    for arch in x86_64:10.11 arm64:11.0; do
        run "macos-check-tool-${arch%%:*}" python3 tests/macos/check-macho.py tool \
            "$b/bin/karvo2" --arch "${arch%%:*}" --minos "${arch##*:}"
    done
    note "karvo2 ($("$llvm/llvm-lipo" -archs "$b/bin/karvo2" | xargs)): minimum OS, loads and undefined symbols checked"

    # Installed, the tree keeps the layout the install name asks for: the tool's
    # @executable_path/../libs/libkarvo2.dylib is the installed library.
    rm -rf "$b/prefix"
    run macos-install cmake --install "$b" --prefix "$b/prefix"
    current_log=$logs/macos-install.log
    local f
    for f in bin/karvo2 libs/libkarvo2.dylib libs/cmake/libkarvo2/libkarvo2Config.cmake \
             libs/pkgconfig/libkarvo2.pc include/libkarvo2/libkarvo2.h \
             include/libkarvo2/module.modulemap; do
        if [ ! -f "$b/prefix/$f" ]; then
            echo "-- FAILED: the macOS install has no $f" >&2
            exit 1
        fi
    done
    note "installed: bin/karvo2 finds libs/libkarvo2.dylib through its install name"

    # The xcframework an Xcode project takes, assembled from the same dylib.
    run macos-xcframework cmake --build "$b" --target xcframework
    run macos-xcframework-check bash tests/macos/check-xcframework.sh "$b"
    note "$(tail -n 1 "$logs/macos-xcframework-check.log")"

    # A second opinion on the Objective-C++: GNUstep's AppKit declarations.
    local gnustep=("$llvm/clang++" -fsyntax-only -x objective-c++ -std=c++17 -Werror -Wall -Wextra
                   -fobjc-runtime=gcc -fobjc-exceptions -fconstant-string-class=NSConstantString
                   -DGNUSTEP -DGNUSTEP_BASE_LIBRARY=1 -DGNU_GUI_LIBRARY=1 -DGNU_RUNTIME=1
                   -I/usr/include/GNUstep -idirafter "$(gcc -print-file-name=include)"
                   -I"$b/include")
    local library_mm
    for library_mm in src/screen/mac/*.mm; do
        run macos-gnustep-library "${gnustep[@]}" -Iinclude -Isrc "$library_mm"
    done
    local mm="src/screen/mac/*.mm compile"
    if [ -f tools/capture/CaptureScreens.mm ]; then
        run macos-gnustep-tool "${gnustep[@]}" -Iinclude -Itools -Imacsim/include tools/capture/CaptureScreens.mm
        mm="src/screen/mac/*.mm and tools/capture/CaptureScreens.mm compile"
    fi
    note "$mm against GNUstep's AppKit too"
}


stage_install() {
    header "install into a temporary prefix; the examples build and run from it"
    local build=$builds/install
    run install-configure cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKA_BUILD_TESTS=OFF "${configure_args[@]}"
    run install-build cmake --build "$build" -j "$jobs"
    # The reference too, when Doxygen is there: the install carries it.
    if cmake --build "$build" --target help | grep -q '^docs:'; then
        run install-docs cmake --build "$build" --target docs
    fi
    rm -rf "$build/prefix"
    run install-install cmake --install "$build" --prefix "$build/prefix"
    run install-check bash tests/install/check-install.sh "$build/prefix" "$build/examples" "$build"
    note "$(tail -n 1 "$logs/install-check.log")"
    run install-modules bash tests/install/check-modules.sh "$build/prefix" "$build/modules"
    note "$(tail -n 1 "$logs/install-modules.log")"
    run install-subbuilds bash tests/install/check-subbuilds.sh "$build/subbuilds" "$jobs"
    note "$(tail -n 1 "$logs/install-subbuilds.log")"
}

stage_docs() {
    header "Doxygen reference of the public headers"
    local build=$builds/default
    if [ ! -f "$build/CMakeCache.txt" ]; then
        run default-configure cmake --preset default -B "$build" "${configure_args[@]}"
    fi
    run docs cmake --build "$build" --target docs
    note "$(tail -n 1 "$logs/docs.log")"
}

for stage in default asan alloc tsan fuzz valgrind tidy macos install docs; do
    if wants "$stage"; then
        "stage_$stage"
    fi
done

echo "== all stages passed in $((SECONDS - run_start))s"
