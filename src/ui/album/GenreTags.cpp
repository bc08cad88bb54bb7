/*
 * Builds one outlined chip per genre in a flow layout with 6 px spacing. setGenres tears down and
 * rebuilds every chip, and each chip hands its genre, as given, to the stored callback.
 */
#include "ui/album/GenreTags.h"

#include "ui/kit/FlowLayout.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/TextLabel.h"

GenreTags::GenreTags(std::function<void(const QString &)> onSelectGenre, QWidget *parent)
    : QWidget(parent), m_onSelectGenre(std::move(onSelectGenre)), m_flow(new FlowLayout(6, this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void GenreTags::setGenres(const QStringList &genres)
{
    // Skips the rebuild when the list is equal and the layout still holds one item per genre; a
    // different count forces a rebuild.
    if (genres == m_genres && m_flow->count() == genres.size())
        return;
    m_genres = genres;
    m_flow->clear();
    for (const QString &genre : genres) {
        auto *chip = new PlainButton(this);
        chip->setObjectName(QStringLiteral("genreChip"));
        chip->setPadding(10, 4);
        chip->setOutline(SystemColor::Secondary, 4);
        auto *text = new TextLabel(genre.toUpper(), TextStyle::Caption2, TextStyles::Bold,
                                   SystemColor::Secondary, chip);
        text->setTextFormat(Qt::PlainText);
        chip->addLabelWidget(text);
        chip->setAccessibleName(genre);
        connect(chip, &QAbstractButton::clicked, this, [this, genre] {
            // With an empty callback the chips do nothing when pressed.
            if (m_onSelectGenre)
                m_onSelectGenre(genre);
        });
        m_flow->addWidget(chip);
    }
}
