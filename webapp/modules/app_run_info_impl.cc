#include "webapp/modules/app_run_info_impl.h"

#include <algorithm>
#include <limits>

#include "platform/base/random.h"
#include "webapp/host_calls.h"

namespace velmo {
namespace {

constexpr size_t kAccessKeyLength = 10;

// A new terminated copy, which the caller frees with BrowserService::FreeBuffer.
char16_t* CopyToBuffer(std::u16string_view text) {
  auto* buffer = new char16_t[text.size() + 1];
  std::ranges::copy(text, buffer);
  buffer[text.size()] = u'\0';
  return buffer;
}

}  // namespace

std::u16string MakeAccessKey() {
  constexpr std::u16string_view kDigits = u"0123456789abcdef";
  std::u16string key(kAccessKeyLength, u'0');
  for (char16_t& digit : key) digit = kDigits[platform::GetRandomNumber() % kDigits.size()];
  return key;
}

std::optional<uint32_t> AppRunInfoImpl::AddToken(std::u16string_view text) {
  if (next_token_ == std::numeric_limits<uint32_t>::max()) return std::nullopt;
  const uint32_t token = next_token_++;
  tokens_[token] = text;
  return token;
}

const std::u16string* AppRunInfoImpl::GetTokenString(uint32_t token) {
  const auto entry = tokens_.find(token);
  return entry == tokens_.end() ? nullptr : &entry->second;
}

const std::u16string* AppRunInfoImpl::GetKey(uint32_t token) {
  if (!GetTokenString(token) || !run_info_) return nullptr;
  if (!run_info_->accessKeyMade) {
    run_info_->accessKey = MakeAccessKey();
    run_info_->accessKeyMade = true;
  }
  return &run_info_->accessKey;
}

bool AppRunInfoImpl::GetValue(uint32_t token, std::u16string_view name, char16_t** value) {
  if (!value) return false;
  if (name == u"url") {
    const std::u16string* url = GetTokenString(token);
    *value = url ? CopyToBuffer(*url) : nullptr;
    return url != nullptr;
  }
  std::u16string answer;
  if (!run_info_ || Failed(QueryAppInfoCall(run_info_->appId, name, answer, kDefaultClassId))) {
    return false;
  }
  *value = CopyToBuffer(answer);
  return true;
}

}  // namespace velmo
