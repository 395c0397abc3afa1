#!/usr/bin/env bash
# Installs what the build and the tests need, once, on a fresh Debian machine (zsh and fish for
# the tests of the shell function, e2fsprogs for an ext4 image with blocks kept for the superuser).
set -euo pipefail

packages=(cmake g++ make python3 libgtest-dev libncurses-dev dosbox qemu-system-x86 mtools dosfstools tmux clang libclang-rt-14-dev util-linux zsh fish e2fsprogs)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]} (run as root or install them with apt-get)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
