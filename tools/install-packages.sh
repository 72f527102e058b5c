#!/bin/sh
# Installs those of the named Debian packages that are missing:
#   tools/install-packages.sh PACKAGE...
# Needs root only when something is missing. While another apt or dpkg holds
# apt's lock (unattended-upgrades, a second build), it waits for the lock up
# to TIEBA_APT_LOCK_TIMEOUT seconds (default 600), and says so.
set -eu
missing=""
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -ne 0 ]; then
  echo "run as root (or install these Debian packages):$missing" >&2
  exit 1
fi
timeout=${TIEBA_APT_LOCK_TIMEOUT:-600}
case $timeout in '' | *[!0-9]*)
  echo "TIEBA_APT_LOCK_TIMEOUT is not a whole number of seconds" >&2
  exit 2
  ;;
esac
log=$(mktemp "${TMPDIR:-/tmp}/tieba-apt.XXXXXX")
trap 'rm -f "$log"' EXIT

# apt's line that names the lock and the process holding it.
say_waiting() {
  echo "waiting for apt's lock, at most $timeout s: $(grep -m1 'lock' "$log" | sed 's/^E: //')"
}

# apt-get update takes the package lists' lock without waiting for it: it is
# tried again every 5 seconds while another apt holds that lock.
waited=0
until LC_ALL=C apt-get update -qq 2>"$log"; do
  if ! grep -q "Could not get lock" "$log" || [ "$waited" -ge "$timeout" ]; then
    cat "$log" >&2
    exit 1
  fi
  [ "$waited" -gt 0 ] || say_waiting
  sleep 5
  waited=$((waited + 5))
done
cat "$log" >&2

# apt-get install waits for dpkg's lock itself, with apt's own lock time-out
# (DPkg::Lock::Timeout). apt-get check takes that lock without waiting: it
# tells whether there is a wait to speak of.
if ! LC_ALL=C apt-get check -qq -o DPkg::Lock::Timeout=0 >/dev/null 2>"$log" &&
  grep -q "Could not get lock" "$log"; then
  say_waiting
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout="$timeout" $missing
