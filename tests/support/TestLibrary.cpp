/*
 * Builds the fixed, fully tagged test music library that the header describes. An album table and
 * a track table are joined into LibraryTrack records, which libraryTracks() computes once and
 * caches. generate() turns each record into one ffmpeg run, starts all of them at once and then
 * waits for each. musicLibrary() generates into a randomly named side folder and renames it into
 * place, so a process that finds the library path sees a complete library. libraryAlbum(),
 * filesOf() and copyFolder() give tests the expected album values, file lists and writable copies.
 */
#include "support/TestLibrary.h"

#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <memory>
#include <vector>

namespace test {
namespace {

// Bump when the contents change, so that build trees regenerate the library.
const QString kLibraryName = QStringLiteral("music-library-v1");

// Tags shared by every track in one folder; `folder` is relative to the library root, and `kind`
// picks the codec, the sample rate and the file extension.
struct AlbumSpec {
    QString folder;
    QString album, albumArtist, date, originalDate, genre, label, musicBrainzAlbumId, format;
    enum Kind { Flac16, Flac24, Mp3 } kind;
};

// Tags of one track; `name` is the file name without its extension.
struct TrackSpec {
    int album; // index into kAlbums
    QString name, title, artist, composer, performer;
    int track, trackTotal, disc, discTotal;
};

// The order matters: TrackSpec::album indexes this array.
const AlbumSpec kAlbums[] = {
    {QStringLiteral("Aurora Fields/Northern Lights"), QStringLiteral("Northern Lights"),
     QStringLiteral("Aurora Fields"), QStringLiteral("2015-03-02"), QStringLiteral("2015"),
     QStringLiteral("Rock / Pop"), QStringLiteral("Polar Records"),
     QStringLiteral("0c8a2e4e-1f6b-4a57-9d3e-5b1a7c2d0001"), QStringLiteral("44100:16:2"), AlbumSpec::Flac16},
    {QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)"), QStringLiteral("Northern Lights"),
     QStringLiteral("Aurora Fields"), QStringLiteral("2021-05-07"), QStringLiteral("2015"),
     QStringLiteral("Rock / Pop"), QStringLiteral("Polar Records"),
     QStringLiteral("0c8a2e4e-1f6b-4a57-9d3e-5b1a7c2d0002"), QStringLiteral("96000:24:2"), AlbumSpec::Flac24},
    {QStringLiteral("The Quiet Hours/Night Transit"), QStringLiteral("Night Transit"),
     QStringLiteral("The Quiet Hours"), QStringLiteral("2009"), QStringLiteral("2009"),
     QStringLiteral("Electronic; Ambient"), QStringLiteral("Driftwood"),
     QStringLiteral("0c8a2e4e-1f6b-4a57-9d3e-5b1a7c2d0003"), QStringLiteral("44100:24:2"), AlbumSpec::Mp3},
    {QStringLiteral("Various Artists/Café Sessions"), QStringLiteral("Café Sessions"),
     QStringLiteral("Various Artists"), QStringLiteral("1998"), QStringLiteral("1996"),
     QStringLiteral("Jazz, Soul"), QStringLiteral("Rue Verte"),
     QStringLiteral("0c8a2e4e-1f6b-4a57-9d3e-5b1a7c2d0004"), QStringLiteral("44100:16:2"), AlbumSpec::Flac16},
};

// Specs in listing order. generate() pairs specs[i] with libraryTracks()[i], so both lists must
// keep the same order and length.
QList<TrackSpec> trackSpecs()
{
    const QString aurora = QStringLiteral("Aurora Fields");
    const QString ada = QStringLiteral("Ada Fields");
    const QString quiet = QStringLiteral("The Quiet Hours");
    const QString jon = QStringLiteral("Jon Halden");
    const QString zoe = QStringLiteral("Zoë Martin");
    const QString bjorn = QStringLiteral("Björn Ødegaard");
    QList<TrackSpec> specs;
    // Albums 0 and 1 are two editions with identical tracks, so one loop adds the same three specs
    // to each.
    for (int album : {0, 1}) {
        specs.append({album, QStringLiteral("01 Morning Frost"), QStringLiteral("Morning Frost"), aurora, ada,
                      aurora, 1, 3, 1, 1});
        specs.append({album, QStringLiteral("02 Harbour Lights"), QStringLiteral("Harbour Lights"), aurora,
                      ada, aurora, 2, 3, 1, 1});
        specs.append({album, QStringLiteral("03 Slow Thaw (Live)"), QStringLiteral("Slow Thaw (Live)"),
                      aurora, ada, aurora, 3, 3, 1, 1});
    }
    // The MP3 album leaves the performer empty; tag() then writes no performer field at all.
    specs.append({2,
                  QStringLiteral("1-01 Departure Board"),
                  QStringLiteral("Departure Board"),
                  quiet,
                  jon,
                  {},
                  1,
                  2,
                  1,
                  2});
    specs.append(
        {2, QStringLiteral("1-02 Sodium Glow"), QStringLiteral("Sodium Glow"), quiet, jon, {}, 2, 2, 1, 2});
    specs.append({2,
                  QStringLiteral("2-01 Last Train Home"),
                  QStringLiteral("Last Train Home"),
                  quiet,
                  jon,
                  {},
                  1,
                  1,
                  2,
                  2});
    specs.append({3, QStringLiteral("01 Été indien"), QStringLiteral("Été indien"), zoe,
                  QStringLiteral("Joe Dassin"), zoe, 1, 2, 1, 1});
    specs.append(
        {3, QStringLiteral("02 Naïve Song"), QStringLiteral("Naïve Song"), bjorn, bjorn, bjorn, 2, 2, 1, 1});
    return specs;
}

QString extension(const AlbumSpec &album)
{
    return album.kind == AlbumSpec::Mp3 ? QStringLiteral(".mp3") : QStringLiteral(".flac");
}

// Joins each spec with its album, e.g. file "Aurora Fields/Northern Lights/01 Morning Frost.flac".
QList<LibraryTrack> makeTracks()
{
    QList<LibraryTrack> tracks;
    int index = 0;
    for (const TrackSpec &spec : trackSpecs()) {
        const AlbumSpec &album = kAlbums[spec.album];
        LibraryTrack t;
        t.file = album.folder + QLatin1Char('/') + spec.name + extension(album);
        t.title = spec.title;
        t.artist = spec.artist;
        t.albumArtist = album.albumArtist;
        t.album = album.album;
        t.date = album.date;
        t.originalDate = album.originalDate;
        t.track = spec.track;
        t.trackTotal = spec.trackTotal;
        t.disc = spec.disc;
        t.discTotal = spec.discTotal;
        t.genre = album.genre;
        t.composer = spec.composer;
        t.performer = spec.performer;
        t.label = album.label;
        t.musicBrainzAlbumId = album.musicBrainzAlbumId;
        // The running counter is appended as four zero-padded digits: the first track gets "0001"
        // and the eleventh and last gets "0011", so every track id is distinct.
        t.musicBrainzTrackId =
            QStringLiteral("7d1e3f5a-2b4c-4d6e-8f70-91a2b3c4%1").arg(++index, 4, 10, QLatin1Char('0'));
        t.format = album.format;
        tracks.append(t);
    }
    return tracks;
}

// Returns one ffmpeg command line: a 10-second stereo sine tone from the lavfi source, encoded for
// the album's kind, with the track's tags, written to `output`.
QStringList ffmpegArguments(const LibraryTrack &t, const AlbumSpec &album, int toneHz, const QString &output)
{
    QStringList args = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i")};
    // Only the 24-bit album is generated at 96 kHz, which matches its "96000:24:2" format string.
    const int rate = album.kind == AlbumSpec::Flac24 ? 96000 : 44100;
    args << QStringLiteral("sine=frequency=%1:duration=10:sample_rate=%2").arg(toneHz).arg(rate)
         << QStringLiteral("-ac") << QStringLiteral("2");
    switch (album.kind) {
    case AlbumSpec::Flac16:
        args << QStringLiteral("-c:a") << QStringLiteral("flac");
        break;
    case AlbumSpec::Flac24:
        // FLAC has no 24-bit sample format in ffmpeg's list, so s32 samples are given and the
        // encoder stores them at 24 bits.
        args << QStringLiteral("-c:a") << QStringLiteral("flac") << QStringLiteral("-sample_fmt")
             << QStringLiteral("s32") << QStringLiteral("-ar") << QStringLiteral("96000");
        break;
    case AlbumSpec::Mp3:
        // ID3v2.4, because MPD reads the original date only from its TDOR frame.
        args << QStringLiteral("-c:a") << QStringLiteral("libmp3lame") << QStringLiteral("-b:a")
             << QStringLiteral("192k") << QStringLiteral("-id3v2_version") << QStringLiteral("4");
        break;
    }
    // Skips empty values, so an absent tag is left out rather than written as an empty field.
    const auto tag = [&](const QString &key, const QString &value) {
        if (!value.isEmpty())
            args << QStringLiteral("-metadata") << key + QLatin1Char('=') + value;
    };
    // The MP3 album needs different tag names: ID3 frame or TXXX descriptions instead of Vorbis
    // comment names.
    const bool mp3 = album.kind == AlbumSpec::Mp3;
    tag(QStringLiteral("title"), t.title);
    tag(QStringLiteral("artist"), t.artist);
    tag(QStringLiteral("album_artist"), t.albumArtist);
    tag(QStringLiteral("album"), t.album);
    tag(QStringLiteral("date"), t.date);
    tag(mp3 ? QStringLiteral("TDOR") : QStringLiteral("ORIGINALDATE"), t.originalDate);
    // Written as "number/total", e.g. "1/3". This value is never empty, so the tag is always
    // present.
    tag(QStringLiteral("track"), QStringLiteral("%1/%2").arg(t.track).arg(t.trackTotal));
    tag(QStringLiteral("disc"), QStringLiteral("%1/%2").arg(t.disc).arg(t.discTotal));
    tag(QStringLiteral("genre"), t.genre);
    tag(QStringLiteral("composer"), t.composer);
    // No performer is written to MP3 files, which keeps the header's rule that those tracks have
    // none.
    if (!mp3)
        tag(QStringLiteral("PERFORMER"), t.performer);
    tag(mp3 ? QStringLiteral("publisher") : QStringLiteral("LABEL"), t.label);
    tag(mp3 ? QStringLiteral("MusicBrainz Album Id") : QStringLiteral("MUSICBRAINZ_ALBUMID"),
        t.musicBrainzAlbumId);
    tag(mp3 ? QStringLiteral("MusicBrainz Track Id") : QStringLiteral("MUSICBRAINZ_TRACKID"),
        t.musicBrainzTrackId);
    args << output;
    return args;
}

// Returns false if any ffmpeg run fails to finish in time or exits with a nonzero code. Every run
// is still waited for, and each failure logs its merged output.
bool generate(const QString &folder)
{
    const QList<TrackSpec> specs = trackSpecs();
    const QList<LibraryTrack> &tracks = libraryTracks();
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < tracks.size(); ++i) {
        const QString output = folder + QLatin1Char('/') + tracks[i].file;
        // ffmpeg does not create parent folders, so the album folder is made first.
        QDir().mkpath(QFileInfo(output).path());
        auto run = std::make_unique<QProcess>();
        run->setProcessChannelMode(QProcess::MergedChannels);
        run->start(QStringLiteral("ffmpeg"),
                   ffmpegArguments(tracks[i], kAlbums[specs[i].album], 220 + 55 * i, output));
        runs.push_back(std::move(run));
    }
    bool ok = true;
    for (auto &run : runs) {
        if (!run->waitForFinished(test::kProcessWait) || run->exitStatus() != QProcess::NormalExit ||
            run->exitCode() != 0) {
            qWarning("ffmpeg failed: %s", run->readAll().constData());
            ok = false;
        }
    }
    return ok;
}

} // namespace

