// A trace line names its sender, its interface and its message type as the wire headers do. The bytes here are
// written by hand: the key of the interface, and the type where that interface keeps it.
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sim/peers/peer.h"
#include "sim/router/bus.h"

namespace {

using namespace sim;

struct Board : Probe {
    using Probe::Probe;
    bool IsBoard() const override { return true; }
};

// Sender, receiver, interface and type: the 2nd, 4th, 6th and 8th words of the line.
std::vector<std::string> Named(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> all{std::istream_iterator<std::string>(words), {}};
    return {all.at(1), all.at(3), all.at(5), all.at(7)};
}

TEST(Trace, NamesTheSenderTheInterfaceAndTheType) {
    Bus bus;
    Board board{bus, 0x8101, "board-1", Interface::Tnqi};
    Probe peer{bus, 0x300, "rsvp-1", Interface::Tnqi};
    const struct {
        Id from;
        uint16_t key;
        YAX_RECV_IID_E queue;
        Payload data;
        std::vector<std::string> named;
    } cases[] = {
        {0x300, 0x303, YAX_IID_NORMAL, {0, 4, 0, 4}, {"rsvp-1", "board-1", "Tnqi", "CONNECT_LSP_XC"}},
        {0x300, 0x303, YAX_IID_NORMAL, {0, 4, 0, 200}, {"rsvp-1", "board-1", "Tnqi", "200"}},
        {0x300, 0x333, YAX_IID_NORMAL, {0, 4, 0, 1}, {"rsvp-1", "board-1", "Tnqhai", "REAL_UPDATE"}},
        {0x300, 0x333, YAX_IID_NORMAL, {0, 4, 0, 4}, {"rsvp-1", "board-1", "Tnqhai", "BATCH_UPDATE_START"}},
        {0x300, 0x20, YAX_IID_NORMAL, {0, 4, 0, 8}, {"rsvp-1", "board-1", "HaControl", "START_WORK"}},
        {0x300, 0x30E, YAX_IID_NORMAL, {0, 4, 0, 7}, {"rsvp-1", "board-1", "Fesi", "BATCH_UPDATE_TABLE"}},
        // The backup database is a service of the board, with no endpoint of its own.
        {0x2C, 0x2C, YAX_IID_NORMAL, {0, 4, 0, 3}, {"backup-db", "board-1", "BackupDb", "NOTIFY_TABLE_OPER"}},
        {0x300, 0x34D, YAX_IID_NORMAL, {0, 4, 0, 251}, {"rsvp-1", "board-1", "Job", "JOB_MSG_COMPONENT"}},
        // The socket service's reports and the requests that it is sent share their numbers.
        {0x300, 0x308, YAX_IID_NORMAL, {0, 28, 0, 1}, {"rsvp-1", "board-1", "Socket", "CREATE_ACK"}},
        {0x8101, 0x308, YAX_IID_NORMAL, {0, 28, 0, 1}, {"board-1", "rsvp-1", "Socket", "REGISTER"}},
        // These carry their type in their first byte.
        {0x300, 0, YAX_IID_PIPE, {3, 0, 0, 0}, {"rsvp-1", "board-1", "Pipe", "OPEN_RESPONSE"}},
        {0x8101, 8, YAX_IID_NORMAL, {3, 0, 0, 0}, {"board-1", "rsvp-1", "PipeNotice", "DATA"}},
        {0x300, 0, YAX_IID_DECONGEST, {1, 0, 0, 0}, {"rsvp-1", "board-1", "Decongestion", "FLOW_RELEASE"}},
        {0x300, 999, YAX_IID_NORMAL, {0, 4, 0, 4}, {"rsvp-1", "board-1", "999", "4"}},
    };
    for (const auto& each : cases) {
        const Id to = each.from == board.id ? peer.id : board.id;
        const std::string line = Describe({each.from, to, Interface{each.key}, each.data, each.queue}, bus);
        EXPECT_EQ(Named(line), each.named) << line;
    }
}

}  // namespace
