#!/usr/bin/env bash
# Installs the Debian packages Corvane builds with, only those that are missing. clang-19 and its runtime
# (libFuzzer, the sanitizers, llvm-19 for readable stacks) build the fuzz preset. The IPA Gothic face draws
# Japanese text in Japanese forms (the WenQuanYi face draws Chinese ones); the font configuration library
# picks between them by the interface's language.
set -euo pipefail

packages=(cmake ninja-build ccache g++ lld pkg-config clang-format libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
          libssl-dev libicu-dev libcurl4-openssl-dev qt6-base-dev libfontconfig-dev fonts-dejavu-core
          fonts-wqy-microhei fonts-ipafont-gothic
          clang-19 libclang-rt-19-dev llvm-19)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
