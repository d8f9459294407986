// The CRC rates of the LSPs as TEM heard them. Once subscribed, TEM is told an egress LSP's rates whenever they
// change, and a subscription has the component tell the rates of every egress LSP on an interface with CRC
// detection. So the judge has TEM subscribe once more and compares what it is told then with what it had heard.
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"

namespace sim {
namespace {

std::string Named(const TNQ_LSP_KEY_S& key) {
    std::ostringstream text;
    text << "the LSP " << key.tunnelId << '/' << key.lspId << " from 0x" << std::hex << key.Ipv4().extTunnelId;
    return text.str();
}

std::string Shown(const TemClient::CrcRates& rates) {
    std::ostringstream text;
    text << "received " << unsigned{rates.receivedCoefficient} << "e-" << unsigned{rates.receivedPower} << ", path "
         << unsigned{rates.pathCoefficient} << "e-" << unsigned{rates.pathPower} << ", in-label ";
    if (rates.inLabel) {
        text << *rates.inLabel;
    } else {
        text << "none";
    }
    return text.str();
}

// The in-label that the RSVP instances were given for the LSP, if one of them holds it.
std::optional<uint32_t> InLabelOf(Router& router, const TNQ_LSP_KEY_S& key) {
    for (const RsvpClient* rsvp : router.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            if (lsp.code == AnswerCode::Success && TNQ_CompareLspKey(lsp.key, key) == 0 && lsp.HasIn())
                return lsp.inLabel;
        }
    }
    return std::nullopt;
}

}  // namespace

void ExamineCrcHeard(Router& router, std::vector<std::string>& findings) {
    TemClient& tem = router.tem;
    if (!tem.SubscribesCrc() || !tem.IsRegistered() || tem.IsSmoothing()) return;
    const auto heard = tem.CrcHeard();
    const size_t answers = tem.crcAnswers;
    tem.ForgetCrcHeard();
    tem.SubscribeCrc();
    router.Settle();
    const auto told = tem.CrcHeard();
    // What is not told again stays as TEM heard it.
    for (const auto& [key, rates] : heard) {
        if (!told.contains(key)) tem.RememberCrc(key, rates);
    }
    if (tem.crcAnswers == answers)
        findings.push_back(tem.name + ": the subscription to the LSPs' CRC information is not answered");

    size_t listed = 0;
    const auto find = [&](const std::string& line) {
        if (listed++ < kMostListed) findings.push_back(tem.name + ": " + line);
    };
    const TemClient::CrcRates none;
    for (const auto& [key, rates] : told) {
        const auto before = heard.find(key);
        if (before == heard.end()) {
            // Nothing changed since the LSP joined, or TEM was told when it joined and has forgotten nothing.
            if (TemClient::CrcRates{
                    rates.receivedCoefficient, rates.receivedPower, {}, rates.pathCoefficient, rates.pathPower} !=
                none) {
                find("never heard the CRC rates of " + Named(key) + ": now " + Shown(rates));
            }
        } else if (before->second != rates) {
            find("heard the CRC rates of " + Named(key) + " as " + Shown(before->second) + ", now " + Shown(rates));
        }
        if (rates.inLabel && rates.inLabel != InLabelOf(router, key))
            find("is told the in-label " + std::to_string(*rates.inLabel) + " of " + Named(key));
    }
}

}  // namespace sim
