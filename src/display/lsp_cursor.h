// The image of an LSP key that the TE LSP displays take as a lookup key and as their cursor, to and from a key.
#pragma once

#include "tnq/keys.h"
#include "tnq/mpls.h"
#include "tnq/wire.h"
#include "tnq/wire/te_displays.h"

using ted::Ipv4LspKeyImage;
using ted::LspKeyImage;

inline uint32_t TNQ_LspAndTunnelWord(uint16_t lspId, uint16_t tunnelId) { return uint32_t{lspId} << 16 | tunnelId; }

LspKeyImage TNQ_LspKeyImageOf(const TNQ_LSP_KEY_S& key);
TNQ_LSP_KEY_S TNQ_LspKeyOfImage(const LspKeyImage& image);
