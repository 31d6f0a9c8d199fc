// DNS answers from a name server, on any bytes: MX exchangers are read or the
// answer is refused, never read past its end; whatever is read is put in the
// order to try it in, losing and adding no exchanger.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Dns.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> hosts;
    std::vector<uint16_t> preferences;
    if (platform::ParseMxAnswer(data, size, &hosts, &preferences) != platform::DNS_OK) return 0;
    if (hosts.size() != preferences.size()) __builtin_trap();
    std::vector<std::string> ordered = hosts;
    platform::OrderMxHosts(&ordered, preferences, static_cast<uint32_t>(size));
    std::sort(hosts.begin(), hosts.end());
    std::vector<std::string> sorted = ordered;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != hosts) __builtin_trap();
    return 0;
}
