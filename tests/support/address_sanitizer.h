#pragma once
// QF_ADDRESS_SANITIZER is defined in a build with AddressSanitizer, under GCC or clang: tests that
// limit the address space leave that limit out there, as the sanitizer reserves terabytes of it.
#if defined(__SANITIZE_ADDRESS__)
#define QF_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QF_ADDRESS_SANITIZER 1
#endif
#endif
