#!/usr/bin/env bash
# Makes a large music library cheaply and serves it with an MPD of its own, for bench/library_load.
#
#   bench/big_library_mpd.sh start DIR [SONGS] [TAGS]   prints "127.0.0.1 <port>" once MPD has scanned the library
#   bench/big_library_mpd.sh stop DIR
#
# The library holds SONGS songs (100000 unless given) in albums of ten tracks under one folder per artist:
# hard links to 100 short tagged FLAC files (ten album variants of ten tracks), so it costs little disk.
# TAGS "full" tags the songs as a carefully kept collection is (MusicBrainz ids, sort names, composer,
# conductor, label, dates and more: about 1.2 KB a song in MPD's listing); "plain", the default,
# gives about 500 bytes. TAGS "collection" makes a library like a real collection instead (every song its
# own title and path, diacritics, "Artist/Year - Album (Edition)/NN - Title.flac" folders, MusicBrainz ids on
# 60 % of the albums; about 360 bytes a song in the listing): see bench/collection_library.py. MPD runs with its default output buffer on a free loopback port; its database stays
# in DIR, so a second start does not scan again (use one DIR per size and tag weight).
# TAGS "playable" makes a library of the same shape whose songs really play, for three minutes each (hard
# links to ten FLAC files of that length), with MPD's database written rather than scanned, so that its
# tags are the collection's: see bench/playable_collection.py.
set -euo pipefail

command=${1:?start or stop}
dir=$(realpath -m "${2:?folder}")
songs=${3:-100000}
tags=${4:-plain}
conf="$dir/mpd.conf"

if [ "$command" = stop ]; then
  if [ -f "$dir/mpd.pid" ]; then kill "$(cat "$dir/mpd.pid")" 2>/dev/null || true; fi
  exit 0
fi

mkdir -p "$dir/sources" "$dir/music"
python=$(PATH=$(getconf PATH) command -v python3)

if [ "$tags" = collection ]; then
  if [ "$(find "$dir/music" -type f | wc -l)" -ne "$songs" ]; then
    rm -rf "$dir/music" "$dir/database"
    mkdir -p "$dir/music"
    template="$dir/sources/silence.flac"
    [ -f "$template" ] || ffmpeg -loglevel error -f lavfi -i "anullsrc=r=44100:cl=stereo" -t 0.01 -c:a flac "$template"
    "$python" "$(dirname "$0")/collection_library.py" "$template" "$dir/music" "$songs"
  fi
fi

if [ "$tags" = playable ]; then
  for v in $(seq 0 9); do
    src="$dir/sources/long${v}.flac"
    [ -f "$src" ] || ffmpeg -loglevel error -f lavfi -i "sine=frequency=$((220 + 55 * v)):duration=180" -ac 2 -c:a flac "$src"
  done
  if [ "$(find "$dir/music" -type f | wc -l)" -ne "$songs" ] || [ ! -f "$dir/database" ]; then
    rm -rf "$dir/music" "$dir/database"
    "$python" "$(dirname "$0")/playable_collection.py" "$dir" "$songs" "$dir"/sources/long*.flac
  fi
fi

# The tagged sources: variant v, track t.
for v in $(seq 0 9); do
  [ "$tags" = collection ] || [ "$tags" = playable ] && break
  for t in $(seq 1 10); do
    src="$dir/sources/v${v}t${t}.flac"
    [ -f "$src" ] && continue
    full=()
    if [ "$tags" = full ]; then
      full=(-metadata ARTISTSORT="Variant ${v}, Performer of the Extended Ensemble"
        -metadata ALBUMSORT="Collected Recordings Volume ${v}, The Complete Studio Sessions"
        -metadata ALBUMARTISTSORT="Artist ${v}, Album" -metadata COMPOSERSORT="Name ${t}, Composer"
        -metadata CONDUCTOR="Conductor of the Philharmonic Orchestra Number ${v}"
        -metadata PERFORMER="Soloist Name ${t} (piano); Second Soloist ${v} (violin)"
        -metadata ENSEMBLE="The Philharmonic Orchestra and Chorus of Variant ${v}"
        -metadata WORK="Concerto for Piano and Orchestra No. ${t} in D minor, Op. 1${v}"
        -metadata GROUPING="Complete Recordings ${v}" -metadata ORIGINALDATE="19$((60 + v))-11-2${t: -1}"
        -metadata CATALOGNUMBER="CAT-${v}00${t}-REMASTER" -metadata RELEASECOUNTRY="GB"
        -metadata COMMENT="Remastered in 2021 from the original analogue master tapes, variant ${v} track ${t}"
        -metadata MUSICBRAINZ_ARTISTID="5b11f4ce-a62d-471e-81fc-a69a8278c7d${v}"
        -metadata MUSICBRAINZ_ALBUMARTISTID="5b11f4ce-a62d-471e-81fc-a69a8278c7e${v}"
        -metadata MUSICBRAINZ_RELEASETRACKID="3d8e2f41-5a7b-4c3d-8e2f-00000000${v}${t}ff"
        -metadata MUSICBRAINZ_WORKID="9a8b7c6d-5e4f-4a3b-2c1d-0000000${v}${t}0ab")
    fi
    ffmpeg -loglevel error -f lavfi -i "sine=frequency=$((200 + 40 * t)):duration=0.2:sample_rate=44100" -ac 2 \
      -c:a flac "${full[@]}" -metadata title="Song Number ${t} of Variant ${v} (Remastered)" \
      -metadata artist="Performer of Variant ${v}" -metadata album_artist="Album Artist ${v}" \
      -metadata album="Collected Recordings Volume ${v}" -metadata date="19$((70 + v))-05-04" \
      -metadata genre="Rock / Post-Punk; Electronic" -metadata composer="Composer Name ${t}" \
      -metadata LABEL="Record Label ${v}" -metadata track="${t}/10" -metadata disc="1/1" \
      -metadata MUSICBRAINZ_ALBUMID="7f3c1a52-0b6e-4b1a-9d3e-00000000000${v}" \
      -metadata MUSICBRAINZ_TRACKID="2c9d8e41-5a7b-4c3d-8e2f-0000000${v}${t}" "$src"
  done
done

# Albums of ten tracks, a hundred albums per artist folder, linked in one process (a process per link takes
# minutes for a large library).
made=$(find "$dir/music" -type f | wc -l)
if [ "$tags" != collection ] && [ "$tags" != playable ] && [ "$made" -ne "$songs" ]; then
  rm -rf "$dir/music" "$dir/database"
  "$python" - "$dir" "$songs" <<'PY'
import os, sys
root, songs = sys.argv[1], int(sys.argv[2])
for n in range(songs):
    a, t = divmod(n, 10)
    folder = f"{root}/music/Artist {a // 100}/Album {a}"
    if t == 0:
        os.makedirs(folder, exist_ok=True)
    os.link(f"{root}/sources/v{a % 10}t{t + 1}.flac", f"{folder}/{t + 1:02d} Song.flac")
PY
fi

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
