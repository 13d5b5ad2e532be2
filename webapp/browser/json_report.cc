#include "webapp/browser/json_report.h"

#include "webapp/script/json_param.h"

namespace velmo {

RefPtr<IJsonParam> NewReportObject() { return RefPtr<IJsonParam>(NewJsonParam().get()); }

RefPtr<IJsonParam> NewReportArray() { return RefPtr<IJsonParam>(NewJsonArrayParam().get()); }

void AppendReportItem(IJsonParam* array, IJsonParam* item) {
  if (auto* list = dynamic_cast<JsonArrayParam*>(array); list && item)
    list->AddElement(item->AsDispatch());
}

}  // namespace velmo
