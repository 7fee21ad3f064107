#!/usr/bin/env bash
# Installs what the build needs (Debian 12) and builds everything into build/.
# Safe to run again: packages already present are not touched.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev
          juce-modules-source-data libgtest-dev libbenchmark-dev
          # the third-party host check (JUCE's VST 3 hosting)
          juce-modules-source
          # the state fuzzer (libFuzzer)
          clang libclang-rt-14-dev
          # the command-line renderer
          libsndfile1-dev
          # the X11 editor backend and its tests under a virtual display
          libx11-dev libxtst-dev xvfb
          # the tests under a locale that writes numbers with a decimal comma
          locales)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

comma_locale=de_DE.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale $comma_locale"
  grep -qx "$comma_locale UTF-8" /etc/locale.gen ||
    echo "$comma_locale UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen
fi

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCORVALUNE_WERROR="${CORVALUNE_WERROR:-ON}" \
  -DCORVALUNE_REQUIRE_JUCE="${CORVALUNE_REQUIRE_JUCE:-ON}"
cmake --build "$build_dir"
