#!/usr/bin/env bash
# Checks an installed Torvane under PREFIX (/usr for the Debian package, a temporary
# folder for the install test): the program answers --version, the menu entry and the
# AppStream file pass the desktop's own validators, the icon is there in every size.
#   scripts/check-install.sh PREFIX VERSION [LISTING]
# LISTING: a file naming every file that was installed, one absolute path a line; when
# given, it must be exactly the expected files (no tests, benchmarks or tools).
set -euo pipefail

prefix=${1:?usage: check-install.sh PREFIX VERSION [LISTING]}
version=${2:?usage: check-install.sh PREFIX VERSION [LISTING]}
listing=${3:-}
prefix=${prefix%/}

icon_sizes=(16 22 24 32 48 64 128 256)
desktop=share/applications/torvane.desktop
metainfo=share/metainfo/io.github.torvane.Torvane.metainfo.xml
manpage=share/man/man1/torvane.1.gz
copyright=share/doc/torvane/copyright
expected=(bin/torvane include/torvane/plugin.h "$desktop" "$metainfo" "$manpage" "$copyright"
          share/doc/torvane/changelog.gz share/icons/hicolor/scalable/apps/torvane.svg)
for n in "${icon_sizes[@]}"; do expected+=("share/icons/hicolor/${n}x${n}/apps/torvane.png"); done

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

for f in "${expected[@]}"; do
  [ -f "$prefix/$f" ] || fail "not installed: $prefix/$f"
done

if [ -n "$listing" ]; then
  extra=$(comm -13 <(printf '%s\n' "${expected[@]/#/$prefix/}" | sort) <(sort -u "$listing"))
  missing=$(comm -23 <(printf '%s\n' "${expected[@]/#/$prefix/}" | sort) <(sort -u "$listing"))
  [ -z "$extra" ] || fail "installed but not expected:"$'\n'"$extra"
  [ -z "$missing" ] || fail "expected but not installed:"$'\n'"$missing"
fi

# The program itself, without a display.
if [ -x "$prefix/bin/torvane" ]; then
  answer=$("$prefix/bin/torvane" --version) || fail "torvane --version failed"
  [ "$answer" = "Torvane $version" ] || fail "torvane --version said '$answer', not 'Torvane $version'"
else
  fail "$prefix/bin/torvane is not executable"
fi

# The manual page names every option the program's --help names; the copyright file is
# machine-readable and says the program's licence.
if [ -f "$prefix/$manpage" ] && [ -x "$prefix/bin/torvane" ]; then
  page=$(gzip -dc "$prefix/$manpage") || fail "$manpage is not gzip"
  grep -qE '^\.TH TORVANE "?1' <<< "$page" || fail "$manpage is not a section 1 page"
  for option in $("$prefix/bin/torvane" --help | grep -oE -- '--[a-z-]+' | sort -u); do
    grep -qF -- "${option//-/\\-}" <<< "$page" || fail "$manpage does not name $option"
  done
fi
if [ -f "$prefix/$copyright" ]; then
  head -1 "$prefix/$copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$copyright is not machine-readable"
  grep -qxF 'License: GPL-2+' "$prefix/$copyright" || fail "$copyright does not give the licence GPL-2+"
fi

# The menu entry: valid, and saying what the menu and the browsers need.
if [ -f "$prefix/$desktop" ]; then
  # Remarks count as failures too, even those it lets pass.
  out=$(desktop-file-validate "$prefix/$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
  for line in 'Type=Application' 'Name=Torvane' 'Exec=torvane %u' 'Icon=torvane' \
              'Categories=Network;P2P;FileTransfer;' 'MimeType=x-scheme-handler/ed2k;x-scheme-handler/fha;'; do
    grep -qxF "$line" "$prefix/$desktop" || fail "$desktop lacks the line: $line"
  done
  for key in GenericName Comment; do
    grep -q "^$key=." "$prefix/$desktop" || fail "$desktop has no $key"
  done
fi

# The AppStream description, pointing at that entry and that program.
if [ -f "$prefix/$metainfo" ]; then
  out=$(appstreamcli validate --no-net "$prefix/$metainfo" 2>&1) || fail "appstreamcli validate: $out"
  grep -qF '<launchable type="desktop-id">torvane.desktop</launchable>' "$prefix/$metainfo" ||
    fail "$metainfo does not launch torvane.desktop"
  grep -qF '<binary>torvane</binary>' "$prefix/$metainfo" || fail "$metainfo does not provide the binary torvane"
  grep -qF '<project_license>GPL-2.0-or-later</project_license>' "$prefix/$metainfo" || fail "$metainfo names no licence"
  grep -qF "<release version=\"$version\"" "$prefix/$metainfo" || fail "$metainfo has no release entry for $version"
fi

# The plug-in interface builds on its own from where it was installed, as plug-in authors
# will use it, in C and in C++ (where the compilers are at hand).
for language in "cc c11 c" "c++ c++17 c++"; do
  read -r compiler standard name <<< "$language"
  [ -f "$prefix/include/torvane/plugin.h" ] && command -v "$compiler" >/dev/null || continue
  out=$(printf '#include <torvane/plugin.h>\n' | "$compiler" -std="$standard" -Wall -Wextra -pedantic -Werror \
        -fsyntax-only -I"$prefix/include" -x "$name" - 2>&1) ||
    fail "the installed torvane/plugin.h does not compile as $name: $out"
done

# Every PNG size is a PNG of that many pixels (width and height from its IHDR chunk).
for n in "${icon_sizes[@]}"; do
  png="$prefix/share/icons/hicolor/${n}x${n}/apps/torvane.png"
  [ -f "$png" ] || continue
  signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
  [ "$signature" = 89504e470d0a1a0a ] || { fail "$png is not a PNG"; continue; }
  read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "$width" = "$n" ] && [ "$height" = "$n" ] || fail "$png is ${width}x${height}, not ${n}x${n}"
done
svg="$prefix/share/icons/hicolor/scalable/apps/torvane.svg"
[ ! -f "$svg" ] || grep -q '<svg ' "$svg" || fail "$svg is not an SVG"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed for the installation under $prefix" >&2
  exit 1
fi
echo "installation under $prefix: ${#expected[@]} files, all checks passed"
