#!/usr/bin/env bash
# The processor share of an MPD client left alone: the program starts in a home of its own, connected to the
# given MPD, and once it has settled its user and system time is read from /proc/PID/stat over a while.
# Run it on a desktop, beside an MPD that holds a library:
#
#   scripts/with-desktop dbus-run-session -- bench/idle_cpu.sh HOST PORT PROGRAM [stop|play] [SECONDS] [SETTLE]
#
# PROGRAM is the path of a quenlark binary, or "cantata" for Cantata (measured the same way, to compare).
# "stop" (the default) leaves MPD stopped; "play" plays a queue of long songs, repeated, while the program
# shows its browser (no visualizer). SECONDS (60 unless given) is how long the time is read for, after
# SETTLE seconds (60 unless given) in which the program loads and shows the library.
# The program asks MPD to rescan its music folder as it starts, and while the rescan runs it asks MPD every few
# seconds whether it has ended. MPD rescans at idle priority, so on a busy machine a large library's rescan can
# outlast the settling: the time is read only once MPD reports no rescan (waiting at most 10 minutes more), and
# the line says whether one still ran (rescan=running) or not (rescan=done).
# Prints: program=<name> state=<stop|play> seconds=<s> cpu_percent=<share of one core> rss_mb=<resident>
#         rescan=<done|running>
set -euo pipefail

host=${1:?MPD host}
port=${2:?MPD port}
program=${3:?program}
state=${4:-stop}
seconds=${5:-60}
settle=${6:-60}

home=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

python=$(PATH=$(getconf PATH) command -v python3)
# MPD as the measurement wants it: the first album folder queued, then stopped, or playing it repeated.
"$python" - "$host" "$port" "$state" <<'PY'
import socket, sys
s = socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=30)
f = s.makefile("rb")
f.readline()
def ask(command):
    s.sendall(command.encode() + b"\n")
    lines = []
    for line in f:
        if line.startswith(b"OK") or line.startswith(b"ACK"):
            return lines
        lines.append(line.decode().rstrip("\n"))
def first_folder(path):
    for line in ask('lsinfo "%s"' % path):
        if line.startswith("directory: "):
            return line[len("directory: "):]
    return path
folder = first_folder(first_folder(""))
for command in ["stop", "clear", "repeat 1", "random 0", 'add "%s"' % folder]:
    ask(command)
if sys.argv[3] == "play":
    ask("play 0")
PY

mkdir -p "$home/.config/Quenlark" "$home/.config/cantata" "$home/runtime"
chmod 700 "$home/runtime"
cat >"$home/.config/Quenlark/Quenlark.conf" <<CONF
[General]
mpdHost=$host
mpdPort=$port
hasCompletedSetup=true
CONF
cat >"$home/.config/cantata/cantata.conf" <<CONF
[General]
firstRun=false
version=2.5.0

[Connection]
host=$host
port=$port
CONF

name=$(basename "$program")
[ "$program" = cantata ] && program=$(command -v cantata)
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share" \
  XDG_RUNTIME_DIR="$home/runtime" "$program" >"$home/out.log" 2>&1 &
pid=$!
sleep "$settle"
kill -0 "$pid" 2>/dev/null || { cat "$home/out.log" >&2; echo "$name ended early" >&2; exit 1; }
rescan=$("$python" - "$host" "$port" <<'PY'
import socket, sys, time
def rescanning():
    s = socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=30)
    f = s.makefile("rb")
    f.readline()
    s.sendall(b"status\n")
    for line in f:
        if line.startswith(b"OK") or line.startswith(b"ACK"):
            return False
        if line.startswith(b"updating_db: "):
            return True
deadline = time.monotonic() + 600
while rescanning() and time.monotonic() < deadline:
    time.sleep(2)
print("running" if rescanning() else "done")
PY
)

# Fields 14 and 15 of /proc/PID/stat (after the name in brackets): user and system time in clock ticks.
ticks() { sed 's/.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
before=$(ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
end=$(date +%s.%N)
rss=$(awk '/^VmRSS:/ { print $2 / 1024 }' "/proc/$pid/status")
awk -v n="$name" -v s="$state" -v b="$before" -v a="$after" -v t0="$start" -v t1="$end" -v hz="$(getconf CLK_TCK)" \
  -v r="$rss" -v u="$rescan" \
  'BEGIN { printf "program=%s state=%s seconds=%.1f cpu_percent=%.3f rss_mb=%.1f rescan=%s\n", n, s, t1 - t0,
           100 * (a - b) / hz / (t1 - t0), r, u }'
