/*
 * Pairs a toggle button with a content widget that fades in and out through an opacity effect.
 * setExpanded updates the chevron and restarts a 200 ms animation of the effect's opacity from its
 * current value. When the animation finishes, the effect is switched off and the content's
 * visibility is set from the final expanded flag. A click on the button toggles the section and
 * then emits expandedChanged; a direct setExpanded call emits nothing.
 */
#include "ui/album/CollapsibleSection.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

constexpr int kFadeMs = 200;

QString chevronFor(bool expanded)
{
    return expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

} // namespace

// m_chevron's initializer uses m_button, which works because m_button is declared first. The
// effect belongs to the content, and the animation drives its "opacity" property.
CollapsibleSection::CollapsibleSection(const QString &title, QWidget *content, bool expanded, QWidget *parent)
    : QWidget(parent), m_button(new PlainButton(this)),
      m_chevron(new SymbolLabel(chevronFor(expanded), TextStyle::Caption2, m_button)), m_content(content),
      m_fade(new QGraphicsOpacityEffect(content)),
      m_animation(new QPropertyAnimation(m_fade, "opacity", this)), m_expanded(expanded)
{
    auto *column = bareColumn(this, 4);

    m_button->setObjectName(QStringLiteral("sectionToggle"));
    m_button->labelRow()->setSpacing(4);
    m_chevron->setColor(SystemColor::Secondary);
    m_button->addLabelWidget(m_chevron);
    auto *heading =
        new TextLabel(title, TextStyle::Caption, TextStyles::Bold, SystemColor::Secondary, m_button);
    heading->setTextFormat(Qt::PlainText);
    m_button->addLabelWidget(heading);
    column->addWidget(m_button, 0, Qt::AlignLeft);

    // The section takes over the content widget, so it is destroyed with the section.
    content->setParent(this);
    content->setGraphicsEffect(m_fade);
    m_fade->setEnabled(false); // drawn through the effect only while it fades
    content->setVisible(expanded);
    column->addWidget(content);

    m_animation->setDuration(kFadeMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        m_fade->setEnabled(false);
        // Reads m_expanded when the fade ends, not when it began. A collapse therefore hides the
        // content only after it has faded to 0, and a fade reversed midway leaves it visible.
        m_content->setVisible(m_expanded);
    });
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        setExpanded(!m_expanded);
        Q_EMIT expandedChanged(m_expanded);
    });
}

QString CollapsibleSection::chevron() const
{
    return m_chevron->symbol();
}

void CollapsibleSection::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_chevron->setSymbol(chevronFor(expanded));
    // Stopping first and starting from the effect's current opacity lets a reversal continue
    // smoothly. Example: collapsing at opacity 0.6 and expanding again animates 0.6 to 1.0, still
    // over the full 200 ms.
    m_animation->stop();
    m_fade->setEnabled(true);
    // Content that is hidden must start fully transparent. Otherwise show() would flash it at the
    // opacity left from the last fade.
    if (expanded && !m_content->isVisibleTo(this))
        m_fade->setOpacity(0.0);
    if (expanded)
        m_content->show();
    m_animation->setStartValue(m_fade->opacity());
    m_animation->setEndValue(expanded ? 1.0 : 0.0);
    m_animation->start();
}
