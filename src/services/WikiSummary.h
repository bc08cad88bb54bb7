#pragma once

#include <QString>

#include <optional>

// The introduction of an encyclopaedia page, with its picture and address, in one language edition.
struct WikiSummary {
    QString title;
    QString extract; // never empty: a page without one gives no summary
    std::optional<QString> thumbnailURL;
    std::optional<QString> originalImageURL;
    QString pageURL;
    QString language; // the code of the edition it came from ("en", "es")
};
