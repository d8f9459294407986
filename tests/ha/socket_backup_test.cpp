// The master's sockets in backups: attach and detach, the standby's answer, and the batch's last stage.
#include "ha/backup_pack.h"
#include "ha/feature_backup.h"
#include "selfping/socket.h"
#include "tests/ha/backup_test.h"

namespace {

using testing::HasSubstr;

// Attach and detach packers write what their entry says, while the batch stage reads the two
// sockets in ctx.pipe. So Entry and Pack serve the first kind of test, MakeReady and Stage the
// second, and both give hex text to hold against messages written by hand.
class SocketBackup : public BackupTest {
protected:
    static HaiSocketEntry Entry(uint32_t handle, int32_t socketId) {
        HaiSocketEntry entry{};
        entry.kind = HaiKind::Socket;
        entry.handle = handle;
        entry.socketId = socketId;
        return entry;
    }

    std::pair<Result, std::string> Pack(HaiPacker* packer, const HaiEntry& entry, size_t room, uint16_t type = 1) {
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        const Result result = packer(entry, TNQHAI_PACK_PARA_S{.usMsgType = type, .uiMsgSn = 5}, out, ctx);
        return {result, HexText(out.Written())};
    }

    // The batch's stage from its start, in buffers of the given size, until it ends.
    std::vector<std::string> Stage(size_t room) {
        // The batch entry is the cursor: its stage and socketHandle say where the next message
        // goes on, so one entry serves all the buffers of a stage. It starts at the send socket.
        HaiBatchEntry batch{};
        batch.stage = BatchStage::Sockets;
        batch.socketHandle = TNQ_SEND_SOCKET;
        std::vector<std::string> messages;
        // The limit of 5 stops the loop should the stage never end; two sockets need two messages
        // at most.
        while (batch.stage == BatchStage::Sockets && messages.size() < 5) {
            std::vector<uint8_t> buffer(room);
            TlvWriter out(buffer);
            TNQ_PackTnqHaiMsgBBUpdSocket(batch, out, ctx);
            messages.push_back(HexText(out.Written()));
        }
        return messages;
    }

    // State 5 is the ready state on a master. On a standby it is 4, which the batch test sets by
    // hand.
    void MakeReady(TNQ_SOCKET_CB_S& socket, uint32_t socketId) {
        socket.socketId = socketId;
        socket.state = 5;
    }

    // The newest of the last errors.
    std::string LastErrorText() const {
        std::string text;
        for (const LastError& error : ctx.diag.lastErrors) {
            if (error.line != 0) text = error.text.c_str();
        }
        return text;
    }
};

// The sockets in ctx are not set up here, so the ids 7 and 9 in the bytes can come only from the
// entries. A message takes 12 + 4 + 8 = 24 bytes, a bare TLV 12.
TEST_F(SocketBackup, AttachAndDetachNameTheSocketOfTheEntry) {
    const HaiSocketEntry send = Entry(TNQ_SEND_SOCKET, 7);
    EXPECT_EQ(Pack(TNQ_PackMsgRBSocketAttach, send, 23).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_PackMsgRBSocketAttach, send, 24),
              std::pair(TNQ_OK, HexText("0018 00 01 00000005 00000000 0079 0008 10101010 00000007")));
    EXPECT_EQ(Pack(TNQ_PackTlvSocketAttachMsg, send, 11).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_PackTlvSocketAttachMsg, send, 12).second, HexText("0079 0008 10101010 00000007"));

    const HaiSocketEntry receive = Entry(TNQ_RECV_SOCKET, 9);
    // The last argument is the message type, which shows as 03 in the header where the attach has
    // 01.
    EXPECT_EQ(Pack(TNQ_EncodeRBSocketDetachMsg, receive, 23, 3).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_EncodeRBSocketDetachMsg, receive, 24, 3).second,
              HexText("0018 00 03 00000005 00000000 007a 0008 a0a0a0a0 00000009"));
    EXPECT_EQ(Pack(TNQ_PackTlvSocketDetachMsg, receive, 12).second, HexText("007a 0008 a0a0a0a0 00000009"));
    EXPECT_EQ(Pack(TNQ_PackTlvSocketDetachMsg, receive, 11).first, TNQ_ERR_NO_ROOM);
    EXPECT_THAT(LastErrorText(), HasSubstr("The buffer is not enough to pack the socket detach msg tlv"));
}

