#include "common/site_match_key.h"

#include "platform/jet/text_key.h"

namespace kelst {

QByteArray MatchKey(const SiteKey& key)
{
    QByteArray k;
    k.reserve(96);
    jet::AppendNumberKey(k, key.MunicipalityNo);
    jet::AppendTextKey(k, key.Municipality);
    jet::AppendTextKey(k, key.SiteNumber);
    jet::AppendNumberKey(k, key.SiteNumber1);
    jet::AppendNumberKey(k, key.SiteNumber2);
    return k;
}

}  // namespace kelst
