#!/usr/bin/env bash
# Makes a large music library cheaply and serves it with an MPD of its own, for bench/library_load.
#
#   bench/big_library_mpd.sh start DIR [SONGS]   prints "127.0.0.1 <port>" once MPD has scanned the library
#   bench/big_library_mpd.sh stop DIR
#
# The library holds SONGS songs (100000 unless given) in albums of ten tracks under one folder per artist:
# hard links to 100 short tagged FLAC files (ten album variants of ten tracks), so it costs little disk.
# MPD runs with its default output buffer on a free loopback port; its database stays in DIR, so a second
# start does not scan again.
set -euo pipefail

command=${1:?start or stop}
dir=$(realpath -m "${2:?folder}")
songs=${3:-100000}
conf="$dir/mpd.conf"

if [ "$command" = stop ]; then
  if [ -f "$dir/mpd.pid" ]; then kill "$(cat "$dir/mpd.pid")" 2>/dev/null || true; fi
  exit 0
fi

mkdir -p "$dir/sources" "$dir/music"
# The tagged sources: variant v, track t.
for v in $(seq 0 9); do
  for t in $(seq 1 10); do
    src="$dir/sources/v${v}t${t}.flac"
    [ -f "$src" ] && continue
    ffmpeg -loglevel error -f lavfi -i "sine=frequency=$((200 + 40 * t)):duration=0.2:sample_rate=44100" -ac 2 \
      -c:a flac -metadata title="Song Number ${t} of Variant ${v} (Remastered)" \
      -metadata artist="Performer of Variant ${v}" -metadata album_artist="Album Artist ${v}" \
      -metadata album="Collected Recordings Volume ${v}" -metadata date="19$((70 + v))-05-04" \
      -metadata genre="Rock / Post-Punk; Electronic" -metadata composer="Composer Name ${t}" \
      -metadata LABEL="Record Label ${v}" -metadata track="${t}/10" -metadata disc="1/1" \
      -metadata MUSICBRAINZ_ALBUMID="7f3c1a52-0b6e-4b1a-9d3e-00000000000${v}" \
      -metadata MUSICBRAINZ_TRACKID="2c9d8e41-5a7b-4c3d-8e2f-0000000${v}${t}" "$src"
  done
done

# Albums of ten tracks, a hundred albums per artist folder.
albums=$(( (songs + 9) / 10 ))
made=$(find "$dir/music" -type f | wc -l)
if [ "$made" -ne "$songs" ]; then
  rm -rf "$dir/music" "$dir/database"
  mkdir -p "$dir/music"
  n=0
  for a in $(seq 0 $((albums - 1))); do
    v=$((a % 10))
    folder="$dir/music/Artist $((a / 100))/Album $a"
    mkdir -p "$folder"
    for t in $(seq 1 10); do
      [ "$n" -ge "$songs" ] && break
      ln "$dir/sources/v${v}t${t}.flac" "$folder/$(printf %02d "$t") Song.flac"
      n=$((n + 1))
    done
  done
fi

python=$(PATH=$(getconf PATH) command -v python3)
port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$conf" <<CONF
music_directory "$dir/music"
db_file "$dir/database"
state_file "$dir/state"
log_file "$dir/log"
pid_file "$dir/mpd.pid"
bind_to_address "127.0.0.1"
port "$port"
auto_update "no"
zeroconf_enabled "no"
audio_output {
  type "null"
  name "Null"
}
CONF

mpd --no-daemon "$conf" >/dev/null 2>&1 &
ask() { "$python" - "$port" "$1" <<'PY'
import socket, sys
try:
    s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=5)
    f = s.makefile("rb")
    f.readline()
    s.sendall(sys.argv[2].encode() + b"\n")
    for line in f:
        sys.stdout.write(line.decode())
        if line.startswith(b"OK") or line.startswith(b"ACK"):
            break
except OSError:
    pass
PY
}
# MPD scans by itself when it has no database yet; wait until it answers and no scan runs.
for _ in $(seq 1 1800); do
  status=$(ask status)
  if [ -n "$status" ] && ! grep -q '^updating_db' <<<"$status"; then
    if grep -q "^songs: $songs\$" <<<"$(ask stats)"; then
      echo "127.0.0.1 $port"
      exit 0
    fi
  fi
  sleep 1
done
echo "MPD did not finish scanning $dir/music" >&2
exit 1
