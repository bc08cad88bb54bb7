#include "core/GenreLookup.h"

namespace {

// Stands in while no web genre source is built in: every album reads as already looked up with nothing
// found, so a pass walks the albums at once and asks the web for nothing.
class NoGenreSource : public GenreLookup {
public:
    std::optional<QStringList> cachedGenres(const Album &) const override { return QStringList(); }
    QCoro::Task<QStringList> enrichGenres(Album) override { co_return QStringList(); }
};

} // namespace

std::shared_ptr<GenreLookup> GenreLookup::standard()
{
    static const std::shared_ptr<GenreLookup> lookup = std::make_shared<NoGenreSource>();
    return lookup;
}
