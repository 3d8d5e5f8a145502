#!/usr/bin/env bash
# Rewrites tests/fixtures/records (the golden battle records and their manifest) from the golden
# battles of src/debug/GoldenRecords.cpp. Usage: scripts/regen-golden-records.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja
fi
cmake --build "$build" --target regen_golden_records masterdata_samples
"$build/src/debug/regen_golden_records" "$build/data/masterdata" "$root/tests/fixtures/records"
