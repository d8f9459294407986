// Every message of the client interface written out by hand, and what becomes of those whose lengths lie.
#include "frame/peers.h"
#include "tests/support/client_by_hand.h"
#include "tests/support/component_test.h"
#include "tnq/result.h"

namespace {

using sim::Forwarding;
using testing::IsEmpty;
using testing::SizeIs;

// Tunnel 7 from here to 3.3.3.3; its LSP 5; and LSP 5 of a tunnel that passes through.
const std::string kSession = " 0002 000c 03030303 0000 0007 01010101 ";
const std::string kIngressKey = " 0004 0014 03030303 0005 0007 01010101 01010101 00000000 ";
const std::string kTransitKey = " 0004 0014 03030303 0005 0007 02020202 02020202 00000000 ";
// The label ffffffff asks TNQ to choose one. The answer to a connect has kInLabelled in this
// place, with label 0x8000, which is kInLabel.
const std::string kInAsking = " 0017 0014 00 00 0000 0a000001 0000000b ffffffff 00000000 ";
const std::string kInLabelled = " 0017 0014 00 00 0000 0a000001 0000000b 00008000 00000000 ";
const std::string kOut = " 0018 0018 00 00 0000 000005dc 0000000c 0a000102 00000500 00 000000 ";
// What an answer returns for kOut: 0 stands where the request has 0x5dc, and the other fields come
// back as they were sent.
const std::string kOutAnswered = " 0018 0018 00 00 0000 00000000 0000000c 0a000102 00000500 00 000000 ";
// The 0041 TLV is nested in the 0009 one, whose length counts it whole: 4 + 24 + 12 = 40 bytes, or
// 0x28.
const std::string kBandwidth = " 0009 0028 07 07 00 00 00*24  0041 0008 01 000000 000003e8 ";
constexpr uint32_t kInLabel = 0x8000;
// The out-interface 12, next hop and label 0x500 that kOut spells in hex; a change to one must be
// made in the other.
const Forwarding kSentOn = Forwarding::Sent(12, 0x0a000102, {0x500});

// A TLV's length leaves out its own four-byte header but takes in the TLVs nested in it: 24 bytes
// of fields and the 16 of kSession make 40, or 0x28. Whoever edits a part must therefore correct
// the length of everything that encloses it.
const std::string kAddTlv = " 0023 0028 00000000 0001 02 00 00000011 00000000 00000022 00000000" + kSession;
// 32 bytes of fields, 16 of kSession and two nested TLVs of 12 make 72, or 0x48. The 0005 at the
// very end is the LSP id of kIngressKey.
const std::string kUpdateTlv = " 0026 0048 0001 01 00 01 00 00 00 000005dc 00*12 00000011 00000000" + kSession +
                               "0074 0008 01 01 01 00 00000022  0028 0008 00 00 00 00 01 00 0005 ";
const std::string kDeleteTlv = " 0029 0010" + kSession;
// 8 bytes of fields, then 24 of key, 24 of in-segment, 28 of out-segment and 44 of bandwidth make
// 128, or 0x80. kIngressTlv has no in-segment and so comes to 104, or 0x68.
const std::string kTransitTlv = " 0016 0080 00000077 02 00 0000" + kTransitKey + kInAsking + kOut + kBandwidth;
const std::string kIngressTlv = " 0016 0068 00000078 01 00 0000" + kIngressKey + kOut + kBandwidth;
const std::string kReleaseTlv = " 001e 004c" + kTransitKey + kInLabelled + kOut;

// An LSP by its key and a tunnel by its FtId 0x63, each with four bytes of the subscriber's own.
const std::string kLspSubscription = kTransitKey + "0037 0004 0000abcd ";
const std::string kLspSubscriptionTlv = " 0034 0020" + kLspSubscription;
const std::string kTunnelSubscriptionTlv = " 002f 0018  0007 000c 00000000 00000001 00000063  0037 0004 0000abcd ";

// A message's length, unlike a TLV's, counts its own header: 12 + 4 + 40 = 56, or 0x38. The number
// 0x42 is the sender's to choose and comes back in the answer.
const std::string kAdd = "0038 00 08 00000042 00000000" + kAddTlv;
// Updates, deletes and releases are numbered in sequence, from 1 after a registration. This text
// is fixed at number 1, so it suits a client whose sequence has just begun; sent twice running,
// the second copy gets TNQ_ERR_SEQUENCE.
const std::string kUpdate = "0058 00 09 00000001 00000000" + kUpdateTlv;
const std::string kConnect = "0090 00 04 00000009 00000000" + kTransitTlv;
const std::string kRelease = "005c 00 05 00000001 00000000" + kReleaseTlv;

// The servers run, but neither client is registered yet, so that a test can write out the
// registration itself or see what happens without one.
class ClientMessages : public MasterTest {
protected:
    ClientMessages() { StartServers(); }

