/*
 * Looks up the MX records of a domain through the system resolver, with one resolver state on the
 * heap for each query. A test can point that state at one name server with SetDnsServer.
 * DnsQueryMx maps the resolver's errors to DnsStatus and passes a readable answer to
 * ParseMxAnswer. It then passes the exchangers and their preferences to OrderMxHosts and appends
 * them to the caller's list. ResolveIPv4 and LocalHostName stand apart.
 */
#include "platform/Dns.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <random>

namespace platform {
namespace {

// One mutex guards the address and the port together, so a query never pairs one call's address
// with another call's port.
std::mutex g_serverMutex;
std::string g_serverAddress;
uint16_t g_serverPort = 0;

}  // namespace

void SetDnsServer(const std::string& address, uint16_t port) {
    std::lock_guard<std::mutex> lock(g_serverMutex);
    g_serverAddress = address;
    g_serverPort = port;
}

int ParseMxAnswer(const uint8_t* answer, size_t size, std::vector<std::string>* hosts,
                  std::vector<uint16_t>* preferences) {
    // Sizes above 65535 are refused, so the cast to int on the next line cannot overflow.
    if (!answer || size > 65535) return DNS_BAD_PACKET;
    ns_msg msg;
    if (ns_initparse(answer, static_cast<int>(size), &msg) != 0) return DNS_BAD_PACKET;
    // Records are read only from a NOERROR answer; NXDOMAIN becomes DNS_NAME_ERROR and every other
    // rcode becomes DNS_SERVER_FAILURE.
    switch (ns_msg_getflag(msg, ns_f_rcode)) {
        case ns_r_noerror:
            break;
        case ns_r_nxdomain:
            return DNS_NAME_ERROR;
        default:
            return DNS_SERVER_FAILURE;
    }
    const int count = ns_msg_count(msg, ns_s_an);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        ns_rr rr;
        if (ns_parserr(&msg, ns_s_an, i, &rr) != 0) return DNS_BAD_PACKET;
        if (ns_rr_type(rr) != ns_t_mx) continue;
        // Preference (2 bytes), then the exchanger's name, which may point back into the message.
        if (ns_rr_rdlen(rr) < 3) return DNS_BAD_PACKET;
        char name[NS_MAXDNAME];
        const int used = dn_expand(ns_msg_base(msg), ns_msg_end(msg), ns_rr_rdata(rr) + 2, name, sizeof(name));
        // The expanded name must end inside this record's data; a name that runs into the next
        // record counts as a bad packet.
        if (used < 0 || used > ns_rr_rdlen(rr) - 2) return DNS_BAD_PACKET;
        hosts->emplace_back(name);
        if (preferences) preferences->push_back(ns_get16(ns_rr_rdata(rr)));
        any = true;
    }
    // A NOERROR answer with no MX records gives DNS_NO_RECORDS; hosts gathered before a bad record
    // stay appended.
    return any ? DNS_OK : DNS_NO_RECORDS;
}

void OrderMxHosts(std::vector<std::string>* hosts, const std::vector<uint16_t>& preferences, uint32_t seed) {
    if (preferences.size() != hosts->size()) return;
    std::vector<std::pair<uint16_t, std::string>> records;
    for (size_t i = 0; i < hosts->size(); ++i) records.emplace_back(preferences[i], std::move((*hosts)[i]));
    std::mt19937 random(seed);
    // Shuffling first and then sorting stably keeps a random order only within equal preferences:
    // for 10, 5, 10 the host at 5 leads and the two at 10 follow in shuffled order.
    std::shuffle(records.begin(), records.end(), random);
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < records.size(); ++i) (*hosts)[i] = std::move(records[i].second);
}

int DnsQueryMx(const std::string& domain, std::vector<std::string>* hosts) {
    // A name this long cannot be encoded, so it fails as a name error without a query.
    if (domain.empty() || domain.size() >= NS_MAXDNAME) return DNS_NAME_ERROR;
    // The resolver state is large; it lives on the heap, one per query.
    auto state = std::make_unique<struct __res_state>();
    // A resolver that cannot be set up is reported as DNS_TIMEOUT, the status for no name server.
    if (res_ninit(state.get()) != 0) return DNS_TIMEOUT;
    {
        std::lock_guard<std::mutex> lock(g_serverMutex);
        if (!g_serverAddress.empty()) {
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(g_serverPort);
            if (inet_pton(AF_INET, g_serverAddress.c_str(), &addr.sin_addr) != 1) {
                res_nclose(state.get());
                return DNS_TIMEOUT;
            }
            // The test server replaces the system's whole list: only slot 0 is filled and the
            // count is set to 1.
            state->nsaddr_list[0] = addr;
            state->nscount = 1;
        }
    }
    // A name server that does not answer must not hold the dialog for long.
    state->retrans = 2;
    state->retry = 2;
    std::vector<uint8_t> answer(65535);
    const int size =
        res_nquery(state.get(), domain.c_str(), ns_c_in, ns_t_mx, answer.data(), static_cast<int>(answer.size()));
    int status;
    if (size < 0) {
        switch (state->res_h_errno) {
            case HOST_NOT_FOUND:
                status = DNS_NAME_ERROR;
                break;
            case NO_DATA:
                status = DNS_NO_RECORDS;
                break;
            case TRY_AGAIN:
                status = DNS_TIMEOUT;
                break;
            default:
                status = DNS_SERVER_FAILURE;
                break;
        }
    } else {
        std::vector<std::string> found;
        std::vector<uint16_t> preferences;
        // res_nquery can report a length beyond the buffer for an answer it truncated, so the
        // length is capped to the bytes actually stored.
        status = ParseMxAnswer(answer.data(), static_cast<size_t>(std::min<int>(size, 65535)), &found, &preferences);
        // A new seed for each query spreads the load over equal exchangers; hosts found before a
        // parse error are still appended.
        OrderMxHosts(&found, preferences, std::random_device{}());
        hosts->insert(hosts->end(), found.begin(), found.end());
    }
    res_nclose(state.get());
    return status;
}

std::vector<std::string> ResolveIPv4(const std::string& host) {
    std::vector<std::string> out;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return out;
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN];
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text))) out.emplace_back(text);
    }
    freeaddrinfo(list);
    return out;
}

std::string LocalHostName() {
    char name[256] = {};
    // The buffer is zeroed and one byte is held back, so a name that gethostname truncates still
    // ends in a terminator.
    if (gethostname(name, sizeof(name) - 1) != 0 || !name[0]) return "localhost";
    return name;
}

}  // namespace platform
