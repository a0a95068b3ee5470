#!/usr/bin/env bash
# The Debian package on this very machine: lintian has no error to report,
# apt installs it, the installed programs run and Korvelan's F1 finds the
# installed help file (in tmux, on a server of its own), the example
# systemd units are sound, and dpkg -r takes every file away again.
#
# It installs into /usr as root, so make test never runs it: make test-deb.
# Usage: install_test.sh DIR   (the directory the .deb was made in)
set -euo pipefail
dir="$(cd "${1:?the directory of the .deb}" && pwd)"
deb="$(ls "$dir"/korvelan_*.deb | head -n 1)"
fail() { echo "install test: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "must run as root (it installs into /usr)"
dpkg-query -W -f='${Status}' korvelan 2>/dev/null | grep -q "install ok installed" &&
  fail "korvelan is installed already; remove it first (dpkg -r korvelan)"

work="$(mktemp -d /tmp/kvdeb.XXXXXX)"
sock="kvdeb$$"
installed=no
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  # A failed run leaves the system as it found it.
  [ "$installed" = yes ] && dpkg -r korvelan > /dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

echo "== lintian $deb"
if command -v lintian >/dev/null 2>&1; then
  lintian --tag-display-limit 0 "$deb" > "$work/lintian.txt" 2>&1 || true
  cat "$work/lintian.txt"
  ! grep -q '^E:' "$work/lintian.txt" || fail "lintian reports errors"
else
  echo "(lintian is not installed: apt-get install lintian)"
fi

echo "== apt install"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" > "$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get install failed"; }
installed=yes
for f in /usr/bin/korvelan /usr/bin/kvintake /usr/bin/kvcheck /usr/share/korvelan/KORVELAN.HLP \
         /usr/share/man/man1/korvelan.1.gz /usr/share/man/man1/kvintake.1.gz \
         /usr/share/man/man1/kvcheck.1.gz /usr/share/doc/korvelan/README.md \
         /usr/share/doc/korvelan/copyright /usr/share/doc/korvelan/changelog.gz \
         /usr/share/doc/korvelan/examples/korvelan-nightly.service \
         /usr/share/doc/korvelan/examples/korvelan-nightly.timer; do
  [ -e "$f" ] || fail "$f is not installed"
done
for p in korvelan kvintake kvcheck; do
  out="$("/usr/bin/$p" --version)" || fail "$p --version failed"
  echo "$out"
  [[ "$out" == "$p "* ]] || fail "$p --version says: $out"
done
# The installed kvintake reads a feed with the installed expat.
mkdir "$work/feedboard"
printf '<rss version="2.0"><channel><item><title>Installed</title><guid>i1</guid></item></channel></rss>' \
  > "$work/feed.xml"
/usr/bin/kvintake -d "$work/feedboard" --feed "$work/feed.xml" --conference 1 ||
  fail "the installed kvintake cannot read a feed"
grep -q ' i1' "$work/feedboard/NEWSFEED.IDS" || fail "the feed's entry was not stored"
zcat /usr/share/man/man1/korvelan.1.gz | grep -q -- 'export all' || fail "korvelan.1.gz unreadable"

echo "== F1 in the installed korvelan"
mkdir "$work/board"
tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$work/board' && env -i LC_ALL=C.UTF-8 TERM=xterm PATH=/usr/bin:/bin /usr/bin/korvelan"
# Waits (up to 20 s) until the screen shows the text.
waitfor() {
  for _ in $(seq 200); do
    tmux -L "$sock" capture-pane -p > "$work/screen.txt" 2>/dev/null || true
    grep -qF -- "$1" "$work/screen.txt" && return 0
    sleep 0.1
  done
  cat "$work/screen.txt"
  fail "the screen never showed: $1"
}
waitfor "Korvelan Bulletin Board System News Manager"
tmux -L "$sock" send-keys F1
waitfor "[ Help ]"
waitfor "File: the settings of the board"
cat "$work/screen.txt"
tmux -L "$sock" send-keys Escape
sleep 0.2
tmux -L "$sock" send-keys Escape
tmux -L "$sock" kill-server 2>/dev/null || true

echo "== the example units"
if command -v systemd-analyze >/dev/null 2>&1; then
  cp /usr/share/doc/korvelan/examples/korvelan-nightly.* "$work/"
  systemd-analyze verify --man=no "$work/korvelan-nightly.service" "$work/korvelan-nightly.timer" ||
    fail "systemd-analyze finds fault with the units"
fi

echo "== dpkg -r"
dpkg -r korvelan > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r failed"; }
installed=no
for f in /usr/bin/korvelan /usr/bin/kvintake /usr/bin/kvcheck /usr/share/korvelan \
         /usr/share/doc/korvelan/README.md /usr/share/man/man1/korvelan.1.gz; do
  [ ! -e "$f" ] || fail "$f is still there after dpkg -r"
done
echo "install test: 1 passed, 0 failed"