    ClientByHand temSide{*this, cfgi::kTem, tem};
    ClientByHand rsvpSide{*this, cfgi::kRsvp, rsvp};
};

TEST_F(ClientMessages, RegistrationAndSmoothing) {
    // The answer repeats the request's number with flag 80. The 0b message behind it is a request
    // of TNQ's own, under TNQ's own number 1, and it is repeated until an answer with that number
    // arrives.
    EXPECT_EQ(rsvpSide.Ask("000c 00 02 00000011 00000000"),
              InHex({"0014 80 02 00000011 00000000 006a 0004 00000000", "000c 00 0b 00000001 00000000"}));
    EXPECT_EQ(rsvpSide.Say("000c 80 0b 00000002 00000000"), TNQ_ERR) << "not the request's number";
    Advance(5s);
    EXPECT_EQ(rsvpSide.Heard(), InHex({"000c 00 0b 00000001 00000000"}));
    EXPECT_EQ(rsvpSide.Say("000c 80 0b 00000001 00000000"), TNQ_OK);

    EXPECT_EQ(rsvpSide.Ask("000c 00 0d 00000012 00000000"), InHex({"000c 80 0d 00000012 00000000"}));
    EXPECT_EQ(rsvpSide.Say("0014 00 0f 00000001 00000000  00ff 0000  00ff 0000"), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(rsvpSide.Ask("0014 00 0e 00000013 00000000 00000000 00000002"), InHex({"000c 80 0e 00000013 00000000"}));

    EXPECT_EQ(rsvpSide.Say("000c 00 14 00000001 00000000"), TNQ_OK);

    // With the label agent away the registration is still answered, but its TLV holds 1 in place
    // of 0 and no 0b request follows.
    haAgent.SetUnavailable(labelAgent.id);
    EXPECT_EQ(rsvpSide.Ask("000c 00 02 00000014 00000000"), InHex({"0014 80 02 00000014 00000000 006a 0004 00000001"}));
}

TEST_F(ClientMessages, OnlyARegistrationAndWhatFollowsItIsHeardFromAnUnregisteredClient) {
    EXPECT_EQ(temSide.Say(kAdd), TNQ_ERR);
    EXPECT_THAT(temSide.Heard(), IsEmpty());
    // The messages of one buffer are handled in order, so the add finds its client already
    // registered. The three messages heard are the registration's answer, TNQ's 0b request and the
    // add's answer.
    EXPECT_THAT(temSide.Ask("000c 00 02 00000001 00000000" + kAdd), SizeIs(3));

    haAgent.SetUnavailable(tem.id);
    EXPECT_EQ(temSide.Say("000c 00 02 00000001 00000000"), TNQ_ERR);
}

// Unlike TEM and RSVP, this client has a request accepted before it registers. Its registration is
// answered without the 006a TLV, and the 0b request follows although a server is unavailable.
TEST_F(ClientMessages, AnOamClientIsHeardAtOnceAndRegisteredWhateverTheServersDo) {
    ClientByHand oam(*this, cfgi::kWobex, AddRsvp());
    haAgent.SetUnavailable(resm.id);
    EXPECT_EQ(oam.Say("000c 00 14 00000001 00000000"), TNQ_OK);
    EXPECT_EQ(oam.Ask("000c 00 02 00000031 00000000"),
              InHex({"000c 80 02 00000031 00000000", "000c 00 0b 00000001 00000000"}));
}

// Subscriptions, their ends and queries are not numbered, and a TLV that does not lie inside its message
// declines the message before anything is read of the TLV. A static-LSP report (22) is TNQ's to send.
TEST_F(ClientMessages, SubscriptionsAndQueriesAreCheckedWholeAndNotNumbered) {
    constexpr int32_t kDeclined = 1;
    constexpr uint32_t kErrorSwitch = 16;
    ClientByHand oam(*this, cfgi::kWobex, AddRsvp());
    // With this switch on, the declined messages leave their error text among the debug prints,
    // where the loop looks for it. It is undone at the end of the test.
    ASSERT_EQ(config.Act(cfgi::DebugSwitchAction{.switchValue = kErrorSwitch}), 0);
    // With a length that claims one byte more than there is.
    const std::string overrunningLsp = " 0021" + kLspSubscription;
    // An empty error means that the prints are not examined. In the longer declined cases the
    // header, the TLV header and the claimed 33 bytes make 12 + 4 + 33 = 49, against the 48 of the
    // message. The 15-byte message has no room for a whole TLV header, which would end at 16.
    const struct {
        std::string message;
        int32_t result;
        std::string error;
    } kCases[] = {
        {"000c 00 10 00000007 00000000", TNQ_OK, ""},
        {"000c 00 11 00000007 00000000", TNQ_OK, ""},
        {"000c 00 12 00000007 00000000", TNQ_OK, ""},
        {"0030 00 10 00000008 00000000  0034" + overrunningLsp, kDeclined, "error.[MsgLength:48,DecLength:49]"},
        {"0030 00 11 00000008 00000000  0038" + overrunningLsp, kDeclined, "error. [MsgLength:48,DecLength:49]"},
        {"0030 00 12 00000008 00000000  0034" + overrunningLsp, kDeclined, "error.[MsgLength:48,DecLength:49]"},
        {"000f 00 10 00000009 00000000  002f 00", kDeclined, "error.[MsgLength:15,DecLength:16]"},
        {"0010 00 11 00000009 00000000  0032 0001", kDeclined, "error. [MsgLength:16,DecLength:17]"},
        {"0010 00 16 0000000a 00000000  0061 0000", TNQ_OK, "Receive unknown TNQI message. (Type=22)"},
        {"000c 80 16 0000000a 00000000", TNQ_OK, "Receive unknown TNQI message. (Type=22)"},
    };
    zok::Log<zok::DebugPrint>& prints = Master().Reports().debug;
    for (const auto& [message, result, error] : kCases) {
        // Cleared for each case, so that a text found below was printed for this message and not
        // for an earlier one.
        prints.clear();
        EXPECT_EQ(oam.Say(message), result) << message;
        EXPECT_THAT(oam.Heard(), IsEmpty()) << message;
        if (error.empty()) continue;
        EXPECT_THAT(prints, testing::Contains(testing::Field(&zok::DebugPrint::text, testing::HasSubstr(error))))
            << message;
    }
    EXPECT_EQ(oam.Say("000c 00 14 00000001 00000000"), TNQ_OK) << "the requests are numbered from 1 still";
    config.Act(cfgi::DebugSwitchAction{.switchValue = kErrorSwitch, .undo = 1});
}

// The first two senders are known components but serve TNQ, and the third is unknown to it; being
// known is not enough to be heard on the client interface.
TEST_F(ClientMessages, ServersAndStrangersAreNotClients) {
    for (const sim::Id sender : {resm.id, engine.id, sim::Id{0x999}}) {
        EXPECT_EQ(Master().Deliver({sender, sim::kTnqPid, Interface::Tnqi, Hex("000c 00 0d 00000001 00000000")}),
                  TNQ_ERR);
    }
}

TEST_F(ClientMessages, TemIsSentAnEmptyBatchWhenItAsksAndRsvpNothing) {
    temSide.Register();
    // TNQ answers first and then opens its batch with 0d under its own next number, 2, since the
    // 0b request of the registration took 1. A second demand opens the batch again under 3.
    EXPECT_EQ(temSide.Ask("000c 00 0b 00000021 00000000"),
              InHex({"000c 80 0b 00000021 00000000", "000c 00 0d 00000002 0001 0000"}));
    EXPECT_EQ(temSide.Ask("000c 00 0c 00000022 00000000"),
              InHex({"000c 80 0c 00000022 00000000", "000c 00 0d 00000003 0001 0000"}));
    // The answer to the opening brings the end, 0e, at once, with nothing between them: the batch
    // is empty.
    EXPECT_EQ(temSide.Ask("000c 80 0d 00000003 00000000"), InHex({"000c 00 0e 00000004 0001 0000"}));
    // A notification with 000f makes TNQ start the batch over, under number 5. The end numbered 4
    // is then no longer awaited, and a late answer to it is an error.
    EXPECT_EQ(temSide.Ask("0014 00 13 00000023 00000000 003b 0004 000f 0000"),
              InHex({"0014 80 13 00000023 00000000 003b 0004 000f 0000", "000c 00 0d 00000005 0001 0000"}));
    EXPECT_EQ(temSide.Say("000c 80 0e 00000004 00000000"), TNQ_ERR) << "that end was cancelled";
    EXPECT_THAT(temSide.Ask("000c 80 0d 00000005 00000000"), SizeIs(1));
    EXPECT_EQ(temSide.Say("000c 80 0e 00000006 00000000"), TNQ_OK);
    Advance(20s);
    EXPECT_THAT(temSide.Heard(), IsEmpty());

    rsvpSide.Register();
    EXPECT_EQ(rsvpSide.Say("000c 00 0b 00000021 00000000"), TNQ_ERR_FAILED);
    EXPECT_THAT(rsvpSide.Heard(), IsEmpty());
}

// Both clients are registered, which uses up number 1 of TNQ's requests to each; the notifications
// in these tests therefore begin at 2.
class ClientRequests : public ClientMessages {
protected:
    ClientRequests() {
        temSide.Register();
        rsvpSide.Register();
    }
};

TEST_F(ClientRequests, TunnelFromAddToDelete) {
    // The last word of the answer is the tunnel's FtId, 1, by which the forwarding tables are
    // asked below.
    EXPECT_EQ(temSide.Ask(kAdd), InHex({"0038 80 08 00000042 00000000  0025 0028 00000042 01 000000" + kSession +
                                        "0007 000c 00000000 00000001 00000001"}));
    EXPECT_THAT(rsvpSide.Ask("0078 00 04 00000009 00000000" + kIngressTlv), SizeIs(1));
    // The LSP was connected first, because the update names it as the one to carry the tunnel. An
    // update is not answered when it succeeds.
    EXPECT_THAT(temSide.Ask(kUpdate), IsEmpty());
    EXPECT_EQ(engine.tables.ForwardIntoTunnel(1), kSentOn);

    EXPECT_THAT(temSide.Ask("0020 00 0a 00000002 00000000" + kDeleteTlv), IsEmpty());
    EXPECT_TRUE(engine.tables.tunnels.empty());
}

TEST_F(ClientRequests, CrossConnectFromReservationToRelease) {
    // A reservation is answered like a connect but puts nothing into the engines; forwarding
    // starts with the connect below.
    const auto reserved = rsvpSide.Ask("0090 00 03 00000008 00000000" + kTransitTlv);
    ASSERT_THAT(reserved, SizeIs(1));
    EXPECT_THAT(reserved[0], testing::HasSubstr(HexText("00000077 0001 0000 00000300")));
    EXPECT_TRUE(engine.tables.nhlfes.empty());

    // The answer is numbered 0x77, from the TLV, and not 9, from the message header.
    EXPECT_EQ(rsvpSide.Ask(kConnect), InHex({"0068 80 04 00000077 00000000  001d 0058 00000077 0001 0000 00000300" +
                                             kInLabelled + kTransitKey + kOutAnswered}));
    EXPECT_EQ(engine.tables.ForwardLabel(kInLabel), kSentOn);

    // The release also gives the label back: the label agent counts none afterwards.
    EXPECT_THAT(rsvpSide.Ask(kRelease), IsEmpty());
    EXPECT_TRUE(engine.tables.Empty());
    EXPECT_EQ(labelAgent.Count(), 0U);
}

TEST_F(ClientRequests, FastRerouteAndPreemption) {
    // The fast-reroute requests end with the session of tunnel 7, so that tunnel is brought up
    // over its LSP before the transit LSP it is to protect is connected.
    temSide.Say(kAdd);
    rsvpSide.Say("0078 00 04 00000009 00000000" + kIngressTlv);
    temSide.Say(kUpdate);
    rsvpSide.Ask(kConnect);

    // The ingress LSP of tunnel 7, with the fields of kIngressKey and kOut, as the resource
    // manager names it when it preempts.
    sim::Lsp lsp{.key = MakeLspKey(LspKeyType::P2p, 7, 5, {0x03030303, 0x01010101, 0x01010101, 0}),
                 .outIfIndex = 12,
                 .nextHop = 0x0a000102,
                 .outLabel = 0x500};
    const auto frr = [](const std::string& number, const std::string& action) {
        return "0064 00 06" + number + "00000000  001f 0054" + kTransitKey + kOut + "000c 001c" + action +
               " 00*11 00000123 03030303 0000 0007 01010101";
    };
    // The action byte differs, 01 and then 03. After both, traffic for the transit LSP leaves with
    // two labels, 0x123 from the request and 0x500.
    EXPECT_EQ(rsvpSide.Say(frr("00000001", "01")), TNQ_OK);
    EXPECT_EQ(rsvpSide.Say(frr("00000002", "03")), TNQ_OK);
    Advance(10s);
    EXPECT_EQ(engine.tables.ForwardLabel(kInLabel), Forwarding::Sent(12, 0x0a000102, {0x500, 0x123}));

    resm.Preempt(lsp);
    // Preemption is numbered 1 although the notifications begin at 2: it shares a separate
    // sequence with message 14, which has 2 below.
    EXPECT_EQ(rsvpSide.Heard(), InHex({"0028 00 07 00000001 00000000  0020 0018 00000001"
                                       " 03030303 0005 0007 01010101 01010101 00000000"}));
    Advance(30s);
    EXPECT_EQ(rsvpSide.Heard(), InHex({"000c 00 14 00000002 00000000"}));
}

TEST_F(ClientRequests, ErrorAndMisorderNotifications) {
    const std::string error = "13 00000002 00000000  002e 0014 35 000000" + kSession;
    // No tunnel was added, so the update fails and TNQ reports it in a notification that names the
    // session. It stays outstanding until it is answered under its own number.
    EXPECT_EQ(temSide.Ask(kUpdate), InHex({"0024 00" + error}));
    EXPECT_EQ(temSide.Say("0024 80" + error), TNQ_OK);
    EXPECT_EQ(temSide.Say("0024 80" + error), TNQ_ERR) << "nothing is left to acknowledge";

    EXPECT_EQ(temSide.Say(kUpdate), TNQ_ERR_SEQUENCE);
    EXPECT_THAT(temSide.Heard(), IsEmpty()) << "a copy of the last request is no gap";

    const std::string misorder = "13 00000003 00000000  003b 0004 0014 0000";
    // Number 2 is due, so 3 leaves a gap. TNQ reports it, and once the client has acknowledged
    // that report under the right number the sequence begins again at 1.
    EXPECT_EQ(temSide.Say("0058 00 09 00000003 00000000" + kUpdateTlv), TNQ_ERR_SEQUENCE);
    EXPECT_EQ(temSide.Heard(), InHex({"0014 00" + misorder}));
    EXPECT_EQ(temSide.Say("0014 80 13 00000009 00000000  003b 0004 0014 0000"), TNQ_ERR);
    EXPECT_EQ(temSide.Say("0014 80" + misorder), TNQ_OK);
    EXPECT_EQ(temSide.Say("000c 00 14 00000001 00000000"), TNQ_OK) << "the numbers start anew";
}

TEST_F(ClientRequests, EndOfABatchIsAnsweredEvenWhenItIsWrong) {
    EXPECT_EQ(rsvpSide.Say("000c 00 0e 00000005 00000000"), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(rsvpSide.Heard(), InHex({"000c 80 0e 00000005 00000000"}));
    // The same end passes without complaint in RegistrationAndSmoothing, after an opening and a
    // message of two TLVs. Here neither came, so the answer is followed by a notification with
    // 000f.
    EXPECT_EQ(rsvpSide.Ask("0014 00 0e 00000006 00000000 00000000 00000002"),
              InHex({"000c 80 0e 00000006 00000000", "0014 00 13 00000002 00000000  003b 0004 000f 0000"}));
}

// A batch's result is that of its last TLV, and only that is counted as the client's decode error.
TEST_F(ClientRequests, FailedTlvOfABatchSpoilsNeitherTheTlvsBehindItNorTheirResult) {
    const std::string lsp = "002b 0084  0016 0080 00000000 02 00 0000" + kTransitKey + kInLabelled + kOut + kBandwidth;
    // A reference, so that it shows the counter as it rises, while the value saved next to it
    // stays as it was.
    const uint32_t& decodeErrors = TNQ_GetCompInfoByPid(rsvp.id, ContextOf(Master()))->counters.decodeErrors;
    const uint32_t before = decodeErrors;
    EXPECT_EQ(rsvpSide.Say("0098 00 0f 00000001 00000000  00ff 0000" + lsp), TNQ_OK);
    EXPECT_EQ(rsvpSide.Heard(), InHex({"0028 00 13 00000002 00000000  002d 0018" + kTransitKey}))
        << "the unknown LSP was looked for";
    EXPECT_EQ(decodeErrors, before);

    // The same two TLVs the other way round: the unknown one is now last, so its failure is the
    // message's result and is counted.
    EXPECT_EQ(rsvpSide.Say("0098 00 0f 00000002 00000000" + lsp + " 00ff 0000"), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(decodeErrors, before + 1);
}

TEST_F(ClientRequests, RequestCutShortHasNoEffect) {
    const auto sayEveryCut = [](ClientByHand& client, const std::string& request) {
        // The header still claims the full length in every cut. The cuts include the empty buffer,
        // which is accepted as holding no message, but not the whole request.
        for (const sim::Payload& cut : Truncations(Hex(request))) {
            EXPECT_EQ(client.Say(cut), cut.empty() ? TNQ_OK : TNQ_ERR_MSG_LENGTH) << cut.size() << " of " << request;
        }
        EXPECT_THAT(client.Heard(), IsEmpty());
    };
    sayEveryCut(temSide, kAdd);
    sayEveryCut(temSide, kUpdate);
    sayEveryCut(rsvpSide, kConnect);
    EXPECT_TRUE(engine.tables.Empty());

    // Gives the cut releases something that they could wrongly remove.
    rsvpSide.Ask(kConnect);
    sayEveryCut(rsvpSide, kRelease);
    EXPECT_EQ(engine.tables.ForwardLabel(kInLabel), kSentOn);
    EXPECT_EQ(rsvpSide.Say(kRelease), TNQ_OK) << "not even its number was used up";
}

// The message with its last TLV, which begins at `offset`, claiming one byte more than there is.
sim::Payload Overrunning(const std::string& hex, size_t offset) {
    sim::Payload message = Hex(hex);
    // Raises the low byte of the big-endian length, the last byte of the TLV header: for kRelease
    // at offset 12, 004c becomes 004d, 77 bytes claimed where 76 remain.
    ++message.at(offset + sizeof(TlvHeader) - 1);
    return message;
}

TEST_F(ClientRequests, TlvThatOverrunsItsMessageHasNoEffectAndThoseBeforeItStand) {
    // The first TLV takes bytes 12 to 143 and the second begins at 0x90, or 144. The fault below
    // gives the message's 252 bytes, that offset and the claimed 105, one more than the 104 there
    // are.
    EXPECT_EQ(rsvpSide.Say(Overrunning("00fc 00 04 00000009 00000000" + kTransitTlv + kIngressTlv, 0x90)),
              TNQ_ERR_MSG_LENGTH);
    EXPECT_THAT(Master().TakeFaults(), testing::ElementsAre(testing::HasSubstr("Check length failed: 252 144 105.")));
    EXPECT_EQ(engine.tables.ForwardLabel(kInLabel), kSentOn);
    EXPECT_EQ(engine.tables.nhlfes.size(), 1U);

    EXPECT_EQ(rsvpSide.Say(Overrunning(kRelease, 12)), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(engine.tables.ForwardLabel(kInLabel), kSentOn);

    EXPECT_EQ(temSide.Say(Overrunning(kAdd, 12)), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(temSide.Say(Overrunning(kUpdate, 12)), TNQ_ERR_MSG_LENGTH);
    EXPECT_THAT(temSide.Heard(), IsEmpty());
    EXPECT_EQ(temSide.Say(Overrunning("0064 00 08 00000042 00000000" + kAddTlv + kAddTlv, 0x38)), TNQ_ERR_MSG_LENGTH);
    const auto answers = temSide.Heard();
    ASSERT_THAT(answers, SizeIs(1));
    EXPECT_THAT(answers[0], testing::StartsWith("0038")) << "one answer";
}

TEST_F(ClientRequests, OverrunInADeleteOrAnAcknowledgementSparesItsObject) {
    temSide.Ask(kAdd);
    // Offset 12 is the delete's TLV and 16 the session nested in it. The requests here run from 1
    // to 4: a message of the right length uses up its number even when a TLV in it overruns,
    // unlike one that is cut short.
    EXPECT_EQ(temSide.Say(Overrunning("0020 00 0a 00000001 00000000" + kDeleteTlv, 12)), TNQ_ERR_MSG_LENGTH);
    temSide.Say(Overrunning("0020 00 0a 00000002 00000000" + kDeleteTlv, 16));
    EXPECT_EQ(engine.tables.tunnels.size(), 1U) << "neither the TLV nor the key inside it may overrun";
    // The second TLV, at 0x20, is the bad one. The first is carried out before it is reached, so
    // the tunnel goes although the message fails.
    EXPECT_EQ(temSide.Say(Overrunning("0034 00 0a 00000003 00000000" + kDeleteTlv + kDeleteTlv, 0x20)),
              TNQ_ERR_MSG_LENGTH);
    EXPECT_TRUE(engine.tables.tunnels.empty());

    ASSERT_THAT(temSide.Ask("0058 00 09 00000004 00000000" + kUpdateTlv), SizeIs(1));
    const std::string acknowledgement = "0024 80 13 00000002 00000000  002e 0014 35 000000" + kSession;
    EXPECT_EQ(temSide.Say(Overrunning(acknowledgement, 12)), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(temSide.Say(Overrunning(acknowledgement, 20)), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(temSide.Say(acknowledgement), TNQ_OK) << "the notification was still outstanding";
}

// Messages of every type end at every byte of a TLV. The sanitizers do the watching.
TEST_F(ClientRequests, NothingIsReadPastTheEndOfAnyMessage) {
    for (uint8_t type = 0; type <= TNQI_MSG_TYPE_COUNT; ++type) {
        for (const uint8_t flags : {uint8_t{0}, TNQ_MSG_FLAG_ANSWER}) {
            for (const std::string& tlv : {kAddTlv, kUpdateTlv, kTransitTlv, kReleaseTlv, "003b 0004 0014 0000" + kOut,
                                           kLspSubscriptionTlv, kTunnelSubscriptionTlv}) {
                for (const sim::Payload& body : Truncations(Hex(tlv))) {
                    // Registering starts the numbers anew, so that 1 is always the next.
                    temSide.Say(sim::Compose([&](TlvWriter& out) {
                        out.Add(TNQI_MSG_HEADER_S{sizeof(TNQI_MSG_HEADER_S), 0, MSG_TNQI_REGISTER, 1, 0, 0});
                        // The length here is true for the shortened body, unlike in
                        // RequestCutShortHasNoEffect, so the message passes as whole and it is the
                        // TLV inside that ends too early.
                        out.Add(TNQI_MSG_HEADER_S{sizeof(TNQI_MSG_HEADER_S) + body.size(), flags, type, 1, 0, 0});
                        out.AddBytes(body);
                    }));
                }
            }
        }
    }
    EXPECT_THAT(Master().TakeFaults(), testing::Each(testing::HasSubstr("Check length failed")));
    EXPECT_TRUE(engine.tables.Empty());
}

TEST_F(ClientRequests, BufferIsHandledUpToTheFirstMessageOfABadLength) {
    // A length of 8 is less than the 12-byte header, so handling stops there, but the add in front
    // of it has been carried out and answered.
    EXPECT_EQ(temSide.Say(kAdd + "0008 00 08 00000043"), TNQ_ERR_MSG_LENGTH);
    EXPECT_THAT(temSide.Heard(), SizeIs(1));

    // 56 + 4945 = 5001 bytes. The buffer is refused as a whole: nothing is heard below, not even
    // an answer to the good add at its front.
    EXPECT_EQ(temSide.Say(kAdd + " 00*4945"), TNQ_ERR) << "longer than any message may be";
    EXPECT_EQ(temSide.Say("000c 00 07 00000001 00000000  000c 00 15 00000001 00000000"), TNQ_OK);
    EXPECT_THAT(temSide.Heard(), IsEmpty());
}

}  // namespace
