#!/usr/bin/env bash
# The floors of src/: a folder includes nothing from the folders above it.
# Cheap enough for every ./test run (CTest runs it as layout.SourceFloors).
#   tools/check_floors.sh [SRC_DIR]   check the tree (default: src/ beside tools/)
#   tools/check_floors.sh --self-test show that a planted upward include is caught
set -euo pipefail

# A folder, then the folders its files must not include (the floors of the
# README's "Layout of the source").
floor4="masterdata memberaccounts maintenance sms reminders"
rules=(
  "foundation: app purchasing photoorders cash documents $floor4 reports setup"
  "reports: app purchasing photoorders cash documents $floor4 setup"
  "masterdata: app purchasing photoorders cash documents setup"
  "memberaccounts: app purchasing photoorders cash documents setup"
  "maintenance: app purchasing photoorders cash documents setup"
  "sms: app purchasing photoorders cash documents setup"
  "reminders: app purchasing photoorders cash documents setup"
  "documents: app purchasing photoorders cash setup"
  "purchasing: app setup"
  "photoorders: app setup"
  "cash: app setup"
  "setup: app"
)

check() {
  local src=$1 failed=0 rule folder above pattern hits
  for rule in "${rules[@]}"; do
    folder=${rule%%:*}
    above=${rule#*: }
    [ -d "$src/$folder" ] || continue
    pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<](${above// /|})/"
    if hits=$(grep -rnE --include='*.h' --include='*.cpp' "$pattern" "$src/$folder"); then
      printf '%s/ includes a floor above it:\n%s\n' "$folder" "$hits" >&2
      failed=1
    fi
  done
  return $failed
}

if [ "${1:-}" = "--self-test" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/foundation/ui" "$tmp/reports"
  printf '#include "foundation/decimal.h"\n#include <QString>\n' >"$tmp/foundation/ui/fine.h"
  check "$tmp" || { echo "self-test: a clean tree was refused" >&2; exit 1; }
  printf '#include "reports/print_table.h"\n' >"$tmp/foundation/ui/upward.cpp"
  if check "$tmp" 2>/dev/null; then
    echo "self-test: an upward include was not caught" >&2
    exit 1
  fi
  echo "self-test: passed"
  exit 0
fi

src=${1:-"$(cd "$(dirname "$0")/.." && pwd)/src"}
check "$src"
echo "floors: no folder of $src includes one above it"
