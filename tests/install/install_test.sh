#!/usr/bin/env bash
# cmake --install of this build into a temporary prefix, then every check of an installed
# Torvane on it, the list of installed files included.
#   install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR VERSION}
version=${2:?usage: install_test.sh BUILD_DIR VERSION}
here=$(cd "$(dirname "$0")" && pwd)

prefix=$(mktemp -d)
trap 'rm -rf "$prefix" "$prefix.list"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
find "$prefix" -type f -o -type l > "$prefix.list"
"$here/../../scripts/check-install.sh" "$prefix" "$version" "$prefix.list"
