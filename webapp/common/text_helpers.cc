#include "webapp/common/text_helpers.h"

#include <algorithm>

namespace velmo {

std::u16string FillPlaceholders(std::u16string_view text,
                                std::initializer_list<Placeholder> placeholders) {
  std::u16string filled;
  while (!text.empty()) {
    const auto match = std::ranges::find_if(
        placeholders, [&](const Placeholder& entry) { return text.starts_with(entry.first); });
    const bool found = match != placeholders.end();
    filled += found ? match->second : text.substr(0, 1);
    text.remove_prefix(found ? match->first.size() : 1);
  }
  return filled;
}

}  // namespace velmo
