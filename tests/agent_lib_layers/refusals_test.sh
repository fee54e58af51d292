#!/usr/bin/env bash
# Breaks each rule of scripts/check-layers.sh once in a copy of agent/lib and
# expects the check to refuse it, naming the file and the rule.
# Usage: refusals_test.sh REPO
set -euo pipefail
repo=$1
check="$repo/scripts/check-layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Each case: unit to change | line added at its top | text the check prints.
cases=(
    'entry/HbaPort.cpp|#include "qvtl_port.h"|entry/HbaPort.cpp:1: entry includes an access-library header (qvtl_port.h)'
    'core/AgtLibInventory.cpp|#include "AgtLibPortStats.h"|core/AgtLibInventory.cpp:1: core includes a data or entry header (AgtLibPortStats.h)'
    'core/AgtLibLookup.cpp|#include "HbaPort.h"|core/AgtLibLookup.cpp:1: core includes a data or entry header (HbaPort.h)'
    'data/AgtLibPortStats.cpp|#include "HbaPortStats.h"|data/AgtLibPortStats.cpp:1: data includes an entry header (HbaPortStats.h)'
    'data/AgtLibIoc.cpp|#include "JsonValues.h"|data/AgtLibIoc.cpp:1: data includes a JSON header of the entry points (JsonValues.h)'
    'data/AgtLibVnicStats.cpp|static Json::Value row(Json::objectValue);|data/AgtLibVnicStats.cpp:1: data builds JSON'
    'data/AgtLibPortAuth.cpp|static void put(const Json::Value &r) { (void)r["id"]; }|data/AgtLibPortAuth.cpp:1: data builds JSON'
)

failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r unit line expected <<<"$row"
    rm -rf "$scratch/tree"
    mkdir -p "$scratch/tree/agent"
    cp -r "$repo/agent/lib" "$scratch/tree/agent/lib"
    ln -s "$repo/src" "$scratch/tree/src"
    printf '%s\n' "$line" | cat - "$scratch/tree/agent/lib/$unit" >"$scratch/unit"
    mv "$scratch/unit" "$scratch/tree/agent/lib/$unit"
    set +e
    output=$(bash "$check" "$scratch/tree" 2>&1)
    status=$?
    set -e
    if [ "$status" -ne 1 ] || ! grep -qF "$expected" <<<"$output"; then
        echo "FAIL: $unit with '$line': exit $status, wanted 1 and '$expected'; got:"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "refused: $(grep -F "$expected" <<<"$output" | sed "s|$scratch/tree/||")"
    fi
done

# The unchanged copy passes.
rm -rf "$scratch/tree"
mkdir -p "$scratch/tree/agent"
cp -r "$repo/agent/lib" "$scratch/tree/agent/lib"
ln -s "$repo/src" "$scratch/tree/src"
if ! bash "$check" "$scratch/tree" >/dev/null; then
    echo "FAIL: the unchanged copy is refused"
    failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "every broken rule was refused"
