/*
 * Holds the matched tracks and answers the table's roles from them. Text and colour per column
 * come from text() and color(), alignment comes from headerData so cells and titles agree, and
 * TrackRole returns the whole Track. setTracks swaps the list inside a model reset and hands the
 * old list to releaseOnPool, as the destructor does with the last one.
 */
#include "ui/smart/SmartResultsModel.h"

#include "core/ReleaseOnPool.h"
#include "core/Text.h"
#include "ui/kit/DisplayRules.h"

#include <limits>

SmartResultsModel::~SmartResultsModel()
{
    // A large list of results takes a while to free.
    releaseOnPool(std::move(m_tracks));
}

int SmartResultsModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_tracks.size());
}

int SmartResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

void SmartResultsModel::setTracks(const QList<Track> &tracks)
{
    beginResetModel();
    // The swap falls between the begin and end of the reset, so attached views re-read everything
    // afterwards; the old list goes to the pool.
    releaseOnPool(std::exchange(m_tracks, tracks));
    endResetModel();
}

std::optional<int> SmartResultsModel::columnWidth(Column column)
{
    switch (column) {
    case Play:
        return 28;
    case Artist:
    case Album:
        return 150;
    case Label:
        return 100;
    case DR:
        return 40;
    case Duration:
        return 50;
    case Title:
    case ColumnCount:
        break;
    }
    return std::nullopt;
}

QString SmartResultsModel::drText(std::optional<qint64> dr)
{
    if (!dr || *dr < 1)
        return {};
    // The value is clamped before narrowing to int, so 5000000000 becomes the largest int rather
    // than wrapping; 0, negatives and no value give empty text.
    return DisplayRules::drBadgeText(int(std::min<qint64>(*dr, std::numeric_limits<int>::max())));
}

std::optional<SystemColor> SmartResultsModel::drColor(std::optional<qint64> dr)
{
    if (!dr || *dr < 1)
        return std::nullopt;
    return DisplayRules::drColor(int(std::min<qint64>(*dr, std::numeric_limits<int>::max())));
}

QString SmartResultsModel::durationText(double seconds)
{
    // Written as a negated test so NaN, for which every comparison fails, also yields empty text.
    if (!(seconds > 0))
        return {};
    return Text::durationText(seconds);
}

QString SmartResultsModel::text(const Track &track, Column column) const
{
    switch (column) {
    case Title:
        return track.title;
    case Artist:
        return track.artist;
    case Album:
        return track.album;
    case Label:
        return track.label;
    case DR:
        return drText(track.dr);
    case Duration:
        return durationText(track.duration);
    case Play:
    case ColumnCount:
        break;
    }
    return {};
}

SystemColor SmartResultsModel::color(const Track &track, Column column) const
{
    switch (column) {
    case Title:
        return SystemColor::Primary;
    case Artist:
        return SystemColor::Secondary;
    case DR:
        // A DR of none or below 1 falls back to tertiary, like Album, Label and Duration.
        return drColor(track.dr).value_or(SystemColor::Tertiary);
    case Play:
        return SystemColor::Gray;
    case Album:
    case Label:
    case Duration:
    case ColumnCount:
        break;
    }
    return SystemColor::Tertiary;
}

QVariant SmartResultsModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give nothing rather than reading out of range.
    if (!index.isValid() || index.row() >= m_tracks.size())
        return {};
    const Track &track = m_tracks.at(index.row());
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return text(track, column);
    case ColorRole:
        // Stored as an int; the delegate turns it back into a SystemColor.
        return int(color(track, column));
    case Qt::TextAlignmentRole:
        return headerData(index.column(), Qt::Horizontal, role);
    case TrackRole:
        return QVariant::fromValue(track);
    default:
        return {};
    }
}

QVariant SmartResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole) {
        switch (Column(section)) {
        case Play:
        case DR:
            return int(Qt::AlignCenter);
        case Duration:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QString(),
                                    QStringLiteral("Title"),
                                    QStringLiteral("Artist"),
                                    QStringLiteral("Album"),
                                    QStringLiteral("Label"),
                                    QStringLiteral("DR"),
                                    QStringLiteral("Dur.")};
    // Play's title is empty, and value() returns an empty string for any section outside the list.
    return titles.value(section);
}
