#pragma once

#include <QPixmap>
#include <QWidget>

// An artist's picture as a circle, at the size its parent gives it (36 × 36 in "Top Artists"); until a
// picture is found, and when none is, a circle in the quaternary colour with "person.fill" on it.
//
// The picture comes from the shared ArtistPictureLoader: the thumbnail asks for it when it is first
// painted after being shown (so the look-up starts once the page around it is on screen, not while it
// is being drawn) and drops a request still waiting when it is hidden or goes away. A look-up that has
// started finishes and is kept by the loader, so showing the thumbnail again does not ask anew; nor does a
// repaint. Once the look-up has ended (with or without a picture) the thumbnail keeps its result. setName()
// turns it to another artist: that artist's picture shows at once when the loader has it, the placeholder
// until then.
class ArtistAvatarThumbnail : public QWidget {
    Q_OBJECT

public:
    explicit ArtistAvatarThumbnail(const QString &name, QWidget *parent = nullptr);
    ~ArtistAvatarThumbnail() override;

    QString name() const { return m_name; }
    void setName(const QString &name);
    // The picture shown, or a null pixmap while the placeholder shows.
    QPixmap avatar() const { return m_avatar; }
    // The look-up has ended: `avatar` is final.
    bool isSettled() const { return m_settled; }

    QSize sizeHint() const override { return {36, 36}; }

Q_SIGNALS:
    void settled();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int pixelSize() const;
    // Takes what the loader knows now; true when that is final.
    bool takeKnownPicture();
    void onLoaded(const QString &name);
    void requestIfWanted();
    void paintPlaceholder(QPainter &painter, const QRectF &circle);

    QString m_name;
    QPixmap m_avatar;
    bool m_settled = false;
    bool m_wantsPicture = false; // shown (or renamed) and not asked for yet
};
