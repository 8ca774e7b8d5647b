#!/usr/bin/env bash
# Builds the fuzz targets of the workbook readers (libFuzzer under clang, with ASan and UBSan) and
# runs each for a while, seeded with the test workbooks, the samples and tests/data/fuzz.
#   bash scripts/fuzz.sh [seconds per target, default 45] [target ...]
# Targets: xlsx_fuzz and xls_fuzz mutate bytes; xlsx_parts_fuzz changes the XML parts inside a
# valid zip; xls_records_fuzz changes the BIFF records inside a valid compound file;
# einvoice_template_fuzz changes the parts of an e-invoice template, then fills what it reads.
# Each input may use at most 512 MB in one allocation and 2 GB in all, so a small file that asks
# for much memory is a finding too. The corpus grows in build/fuzz/corpus/<target>; a finding is written to
# build/fuzz/<target>-crash-… (or -oom-, -timeout-) and ends the run with failure.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-45}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(xlsx_fuzz xls_fuzz xlsx_parts_fuzz xls_records_fuzz einvoice_template_fuzz)

# The fuzz build of CMakePresets.json: clang, RelWithDebInfo, in build/fuzz.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

# The seeds: the test workbooks, the samples, and inputs that earlier fuzzing runs kept because they
# reached new code (tests/data/fuzz, damaged ones among them); each run replays them all first.
mkdir -p build/fuzz/seeds/xlsx build/fuzz/seeds/xls build/fuzz/seeds/einvoice
cp tests/data/import/*.xlsx samples/*.xlsx tests/data/fuzz/xlsx/* build/fuzz/seeds/xlsx/
cp tests/data/import/*.xls samples/*.xls tests/data/fuzz/xls/* build/fuzz/seeds/xls/
cp tests/data/einvoice/*.xlsx build/fuzz/seeds/einvoice/

# The sanitizer options of the tests: the first report ends the run with its stack.
source scripts/test_env.sh
for target in "${targets[@]}"; do
    case $target in
        einvoice*) seeds=build/fuzz/seeds/einvoice ;;
        xlsx*) seeds=build/fuzz/seeds/xlsx ;;
        *) seeds=build/fuzz/seeds/xls ;;
    esac
    # A structure-aware input is a whole package or workbook stream, stored uncompressed at times.
    case $target in
        xlsx_parts_fuzz | xls_records_fuzz | einvoice_template_fuzz) max_len=262144 ;;
        *) max_len=65536 ;;
    esac
    mkdir -p "build/fuzz/corpus/$target"
    echo "Fuzzing $target for $seconds s"
    "build/fuzz/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=25 \
        -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 \
        -artifact_prefix="build/fuzz/$target-" "build/fuzz/corpus/$target" "$seeds" \
        2> "build/fuzz/$target.log" || { tail -n 60 "build/fuzz/$target.log"; exit 1; }
    grep -E '^#[0-9]+[[:space:]]+DONE' "build/fuzz/$target.log" | tail -n 1 || true
done
