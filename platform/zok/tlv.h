// The one reader and the one writer of type-length-value data. All bounds checking happens here: no
// decoder does pointer arithmetic, and no encoder computes a size in one place and writes it in another.
#pragma once

#include <new>
#include <optional>

#include "zok/bytes.h"

struct TlvHeader {
    be16 usTlvType;
    be16 usTlvLen;  // of the value alone
};
static_assert(sizeof(TlvHeader) == 4);

class TlvReader;

// A TLV that is known to lie wholly inside what encloses it.
struct Tlv {
    uint16_t type = 0;
    Bytes value;

    // A copy of the fixed part. A short value reads as zero-padded; ask Holds() where that is an error.
    template <WireLayout T>
    T As(size_t offset = 0) const {
        return Load<T>(value, offset);
    }

    template <WireLayout T>
    bool Holds(size_t offset = 0) const {
        return ::Holds<T>(value, offset);
    }

    // The TLVs nested behind a fixed part of the given size.
    TlvReader SubTlvs(size_t fixedSize = 0) const;

    size_t Size() const { return sizeof(TlvHeader) + value.size(); }
};

class TlvReader {
public:
    // Reads from `offset` on. If that lies beyond the end there is no TLV, and AtEnd() says no.
    explicit TlvReader(Bytes bytes, size_t offset = 0) : bytes_(bytes), offset_(offset) {}

    // The next TLV; none at the end, or when its header or its value would overrun.
    std::optional<Tlv> Next() {
        if (!Holds<TlvHeader>(bytes_, offset_)) return std::nullopt;
        const auto header = Load<TlvHeader>(bytes_, offset_);
        const size_t start = offset_ + sizeof(TlvHeader);
        if (header.usTlvLen > bytes_.size() - start) return std::nullopt;
        offset_ = start + header.usTlvLen;
        return Tlv{header.usTlvType, bytes_.subspan(start, header.usTlvLen)};
    }

    // The next bare record, such as an element of a counted array; none when it would overrun.
    template <WireLayout T>
    std::optional<T> Take() {
        if (!Holds<T>(bytes_, offset_)) return std::nullopt;
        offset_ += sizeof(T);
        return Load<T>(bytes_, offset_ - sizeof(T));
    }

    // Whether the lengths added up exactly. Ask once Next() has given none.
    bool AtEnd() const { return offset_ == bytes_.size(); }

    size_t Offset() const { return offset_; }
    Bytes Rest() const { return Slice(bytes_, offset_); }

private:
    Bytes bytes_;
    size_t offset_;
};

inline TlvReader Tlv::SubTlvs(size_t fixedSize) const { return TlvReader(value, fixedSize); }

// Appends to a buffer. Running out of room is not an error at each call: the writer stops writing,
// keeps counting, and is asked once at the end, when Length() is what would have been needed.
//
//     auto lsp = out.Open(TLV_LSP);       // its length is closed when `lsp` goes out of scope
//     out.Add<LspHead>().index = index;
//     out.AddTlv<be32>(TLV_MTU, mtu);
class TlvWriter {
public:
    class [[nodiscard]] OpenTlv {
    public:
        OpenTlv(const OpenTlv&) = delete;
        ~OpenTlv() { writer_.Close(header_, start_); }

    private:
        friend TlvWriter;
        OpenTlv(TlvWriter& writer, TlvHeader& header) : writer_(writer), header_(header), start_(writer.length_) {}

        TlvWriter& writer_;
        TlvHeader& header_;
        size_t start_;
    };

    explicit TlvWriter(Buffer buffer) : buffer_(buffer) {}
    TlvWriter(const TlvWriter&) = delete;

    // A zeroed T to fill in, valid as long as the buffer. Without room, what is put into it is lost.
    template <WireLayout T>
    T& Add() {
        static T discarded;
        uint8_t* place = Claim(sizeof(T));
        return place ? *new (place) T{} : discarded;
    }

    template <WireLayout T>
    void Add(const T& value) {
        AddBytes(BytesOf(value));
    }

    void AddBytes(Bytes bytes) {
        if (uint8_t* place = Claim(bytes.size())) std::copy(bytes.begin(), bytes.end(), place);
    }

    void AddZeros(size_t count) {
        if (uint8_t* place = Claim(count)) std::fill_n(place, count, 0);
    }

    OpenTlv Open(uint16_t type) {
        auto& header = Add<TlvHeader>();
        header.usTlvType = type;
        return {*this, header};
    }

    // A whole TLV whose value is one T.
    template <WireLayout T>
    T& AddTlv(uint16_t type) {
        auto tlv = Open(type);
        return Add<T>();
    }

    template <WireLayout T>
    void AddTlv(uint16_t type, const T& value) {
        auto tlv = Open(type);
        Add(value);
    }

    // Takes back all that was added since Length() was `length`, and the overflow that it caused.
    // A TLV opened since then must be closed first.
    void Rewind(size_t length) {
        length_ = std::min(length_, length);
        if (length_ < oversizedEnd_) oversizedEnd_ = 0;
    }

    bool Overflowed() const { return length_ > buffer_.size() || oversizedEnd_ != 0; }
    size_t Length() const { return length_; }
    size_t Capacity() const { return buffer_.size(); }
    size_t Room() const { return Overflowed() ? 0 : buffer_.size() - length_; }
    Buffer Written() const { return Overflowed() ? Buffer{} : buffer_.first(length_); }

private:
    uint8_t* Claim(size_t count) {
        length_ += count;
        return length_ <= buffer_.size() ? buffer_.data() + (length_ - count) : nullptr;
    }

    void Close(TlvHeader& header, size_t start) {
        if (length_ - start > UINT16_MAX && oversizedEnd_ == 0) oversizedEnd_ = length_;
        header.usTlvLen = static_cast<uint16_t>(length_ - start);
    }

    Buffer buffer_;
    size_t length_ = 0;
    size_t oversizedEnd_ = 0;  // end of the first TLV too long for its length field
};
