#!/usr/bin/env bash
# Checks the installed Debian package torvane (CI, after `apt-get install ./torvane_*.deb`):
# what it installed and nothing else, its dependencies, and the program started the way the
# menu starts it: a first start runs and takes links, a start with a link as its argument
# (a browser's click) hands it over; ended as a session ends it, it has saved its settings.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(dpkg-query -W -f='${Version}' torvane)
[ "$(command -v torvane)" = /usr/bin/torvane ] || { echo "FAIL: torvane is not /usr/bin/torvane on PATH" >&2; exit 1; }

listing=$(mktemp)
home=$(mktemp -d)
trap 'rm -rf "$listing" "$home"' EXIT
dpkg -L torvane | while IFS= read -r path; do [ -d "$path" ] || echo "$path"; done > "$listing"
scripts/check-install.sh /usr "$version" "$listing"

# The package names of Depends, one a line (versions and alternatives left out).
depends=$(dpkg-query -W -f='${Depends}' torvane | tr ',|' '\n\n' | awk '{print $1}')
for needed in libqt6widgets6 libqt6network6 libqt6gui6 libqt6core6 libstdc++6 xdg-utils; do
  grep -qx "$needed" <<< "$depends" || { echo "FAIL: the package does not depend on $needed" >&2; exit 1; }
done

# The menu's command line, from the installed entry.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/torvane.desktop)
read -r -a menu_command <<< "$exec_line"
[ "${menu_command[-1]}" = %u ] || { echo "FAIL: the Exec line does not end in %u: $exec_line" >&2; exit 1; }
unset 'menu_command[-1]'

# A home of its own, no display, and a loopback port for links that nothing holds.
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="torvane.console=true"
for port in $(shuf -i 20000-60999 -n 50); do
  (exec 2>/dev/null 3<>"/dev/tcp/127.0.0.1/$port") || break
done

# The first start: up when its console's first line comes out.
exec 3< <(exec "${menu_command[@]}" --link-port "$port" 2>&1)
first=$!
started=
while IFS= read -r -t 60 line <&3; do
  echo "  torvane: $line"
  if [[ $line == *"torvane.console: Torvane Console"* ]]; then started=1; break; fi
done
[ -n "$started" ] || { echo "FAIL: the program started from the menu's command did not come up" >&2; exit 1; }
cat <&3 > "$home/first.log" &

link='ed2k://|file|check.iso|1024|0123456789abcdef0123456789abcdef|'
if ! "${menu_command[@]}" --link-port "$port" "$link"; then
  echo "FAIL: a start with a link did not hand it to the running program" >&2; exit 1
fi

kill -TERM "$first"
timeout 60 tail --pid="$first" -f /dev/null 2>/dev/null || { echo "FAIL: the program did not end on SIGTERM" >&2; exit 1; }
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the program ended with status $status on SIGTERM" >&2; exit 1; }
[ -f "$XDG_CONFIG_HOME/torvane/config.ini" ] || { echo "FAIL: no config.ini saved at the end" >&2; exit 1; }
echo "package torvane $version: installed files, dependencies and a start from the menu checked"
