#pragma once

#include <memory>

#include "webapp/interfaces/json_values.h"

namespace velmo {

// Holds a page's function, which may be null: then every call does nothing and gives kOk.
std::shared_ptr<IJsonCallback> NewJsonCallback(RefPtr<Dispatch> function);

}  // namespace velmo
