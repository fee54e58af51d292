#!/usr/bin/env bash
# Checks the layers of the agent library (agent/lib), as its README table
# states them:
#   core   includes no header of data or entry;
#   data   includes no header of entry and builds no JSON: it names
#          Json::Value only as a caller's `Json::Value &`, handed on to the
#          core's statistics rows, and reads or writes no JSON member;
#   entry  includes no header of the adapter access library (src/qvtl).
# Usage: check-layers.sh [ROOT]; ROOT is the source tree (default: this
# script's repository). Prints each breach as FILE:LINE: rule: text and exits
# 1 when there is one, 0 otherwise.
set -euo pipefail

root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
lib="$root/agent/lib"
for layer in core data entry; do
    if [ ! -d "$lib/$layer" ]; then
        echo "check-layers: $lib/$layer is missing" >&2
        exit 2
    fi
done

# The header names of a folder, one a line.
headers_of() {
    find "$@" -type f \( -name '*.h' -o -name '*.hpp' \) -printf '%f\n' | sort -u
}

breaches=0
report() {
    echo "$1: $2"
    breaches=$((breaches + 1))
}

# Lists FILE:LINE:HEADER for every quoted include of the layer's units whose
# header is one of the names in the file $2.
includes_of() {
    local layer=$1 names=$2
    grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -r "$lib/$layer" \
        --include='*.cpp' --include='*.h' --include='*.hpp' |
        sed -E 's/^([^:]+:[0-9]+):.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2/' |
        awk -F: 'NR == FNR { names[$0] = 1; next }
                 { header = $NF; sub(/.*\//, "", header); if (header in names) print }' \
            "$names" -
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
headers_of "$lib/data" >"$scratch/data"
headers_of "$lib/entry" >"$scratch/entry"
cat "$scratch/data" "$scratch/entry" >"$scratch/upper"
headers_of "$root/src/qvtl" >"$scratch/access"
printf '%s\n' JsonValues.h HbaAgentError.h json/json.h >"$scratch/json"

while IFS= read -r row; do
    report "${row%:*}" "core includes a data or entry header (${row##*:})"
done < <(includes_of core "$scratch/upper")

while IFS= read -r row; do
    report "${row%:*}" "data includes an entry header (${row##*:})"
done < <(includes_of data "$scratch/entry")

while IFS= read -r row; do
    report "${row%:*}" "data includes a JSON header of the entry points (${row##*:})"
done < <(includes_of data "$scratch/json" | grep -v ':json/json.h$' || true)

while IFS= read -r row; do
    report "${row%:*}" "entry includes an access-library header (${row##*:})"
done < <(includes_of entry "$scratch/access")

# JSON built in data: any Json:: name but a `Json::Value &` parameter, or a
# member subscript with a quoted name. Comments are skipped.
while IFS= read -r row; do
    report "${row%%:*}:$(echo "$row" | cut -d: -f2)" "data builds JSON: $(echo "$row" | cut -d: -f3- | sed -E 's/^[[:space:]]+//')"
done < <(grep -HnE 'Json::|\["' -r "$lib/data" --include='*.cpp' --include='*.h' --include='*.hpp' |
    grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' |
    awk -F: '{ line = $0; sub(/^[^:]+:[0-9]+:/, "", line); sub(/\/\/.*/, "", line);
               rest = line; gsub(/Json::Value[[:space:]]*&/, "", rest);
               if (rest ~ /Json::/ || rest ~ /\["/) print }')

if [ "$breaches" -ne 0 ]; then
    echo "check-layers: $breaches breach(es) of the agent library's layers (see agent/lib in README.md)"
    exit 1
fi
echo "check-layers: agent/lib core, data and entry keep their layers"
