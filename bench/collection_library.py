#!/usr/bin/env python3
"""Writes a library like a real collection for bench/big_library_mpd.sh's "collection" tags.

    collection_library.py TEMPLATE.flac MUSIC_DIR SONGS [SEED]

Every song has its own title and its own path; artists, albums and titles carry diacritics; albums lie in
"Artist/Year - Album (Edition)/NN - Title.flac" folders, about a third of them in releases of several
editions; 60 % of the albums carry MusicBrainz album and track ids, half of them an album artist. An album has 11
songs on average, so 100,000 songs make about 9,100 albums, and MPD's listing of them is about 36 MB.

Each file is TEMPLATE's audio (a few milliseconds of silence) behind its own STREAMINFO, which gives the
song a duration of several minutes, and its own Vorbis comment: the whole library costs little disk and
is written in seconds. The same SEED writes the same library.
"""

import os
import random
import struct
import sys
import uuid

SYLLABLES = ["ka", "lo", "mé", "ri", "sa", "to", "vé", "nu", "bra", "do", "fi", "gö", "há", "jo", "ku",
             "lé", "mo", "nä", "pe", "qui", "ró", "sé", "tu", "vi", "wa", "xo", "yé", "zé", "ch", "ña",
             "ål", "ør", "ß", "ç", "dž", "ł", "ő", "ű", "ě", "ğ"]
WORDS = ["Night", "Rain", "Über", "Café", "Señor", "Blue", "Garden", "Mirror", "Fjörd", "Ångström", "Coeur",
         "Déjà", "Naïve", "Żywot", "Crème", "Sommar", "Straße", "Río", "Élan", "Kōan", "Dust", "Glass",
         "River", "Silence", "Smoke", "Letters", "Voyage", "Sérénade", "Lumière", "Hjärta", "Mañana",
         "Øresund", "Fenêtre", "Città", "Tempête", "Orchard", "Harbour", "Wolves", "Ember", "Winter",
         "Summer", "Echo", "Paper", "Stone", "Golden", "Broken", "Quiet", "Distant", "Electric", "Velvet",
         "Hollow", "Wild", "Last", "First", "Little", "Northern", "Southern", "Midnight", "Morning", "Ghost"]
JOINERS = ["of the", "in", "and", "for", "under", "after", "without", "through", "à la", "över", "för"]
GENRES = ["Rock", "Pop", "Jazz", "Electronic", "Folk", "Classical", "Hip-Hop", "Ambient", "Post-Punk",
          "Indie Rock", "Soul", "Blues", "Metal", "Chanson", "Bossa Nova", "Techno", "Country", "Reggae",
          "Rock; Pop", "Jazz / Soul", "Singer-Songwriter", "Shoegaze", "Krautrock", "Trip-Hop"]
EDITIONS = ["Remastered", "Deluxe Edition", "Original Release", "24-96 Hi-Res", "Japan SHM-CD",
            "Anniversary Edition", "Mono", "Expanded Edition", "Vinyl Rip", "MFSL"]
LABELS = ["Sonorité Records", "Blue Fjörd", "Nordlys Musik", "Café Noir", "Harbour Lights", "Ríomhcheol",
          "Straßenmusik", "Lumière Disques", "Echo Öst", "Velvet Arc", "Paper Stone", "Mañana Discos"]


def name(rng, parts):
    return " ".join(("".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 3)))).capitalize()
                    for _ in range(parts))


def phrase(rng, words):
    picked = [rng.choice(WORDS) for _ in range(words)]
    if words > 1 and rng.random() < 0.4:
        picked.insert(1, rng.choice(JOINERS))
    return " ".join(picked)


def read_template(path):
    """The template's STREAMINFO and the bytes of its audio frames."""
    data = open(path, "rb").read()
    assert data[:4] == b"fLaC", "not a FLAC file"
    at, streaminfo = 4, None
    while True:
        header = data[at]
        length = int.from_bytes(data[at + 1:at + 4], "big")
        if header & 0x7f == 0:
            streaminfo = bytearray(data[at + 4:at + 4 + length])
        at += 4 + length
        if header & 0x80:
            return streaminfo, data[at:]


def flac(streaminfo, frames, seconds, tags):
    info = bytearray(streaminfo)
    rate = (info[10] << 12) | (info[11] << 4) | (info[12] >> 4)
    samples = int(seconds * rate)
    # Total samples: the low 4 bits of byte 13 and bytes 14-17. The MD5 after them is cleared (unknown).
    info[13] = (info[13] & 0xf0) | ((samples >> 32) & 0x0f)
    info[14:18] = (samples & 0xffffffff).to_bytes(4, "big")
    info[18:34] = bytes(16)
    vendor = b"collection_library"
    comment = struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", len(tags))
    for key, value in tags:
        field = f"{key}={value}".encode()
        comment += struct.pack("<I", len(field)) + field
    return (b"fLaC" + bytes([0]) + len(info).to_bytes(3, "big") + bytes(info)
            + bytes([0x84]) + len(comment).to_bytes(3, "big") + comment + frames)


def main():
    template, music, songs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
    streaminfo, frames = read_template(template)
    titles, folders = set(), set()
    written = 0

    def unique(make, taken):
        while True:
            text = make()
            if text not in taken:
                taken.add(text)
                return text

    while written < songs:
        artist = unique(lambda: name(rng, rng.randint(1, 2)), folders)
        genre = rng.choice(GENRES)
        for _ in range(rng.randint(4, 16)):
            if written >= songs:
                break
            release = phrase(rng, rng.randint(1, 3))
            year = rng.randint(1955, 2024)
            # About a third of the albums belong to releases of several editions.
            editions = 1 if rng.random() < 0.83 else rng.randint(2, 3)
            length = rng.randint(6, 16)
            base_titles = [unique(lambda: phrase(rng, rng.randint(1, 4)), titles) for _ in range(length)]
            for edition_index, edition in enumerate(rng.sample(EDITIONS, editions)):
                if written >= songs:
                    break
                edition_year = year if edition_index == 0 else rng.randint(year, 2024)
                folder = f"{artist}/{edition_year} - {release} ({edition})"
                os.makedirs(os.path.join(music, folder), exist_ok=True)
                tagged = rng.random() < 0.6
                album_id = str(uuid.UUID(int=rng.getrandbits(128), version=4))
                label = rng.choice(LABELS) if rng.random() < 0.5 else None
                album_artist = rng.random() < 0.5
                for number, base in enumerate(base_titles, 1):
                    if written >= songs:
                        break
                    # Each edition's songs have their own titles: "(Remastered)" and the like.
                    title = base if edition_index == 0 else unique(lambda: f"{base} ({edition})", titles)
                    tags = [("TITLE", title), ("ARTIST", artist), ("ALBUM", release), ("DATE", str(edition_year)),
                            ("GENRE", genre), ("TRACKNUMBER", f"{number:02d}")]
                    if album_artist:
                        tags.append(("ALBUMARTIST", artist))
                    if label:
                        tags.append(("LABEL", label))
                    if tagged:
                        tags += [("MUSICBRAINZ_ALBUMID", album_id),
                                 ("MUSICBRAINZ_TRACKID", str(uuid.UUID(int=rng.getrandbits(128), version=4)))]
                    safe = title.replace("/", "-")
                    path = os.path.join(music, folder, f"{number:02d} - {safe}.flac")
                    with open(path, "wb") as out:
                        out.write(flac(streaminfo, frames, rng.uniform(120, 480), tags))
                    written += 1


if __name__ == "__main__":
    main()
