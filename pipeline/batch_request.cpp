#include "pipeline/batch_request.h"

namespace orva {

bool BatchRequest::WritesFiles() const
{
    return !csvPath.empty() || !tlmPath.empty() || !magPath.empty() || !jsonlPath.empty() || !tablePath.empty()
        || !passesCsvPath.empty() || !influxPath.empty() || !frameLogPath.empty();
}

bool BatchRequest::Takes(std::string_view rxTimestamp) const
{
    if (!from && !until)
        return true;
    const auto time = ParseReceiveTime(rxTimestamp);
    return time && (!from || *time >= *from) && (!until || *time < *until);
}

}  // namespace orva
