#pragma once

#include "webapp/interfaces/json_values.h"

namespace velmo {

// The objects of which a monitor's report and a browser's script results are made.
RefPtr<IJsonParam> NewReportObject();
RefPtr<IJsonParam> NewReportArray();
// Appends the item to an array that NewReportArray made.
void AppendReportItem(IJsonParam* array, IJsonParam* item);

}  // namespace velmo
