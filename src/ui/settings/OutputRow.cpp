/*
 * Builds one output's row, once, from a snapshot of MPD's report; nothing in it is updated
 * afterwards, so a changed output needs a new row. The output's id is kept in m_id so that a click
 * on the switch can name the output in toggleRequested.
 */
#include "ui/settings/OutputRow.h"

#include "audio/SignalPath.h"
#include "core/MPDConf.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

OutputRow::OutputRow(const MPDClient::AudioOutput &output, const QList<MPDOutput> &configured,
                     QWidget *parent)
    : RoundedPanel(SystemColor::Quaternary, 0.5, 8, parent), m_id(output.id)
{
    setObjectName(QStringLiteral("output-") + output.name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new TextLabel(output.name, TextStyle::Body, TextStyles::Medium);
    name->setObjectName(QStringLiteral("outputName"));
    texts->addWidget(name);

    auto *facts = new QHBoxLayout;
    facts->setSpacing(8);
    auto *plugin = new RoundedPanel(SystemColor::Quaternary, 1.0, 3);
    plugin->setObjectName(QStringLiteral("pluginBadge"));
    auto *pluginLayout = new QHBoxLayout(plugin);
    pluginLayout->setContentsMargins(6, 1, 6, 1);
    auto *pluginText = new TextLabel(output.plugin, TextStyle::Caption);
    pluginText->setObjectName(QStringLiteral("pluginText"));
    pluginLayout->addWidget(pluginText);
    facts->addWidget(plugin);
    for (const QString &text : attributeTexts(output)) {
        auto *attribute = new TextLabel(text, TextStyle::Caption, {}, SystemColor::Secondary);
        attribute->setObjectName(QStringLiteral("attribute"));
        facts->addWidget(attribute);
    }
    if (isBitperfect(output, configured)) {
        auto *badge = new TextLabel(QStringLiteral("bitperfect"), TextStyle::Caption2, TextStyles::Bold,
                                    SystemColor::Green);
        badge->setObjectName(QStringLiteral("bitperfectBadge"));
        facts->addWidget(badge);
    }
    facts->addStretch(1);
    texts->addLayout(facts);
    row->addLayout(texts, 1);

    m_switch = new SwitchToggle;
    m_switch->setObjectName(QStringLiteral("outputSwitch"));
    // Set once from the snapshot; only a new row shows a later state.
    m_switch->setChecked(output.enabled);
    m_switch->setToolTip(output.name);
    m_switch->setAccessibleName(output.name);
    // The signal carries the id fixed at construction, not the output's name.
    connect(m_switch, &SwitchToggle::clicked, this, [this] { Q_EMIT toggleRequested(m_id); });
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
}

QStringList OutputRow::attributeTexts(const MPDClient::AudioOutput &output)
{
    QStringList texts;
    // The attributes are held by key, so they come out in ascending key order.
    for (auto it = output.attributes.constBegin(); it != output.attributes.constEnd(); ++it)
        texts << it.key() + QStringLiteral(": ") + it.value();
    return texts;
}

bool OutputRow::isBitperfect(const MPDClient::AudioOutput &output, const QList<MPDOutput> &configured)
{
    // Only the exact text "none" counts; any other mixer type, or none found, gives false.
    return SignalPath::mixerType(output, configured) == QLatin1String("none");
}
