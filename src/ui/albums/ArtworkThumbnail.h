#pragma once

#include "ui/kit/PopoverToggle.h"

#include <QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// One artwork file of an album (front, back, booklet, disc) as a picture 160 px high, its width
// following the image, with rounded corners and a faint shadow. A click opens a popover with the
// picture at up to 600 x 600 px and the file's name under it.
//
// The file is read and decoded on the thread pool, following symbolic links; while that runs, and for
// good when the file cannot be read or is no image, a grey 120 x 160 px placeholder with a spinner
// shows and clicks do nothing. Nothing is kept between thumbnails: a new one decodes its file again.
class ArtworkThumbnail : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 160;
    static constexpr int kPlaceholderWidth = 120;
    static constexpr int kFullSize = 600;
    static constexpr int kCornerRadius = 6;

    explicit ArtworkThumbnail(const QString &path, QWidget *parent = nullptr);

    QString path() const { return m_path; }

    bool hasImage() const { return !m_thumbnail.isNull(); }
    bool showFull() const { return m_popover.isOpen(); }
    void setShowFull(bool show);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The decoding of the current path has ended, with an image or without.
    void loadFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Pictures {
        QImage thumbnail; // kHeight high
        QImage full;      // within kFullSize x kFullSize
    };
    static Pictures decode(const QString &path, qreal devicePixelRatio);
    QCoro::Task<> load(QString path, quint64 generation);
    QWidget *makePopoverContent() const;

    QString m_path;
    quint64 m_generation = 0; // a newer path makes the answers for older ones void
    bool m_loadStarted = false;
    QPixmap m_thumbnail;
    QPixmap m_full;
    PopoverToggle<> m_popover{this};
    QTimer m_spinner;
    int m_spinnerStep = 0;
};
