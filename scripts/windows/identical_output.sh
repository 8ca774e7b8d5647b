#!/usr/bin/env bash
# Checks that the Windows build writes what the Linux build writes: for every sample workbook,
# the Linux kpxml-cli (scripts/windows/linux_cli.sh says which) and the Windows kpxml-cli.exe
# (build/windows, under Wine) export the invoice files in both modes and the e-invoice platform's
# workbook; scripts/windows/compare_outputs.py then compares them (XML byte for byte).
# Run by scripts/windows/test.sh after the tests.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"

linux_cli=$(bash scripts/windows/linux_cli.sh)
windows_cli=$repo/build/windows/bin/kpxml-cli.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each program runs from a folder of its own (portable: the register and output beside it).
mkdir -p "$work/linux/program" "$work/windows/program"
cp "$linux_cli" "$work/linux/program/"
cp "$windows_cli" "$work/windows/program/"
linux() { "$work/linux/program/kpxml-cli" "$@"; }
windows() { bash scripts/windows/wine_run.sh "$work/windows/program/kpxml-cli.exe" "$@"; }

for system in linux windows; do
    "$system" init-db >/dev/null
    for workbook in samples/*.xls samples/*.xlsx; do
        name=$(basename "$workbook")
        rates=()
        [[ "$name" == *按每行税率* ]] && rates=(--rates)
        for mode in manual auto; do
            "$system" export "$workbook" --buyer "甲公司（$name）" --tax-number 91110000000000000X \
                --mode "$mode" --root "$work/$system/out" "${rates[@]}" >/dev/null
        done
        # The platform takes only today's rates: the per-line samples carry them, the others 17%.
        if ((${#rates[@]})); then
            "$system" export "$workbook" --format einvoice \
                --template tests/data/einvoice/platform.xlsx --buyer "乙公司" \
                --tax-number 91110000000000000X --root "$work/$system/out" >/dev/null
        fi
    done
done
python3 scripts/windows/compare_outputs.py "$work/linux/out" "$work/windows/out"
