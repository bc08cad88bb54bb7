"""Writes a library shaped like a real collection whose songs play, and MPD's database of it, for
bench/big_library_mpd.sh's "playable" tags.

    playable_collection.py ROOT SONGS SOURCE...

Under ROOT/music: Artist/Year - Album (Edition)/NN - Title.flac, every file a hard link to one of the
SOURCE files (so the tree costs no disk); ROOT/database: MPD's database of that tree, gzipped, with the
tags of the collection rather than those of the sources, so that MPD need not scan it. Every song has a
title of its own (the editions of an album share their titles, as editions do), texts carry diacritics,
about 60 % of the albums carry MusicBrainz album and track ids, and about a third of the albums come in
two or three editions. About 11 songs an album: 100,000 songs make about 9,200 albums. A song plays as
long as its SOURCE does; MPD's database gives it a duration of its own. The same SONGS always give the
same library.
"""

import gzip
import os
import random
import sys

HEADER_TAGS = ["Artist", "ArtistSort", "Album", "AlbumSort", "AlbumArtist", "AlbumArtistSort", "Title",
               "Track", "Name", "Genre", "Date", "OriginalDate", "Composer", "ComposerSort", "Performer",
               "Conductor", "Work", "Movement", "MovementNumber", "Ensemble", "Location", "Grouping", "Disc",
               "Label", "MUSICBRAINZ_ARTISTID", "MUSICBRAINZ_ALBUMID", "MUSICBRAINZ_ALBUMARTISTID",
               "MUSICBRAINZ_TRACKID", "MUSICBRAINZ_RELEASETRACKID", "MUSICBRAINZ_WORKID"]

SYLLABLES = ["an", "bé", "cor", "dä", "el", "fjö", "gar", "hå", "is", "jü", "ka", "lø", "mi", "nã", "or",
             "pè", "qua", "ro", "sé", "tu", "ül", "vi", "wá", "xo", "yë", "zan", "ço", "ñe", "ær", "ðo"]
WORDS = ["Night", "Rivière", "Glass", "Über", "Summer", "Café", "Fjord", "Crème", "Æther", "Lights",
         "Señor", "Noël", "Höhle", "Blue", "Élan", "Stone", "Mädchen", "Garçon", "Smørrebrød", "Wind",
         "Año", "Tempête", "Dreams", "Łódź", "Kør", "Heart", "Öresund", "Señal", "River", "Naïve",
         "Walls", "Sœur", "Fire", "Città", "Lumière", "Road", "Ångström", "Coração", "Time", "Shadows",
         "Dúlamán", "Golden", "Þorn", "Müde", "Echo", "Straße", "Moon", "Déjà", "Vu", "Silver"]
EDITIONS = ["Deluxe Edition", "Remastered", "Japan", "Expanded Edition", "Mono", "Anniversary Edition"]
GENRES = ["Rock", "Jazz", "Électronique", "Folk", "Klassik", "Pop", "Post-Punk", "Soul", "Ambient", "Música"]
LABELS = ["Disques Étoile", "Nordisk Plade", "Blue Harbour Records", "Sonorité", "Fábrica", "Grønn",
          "Ünterwelt", "Château Sounds", "Mørk", "Café Noir Music"]


def name(rng, parts):
    word = "".join(rng.choice(SYLLABLES) for _ in range(parts))
    return word[0].upper() + word[1:]


def title(rng, used):
    while True:
        words = [rng.choice(WORDS) for _ in range(rng.randint(1, 4))]
        if rng.random() < 0.5:
            words.append(name(rng, 2))
        text = " ".join(words)
        if text not in used:
            used.add(text)
            return text


def mbid(rng):
    return "%08x-%04x-4%03x-%04x-%012x" % (rng.getrandbits(32), rng.getrandbits(16), rng.getrandbits(12),
                                          0x8000 | rng.getrandbits(14), rng.getrandbits(48))


def safe(text):
    return text.replace("/", "-")


def albums(rng, songs):
    """The releases, as (artist, year, album, edition or None, [titles], genre, label, with ids)."""
    used = set()
    made = 0
    artist = None
    while made < songs:
        if artist is None or rng.random() < 0.1:
            artist = name(rng, 2) + " " + name(rng, 3)
        album = title(rng, used)
        year = rng.randint(1955, 2024)
        count = rng.randint(7, 14)
        titles = [title(rng, used) for _ in range(count)]
        genre, label = rng.choice(GENRES), rng.choice(LABELS)
        editions = [None]
        # About a third of the albums end up in two or three editions.
        if rng.random() < 0.19:
            editions += rng.sample(EDITIONS, rng.randint(1, 2))
        for edition in editions:
            tracks = titles if edition is None else titles + [title(rng, used) for _ in range(rng.randint(0, 3))]
            tracks = tracks[:songs - made]
            if not tracks:
                return
            made += len(tracks)
            yield artist, year, album, edition, tracks, genre, label, rng.random() < 0.6


def write(root, songs, sources):
    rng = random.Random(songs)
    music = os.path.join(root, "music")
    by_artist = {}
    for release in albums(rng, songs):
        by_artist.setdefault(release[0], []).append(release)
    # The tree first, then the database: it must give each file and folder its time of change on disk, or
    # MPD's next update (the program asks for one when it loads) scans the whole tree again.
    tree = []
    song = 0
    for artist in sorted(by_artist):
        folders = []
        for _, year, album, edition, tracks, genre, label, ids in by_artist[artist]:
            folder = "%d - %s" % (year, safe(album)) + (" (%s)" % edition if edition else "")
            path = safe(artist) + "/" + folder
            os.makedirs(os.path.join(music, path), exist_ok=True)
            files = []
            for number, text in enumerate(tracks, 1):
                file = "%02d - %s.flac" % (number, safe(text))
                os.link(sources[song % len(sources)], os.path.join(music, path, file))
                song += 1
                files.append((file, number, text))
            folders.append((folder, path, files, artist, album, year, genre, label, ids))
        tree.append((safe(artist), folders))

    def mtime(path):
        return "mtime: %d" % int(os.stat(os.path.join(music, path)).st_mtime)

    lines = ["info_begin", "format: 2", "mpd_version: 0.23.12", "fs_charset: UTF-8"]
    lines += ["tag: " + tag for tag in HEADER_TAGS] + ["info_end"]
    for artist_dir, folders in tree:
        lines += ["directory: " + artist_dir, mtime(artist_dir), "begin: " + artist_dir]
        for folder, path, files, artist, album, year, genre, label, ids in folders:
            lines += ["directory: " + folder, mtime(path), "begin: " + path]
            album_id = mbid(rng)
            for file, number, text in files:
                lines += ["song_begin: " + file, "Time: %d.%03d" % (rng.randint(90, 480), rng.randint(0, 999)),
                          "Title: " + text, "Artist: " + artist, "AlbumArtist: " + artist, "Album: " + album,
                          "Date: %d" % year, "Genre: " + genre, "Track: %d" % number, "Disc: 1",
                          "Label: " + label]
                if ids:
                    lines += ["MUSICBRAINZ_ALBUMID: " + album_id, "MUSICBRAINZ_TRACKID: " + mbid(rng)]
                lines += ["Format: 44100:16:2", mtime(path + "/" + file), "song_end"]
            lines.append("end: " + path)
        lines.append("end: " + artist_dir)
    with gzip.open(os.path.join(root, "database"), "wt", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    write(sys.argv[1], int(sys.argv[2]), sys.argv[3:])
