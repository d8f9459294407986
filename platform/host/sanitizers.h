// Whether the address sanitizer watches this build: GCC says so by a macro, Clang by a feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZOK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOK_ADDRESS_SANITIZER 1
#endif
#endif
