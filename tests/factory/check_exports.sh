#!/bin/sh
# Fails unless the shared object exports exactly the module's three entry points.
set -eu
so="$1"
actual=$(nm -D --defined-only "$so" | awk '{print $NF}' | sort | tr '\n' ' ')
expected="GetPluginFactory ModuleEntry ModuleExit "
if [ "$actual" != "$expected" ]; then
  echo "exported: $actual"
  echo "expected: $expected"
  exit 1
fi
