// KaServiceSearch.cpp - the services given to displays during one update.
#include "screen/mac/KaServiceSearch.h"

namespace ka {

bool ServiceClaims::isClaimed(const std::string& className, size_t position) const
{
    for (const std::pair<std::string, size_t>& claim : m_claims) {
        if (claim.second == position && claim.first == className)
            return true;
    }
    return false;
}

void ServiceClaims::claim(const std::string& className, size_t position)
{
    m_claims.emplace_back(className, position);
}

} // namespace ka
