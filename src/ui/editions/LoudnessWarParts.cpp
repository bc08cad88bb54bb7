/*
 * Builds the small widgets and values that the DR database rows and popover share. compare and
 * tint turn an entry's DR against the user's into a background colour. The factory functions each
 * return a new widget parented to the caller's widget, with fixed object names that lookups can
 * find. Links open through WebLink from lambdas that copy the URL or the artist and album, so they
 * outlive the call that built them.
 */
#include "ui/editions/LoudnessWarParts.h"

#include "platform/SystemColors.h"
#include "platform/WebLink.h"
#include "services/LoudnessWarService.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/ClickableText.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/LoadingLine.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace LoudnessWarParts {

Comparison compare(int entryDR, int myDR)
{
    // Exact equality only: against myDR 12, an entryDR of 12 is Same, 13 is Higher and 11 is
    // Lower.
    if (entryDR == myDR)
        return Comparison::Same;
    return entryDR > myDR ? Comparison::Higher : Comparison::Lower;
}

QColor tint(Comparison comparison, const QPalette &palette)
{
    switch (comparison) {
    case Comparison::Same:
        return SystemColors::withOpacity(palette.color(QPalette::Highlight), 0.08);
    case Comparison::Higher:
        return SystemColors::withOpacity(SystemColors::color(SystemColor::Green, palette), 0.04);
    case Comparison::Lower:
        return SystemColors::withOpacity(SystemColors::color(SystemColor::Red, palette), 0.04);
    }
    // Reached only for a value outside the three named cases; the invalid colour then means no
    // tint.
    return {};
}

QWidget *loadingLine(QWidget *parent)
{
    return new LoadingLine({.text = QStringLiteral("Querying Loudness War DB...")},
                           QStringLiteral("loudnessWarLoading"), parent);
}

TextLabel *noDataText(QWidget *parent)
{
    auto *text = new TextLabel(QStringLiteral("No data found in Loudness War DB for this album"),
                               TextStyle::Caption, {}, SystemColor::Secondary, parent);
    text->setObjectName(QStringLiteral("loudnessWarNoData"));
    return text;
}

TextLabel *drText(int dr, TextStyle style, QWidget *parent)
{
    return new TextLabel(DisplayRules::drBadgeText(dr), style, TextStyles::Bold | TextStyles::Monospaced,
                         DisplayRules::drColor(dr), parent);
}

QWidget *entryTitle(const LoudnessWarEntry &entry, TextStyle style, QWidget *parent)
{
    // An empty URL from albumPageUrl, for an entry with no page, chooses the plain label instead
    // of the button.
    const QUrl page = LoudnessWarService::albumPageUrl(entry.id);
    if (page.isEmpty()) {
        auto *text = new OneLineLabel(entry.album, style, {}, SystemColor::Primary, parent);
        text->setObjectName(QStringLiteral("entryTitle"));
        return text;
    }
    auto *link = new PlainButton(parent);
    link->setObjectName(QStringLiteral("entryTitle"));
    link->setToolTip(entry.album);
    link->setAccessibleName(entry.album);
    link->addLabelWidget(new OneLineLabel(entry.album, style, {}, SystemColor::Primary, link));
    // Gives way like the text it holds, so a long title is cut instead of widening the row.
    link->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The floor comes from the label row's own minimum, so the button shrinks as far as the cut
    // title allows and no further.
    link->setMinimumWidth(link->labelRow()->minimumSize().width());
    // The URL is captured by value, so the click still works after this function returns; with the
    // button as context, the connection ends when the button is destroyed.
    QObject::connect(link, &QAbstractButton::clicked, link, [page] { WebLink::open(page); });
    return link;
}

QWidget *footer(const QString &source, const QString &artist, const QString &album, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("loudnessWarFooter"));
    QHBoxLayout *row = bareRow(line, 0);
    auto *name = new TextLabel(source, TextStyle::Caption2, {}, SystemColor::Quaternary, line);
    name->setObjectName(QStringLiteral("siteName"));
    QFont italic = name->font();
    italic.setItalic(true);
    name->setFont(italic);
    row->addWidget(name);
    row->addStretch(1);
    auto *open = new ClickableText(QStringLiteral("Open in browser"), TextStyle::Caption2, {},
                                   SystemColor::Blue, line);
    open->setObjectName(QStringLiteral("openInBrowser"));
    // Captures artist and album rather than a URL, so albumListUrl forms the link only when the
    // text is clicked.
    QObject::connect(open, &QAbstractButton::clicked, open,
                     [artist, album] { WebLink::open(LoudnessWarService::albumListUrl(artist, album)); });
    row->addWidget(open);
    return line;
}

} // namespace LoudnessWarParts
