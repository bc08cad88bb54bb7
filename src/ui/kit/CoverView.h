#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <optional>

// The cover of the album that holds a song file: the first image found in the song's folder of the music
// library (AppSettings::musicLibraryPath), scaled to fill the widget while keeping its aspect ratio and
// cut to the widget's (optionally rounded) bounds. While it has no image it shows a neutral placeholder:
// the quaternary colour with a "music.note" symbol in the middle.
//
// The folder is searched on the thread pool, never on the GUI thread, each time the file changes and
// once when the view is made; there is no cache. A search result is kept only while the file is still
// the one it was searched for. An empty file keeps whatever image the view holds; a search that finds
// nothing clears it.
class CoverView : public QWidget {
    Q_OBJECT

public:
    // `file` is a song path relative to the music library, as MPD names it; empty means no song.
    explicit CoverView(const QString &file = {}, QWidget *parent = nullptr);

    QString file() const { return m_file; }
    void setFile(const QString &file);

    std::optional<QImage> image() const { return m_image; }

    // The corner radius of the bounds the view is cut to (0: square corners).
    void setCornerRadius(qreal radius);

    // The folder a song's cover is searched in: the library path, "/" and the file's folder (empty for a
    // file at the top of the library).
    static QString folderOf(const QString &libraryPath, const QString &file);

    QSize sizeHint() const override { return QSize(48, 48); }

Q_SIGNALS:
    // A search for the current file has ended and its result is shown.
    void imageLoaded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> load(QString file);
    void paintPlaceholder(QPainter &painter);

    QString m_file;
    std::optional<QImage> m_image;
    QPixmap m_scaled; // m_image at the size last painted
    qreal m_cornerRadius = 0;
};