// A function-local static: built on the first call, thread-safely, and shared by every later
// caller.
const QList<LibraryTrack> &libraryTracks()
{
    static const QList<LibraryTrack> tracks = makeTracks();
    return tracks;
}

// The folder is matched with a trailing slash. Otherwise "Aurora Fields/Northern Lights" would
// also pick up the tracks of "Aurora Fields/Northern Lights (2021 Remaster)".
Album libraryAlbum(const QString &folder)
{
    QList<Track> tracks;
    for (const LibraryTrack &libraryTrack : libraryTracks()) {
        if (!libraryTrack.file.startsWith(folder + QLatin1Char('/')))
            continue;
        tracks << TrackBuilder(libraryTrack.file)
                      .title(libraryTrack.title)
                      .artist(libraryTrack.artist)
                      .albumArtist(libraryTrack.albumArtist)
                      .album(libraryTrack.album);
    }
    return AlbumBuilder(folder).tracks(tracks);
}

// Returns the library path, or an empty string when generation fails. A folder that already exists
// is trusted as complete, which is why kLibraryName must change whenever the library's contents
// change.
QString musicLibrary()
{
    const QString path = dataDir() + QLatin1Char('/') + kLibraryName;
    if (QFileInfo::exists(path))
        return path;
    // A random hex suffix keeps the side folders of processes generating at the same time apart.
    const QString partial =
        QStringLiteral("%1.partial-%2").arg(path).arg(QRandomGenerator::global()->generate(), 0, 16);
    QDir().mkpath(partial);
    if (!generate(partial)) {
        QDir(partial).removeRecursively();
        return {};
    }
    // Another test process may have won the race; its library is as good as ours.
    if (!QDir().rename(partial, path))
        QDir(partial).removeRecursively();
    // Checked again because the rename may have failed even though no other library arrived.
    return QFileInfo::exists(path) ? path : QString();
}

QStringList filesOf(const QList<Track> &tracks)
{
    QStringList files;
    files.reserve(tracks.size());
    for (const Track &track : tracks)
        files << track.file;
    return files;
}

// Copies files only, so empty folders are not reproduced. QFile::copy does not overwrite an
// existing file, so copying onto existing files returns false. The copy stops at the first failure
// and leaves behind whatever it has copied so far.
bool copyFolder(const QString &from, const QString &to)
{
    const QDir source(from);
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // Keeps each file's path relative to `from`, e.g. "<from>/A/b.flac" becomes
        // "<to>/A/b.flac".
        const QString target = QDir(to).filePath(source.relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace test
