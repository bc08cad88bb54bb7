/*
 * Supplies one process-wide GenreLookup that forwards cache reads and web look-ups to
 * GenreEnricher's static functions.
 */
#include "core/GenreLookup.h"

#include "services/GenreEnricher.h"

namespace {

// The genre cache and the web services behind it.
class EnricherLookup : public GenreLookup {
public:
    std::optional<QStringList> cachedGenres(const Album &album) const override
    {
        return GenreEnricher::cachedGenres(album);
    }
    QCoro::Task<QStringList> enrichGenres(Album album) override
    {
        return GenreEnricher::enrichGenres(std::move(album));
    }
};

} // namespace

std::shared_ptr<GenreLookup> GenreLookup::standard()
{
    // Built once, thread-safely, on the first call; every caller shares this object.
    static const std::shared_ptr<GenreLookup> lookup = std::make_shared<EnricherLookup>();
    return lookup;
}
