// The text of each form of key. Each gives the length written, as snprintf_truncated_s does.
#pragma once

#include <cstddef>

#include "tnq/keys.h"

// Writes nothing for a type that no tunnel has.
int TNQ_FormTnlKeyStr(char* text, size_t size, const TNQ_TUNNEL_KEY_S& key);
int TNQ_FormIpv6TnlKeyStr(char* text, size_t size, const TNQ_IPV6_TUNNEL_KEY_S& key);
int TNQ_FormLspKeyStr(char* text, size_t size, const TNQ_LSP_KEY_S& key);
int TNQ_FormIpv6LspKeyStr(char* text, size_t size, const TNQ_IPV6_LSP_KEY_S& key);
