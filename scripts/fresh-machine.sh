#!/usr/bin/env bash
# Checks that a newcomer's machine can run the README's two commands: builds a clean Debian root
# (debootstrap's minimal variant, from this machine's own package sources, with `make` added and
# nothing else), clones this checkout's committed HEAD into it and runs `make test` and `make run`
# there, reporting each one's result and time. Needs root and debootstrap; downloads every package.
#
#   scripts/fresh-machine.sh [--working-tree] [--keep] [--dir DIR] [bookworm|trixie]
#
#   --working-tree  also copy the checkout's uncommitted state (changed, new and deleted files) over
#                   the clone, to try changes before they are committed
#   --keep          keep the root afterwards (printed at the end) to look around or rebuild in it
#   --dir DIR       build the root in DIR (default: a new folder under /var/tmp)
#
# JOBS (default: the root's nproc) is passed to both commands. Logs go beside the root.
# The exit status is 0 only when both commands succeeded.
set -euo pipefail

usage() { sed -n '2,/^set -euo/{/^#/s/^# \{0,1\}//p}' "$0"; exit "${1:-2}"; }

release=bookworm
working_tree=0
keep=0
root=
while [ $# -gt 0 ]; do
  case "$1" in
    --working-tree) working_tree=1 ;;
    --keep) keep=1 ;;
    --dir) root="${2:?--dir needs a folder}"; shift ;;
    -h|--help) usage 0 ;;
    bookworm|trixie) release="$1" ;;
    *) echo "fresh-machine: unknown argument \"$1\"" >&2; usage ;;
  esac
  shift
done

[ "$(id -u)" -eq 0 ] || { echo "fresh-machine: run as root (debootstrap and chroot need it)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "fresh-machine: apt-get install debootstrap first" >&2; exit 2; }
checkout="$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)"

# The first Debian archive and security archive this machine's own apt sources name
# (deb822 .sources files or one-line sources.list entries).
mirror_from_sources() { # $1: "security" or "main"
  local files=() f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk -v want="$1" '
    function pick(uri, suites) {
      if (uri !~ /debian/ || found) return
      sec = (suites ~ /-security/)
      if ((want == "security") == sec) { print uri; found = 1 }
    }
    FNR == 1 && uri != "" { pick(uri, suites); uri = ""; suites = "" }
    FILENAME ~ /\.sources$/ {
      if ($0 ~ /^[ \t]*$/) { if (uri != "") pick(uri, suites); uri = ""; suites = ""; next }
      if ($1 == "URIs:") uri = $2
      if ($1 == "Suites:") { suites = $0 }
      next
    }
    $1 == "deb" {
      i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
      pick($i, $(i + 1))
    }
    END { if (uri != "") pick(uri, suites) }
  ' "${files[@]}"
}
mirror="$(mirror_from_sources main)"
security="$(mirror_from_sources security)"
mirror="${mirror:-http://deb.debian.org/debian}"
security="${security:-http://deb.debian.org/debian-security}"

if [ -z "$root" ]; then
  root="$(mktemp -d "/var/tmp/gamebox-fresh-$release.XXXXXX")"
else
  mkdir -p "$root"
fi
root="$(cd "$root" && pwd)"
logs="$root.logs"
mkdir -p "$logs"
src=/root/gamebox

cleanup() {
  if [ "$keep" -eq 0 ]; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT

stamp() { date -u +%H:%M:%S; }
echo "fresh-machine: $release root in $root from $mirror (logs in $logs)"

t0=$SECONDS
if ! debootstrap --variant=minbase --include=make "$release" "$root" "$mirror" >"$logs/debootstrap.log" 2>&1; then
  echo "fresh-machine: debootstrap failed, see $logs/debootstrap.log" >&2
  tail -5 "$logs/debootstrap.log" >&2
  exit 1
fi
echo "fresh-machine: root ready in $((SECONDS - t0)) s"

# The release's own suites from the same archives, as a freshly installed machine lists them.
rm -f "$root/etc/apt/sources.list"
cat >"$root/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: $release $release-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security
Suites: $release-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

git clone -q "$checkout" "$root$src"
echo "fresh-machine: cloned $(git -C "$root$src" log -1 --format='%h %s')"
if [ "$working_tree" -eq 1 ]; then
  # Tracked files as they are now, new files not ignored, and tracked files deleted here.
  (cd "$checkout" && git ls-files -z --cached --others --exclude-standard) |
    (cd "$checkout" && while IFS= read -r -d '' f; do
       if [ -e "$f" ] || [ -L "$f" ]; then
         mkdir -p "$root$src/$(dirname "$f")"
         cp -a "$f" "$root$src/$f"
       else
         rm -f "$root$src/$f"
       fi
     done)
  echo "fresh-machine: copied the working tree's uncommitted state" \
       "($(cd "$root$src" && git status --porcelain | wc -l) paths differ from HEAD)"
fi

# Runs one README command in the root, in a mount namespace of its own so that its /proc, /sys,
# /dev and /dev/shm go away with it; the environment is a login's, not this shell's.
run_in_root() { # $1: log name, rest: the command
  local name="$1"; shift
  unshare --mount --propagation private -- bash -c '
    r="$1"; shift
    mount -t proc proc "$r/proc"
    mount -t sysfs sysfs "$r/sys"
    mount --bind /dev "$r/dev"
    mount --bind /dev/pts "$r/dev/pts"
    mount -t tmpfs -o mode=1777 tmpfs "$r/dev/shm"
    exec chroot "$r" "$@"' run "$root" \
    env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        TERM=dumb ${JOBS:+JOBS=$JOBS} \
        bash -c 'cd "$1" && shift && exec "$@"' run "$src" "$@" >"$logs/$name.log" 2>&1
}

status=0
results=()
for cmd in test run; do
  start=$(stamp); t=$SECONDS
  if run_in_root "make-$cmd" make "$cmd" ${JOBS:+JOBS=$JOBS}; then rc=0; else rc=$?; status=1; fi
  took=$((SECONDS - t))
  line="make $cmd: $([ $rc -eq 0 ] && echo ok || echo "FAILED (exit $rc)"), started $start UTC, $((took / 60)) min $((took % 60)) s"
  case "$cmd" in
    test) summary="$(grep -E 'tests passed|tests failed out of' "$logs/make-$cmd.log" | tail -1 || true)" ;;
    run) summary="$(grep -cE '^\[(scene|java|http|file|log)\]' "$logs/make-$cmd.log" || true) trace lines" ;;
  esac
  results+=("$line${summary:+ — $summary}")
  echo "fresh-machine: ${results[-1]}"
  if [ $rc -ne 0 ]; then tail -20 "$logs/make-$cmd.log" | sed 's/^/    /'; fi
done

echo "fresh-machine: $release ($(. "$root/etc/os-release" && echo "$PRETTY_NAME")), $(git -C "$root$src" log -1 --format=%h)$([ $working_tree -eq 1 ] && echo ' + working tree')"
printf '  %s\n' "${results[@]}"
echo "  logs: $logs"
if [ "$keep" -eq 1 ]; then echo "  root kept: $root"; fi
exit $status
