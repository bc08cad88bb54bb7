#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

// Empties the caches of web-service answers, genres and covers so that the services fetch them again
// with the credentials stored now: the contents of "~/.quenlark/metadata", "~/.quenlark/genres" and
// "~/.quenlark/covers", in this order. The folders themselves stay, and so does everything else (DR
// and waveform caches, artist pictures, the play history).
//
// Links are never followed: a cache folder that is itself a link is left alone, and a link inside one
// is removed as a link, its target kept. Hidden entries go like the others. A missing folder or an entry
// that cannot be removed is skipped without a word.
//
// One process-wide object, so a purge runs to its end whatever window started it. The removals run on a
// worker thread; then, on the GUI thread, the in-memory record of covers known to be missing is
// forgotten, so covers are looked up again in this run, and finished() follows. A start while a purge
// runs does nothing.
class MetadataCachePurge : public QObject {
    Q_OBJECT

public:
    static MetadataCachePurge *shared();

    // The three cache folders under the given home folder, in purge order.
    static QStringList folders(const QString &home);
    // Removes the folders' contents as described above; blocks until done.
    static void purgeFolders(const QString &home);

    bool running() const { return m_running; }
    // Starts a purge of the current home folder's caches and returns at once.
    void start();

Q_SIGNALS:
    void runningChanged();
    // The files are gone and the remembered misses forgotten.
    void finished();

private:
    MetadataCachePurge() = default;
    QCoro::Task<> run(QString home);

    bool m_running = false;
};
