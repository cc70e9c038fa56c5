#!/bin/sh
# Runs a test executable on a GoogleTest filter, once every pattern the filter asks for has been found to
# name at least one of its tests: a suite or case that was renamed fails here, with the pattern named,
# instead of quietly running nothing. The patterns after a '-' only leave tests out and need not match.
#   run_gtest_filter.sh EXECUTABLE FILTER
set -eu
exe="$1"
filter="$2"
set -f  # the stars are the filter's own
saved_ifs="$IFS"
IFS=:
for pattern in ${filter%%-*}; do
  IFS="$saved_ifs"
  [ -n "$pattern" ] || continue
  if ! listed="$("$exe" --gtest_list_tests --gtest_filter="$pattern")"; then
    echo "${exe##*/} could not list its tests for the filter pattern '$pattern'"
    exit 1
  fi
  # Each case is listed on a line of its own, indented under its suite.
  if ! printf '%s\n' "$listed" | grep -q '^  [^ ]'; then
    echo "the filter pattern '$pattern' matches no test of ${exe##*/}"
    exit 1
  fi
done
exec "$exe" --gtest_filter="$filter"