TEST_F(SocketBackup, TheStandbyReadsAttachAndDetachAndTheMasterItsAnswer) {
    SocketAttachPair pair{};
    ASSERT_EQ(TNQ_HA_DecTlv_SocketAttach(TlvAt(Hex("0079 0008 10101010 00000007")), pair, ctx), TNQ_OK);
    EXPECT_EQ(std::pair(pair.handle, pair.socketId), std::pair(0x10101010u, 7));
    // A short value reads as zero-padded; a detach is no attach.
    ASSERT_EQ(TNQ_HA_DecTlv_SocketAttach(TlvAt(Hex("0079 0004 a0a0a0a0")), pair, ctx), TNQ_OK);
    EXPECT_EQ(std::pair(pair.handle, pair.socketId), std::pair(0xa0a0a0a0u, 0));
    EXPECT_EQ(TNQ_HA_DecTlv_SocketAttach(TlvAt(Hex("007a 0008 10101010 00000007")), pair, ctx), TNQ_ERR_FAILED);

    // The detach TLV holds only the handle and socket id. The transaction number is the caller's,
    // and the decoder must leave it alone because the answer carries it back.
    SocketDetachRecord detach{.transNum = 5};
    ASSERT_EQ(TNQ_HA_DecTlv_SocketDetach(TlvAt(Hex("007a 0008 a0a0a0a0 00000009")), detach, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(detach.transNum, detach.handle, detach.socketId), std::tuple(5u, 0xa0a0a0a0u, 9));
    EXPECT_EQ(TNQ_HA_DecTlv_SocketDetach(TlvAt(Hex("0079 0008 a0a0a0a0 00000009")), detach, ctx), TNQ_ERR_FAILED);

    detach.retCode = 1;
    // The response flag shows as 80 in the third byte of the answer, where a request has 00.
    const TNQHAI_PACK_PARA_S answerPack{.usMsgType = 3, .ucRspFlag = true, .uiMsgSn = 5};
    const std::string answer = "0020 80 03 00000005 00000000 007b 0010 00000005 00000001 a0a0a0a0 00000009";
    EXPECT_EQ(
        HexText(sim::Compose([&](TlvWriter& out) { TNQ_EncodeMsgRBSocketDetachAck(detach, answerPack, out, ctx); })),
        HexText(answer));

    SocketDetachAnswer read{};
    // Offset 12 skips the message header. The 16 bytes of value are the transaction number, the
    // return code, the handle and the socket id; message type 3 is not among them.
    ASSERT_EQ(TNQ_HA_DecTlv_SocketDetachAck(TlvAt(Hex(answer), 12), read, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(read.msgType, read.transNum, read.retCode, read.handle, read.socketId),
              std::tuple(3u, 5u, 1u, 0xa0a0a0a0u, 9));
    // Twelve bytes lack the socket id. A short attach is padded with zeros, but a short answer is
    // an error, so a missing id is not taken for socket 0.
    EXPECT_EQ(TNQ_HA_DecTlv_SocketDetachAck(TlvAt(Hex("007b 000c 00000005 00000001 a0a0a0a0")), read, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("check msg length failed when decode rb socket detach rsp msg"));
}

TEST_F(SocketBackup, TheLastStageOfTheBatchAttachesTheReadySocketsAndEndsTheBatch) {
    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
    // With no socket ready the stage still ends after one call, which writes nothing.
    EXPECT_EQ(Stage(400), std::vector<std::string>{""});

    MakeReady(ctx.pipe.sendSocket, 7);
    MakeReady(ctx.pipe.receiveSocket, 9);
    EXPECT_EQ(Stage(400), std::vector{HexText("0079 0008 10101010 00000007 0079 0008 a0a0a0a0 00000009")});
    // Room for one: the next message resumes with the receive socket.
    EXPECT_EQ(Stage(12), (std::vector{HexText("0079 0008 10101010 00000007"), HexText("0079 0008 a0a0a0a0 00000009")}));

    // A socket that is not ready is left out, and the other still visited.
    ctx.pipe.sendSocket.state = 2;
    EXPECT_EQ(Stage(400), std::vector{HexText("0079 0008 a0a0a0a0 00000009")});
    // On a standby the standby machine's ready state tells.
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    ctx.pipe.sendSocket.state = 4;
    // State 3 is not ready on a standby, so only the send socket in state 4 is attached.
    ctx.pipe.receiveSocket.state = 3;
    EXPECT_EQ(Stage(400), std::vector{HexText("0079 0008 10101010 00000007")});
}

}  // namespace
